// The lists the server keeps, reached from the lesson list's menu by keys alone: each one left
// with Escape gives the keys back where the learner left them.

#include "end_to_end/tour.h"

#include <QMenu>

namespace {

// The menu shows the server lists only with this switch.
struct AllMenuEntries {
    // The variable belongs to the whole test process, so the destructor removes it and later tests
    // see the menu without the switch.
    AllMenuEntries() { qputenv("KORUMBELA_ALL_MENU_ENTRIES", "1"); }
    ~AllMenuEntries() { qunsetenv("KORUMBELA_ALL_MENU_ENTRIES"); }
};

// Looks only at the last spoken line and skips whatever else was logged after it. The text is
// matched with both quotation marks, so "Options button" does not pass for "More Options button".
bool saidLast(const FirstRun& run, const QString& text)
{
    const QStringList said = run.fake.transcript.lines().filter(QStringLiteral("say "));
    return !said.isEmpty() && said.last().endsWith(u'"' + text + u'"');
}

TEST(ServerListsRoad, EscapeFromAListOpenedByTheMenuGivesTheFocusBackToTheMenuButton)
{
    // Declared before the run, so the switch is set before the program is built and removed only
    // after it has been torn down.
    AllMenuEntries allEntries;
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    const std::pair<QString, QString> lists[] {
        {QStringLiteral("Your Progress"), RouteNames::userLessonProgressStatusList},
        {QStringLiteral("Notifications"), RouteNames::notificationList},
        {QStringLiteral("Contact Dolmet"), RouteNames::contactDolmetStatusList},
    };
    for (const auto& [entry, route] : lists) {
        SCOPED_TRACE(entry.toStdString());
        ASSERT_TRUE(run.tabTo(QStringLiteral("moreOptions")));
        run.press(Qt::Key_Return);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << "Enter opens the menu";
        // The count of entries limits the presses: a missing entry ends the loop, and the check
        // below fails with the entry reached instead.
        for (int i = 0; i < menu->actions().size() && menu->activeAction()->text() != entry; ++i)
            run.press(Qt::Key_Down);
        ASSERT_EQ(menu->activeAction()->text(), entry);
        run.press(Qt::Key_Return);
        // The init-capture is there because a structured binding cannot be captured by name before
        // C++20.
        ASSERT_TRUE(run.letUntil([&, &wanted = route] { return run.route() == wanted; }, 3000)) << run.route().toStdString();
        run.let(1000);
        // A key is used inside the list first, so Escape is tried after the focus or row there may
        // have moved.
        run.press(Qt::Key_Down);

        run.press(Qt::Key_Escape);
        ASSERT_TRUE(run.letUntil([&] { return run.route() == RouteNames::lessonList; }, 3000)) << run.route().toStdString();
        run.let(500);
        EXPECT_EQ(run.focusPath(), QStringLiteral("moreOptions/LessonListScreen/MyApp")) << "the control last used";
        EXPECT_TRUE(saidLast(run, QStringLiteral("More Options button"))) << run.fake.transcript.lines().join(u'\n').toStdString();

        // Down goes to the rows, which speak.
        run.press(Qt::Key_Down);
        run.let(500);
        EXPECT_EQ(run.focusPath(), QStringLiteral("lessons/LessonListScreen/MyApp"));
        // The opening quotation mark ties the number to the start of the speech: row 1 matches,
        // row 11 does not.
        EXPECT_TRUE(run.fake.transcript.lines().last().contains(QStringLiteral("\"1. ")))
            << run.fake.transcript.lines().last().toStdString();
    }
}

} // namespace
