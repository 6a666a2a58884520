/*
 * Drives the real connectivity dialog through a QtNavigator on a widget stack, without a fake. The
 * fixture puts one screen in place, show() opens the dialog over it, and both callbacks write to
 * one list, so a test can tell which action ran and in what order.
 */
#include "core/util/internet_connectivity_dialog.h"

#include "core/platform/qt_navigator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {

class ConnectivityDialogTest : public ::testing::Test {
protected:
    ConnectivityDialogTest()
    {
        navigator.replaceAll(QStringLiteral("Lesson list screen"));
    }

    // Searches the widget tree under the host, and gives null when no dialog is there.
    InternetConnectivityDialog* dialog() const { return host.findChild<InternetConnectivityDialog*>(); }

    void show()
    {
        InternetConnectivityDialog::show(
            navigator, &context, [this] { ran << QStringLiteral("close"); }, [this] { ran << QStringLiteral("retry"); });
    }

    // Declared before the navigator, which is built with it and so must be destroyed first.
    QStackedWidget host;
    QtNavigator navigator {host, [](const QString&) { return std::make_unique<QWidget>(); }};
    QObject context;
    QStringList ran;
};

TEST_F(ConnectivityDialogTest, ShowsItsTitleTextAndButtons)
{
    show();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("No Internet Connection"));
    EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("message"))->text(),
        QStringLiteral("Please check your internet connection and try again."));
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
        // Carries out deletions posted by deleteLater now; otherwise dialog() could find the
        // closed dialog in the second round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // One entry for each click, so a button that ran both actions, or one twice, would fail here.
    EXPECT_EQ(ran, (QStringList {QStringLiteral("retry"), QStringLiteral("close")}));
}

TEST_F(ConnectivityDialogTest, NeitherEscapeNorTheWindowCloseButtonClosesIt)
{
    show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the checks below already see its effect.
    QCoreApplication::sendEvent(dialog(), &escape);
    dialog()->close();
    EXPECT_TRUE(navigator.hasDialog());
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(ran.isEmpty());
}

} // namespace
