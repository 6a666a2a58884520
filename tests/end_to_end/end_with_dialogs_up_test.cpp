// The end of the program from the screens a learner reaches, each with its dialogs up: the window
// closes and the screens and dialogs go as main ends them (closeScreens), in the reverse
// order of their making. A screen's end that still reaches its picture, the dialogs port or the
// navigator finds them whole (the lesson's picture open at the end crashed the program), every
// screen and dialog is gone, none is answered, and nothing is said or played on the way out.
// After each end the program starts again over the same folder. (A crash ends the test process;
// the suite also runs under AddressSanitizer, which fails on any use of what is gone.)

#include "end_to_end/tour.h"

#include "home/presentation/view/common/show_progress_dialog.h"

#include <QPointer>

namespace {

// A place to end the program at: how to get there from where the start leads (the login screen,
// or the lesson list once a learner is signed in), with its dialogs up.
struct Place {
    const char* name;
    std::function<void(FirstRun&)> reach;
};

// Every dialog of the dialogs port, over whatever is on top, as a screen's controller opens them.
void openEveryDialog(FirstRun& run)
{
    Dialogs& dialogs = *run.fake.platform.dialogs;
    QObject* screen = run.navigator().currentScreen();
    dialogs.openThemeDialog();
    dialogs.chooseCourseLanguage(false, screen, [](const QString&) { ADD_FAILURE() << "the course language answered"; });
    dialogs.confirm(QStringLiteral("Are you sure, you want to logout"), screen,
        [](const QString&) { ADD_FAILURE() << "the question answered"; });
    dialogs.offerDownload(QStringLiteral("Would you like to download the certificate now?"), screen,
        [](const QString&) { ADD_FAILURE() << "the offer answered"; });
    dialogs.openDubiousKeys(screen, [] { ADD_FAILURE() << "the dubious keys answered"; });
    dialogs.showNoLessons(screen, [] { ADD_FAILURE() << "no lessons answered"; });
    dialogs.showInternetConnectivity(
        screen, [] { ADD_FAILURE() << "no connection answered"; }, [] { ADD_FAILURE() << "no connection answered"; });
    dialogs.showNotificationAlert(QStringLiteral("A new lesson"), screen, [](bool) { ADD_FAILURE() << "the notification answered"; });
    dialogs.showAcknowledgement(QStringLiteral("Request Deleted"), screen, [](bool) { ADD_FAILURE() << "the acknowledgement answered"; });
    dialogs.showHumanHelpNotice(screen, [](bool) { ADD_FAILURE() << "the notice answered"; });
    dialogs.showAlert(false, QStringLiteral("Please enter name"), screen, [] { ADD_FAILURE() << "the alert answered"; });
    ShowProgressDialog::open(run.navigator(), {false, true}, QStringLiteral("Profile updated"));
    dialogs.showFeedbackPicture(FeedbackPicture::right);
    run.let(100);
}

// Tab to a control and press it.
void pressControl(FirstRun& run, const char* name, Qt::Key key = Qt::Key_Return)
{
    ASSERT_TRUE(run.tabTo(QString::fromLatin1(name))) << run.focusPath().toStdString();
    run.press(key);
    run.let(300);
}

void toTheWelcome(FirstRun& run)
{
    run.press(Qt::Key_Return);
    ASSERT_TRUE(reachRoute(run, LessonListController::welcomeRouteName, 3000));
    run.let(8000);
}

void toTheCharacterPractice(FirstRun& run)
{
    toTheWelcome(run);
    if (::testing::Test::HasFatalFailure())
        return;
    startFromTheWelcome(run, QStringLiteral("LessonTypeName.CHARACTER_PRACTICE"));
}

// A wrong key or answer: its picture is up.
void wrongAnswer(FirstRun& run, bool withEnter)
{
    run.press(Qt::Key_J);
    if (withEnter)
        run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.dialog() != nullptr; }, 3000)) << "the picture is up";
}

void pushRoute(FirstRun& run, const Route& route)
{
    run.navigator().push(route, nullptr, {});
    run.let(2000);
}

const std::vector<Place>& beforeTheSignUp()
{
    static const std::vector<Place> places {
        {"the login screen and its alert", [](FirstRun& run) { pressControl(run, "login"); }},
        {"the forgot-PIN screen and its alert",
            [](FirstRun& run) {
                pressControl(run, "forgotPin", Qt::Key_Space);
                pressControl(run, "submit");
            }},
        {"sign-up page 1 and its alert",
            [](FirstRun& run) {
                pressControl(run, "signUp", Qt::Key_Space);
                pressControl(run, "next");
            }},
        {"the login screen and every dialog", openEveryDialog},
    };
    return places;
}

const std::vector<Place>& signedIn()
{
    static const std::vector<Place> places {
        {"the lesson list and every dialog", openEveryDialog},
        {"the lesson list's menu", [](FirstRun& run) { pressControl(run, "moreOptions"); }},
        {"the welcome screen and the help keys",
            [](FirstRun& run) {
                toTheWelcome(run);
                run.press(Qt::Key_F1);
                run.let(2000);
            }},
        {"the character practice and its wrong key's picture",
            [](FirstRun& run) {
                toTheCharacterPractice(run);
                if (!::testing::Test::HasFatalFailure())
                    wrongAnswer(run, false);
            }},
        {"the character practice, its picture and the help keys over it",
            [](FirstRun& run) {
                toTheCharacterPractice(run);
                if (::testing::Test::HasFatalFailure())
                    return;
                wrongAnswer(run, false);
                run.press(Qt::Key_F1);
                run.let(500);
            }},
        {"the character practice and every dialog",
            [](FirstRun& run) {
                toTheCharacterPractice(run);
                if (!::testing::Test::HasFatalFailure())
                    openEveryDialog(run);
            }},
        {"the contact form and every dialog",
            [](FirstRun& run) {
                pushRoute(run, RouteNames::contactDolmet);
                openEveryDialog(run);
            }},
        {"the notifications and every dialog",
            [](FirstRun& run) {
                pushRoute(run, RouteNames::notificationList);
                openEveryDialog(run);
            }},
        {"the profile and every dialog",
            [](FirstRun& run) {
                pushRoute(run, RouteNames::editProfile);
                openEveryDialog(run);
            }},
        // Last: a game opened from the games list leaves the session's state saying so.
        {"the game, its wrong answer's picture and every dialog",
            [](FirstRun& run) {
                startTheFirstGame(run);
                if (::testing::Test::HasFatalFailure())
                    return;
                wrongAnswer(run, true);
                if (!::testing::Test::HasFatalFailure())
                    openEveryDialog(run);
            }},
    };
    return places;
}

// Ends the program where it is and checks the end; then starts it again and waits for where the
// start leads.
void endAt(FirstRun& run, const QString& place, const QString& startLeadsTo)
{
    SCOPED_TRACE(place.toStdString());
    QList<QPointer<QWidget>> up;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            up << widget;
    for (QWidget* screen : run.root.screens().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        up << screen;
    const qsizetype heardBefore = run.fake.transcript.lines().size();

    run.end();

    for (const QPointer<QWidget>& widget : up)
        EXPECT_TRUE(widget.isNull() || widget == &run.root) << "left: " << (widget ? widget->objectName().toStdString() : "");
    EXPECT_EQ(run.root.screens().count(), 0);
    const QStringList afterwards = run.fake.transcript.lines().mid(heardBefore);
    EXPECT_TRUE(afterwards.filter(QRegularExpression(QStringLiteral("^(say|play) "))).isEmpty())
        << "heard on the way out:\n" << afterwards.join(u'\n').toStdString();

    run.startAgain();
    ASSERT_TRUE(reachRoute(run, startLeadsTo, 5000));
    run.let(3000);
}

TEST(EndOfTheProgram, FromEveryScreenWithItsDialogsUpEverythingGoesAndNothingIsAnswered)
{
    FirstRun run(FirstRun::LessonDialogs::shown);
    run.navigator().replace(RouteNames::splash);
    ASSERT_TRUE(reachRoute(run, RouteNames::login, 3000));
    for (const Place& place : beforeTheSignUp()) {
        place.reach(run);
        if (::testing::Test::HasFatalFailure())
            return;
        endAt(run, QString::fromLatin1(place.name), RouteNames::login);
        if (::testing::Test::HasFatalFailure())
            return;
    }

    // Signed up, the course language is asked for: the mandatory choice is up.
    run.signUpFromTheSplash();
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(run.letUntil([&] { return run.dialog() != nullptr; }, 2000));
    endAt(run, QStringLiteral("the lesson list and the mandatory course language"), RouteNames::lessonList);
    if (::testing::Test::HasFatalFailure())
        return;
    run.chooseCourseLanguage(QStringLiteral("MR"));
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(run.letUntil([&] { return lessonRows(run) > 0; }, 240000)) << run.route().toStdString();

    for (const Place& place : signedIn()) {
        place.reach(run);
        if (::testing::Test::HasFatalFailure())
            return;
        endAt(run, QString::fromLatin1(place.name), RouteNames::lessonList);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(run.letUntil([&] { return lessonRows(run) > 0; }, 5000)) << place.name;
    }
}

} // namespace
