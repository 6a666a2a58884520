/*
 * Checks the lesson list's controller on a seeded course of five lessons: loading, focus speech,
 * search, opening rows, the popup menu, logout and the course language dialogs. The fixture puts
 * the list on top of the fake navigator, and started() returns an initialised controller with an
 * empty transcript, so a test sees what its own actions caused. Tests act through the controller's
 * methods, answer dialogs through the fake, and read results from the state, the transcript and
 * the shared Constants that later screens use. Anything that init() depends on, such as files,
 * preferences or replaced use cases, has to be set before started() is called.
 */
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"

#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/route_names.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "support/seeded_course.h"

#include <QCoreApplication>

namespace {

class LessonListControllerTest : public SeededCourseTest {
protected:
    LessonListControllerTest()
    {
        useCases = LessonListUseCases::of(local.useCases());
        // The fake server call keeps the completion callback instead of running it, so a test
        // decides when the server answers. An empty pendingLogout also proves that the server was
        // never asked.
        useCases.logoutUser = [this](const QObject*, std::function<void()> done) {
            local.platform.transcript.add(QStringLiteral("logout on server"));
            pendingLogout = std::move(done);
        };
        // The list must be the top route, since focus and activation are ignored while another
        // screen covers it.
        fake().navigator.replaceAll(RouteNames::lessonList);
        promptPath = usePressEnterPrompt();
        // Drops the navigation line that the setup itself has just produced.
        fake().transcript.clear();
    }
    // This table is static and would outlive the test, leaking its rows into whichever test runs
    // next.
    ~LessonListControllerTest() override { Constants::otherMasterCharactersTableData.clear(); }

    std::unique_ptr<LessonListController> started()
    {
        auto controller = std::make_unique<LessonListController>(useCases);
        controller->init();
        // Whatever init() recorded is removed, so tests can compare whole transcripts against
        // their own actions.
        fake().transcript.clear();
        return controller;
    }

    LessonListUseCases useCases;
    std::function<void()> pendingLogout;
    QString promptPath;
};

// Lesson numbers as text in list order, so one comparison checks both which lessons are shown and
// how they are sorted.
QStringList numbersOf(const QList<Lesson>& lessons)
{
    QStringList numbers;
    for (const auto& lesson : lessons)
        numbers << QString::number(lesson.number);
    return numbers;
}

TEST_F(LessonListControllerTest, LoadsTheLessonsOfTheCourseByNumber)
{
    auto controller = started();
    const auto& state = controller->state();
    EXPECT_TRUE(state.isStarted && state.isDataReady && !state.isReadingLocalData);
    EXPECT_EQ(numbersOf(state.displayedLessons), (QStringList {"1", "2", "3", "4", "5"}));
    EXPECT_EQ(state.displayedLessons.first().titleLine(), QStringLiteral("1. Keys"));
    // Loading also fills the shared id list, in the same order as the rows: row 0 is lesson 1 with
    // id 101.
    EXPECT_EQ(Constants::lessonIdList, (QStringList {"101", "102", "103", "104", "105"}));
    EXPECT_EQ(state.courseLanguageName, CommonFunctionUtil::getLanguageFromLanguageCode(QStringLiteral("MR")));
}

// A row speaks once focus has rested on it for 100 ms, and a new focus starts that wait again.
// Lesson 103 is the one given a recording here, which makes row 2 recognisable.
TEST_F(LessonListControllerTest, QuickFocusMovesSpeakOnlyTheLastRow)
{
    const QString name = writeFile(Constants::getLessonNameAudio(), QStringLiteral("lesson_103.mp3"));
    auto controller = started();
    for (int row = 0; row < 3; ++row) {
        controller->onRowFocused(row);
        fake().scheduler.advance(60);
    }
    // Focus reached row 2 at 120 ms and the loop ended at 180 ms. 39 ms more gives 219 ms, still
    // silent; the next millisecond reaches 220 ms, which is 120 + 100, and the recording starts.
    fake().scheduler.advance(39);
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("play")).isEmpty());
    fake().scheduler.advance(1);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")),
        QStringList {QStringLiteral("play ") + name});
    fake().scheduler.advance(5000);
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("play")).isEmpty()) << "no prompt after row 2";
}

TEST_F(LessonListControllerTest, RowZeroPlaysItsRecordingThenThePromptOtherwiseTheTitleIsSpoken)
{
    const QString name = writeFile(Constants::getLessonNameAudio(), QStringLiteral("lesson_101.mp3"));
    auto controller = started();
    controller->onRowFocused(0);
    fake().scheduler.advance(100);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + name});
    // The prompt follows the recording of row 0 by itself, without another focus change.
    fake().scheduler.advance(1000);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + promptPath});

    // Lesson 2 has no recording on disk: its title line is spoken, and no prompt follows.
    controller->onRowFocused(1);
    fake().scheduler.advance(3000);
    const QStringList lines = fake().transcript.take();
    EXPECT_TRUE(lines.filter(QStringLiteral("play")).isEmpty());
    EXPECT_EQ(lines.filter(QStringLiteral("say")).size(), 1);
    // The spoken text is the title line, number included, and the comparison covers its closing
    // quotation mark.
    EXPECT_TRUE(lines.filter(QStringLiteral("say")).first().endsWith(QStringLiteral("\"2. Tests\"")));
}

TEST_F(LessonListControllerTest, RowsAreSilentWhileSomethingCoversTheList)
{
    auto controller = started();
    // Pushing a route records a line of its own, so the transcript is cleared before the rows are
    // tried. An entirely empty transcript then rules out both speech from the focus and a push
    // from the activation.
    fake().navigator.push(QStringLiteral("Other"), nullptr, {});
    fake().transcript.clear();
    controller->onRowFocused(1);
    controller->onRowActivated(1);
    fake().scheduler.advance(1000);
    EXPECT_TRUE(fake().transcript.lines().isEmpty());
}

TEST_F(LessonListControllerTest, TheSearchMatchesTheWholeLessonNumber)
{
    auto controller = started();
    const struct {
        const char* text;
        QStringList numbers;
    } cases[] = {{"5", {"5"}}, {"05", {}}, {"500", {}}, {"", {"1", "2", "3", "4", "5"}}};
    for (const auto& c : cases) {
        controller->filterList(QString::fromLatin1(c.text));
        EXPECT_EQ(numbersOf(controller->state().displayedLessons), c.numbers) << c.text;
    }
}

TEST_F(LessonListControllerTest, OpeningAFilteredRowUsesItsIndexInTheLoadedLessonsAndOpensOneWelcomeScreen)
{
    auto controller = started();
    controller->filterList(QStringLiteral("5"));
    // Row 0 of the filtered list is lesson 5, whose index among the loaded lessons is 4. The
    // shared index must be 4, because the filtered row number would point at lesson 1.
    controller->onRowActivated(0);
    controller->onRowActivated(0); // the welcome screen is on top now: refused
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("push")),
        QStringList {QStringLiteral("push ") + LessonListController::welcomeRouteName});
    EXPECT_EQ(fake().navigator.topArguments().value(RouteArguments::startsNewLesson), QVariant(true));
    EXPECT_EQ(Constants::currentLessonIndex, 4);
    EXPECT_EQ(Constants::currentLessonTitle, QStringLiteral("5. Words"));
    // Opening a lesson also replaces the shared sub-lesson list with that lesson's own
    // sub-lessons.
    EXPECT_EQ(serverIdsOf(Constants::subLessonList), QStringList {QStringLiteral("1051")});
}

TEST_F(LessonListControllerTest, AGameLessonOpensItsGameScreen)
{
    auto controller = started();
    controller->onRowActivated(2); // lesson 3: game g1, character falling
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("push")), QStringList {QStringLiteral("push CharacterFallingGame")});
    // A game is identified to its screen by the route argument. It has no sub-lessons to walk, so
    // the shared sub-lesson list has to end up empty.
    EXPECT_EQ(fake().navigator.topArguments().value(RouteArguments::gameId), QVariant(QStringLiteral("g1")));
    EXPECT_EQ(Constants::currentLessonIndex, 2);
    EXPECT_TRUE(Constants::subLessonList.isEmpty());
}

TEST_F(LessonListControllerTest, TheSwitchForTryingTheProgramShowsTheHiddenActionsToo)
{
    auto controller = started();
    // The switch is read each time menuEntries() is called, so setting it after init() is enough.
    // It is removed straight after the one call that needs it, because an environment variable
    // belongs to the whole process and would change other tests' menus.
    qputenv("KORUMBELA_ALL_MENU_ENTRIES", "1");
    const QStringList all = controller->menuEntries();
    qunsetenv("KORUMBELA_ALL_MENU_ENTRIES");
    // The five ordinary entries come first, so the extra ones start at index 5.
    EXPECT_EQ(all.mid(5), (QStringList {"Your Progress", "Notifications", "Contact Dolmet", "Edit Profile", "Set Dubious Keys",
                               "Sync Data Offline"}));
    EXPECT_EQ(controller->menuEntries().size(), 5) << "without the switch, the five entries";
    // Each of them is carried out by the dispatcher.
    controller->onPopupMenuItemSelected(all.at(5));
    EXPECT_EQ(fake().navigator.routeStack().last(), RouteNames::userLessonProgressStatusList);
}

TEST_F(LessonListControllerTest, ThePracticeEntrySwitchesBetweenPracticeAndAllLessons)
{
    auto controller = started();
    EXPECT_EQ(controller->menuEntries(),
        (QStringList {"Accessibility Option", "Refresh Content", "Practice lessons", "Change Course Language", "Logout"}));
    // The entry at index 2 names the view it leads to, not the one shown. With lessons 1 and 4 on
    // screen it therefore reads "All lessons".
    controller->onPopupMenuItemSelected(QStringLiteral("Practice lessons"));
    EXPECT_EQ(numbersOf(controller->state().displayedLessons), (QStringList {"1", "4"}));
    EXPECT_EQ(controller->menuEntries().at(2), QStringLiteral("All lessons"));
    controller->onPopupMenuItemSelected(QStringLiteral("All lessons"));
    EXPECT_EQ(numbersOf(controller->state().displayedLessons), (QStringList {"1", "2", "3", "4", "5"}));
    EXPECT_EQ(controller->menuEntries().at(2), QStringLiteral("Practice lessons"));
    // Constants follow the filter, so the next-lesson step walks what is shown.
    EXPECT_EQ(Constants::listOfLessonTableData.size(), 5);
}

TEST_F(LessonListControllerTest, RefreshContentResetsThePracticeEntry)
{
    auto controller = started();
    QStringList refreshed;
    // The refresh itself is replaced by a recorder, which shows that it is asked for once and with
    // the current course language.
    controller->refreshContent = [&](const QString& code) { refreshed << code; };
    // Switching to practice first makes the entry read "All lessons", so the later check proves
    // that the refresh puts it back.
    controller->onPopupMenuItemSelected(QStringLiteral("Practice lessons"));
    controller->onPopupMenuItemSelected(QStringLiteral("Refresh Content"));
    EXPECT_EQ(refreshed, QStringList {QStringLiteral("MR")});
    EXPECT_EQ(controller->menuEntries().at(2), QStringLiteral("Practice lessons"));
    EXPECT_TRUE(controller->offersPracticeLessons());
}

TEST_F(LessonListControllerTest, LogoutAfterYesEndsTheSessionEvenWhenTheServerFails)
{
    // Stored before the controller starts, because the user's name is expected in the state right
    // after init().
    Platform::current().preferences->setString(LocalSfStorage::userObjectKey, QStringLiteral(R"({"id":7,"name":"Asha","user_type":"Individual","topics":[]})"));
    auto controller = started();
    EXPECT_EQ(controller->state().userName, QStringLiteral("Asha"));
    controller->onPopupMenuItemSelected(QStringLiteral("Logout"));
    ASSERT_EQ(fake().dialogs.openDialogs(), QStringList {Dialogs::confirmationDialogName});
    EXPECT_EQ(fake().dialogs.topText(), QStringLiteral("Are you sure, you want to logout"));
    fake().dialogs.answer(QStringLiteral("Yes"));
    // From "Yes" until the callback runs the logout counts as busy. A second request in that time
    // is turned away with a log line and does not reach the login screen.
    EXPECT_TRUE(controller->isLogoutBusy());
    controller->logoutFromServer();
    // The two spaces belong to the logged text, so the comparison needs them as well.
    EXPECT_TRUE(log.contains(QStringLiteral("logout  user already busy")));
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("replaceAll")).isEmpty()) << "waits for the server";
    ASSERT_TRUE(pendingLogout);
    // The callback carries no result, so the controller cannot tell a failed call from a
    // successful one and ends the session either way.
    pendingLogout(); // the server could not be reached
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("replaceAll")),
        QStringList {QStringLiteral("replaceAll ") + RouteNames::login});
    EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
}

TEST_F(LessonListControllerTest, LogoutAnsweredNoKeepsTheLearnerSignedIn)
{
    auto controller = started();
    controller->onPopupMenuItemSelected(QStringLiteral("Logout"));
    fake().dialogs.answer(QStringLiteral("No"));
    // Still empty, so "No" stopped the logout before any server call.
    EXPECT_FALSE(pendingLogout);
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("replaceAll")).isEmpty());
}

TEST_F(LessonListControllerTest, WithoutACourseLanguageTheMandatoryDialogAsksForOne)
{
    // The language has to be gone before init(), which is where its absence is noticed. No lessons
    // are loaded until one is chosen, hence isDataReady stays false.
    local.clearCourseLanguage();
    LessonListController controller(useCases);
    controller.init();
    EXPECT_EQ(fake().dialogs.openDialogs(), QStringList {Dialogs::courseLanguageDialogName});
    // The dialog's text tells its two modes apart: "mandatory" here, "optional" when it is opened
    // from the menu.
    EXPECT_EQ(fake().dialogs.topText(), QStringLiteral("mandatory"));
    EXPECT_FALSE(controller.state().isDataReady);
}

TEST_F(LessonListControllerTest, WithoutPracticeLessonsOkayBringsBackAllLessonsAndKeepsTheEntry)
{
    // The capture copies the original function before the assignment replaces it; calling
    // useCases.fetchLessons inside the lambda would call itself without end. Just the practice
    // category comes back empty, so init() still loads five lessons.
    useCases.fetchLessons = [all = useCases.fetchLessons](const QString& code, LessonListCategory category) {
        return category == LessonListCategory::practice ? QList<LessonTableData> {} : all(code, category);
    };
    auto controller = started();
    controller->onPopupMenuItemSelected(QStringLiteral("Practice lessons"));
    EXPECT_EQ(fake().dialogs.openDialogs(), QStringList {LessonListController::noLessonsDialogName});
    EXPECT_TRUE(controller->state().isReadingLocalData) << "the spinner stays behind the dialog";
    // The answer triggers the return to all lessons: the dialog closes, loading ends, and the menu
    // offers practice again as if the switch had never been made.
    fake().dialogs.answer(); // OKAY
    EXPECT_FALSE(fake().dialogs.hasDialog());
    EXPECT_TRUE(controller->state().isDataReady);
    EXPECT_EQ(numbersOf(controller->state().displayedLessons), (QStringList {"1", "2", "3", "4", "5"}));
    EXPECT_EQ(controller->menuEntries().at(2), QStringLiteral("Practice lessons"));
    EXPECT_TRUE(controller->offersPracticeLessons());
}

TEST_F(LessonListControllerTest, TheLanguageChosenInTheMandatoryDialogIsShownAndItsLessonsLoad)
{
    local.clearCourseLanguage();
    LessonListController controller(useCases);
    controller.init();
    ASSERT_EQ(fake().dialogs.openDialogs(), QStringList {Dialogs::courseLanguageDialogName});
    // The dialog stores the learner's choice (see the dialogs' tests) and tells it.
    local.setCourseLanguage(QStringLiteral("MR"));
    fake().dialogs.answer(QStringLiteral("MR"));
    EXPECT_EQ(controller.state().courseLanguageName, CommonFunctionUtil::getLanguageFromLanguageCode(QStringLiteral("MR")));
    EXPECT_TRUE(controller.state().isDataReady);
    EXPECT_EQ(numbersOf(controller.state().displayedLessons), (QStringList {"1", "2", "3", "4", "5"}));
}

// Texts are sent straight to the dispatcher, without the switch that lists them in the menu. What
// opens inside the program, a dialog or a screen, holds the rows silent until it closes; the
// archive import and the web page do not.
TEST_F(LessonListControllerTest, TheHiddenMenuActionsAreDispatched)
{
    auto controller = started();
    controller->importContentArchive = [this] { fake().transcript.add(QStringLiteral("import archive")); };
    const struct {
        const char* text;
        QStringList lines; // what the transcript shows, speech left out
        bool keepsRowsSilent;
    } cases[] = {
        {"Sync Data Offline", {"import archive"}, false},
        {"Delete Account", {"open url " + ServerSettings::deleteAccountPage().toString()}, false},
        {"Set Dubious Keys", {"dialog " + Dialogs::dubiousKeysDialogName}, true},
        {"Edit Profile", {"push " + LessonListController::editProfileScreenName}, true},
        {"Your Progress", {"push " + RouteNames::userLessonProgressStatusList}, true},
        {"Notifications", {"push " + RouteNames::notificationList}, true},
        {"Contact Dolmet", {"push " + RouteNames::contactDolmetStatusList}, true},
        // Compared as written: nothing opens.
        {"notifications", {}, false},
        {"contact dolmet", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        controller->onPopupMenuItemSelected(QString::fromLatin1(c.text));
        // The archive's picker opens once the dispatch is over.
        QCoreApplication::sendPostedEvents(controller.get(), QEvent::MetaCall);
        QStringList lines;
        for (const QString& line : fake().transcript.take())
            if (!line.startsWith(QLatin1String("say ")))
                lines << line;
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(controller->isMenuActionRunning(), c.keepsRowsSilent);
        // Closing what opened lets the rows speak again.
        if (fake().dialogs.hasDialog())
            fake().dialogs.answer();
        else if (c.keepsRowsSilent)
            fake().navigator.pop(QVariant());
        EXPECT_FALSE(controller->isMenuActionRunning());
        // Closing leaves lines too, such as the pop, which would otherwise count for the next
        // entry.
        fake().transcript.clear();
    }
    // Every screen opened in the loop has been closed again, leaving the list as the one route.
    EXPECT_EQ(fake().navigator.routeStack(), QStringList {RouteNames::lessonList});
}

TEST_F(LessonListControllerTest, TheCourseLanguageCanBeChangedOrLeftAndTheThemeDialogOpens)
{
    auto controller = started();
    controller->onPopupMenuItemSelected(QStringLiteral("Accessibility Option"));
    EXPECT_EQ(fake().dialogs.openDialogs(), QStringList {Dialogs::themeDialogName});
    EXPECT_FALSE(controller->isMenuActionRunning()) << "the theme dialog does not hold the rows";
    // Closed before the next step, so that openDialogs() then lists the language dialog alone.
    fake().dialogs.answer();

    controller->onPopupMenuItemSelected(QStringLiteral("Change Course Language"));
    ASSERT_EQ(fake().dialogs.openDialogs(), QStringList {Dialogs::courseLanguageDialogName});
    EXPECT_EQ(fake().dialogs.topText(), QStringLiteral("optional"));
    EXPECT_TRUE(controller->isMenuActionRunning());
    // An empty answer means no choice was made: the rows are released and the language stays MR.
    fake().dialogs.answer(QString()); // CANCEL
    EXPECT_FALSE(controller->isMenuActionRunning());
    EXPECT_EQ(controller->state().courseLanguageName, CommonFunctionUtil::getLanguageFromLanguageCode(QStringLiteral("MR")));

    controller->onPopupMenuItemSelected(QStringLiteral("Change Course Language"));
    // As with the mandatory dialog, the choice is stored first and then answered. The seeded names
    // end in the language code, so "[HI]" shows that the lessons were loaded anew and not just
    // relabelled in the heading.
    local.setCourseLanguage(QStringLiteral("HI"));
    fake().dialogs.answer(QStringLiteral("HI"));
    EXPECT_EQ(controller->state().courseLanguageName, CommonFunctionUtil::getLanguageFromLanguageCode(QStringLiteral("HI")));
    EXPECT_TRUE(controller->state().displayedLessons.first().name.endsWith(QStringLiteral("[HI]")))
        << "the chosen language's lessons";
}

TEST_F(LessonListControllerTest, ADeleteAccountPageThatIsNotAcceptedIsNotOpened)
{
    // The page's address can be set in the preferences, which lets the test supply one with an ftp
    // scheme. It must be refused before the platform is asked to open it, and the log line is the
    // trace that remains.
    Platform::current().preferences->setString(ServerSettings::deleteAccountPageKey, QStringLiteral("ftp://example.org/x"));
    auto controller = started();
    controller->onPopupMenuItemSelected(QStringLiteral("Delete Account"));
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("open url")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Error in launching url ftp://example.org/x")));
}

} // namespace
