/*
 * Opens the connection dialog through a real navigator on a stack of screens, then checks its
 * texts and size, its buttons and what refuses to close it. Each button's callback adds a line to
 * a shared list, marked if the navigator still has a dialog at that moment, so one comparison
 * covers both which action ran and whether the dialog had closed first.
 */
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/internet_connectivity_dialog.h"

#include "core/platform/qt_navigator.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>

namespace {

class ConnectivityDialogTest : public ::testing::Test {
protected:
    ConnectivityDialogTest()
    {
        navigator.replaceAll(QStringLiteral("Lesson list screen"));
    }

    // Searched afresh under the host on each call, so the answer is null when no dialog is there
    // and no pointer is kept to a deleted one.
    InternetConnectivityDialog* dialog() const { return host.findChild<InternetConnectivityDialog*>(); }

    void show()
    {
        InternetConnectivityDialog::show(
            navigator, &context, [this] { ran << QStringLiteral("close") + stillOpen(); },
            [this] { ran << QStringLiteral("retry") + stillOpen(); });
    }
    // The action runs once the dialog has closed.
    QString stillOpen() const
    {
        // An action run too early would leave "retry while open" in the list, which fails the
        // comparison with plain "retry".
        return navigator.hasDialog() ? QStringLiteral(" while open") : QString();
    }

    // The dialog takes its size from the window of the platform.
    FakePlatform fake;
    QStackedWidget host;
    // Holds a reference to the host, so it is declared after it: members are destroyed in reverse
    // order, and the navigator goes first. Any route gets an empty widget as its screen.
    QtNavigator navigator {host, [](const Route&) { return std::make_unique<QWidget>(); }};
    QObject context;
    QStringList ran;
};

TEST_F(ConnectivityDialogTest, ShowsItsTitleTextAndButtons)
{
    show();
    ASSERT_NE(dialog(), nullptr);
    auto* title = dialog()->findChild<AnnouncedField*>(QStringLiteral("title"));
    auto* message = dialog()->findChild<AnnouncedField*>(QStringLiteral("message"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(title->toPlainText(), QStringLiteral("No Internet Connection"));
    EXPECT_EQ(title->accessibleName(), QStringLiteral("No Internet Connection"));
    EXPECT_EQ(message->toPlainText(), QStringLiteral("Please check your internet connection and try again."));
    EXPECT_EQ(dialog()->focusProxy(), title) << "the title is announced first";
    // 35% of a width of 1280 is 448.
    EXPECT_LE(dialog()->maximumWidth(), int(1280 * 0.35));
    EXPECT_EQ(dialog()->minimumHeight(), 200);
    EXPECT_EQ(dialog()->maximumHeight(), 216) << "30% of 720";
    EXPECT_EQ(dialog()->findChild<QPushButton*>(QStringLiteral("retry"))->text(), QStringLiteral("Retry"));
    EXPECT_EQ(dialog()->findChild<QPushButton*>(QStringLiteral("close"))->text(), QStringLiteral("Close"));
}

TEST_F(ConnectivityDialogTest, EachButtonClosesTheDialogThenRunsItsAction)
{
    for (const QString& button : {QStringLiteral("retry"), QStringLiteral("close")}) {
        show();
        ASSERT_TRUE(navigator.hasDialog());
        dialog()->findChild<QPushButton*>(button)->click();
        EXPECT_FALSE(navigator.hasDialog());
        // Carries out pending deleteLater calls now, as no event loop runs here; otherwise
        // dialog() could find the first round's closed dialog in the second round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(ran, (QStringList {QStringLiteral("retry"), QStringLiteral("close")}));
}

TEST_F(ConnectivityDialogTest, NeitherEscapeNorTheWindowCloseButtonClosesIt)
{
    show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the dialog, so the key arrives whichever widget has the focus.
    QCoreApplication::sendEvent(dialog(), &escape);
    // Closing a widget from code sends it the same close event as the window's close button, and
    // the dialog must refuse it.
    dialog()->close();
    EXPECT_TRUE(navigator.hasDialog());
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(ran.isEmpty());
}

} // namespace
