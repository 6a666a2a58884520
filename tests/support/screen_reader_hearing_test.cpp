#include "support/screen_reader_hearing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// A window of its own with a named panel holding one button.
struct PanelWindow {
    explicit PanelWindow(const QString& panelName, const QString& buttonName)
    {
        auto* layout = new QVBoxLayout(&window);
        auto* panel = new QGroupBox(panelName);
        auto* inner = new QVBoxLayout(panel);
        button = new QPushButton(buttonName);
        inner->addWidget(button);
        layout->addWidget(panel);
    }
    QDialog window;
    QPushButton* button = nullptr;
};

bool focusOn(QWidget& widget)
{
    QWidget* window = widget.window();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 10000))
        return false;
    widget.setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([&widget] { return widget.hasFocus(); }, 10000);
}

QStringList lines(const QList<ScreenReaderHearing::Told>& told)
{
    QStringList said;
    for (const ScreenReaderHearing::Told& t : told)
        said << t.line;
    return said;
}

} // namespace

// The places of the last focus may be gone (a dialog closed and deleted) before the next focus is
// told: their accessible interfaces went with them, and a new panel at the freed address is a place
// newly entered.
TEST(ScreenReaderHearing, AFocusAfterItsPlacesWereDeletedIsHeardWithItsOwnPlaces)
{
    ScreenReaderHearing hearing;
    QWidget main;
    auto* stay = new QPushButton(QStringLiteral("Stay"), &main);
    (void)stay;

    for (int round = 0; round < 3; ++round) {
        auto dialog = std::make_unique<PanelWindow>(QStringLiteral("Details %1").arg(round), QStringLiteral("Go"));
        ASSERT_TRUE(focusOn(*dialog->button));
        // The panel is entered anew each time (it also labels the button).
        const QStringList entered = lines(hearing.take());
        ASSERT_EQ(entered.size(), 1);
        EXPECT_TRUE(entered.first().startsWith(QStringLiteral("Details %1 ").arg(round))) << entered.first().toStdString();
        EXPECT_TRUE(entered.first().endsWith(QStringLiteral(" push button"))) << entered.first().toStdString();
        dialog.reset();
        ASSERT_TRUE(focusOn(*stay));
        EXPECT_EQ(lines(hearing.take()), QStringList {QStringLiteral("Stay push button")});
    }
}
