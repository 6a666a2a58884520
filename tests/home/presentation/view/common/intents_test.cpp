/*
 * Clicks keys on a list and a line field that carry IntentBindings, and checks which keys run an
 * action and which keep their usual effect. addShortcut ties a key to an intent, and addAction
 * ties that type of intent to a callback; the key is taken from the widget only when both are
 * there. The callbacks write to locals they capture by reference, which the checks then read.
 */
#include "home/presentation/view/common/intents.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

TEST(IntentBindings, KeysAskForIntentsWhoseActionsReplaceTheKeysUsualEffect)
{
    QListWidget list;
    list.addItems({QStringLiteral("Lesson 1"), QStringLiteral("Lesson 2"), QStringLiteral("Lesson 3")});
    // With this on, a Tab that reached the list would move it from row 0 to row 1; without it the
    // row check below would prove nothing.
    list.setTabKeyNavigation(true);
    list.setCurrentRow(0);
    QStringList actions;
    IntentBindings bindings(list);
    bindings.addShortcut(QKeyCombination(Qt::Key_Tab), TabIntent {});
    bindings.addShortcut(QKeyCombination(Qt::ShiftModifier, Qt::Key_Tab), ReverseTabIntent {});
    bindings.addShortcut(QKeyCombination(Qt::Key_Down), DownArrowIntent {}); // bound, but no action on this widget
    bindings.addAction<TabIntent>([&] { actions << QStringLiteral("focus lesson number"); });
    bindings.addAction<ReverseTabIntent>([&] { actions << QStringLiteral("focus more options"); });

    QTest::keyClick(&list, Qt::Key_Tab);
    // Shift+Tab can arrive as Backtab or as Tab with Shift. Only the second form is bound, yet
    // both must run the action, so "focus more options" is expected twice.
    QTest::keyClick(&list, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(&list, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(actions, (QStringList {QStringLiteral("focus lesson number"), QStringLiteral("focus more options"),
                           QStringLiteral("focus more options")}));
    EXPECT_EQ(list.currentRow(), 0) << "Tab did not move the list";

    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentRow(), 1) << "an intent without an action leaves the key its usual effect";
}

TEST(IntentBindings, DownArrowOnTheLessonNumberField)
{
    QLineEdit field;
    int asked = 0;
    IntentBindings bindings(field);
    bindings.addShortcut(QKeyCombination(Qt::Key_Down), DownArrowIntent {});
    bindings.addShortcut(QKeyCombination(Qt::Key_Tab), TabIntent {});
    bindings.addAction<DownArrowIntent>([&] { ++asked; });
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClicks(&field, QStringLiteral("12"));
    EXPECT_EQ(asked, 1) << "Control+Down is another key";
    EXPECT_EQ(field.text(), QStringLiteral("12"));
    // The answer says whether the key led to an action: Down has a shortcut and an action, Tab
    // only a shortcut.
    EXPECT_TRUE(bindings.invoke(QKeyCombination(Qt::Key_Down)));
    EXPECT_FALSE(bindings.invoke(QKeyCombination(Qt::Key_Tab))) << "no action for Tab here";
}

} // namespace
