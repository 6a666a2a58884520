// The file picker of the archive import, a dialog of Qt's own: read by a screen reader as what it
// is, a modal dialog over the program's window, and left with Escape without a pick.
#include "core/platform/qt_system_services.h"
#include "home/presentation/view/common/screen_reader_roles.h"
#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

TEST(ArchivePicker, IsReadAsAModalDialogOverTheProgramsWindowAndEscapeCancelsIt)
{
    readPageStacksAsContainers();
    QWidget window;
    window.resize(600, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, busyMachineLimitMs));

    QString role;
    QString name;
    bool modal = false;
    const QWidget* over = nullptr;
    // Looks at the picker once it is up, then presses Escape in it; gives up within the limit.
    QElapsedTimer waited;
    waited.start();
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!picker) {
            if (waited.elapsed() > busyMachineLimitMs)
                look.stop();
            return;
        }
        look.stop();
        if (QAccessibleInterface* read = QAccessible::queryAccessibleInterface(picker)) {
            role = read->role() == QAccessible::Dialog ? QStringLiteral("dialog") : QString::number(read->role());
            name = read->text(QAccessible::Name);
            modal = read->state().modal;
        }
        over = picker->parentWidget();
        QTest::keyClick(picker->focusWidget() ? picker->focusWidget() : picker, Qt::Key_Escape);
    });
    look.start(10);

    std::optional<std::optional<QString>> picked;
    QtFilePicker().pickFile({QStringLiteral("zip")}, &window, [&](std::optional<QString> path) { picked = path; });

    EXPECT_EQ(role, QStringLiteral("dialog")) << "not a nameless filler";
    EXPECT_EQ(name, QStringLiteral("Open"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(over, &window) << "a dialog of the program's window";
    ASSERT_TRUE(picked.has_value()) << "the picker answered";
    EXPECT_FALSE(picked->has_value()) << "Escape picks nothing";
}

} // namespace
