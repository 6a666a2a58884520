// A new learner's first run, end to end: the program's own screens in this process on the
// offscreen display, its HTTP client against the local content server, an empty data folder,
// and the fake clock, speech and players so that every wait is exact. Driven by keys only.
//
// With KORUMBELA_FIRST_RUN_SHOTS=<folder> set, every step leaves a screenshot there (and any open
// dialog as its own picture), and the transcript of what was heard as transcript.txt.

#include "content_server/sample_content_server.h"

#include "app_services.h"
#include "core/platform/platform.h"
#include "core/platform/qt_key_adapter.h"
#include "core/platform/qt_navigator.h"
#include "core/util/constant.h"
#include "core/util/route_names.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/logic/parent_controllers/session_controller.h"
#include "home/presentation/logic/parent_controllers/user_data_update_controller.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/character_acquaintance.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/key_acquaintance.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/lesson_screen_frame.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/test_summary_screen.h"
#include "home/presentation/view/navigator_dialogs.h"
#include "home/presentation/view/route_generator.h"
#include "my_app.h"
#include "support/fakes.h"
#include "support/seeded_course.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>
#include <QTextStream>

#include <vector>

namespace {

const QString kCourseFolder = QStringLiteral(KORUMBELA_FIXTURES_DIR "/sample_course");
const QString kMediaFolder = QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR);

// The program's dialogs on the program's navigator, but for the lessons' pictures, notice and help
// keys: those are the fake ones, so what a lesson showed is in the transcript.
class ProgramDialogs final : public Dialogs {
public:
    ProgramDialogs(Navigator& navigator, const UseCases& useCases, FontColorThemeController& theme, FakeDialogs& lesson)
        : real_(navigator, useCases, &theme)
        , lesson_(lesson)
    {
    }
    void showFeedbackPicture(FeedbackPicture picture) override { lesson_.showFeedbackPicture(picture); }
    void closeFeedbackPicture() override { lesson_.closeFeedbackPicture(); }
    void showHumanHelpNotice(const QObject* context, std::function<void(bool)> onClosed) override
    {
        lesson_.showHumanHelpNotice(context, std::move(onClosed));
    }
    void openHelpKeys(const QObject* context, std::function<void()> onReturn) override
    {
        lesson_.openHelpKeys(context, std::move(onReturn));
    }
    void openThemeDialog() override { real_.openThemeDialog(); }
    void chooseCourseLanguage(bool mandatory, const QObject* context, std::function<void(const QString&)> onChosen) override
    {
        real_.chooseCourseLanguage(mandatory, context, std::move(onChosen));
    }
    void confirm(const QString& message, const QObject* context, std::function<void(const QString&)> onAnswer) override
    {
        real_.confirm(message, context, std::move(onAnswer));
    }
    void offerDownload(const QString& message, const QObject* context, std::function<void(const QString&)> onAnswer) override
    {
        real_.offerDownload(message, context, std::move(onAnswer));
    }
    void showAlert(bool isSuccess, const QString& message, const QObject* context, std::function<void()> onClosed) override
    {
        real_.showAlert(isSuccess, message, context, std::move(onClosed));
    }
    void openDubiousKeys(const QObject* context, std::function<void()> onClosed) override
    {
        real_.openDubiousKeys(context, std::move(onClosed));
    }
    void showNoLessons(const QObject* context, std::function<void()> onOkay) override
    {
        real_.showNoLessons(context, std::move(onOkay));
    }
    void showInternetConnectivity(const QObject* context, std::function<void()> onClose, std::function<void()> onRetry) override
    {
        real_.showInternetConnectivity(context, std::move(onClose), std::move(onRetry));
    }
    void showNotificationAlert(const QString& description, const QObject* context, std::function<void(bool)> onClosed) override
    {
        real_.showNotificationAlert(description, context, std::move(onClosed));
    }
    void showAcknowledgement(const QString& message, const QObject* context, std::function<void(bool)> onClosed) override
    {
        real_.showAcknowledgement(message, context, std::move(onClosed));
    }

private:
    NavigatorDialogs real_;
    FakeDialogs& lesson_;
};

// The program as main() puts it together, over the fake platform and the local content server.
class FirstRun {
public:
    FirstRun()
    {
        if (!http.start())
            throw std::runtime_error("no port for the content server");
        ServerSettings::setBaseUrlOverride(http.url());
        services.database().userVersion();
        session.watch(services.http());
        qApp->installEventFilter(&keyFilter);
        FontColorThemeController::setShared(&theme);
        UserDataUpdateController::setShared(&userData);
        root.applyTheme(theme.theme());
        root.resize(1280, 720);
        keptFakeNavigator = std::exchange(fake.platform.navigator,
            std::make_unique<QtNavigator>(root.screens(), [this](const Route& route) { return routes.generateRoute(route); }));
        keptFakeDialogs = std::exchange(fake.platform.dialogs,
            std::make_unique<ProgramDialogs>(*fake.platform.navigator, services.useCases(), theme, fake.dialogs));
        root.show();
        QApplication::setActiveWindow(&root);
        shotFolder = qEnvironmentVariable("KORUMBELA_FIRST_RUN_SHOTS");
        if (!shotFolder.isEmpty())
            QDir().mkpath(shotFolder);
    }

    ~FirstRun()
    {
        writeTranscript();
        // The navigator's screens live inside the window: they go first, then whatever they left
        // running on workers or queued for deletion, before the database closes.
        fake.platform.dialogs.reset();
        fake.platform.navigator.reset();
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&keyFilter);
        FontColorThemeController::setShared(nullptr);
        UserDataUpdateController::setShared(nullptr);
        ServerSettings::setBaseUrlOverride(std::nullopt);
        Constants::resetSession();
    }

    QtNavigator& navigator() { return static_cast<QtNavigator&>(*fake.platform.navigator); }
    QString route() const
    {
        const QStringList stack = fake.platform.navigator->routeStack();
        return stack.isEmpty() ? QString() : stack.last();
    }
    QWidget* dialog() const { return QApplication::activeModalWidget(); }

    // Where the keys go: the focused widget, else the open dialog, else the screen.
    QWidget* keyTarget()
    {
        // As a window manager does, the window is active again once its dialogs have closed.
        if (!dialog() && QApplication::activeWindow() != &root)
            QApplication::setActiveWindow(&root);
        if (QWidget* focused = QApplication::focusWidget())
            return focused;
        if (QWidget* open = dialog())
            return open;
        return navigator().currentScreen();
    }
    // A key pressed and released, as the system delivers it: each event with its own time stamp
    // (QTest gives both the same one, and the program takes a second delivery of one event for
    // the same event).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QString text;
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            text = QChar(u'a' + (key - Qt::Key_A));
        else if (key == Qt::Key_Return)
            text = QStringLiteral("\r");
        else if (key == Qt::Key_Space)
            text = QStringLiteral(" ");
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, modifiers, text);
            event.setTimestamp(++keyClock);
            QApplication::sendEvent(keyTarget(), &event);
            QCoreApplication::processEvents();
        }
    }
    void type(const QString& text)
    {
        QTest::keyClicks(keyTarget(), text);
        QCoreApplication::processEvents();
    }

    // The object names from the focused widget up to its window: "options/gender/SignUpScreen1".
    static QString focusPath()
    {
        QStringList names;
        for (QObject* o = QApplication::focusWidget(); o; o = o->parent())
            if (!o->objectName().isEmpty())
                names << o->objectName();
        return names.join(u'/');
    }
    // Tab until the focus is in the widget named `name`; fails, naming the stops, when the focus
    // went round without reaching it.
    ::testing::AssertionResult tabTo(const QString& name, Qt::Key key = Qt::Key_Tab)
    {
        QStringList stops;
        for (int i = 0; i < 40; ++i) {
            const QString path = focusPath();
            if (path.split(u'/').contains(name))
                return ::testing::AssertionSuccess();
            stops << (path.isEmpty() ? QStringLiteral("(no focus)") : path);
            press(key);
        }
        stops.removeDuplicates();
        return ::testing::AssertionFailure() << "Tab (or Down) never reached " << name.toStdString() << "; it stopped at "
                                             << stops.join(QStringLiteral(", ")).toStdString();
    }

    // Lets the fake clock run for ms, in steps, delivering the real events in between.
    void let(qint64 ms)
    {
        for (qint64 passed = 0; passed < ms; passed += 50) {
            fake.scheduler.advance(50);
            QCoreApplication::processEvents();
        }
    }
    // Waits for real events (the server's answers) until condition holds; the fake clock stands.
    bool waitFor(const std::function<bool()>& condition) { return waitUntil(condition, 15000); }
    // Lets the fake clock run in steps until condition holds, at most maxMs of fake time.
    bool letUntil(const std::function<bool()>& condition, qint64 maxMs = 30000)
    {
        for (qint64 passed = 0; !condition() && passed < maxMs; passed += 50) {
            fake.scheduler.advance(50);
            waitUntil([] { return false; }, 5);
        }
        return condition();
    }

    // Records the step: the route on top and, when asked for, a picture of the window and dialog.
    void step(const QString& name)
    {
        journey << QStringLiteral("%1: %2%3").arg(name, route(), dialog() ? QStringLiteral(" + dialog ") + dialog()->objectName() : QString());
        if (shotFolder.isEmpty())
            return;
        const QString stem = QStringLiteral("%1/%2_%3").arg(shotFolder).arg(++shots, 2, 10, QLatin1Char('0')).arg(name);
        root.grab().save(stem + QStringLiteral(".png"));
        if (QWidget* open = dialog())
            open->grab().save(stem + QStringLiteral("_dialog.png"));
    }

    void writeTranscript()
    {
        if (shotFolder.isEmpty())
            return;
        QFile file(shotFolder + QStringLiteral("/transcript.txt"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        QTextStream out(&file);
        out << "# steps\n" << journey.join(u'\n') << "\n\n# heard and shown (fakes)\n" << fake.transcript.lines().join(u'\n') << '\n';
    }

    // From the splash through sign-up to the lesson list, with the learner logged in.
    void signUpFromTheSplash();
    // Chooses the first course language offered when the lesson list asks for one.
    void chooseTheFirstCourseLanguage();

    FakePlatform fake;
    // Before anything takes the database: a fresh one in the fake platform's empty folder.
    struct FreshStart {
        FreshStart() { Constants::resetSession(); }
    } freshStart;
    AppServices services;
    SessionController session;
    LoopbackServer http;
    SampleContentServer content {http, {kCourseFolder, kMediaFolder}};
    QtKeyEventFilter keyFilter {*fake.platform.keyboard};
    FontColorThemeController theme;
    UserDataUpdateController userData {services.useCases().fetchUserByIdFromLocal};
    const RouteGenerator routes {services};
    MyApp root;
    std::unique_ptr<Navigator> keptFakeNavigator;
    std::unique_ptr<Dialogs> keptFakeDialogs;
    QString shotFolder;
    int shots = 0;
    quint64 keyClock = 0;
    QStringList journey;
};

void FirstRun::signUpFromTheSplash()
{
    // The splash: no course language yet, so no tune; the login screen after one second.
    navigator().replace(RouteNames::splash);
    step(QStringLiteral("splash"));
    ASSERT_TRUE(letUntil([&] { return route() == RouteNames::login; }, 3000)) << route().toStdString();
    step(QStringLiteral("login"));

    // A new learner has no account: the sign-up link.
    ASSERT_TRUE(tabTo(QStringLiteral("signUp"))) << focusPath().toStdString();
    press(Qt::Key_Space);
    ASSERT_EQ(route(), QStringLiteral("SignUpScreen1"));
    step(QStringLiteral("sign_up_1"));

    // The account forms move between their fields with Down; a letter picks an option.
    const auto down = [&](const char* name) { return tabTo(QString::fromLatin1(name), Qt::Key_Down); };
    ASSERT_TRUE(down("name"));
    type(QStringLiteral("Asha"));
    ASSERT_TRUE(down("mobile"));
    type(QStringLiteral("9800000001"));
    ASSERT_TRUE(down("email"));
    type(QStringLiteral("asha@example.org"));
    ASSERT_TRUE(down("gender"));
    type(QStringLiteral("F"));
    step(QStringLiteral("sign_up_1_filled"));
    ASSERT_TRUE(down("next"));
    press(Qt::Key_Return);
    ASSERT_EQ(route(), QStringLiteral("SignUpScreen2")) << (dialog() ? "a dialog is open" : "");
    step(QStringLiteral("sign_up_2"));

    ASSERT_TRUE(down("userName"));
    type(QStringLiteral("asha"));
    ASSERT_TRUE(down("pin"));
    type(QStringLiteral("Asha2001"));
    ASSERT_TRUE(down("confirmPin"));
    type(QStringLiteral("Asha2001"));
    for (const auto& [part, letter] : {std::pair {"date", "05"}, std::pair {"month", "Jun"}, std::pair {"year", "2001"}}) {
        ASSERT_TRUE(down(part));
        type(QString::fromLatin1(letter));
    }
    ASSERT_TRUE(down("StateDropDown"));
    type(QStringLiteral("M"));
    let(600); // the username check after a pause in typing
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo(QStringLiteral("/api/v2/user/unique_username")).isEmpty(); }));
    step(QStringLiteral("sign_up_2_filled"));
    ASSERT_TRUE(down("signUp"));
    press(Qt::Key_Return);

    // Registered and logged in: the success alert, then the lesson list.
    ASSERT_TRUE(waitFor([&] { return dialog() != nullptr; }));
    step(QStringLiteral("registered"));
    EXPECT_EQ(http.requestsTo(QStringLiteral("/api/v2/users")).size(), 1);
    EXPECT_EQ(http.requestsTo(QStringLiteral("/api/v2/sessions/login")).size(), 1);
    EXPECT_TRUE(LocalSfStorage().isUserSessionLive());
    ASSERT_TRUE(tabTo(QStringLiteral("okay")));
    press(Qt::Key_Return);
    ASSERT_TRUE(letUntil([&] { return route() == RouteNames::lessonList; }, 2000)) << route().toStdString();
}

void FirstRun::chooseTheFirstCourseLanguage()
{
    // No course language yet: the lesson list asks for one.
    ASSERT_TRUE(letUntil([&] { return dialog() != nullptr; }, 2000));
    step(QStringLiteral("course_language"));
    ASSERT_TRUE(tabTo(QStringLiteral("languages")));
    press(Qt::Key_Down);
    ASSERT_TRUE(tabTo(QStringLiteral("ok")));
    press(Qt::Key_Return);
    ASSERT_TRUE(letUntil([&] { return dialog() == nullptr; }, 2000));
    const auto chosen = LocalSfStorage().getCurrentCourseLanguage();
    ASSERT_EQ(chosen, QStringLiteral("MR")) << "the first language offered";
    step(QStringLiteral("course_chosen"));
}

int lessonRows(FirstRun& run)
{
    auto* list = qobject_cast<LessonListScreen*>(run.navigator().currentScreen());
    return list ? list->rows().count() : -1;
}

// A new learner signs up, chooses the first course language and waits for its lessons.
void signUpAndReachTheLessons(FirstRun& run)
{
    run.signUpFromTheSplash();
    if (::testing::Test::HasFatalFailure())
        return;
    run.chooseTheFirstCourseLanguage();
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(run.letUntil([&] { return lessonRows(run) > 0; }, 240000)) << run.route().toStdString();
}

TEST(FirstRun, ANewLearnerSignsUpGetsTheCourseAndFinishesTheFirstCharacterPractice)
{
    FirstRun run;
    run.signUpFromTheSplash();
    if (::testing::Test::HasFatalFailure())
        return;
    run.chooseTheFirstCourseLanguage();
    if (::testing::Test::HasFatalFailure())
        return;

    // The content refresh: lessons, reference data and the media archive of the chosen course.
    ASSERT_TRUE(run.letUntil([&] { return lessonRows(run) > 0; }, 240000)) << run.route().toStdString();
    run.step(QStringLiteral("lesson_list"));
    EXPECT_EQ(lessonRows(run), 8);
    for (const QString& path : {QStringLiteral("/api/v2/dictionary/lessons"), QStringLiteral("/api/v2/dictionary/other_master"),
             QStringLiteral("/api/v2/generate_zip_content"), QStringLiteral("/media/MR.zip")})
        EXPECT_EQ(run.http.requestsTo(path).size(), 1) << path.toStdString();

    // The first lesson opens the welcome to its first sub-lesson; Enter starts the practice.
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000))
        << run.route().toStdString() << " focus " << run.focusPath().toStdString();
    run.let(8000);
    run.step(QStringLiteral("welcome"));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == QStringLiteral("LessonTypeName.CHARACTER_PRACTICE"); }, 5000))
        << run.route().toStdString();
    run.let(10000);
    run.step(QStringLiteral("character_practice"));

    // The sub-lesson asks for क, क and त: k, k and l on the InScript keyboard; one wrong key first.
    run.press(Qt::Key_J);
    run.let(1300);
    run.step(QStringLiteral("wrong_answer"));
    EXPECT_TRUE(run.fake.transcript.contains(QString::fromUtf8("say hi-IN 0.5 \"चुकले, पुन्हा प्रयत्न करा\"")))
        << "the course's warning message";
    run.let(6000);
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_K, Qt::Key_L}) {
        run.press(key);
        run.let(1300);
        if (key == Qt::Key_L)
            run.step(QStringLiteral("right_answer"));
        run.let(12000);
    }
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 20000))
        << run.route().toStdString();
    run.let(3000);
    run.step(QStringLiteral("next_welcome"));

    // The finished sub-lesson is stored as completed; the next one has just been started.
    QStringList progress;
    for (const UserProgressTableData& row : run.services.database().getProgressOfCurrentUser())
        progress << row.lesson_id + u'/' + row.sublesson_id + u' ' + row.status + u' ' + row.language.toUpper();
    progress.sort();
    EXPECT_EQ(progress, (QStringList {QStringLiteral("1001/1101 completed MR"), QStringLiteral("1001/1102 in_progress MR")}));
    // The next welcome speaks the next sub-lesson's instruction.
    EXPECT_TRUE(run.fake.transcript.lines().contains(QString::fromUtf8("say hi-IN 0.5 \"आता र आणि च टाईप करा.\"")))
        << run.fake.transcript.lines().join(u'\n').toStdString();
}

} // namespace

namespace {

TEST(FirstRun, ALearnerSkipsToTheWordPracticeAndFinishesItByKeyboardAlone)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // The second lesson, the practice types: its first sub-lessons are skipped with Shift+F2 on
    // their welcome screens, up to the word practice.
    run.press(Qt::Key_Down);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000))
        << run.route().toStdString();
    for (int skipped = 0; skipped < 5; ++skipped) {
        run.let(8000);
        run.press(Qt::Key_F2, Qt::ShiftModifier);
        run.let(1000);
        ASSERT_EQ(run.route(), LessonListController::welcomeRouteName) << skipped;
    }
    ASSERT_EQ(Constants::subLessonList.value(Constants::currentSubLessonIndex).serverId, QStringLiteral("1116"));
    run.let(8000);
    run.step(QStringLiteral("word_practice_welcome"));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == QStringLiteral("LessonTypeName.WORD_PRACTICE"); }, 5000))
        << run.route().toStdString();
    run.let(10000);
    run.step(QStringLiteral("word_practice"));

    // कत and तक: k and l on the InScript keyboard, each word closed by Enter.
    for (const auto& word : {std::vector {Qt::Key_K, Qt::Key_L}, std::vector {Qt::Key_L, Qt::Key_K}}) {
        for (const Qt::Key key : word) {
            run.press(key);
            run.let(300);
        }
        run.press(Qt::Key_Return);
        run.let(1300);
        run.step(QStringLiteral("word_answered"));
        run.let(12000);
    }
    EXPECT_TRUE(run.fake.transcript.contains(QStringLiteral("dialog right")));
    EXPECT_FALSE(run.fake.transcript.contains(QStringLiteral("dialog wrong")));
    // The word lesson variants follow: each opens from its welcome screen, and Shift+F2 skips it.
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 20000))
        << run.route().toStdString();
    const auto progressOf = [&](const char* subLessonId) {
        QStringList progress;
        for (const UserProgressTableData& row : run.services.database().getProgressOfCurrentUser())
            if (row.sublesson_id == QLatin1String(subLessonId))
                progress << row.status + u' ' + QString::number(row.lesson_completed);
        return progress;
    };
    EXPECT_EQ(progressOf("1116"), QStringList {QStringLiteral("completed 0")});
    const char* variants[][2] = {
        {"1117", "LessonTypeName.WORD_PRACTICE_REINFORCEMENT"},
        {"1118", "LessonTypeName.WORD_PRACTICE_WITH_STEPS"},
        {"1119", "LessonTypeName.WORD_EDITING_PRACTICE"},
        {"1120", "LessonTypeName.WORD_NAVIGATION_PRACTICE"},
        {"1121", "LessonTypeName.SENTENCE_PRACTICE"},
    };
    for (const auto& variant : variants) {
        const QString subLessonId = QLatin1String(variant[0]);
        const QString route = QLatin1String(variant[1]);
        ASSERT_EQ(Constants::subLessonList.value(Constants::currentSubLessonIndex).serverId, subLessonId);
        run.let(8000);
        run.press(Qt::Key_Return);
        ASSERT_TRUE(run.letUntil([&] { return run.route() == route; }, 5000)) << run.route().toStdString();
        run.let(5000);
        run.step(route.section(u'.', 1).toLower());
        run.press(Qt::Key_F2, Qt::ShiftModifier);
        run.let(1000);
    }
    // The last sub-lesson of the lesson: the lesson is stored as completed, and the next lesson (the
    // acquaintances) opens at its welcome screen.
    ASSERT_TRUE(run.letUntil([&] { return Constants::subLessonList.value(0).serverId == QStringLiteral("1131"); }, 20000))
        << run.route().toStdString();
    EXPECT_EQ(run.route(), LessonListController::welcomeRouteName);
    EXPECT_EQ(progressOf("1121"), QStringList {QStringLiteral("completed 1")});
}

} // namespace

namespace {

QStringList progressOf(FirstRun& run, const QStringList& subLessonIds)
{
    QStringList progress;
    for (const UserProgressTableData& row : run.services.database().getProgressOfCurrentUser())
        if (subLessonIds.contains(row.sublesson_id))
            progress << row.sublesson_id + u' ' + row.status + u' ' + QString::number(row.lesson_completed);
    progress.sort();
    return progress;
}

TEST(FirstRun, ALearnerMeetsTheKeysInTheAcquaintancesAndTheHelpLessonByKeyboardAlone)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // The third lesson: its first sub-lesson is the character acquaintance.
    run.press(Qt::Key_Down);
    run.press(Qt::Key_Down);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000))
        << run.route().toStdString();
    run.let(8000);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == QStringLiteral("LessonTypeName.CHARACTER_ACQUAINTANCE"); }, 5000))
        << run.route().toStdString();
    run.let(10000);
    run.step(QStringLiteral("character_acquaintance"));
    auto* characters = qobject_cast<CharacterAcquaintance*>(run.navigator().currentScreen());
    ASSERT_NE(characters, nullptr);
    // क is the k key of the InScript keyboard: drawn as that key and the hand that presses it.
    EXPECT_EQ(characters->pictures(), QStringList({QStringLiteral("Clipart: k"), QStringLiteral("Handgesture: k")}));

    // क (k), Enter, then any key of the home row (j).
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_Return, Qt::Key_J}) {
        run.press(key);
        run.let(2500);
        if (key == Qt::Key_Return)
            run.step(QStringLiteral("character_acquaintance_enter"));
        run.let(12000);
    }
    EXPECT_FALSE(run.fake.transcript.contains(QStringLiteral("dialog wrong")));

    // The editing and navigation acquaintances and the help lesson follow, each opened by Enter on
    // its welcome screen; their screens show the instructions only.
    struct Answers {
        QString route;
        QString instruction;
        std::vector<std::vector<Qt::Key>> keys;
    };
    const Answers lessons[] = {
        {QStringLiteral("LessonTypeName.CHARACTER_EDITING_ACQUAINTANCE"), QStringLiteral("Backspace दाबा"),
            {{Qt::Key_Backspace}, {Qt::Key_Left}}},
        {QStringLiteral("LessonTypeName.CHARACTER_NAVIGATION_ACQUAINTANCE"), QString::fromUtf8("उजवा बाण दाबा"),
            {{Qt::Key_Right}, {Qt::Key_Left}}},
        {QStringLiteral("LessonTypeName.NAVIGATION_ACQUAINTANCE"), QStringLiteral("Tab दाबा"), {{Qt::Key_Tab}, {Qt::Key_Down}}},
        {QStringLiteral("LessonTypeName.WORD_NAVIGATION_ACQUAINTANCE"), QStringLiteral("Control दाबा"),
            {{Qt::Key_Control}, {Qt::Key_Right}}},
        // F1 once, then F4 twice.
        {QStringLiteral("LessonTypeName.HELP"), QString::fromUtf8("F1 एकदा दाबा"), {{Qt::Key_F1}, {Qt::Key_F4, Qt::Key_F4}}},
    };
    for (const Answers& lesson : lessons) {
        SCOPED_TRACE(lesson.route.toStdString());
        ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 30000))
            << run.route().toStdString();
        run.let(8000);
        run.press(Qt::Key_Return);
        ASSERT_TRUE(run.letUntil([&] { return run.route() == lesson.route; }, 5000)) << run.route().toStdString();
        run.let(10000);
        auto* screen = qobject_cast<LessonScreenFrame*>(run.navigator().currentScreen());
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->bodyTexts().contains(lesson.instruction)) << screen->bodyTexts().join(u'|').toStdString();
        run.step(lesson.route.section(u'.', 1).toLower());
        for (const auto& presses : lesson.keys) {
            for (const Qt::Key key : presses) {
                run.press(key);
                run.let(300);
            }
            run.let(12000);
        }
    }
    EXPECT_FALSE(run.fake.transcript.contains(QStringLiteral("dialog wrong")))
        << run.fake.transcript.lines().join(u'\n').toStdString();

    // The key acquaintance follows by itself from its welcome screen.
    ASSERT_TRUE(run.letUntil([&] { return run.route() == QStringLiteral("LessonTypeName.KEY_ACQUAINTANCE"); }, 30000))
        << run.route().toStdString();
    run.let(10000);
    auto* keys = qobject_cast<KeyAcquaintance*>(run.navigator().currentScreen());
    ASSERT_NE(keys, nullptr);
    run.press(Qt::Key_Escape);
    run.let(300);
    run.step(QStringLiteral("key_acquaintance_escape"));
    EXPECT_EQ(keys->drawnKey(), QStringLiteral("SpecialKey: \u00C9"));
    run.let(12000);

    // The free step: keys are named until Enter is pressed twice.
    run.press(Qt::Key_Q);
    run.let(2000);
    EXPECT_EQ(keys->drawnKey(), QStringLiteral("Orientation: q"));
    run.step(QStringLiteral("key_acquaintance_free"));
    run.press(Qt::Key_Return);
    run.let(300);
    run.press(Qt::Key_Return);
    // The lesson is done: the next lesson (the test) opens at its welcome screen.
    ASSERT_TRUE(run.letUntil([&] { return Constants::subLessonList.value(0).serverId == QStringLiteral("1191"); }, 20000))
        << run.route().toStdString();
    EXPECT_EQ(run.route(), LessonListController::welcomeRouteName);
    EXPECT_EQ(progressOf(run, {QStringLiteral("1131"), QStringLiteral("1132"), QStringLiteral("1133"), QStringLiteral("1134"),
                  QStringLiteral("1135"), QStringLiteral("1136"), QStringLiteral("1137")}),
        QStringList({QStringLiteral("1131 completed 0"), QStringLiteral("1132 completed 1"), QStringLiteral("1133 completed 0"),
            QStringLiteral("1134 completed 0"), QStringLiteral("1135 completed 0"), QStringLiteral("1136 completed 0"),
            QStringLiteral("1137 completed 0")}));
    EXPECT_EQ(run.fake.transcript.lines().count(QStringLiteral("dialog right")), 4 + 10);
}

TEST(FirstRun, ALearnerOpensTheTestFromTheTestsListAndTakesItToItsSummary)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // From the first lesson's welcome screen, F11 twice opens the tests list; Enter starts the test.
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000));
    run.let(8000);
    run.press(Qt::Key_F11);
    run.let(300);
    run.press(Qt::Key_F11);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == RouteNames::gameAndTestTypeLessonList; }, 3000))
        << run.route().toStdString() << " " << run.fake.transcript.lines().join(u'\n').toStdString();
    run.let(2000);
    run.step(QStringLiteral("tests_list"));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000))
        << run.route().toStdString();

    // Nine sub-lessons: a word test, a character test and a sentence test by typing; then the
    // editing tests by removing the prepared text's last character, and the navigation tests by
    // moving the cursor to the place asked for. The typing tests are answered right or wrong.
    const auto takeTheTest = [&run](bool typingRight) {
        using Answers = std::vector<std::vector<Qt::Key>>;
        const std::vector<Qt::Key> wrong {Qt::Key_J, Qt::Key_J};
        const std::vector<std::pair<QString, Answers>> tests {
            {QStringLiteral("LessonTypeName.WORD_TEST"),
                typingRight ? Answers {{Qt::Key_K, Qt::Key_L}, {Qt::Key_L, Qt::Key_K}} : Answers {wrong, wrong}},
            {QStringLiteral("LessonTypeName.CHARACTER_TEST"), typingRight ? Answers {{Qt::Key_K}, {Qt::Key_L}} : Answers {wrong, wrong}},
            {QStringLiteral("LessonTypeName.SENTENCE_TEST"),
                typingRight ? Answers {{Qt::Key_K, Qt::Key_L, Qt::Key_Space, Qt::Key_L, Qt::Key_K}} : Answers {wrong}},
            {QStringLiteral("LessonTypeName.CHARACTER_EDITING_TEST"), {{Qt::Key_Backspace}}},
            {QStringLiteral("LessonTypeName.LINE_EDITING_TEST"), {{Qt::Key_Backspace}}},
            {QStringLiteral("LessonTypeName.CHARACTER_NAVIGATION_TEST"), {{Qt::Key_Right, Qt::Key_Right}}},
            {QStringLiteral("LessonTypeName.LINE_NAVIGATION_TEST"), {{Qt::Key_Down}}},
            {QStringLiteral("LessonTypeName.WORD_EDITING_TEST"), {{Qt::Key_Backspace}}},
            {QStringLiteral("LessonTypeName.WORD_NAVIGATION_TEST"), {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}}},
        };
        for (const auto& [route, answers] : tests) {
            run.let(8000);
            run.press(Qt::Key_Return);
            ASSERT_TRUE(run.letUntil([&, route = route] { return run.route() == route; }, 5000)) << run.route().toStdString();
            run.let(10000);
            for (const auto& keys : answers) {
                for (const Qt::Key key : keys) {
                    run.press(key);
                    run.let(400);
                }
                run.press(Qt::Key_Return);
                run.let(8000);
            }
            ASSERT_TRUE(run.letUntil([&, route = route] { return run.route() != route; }, 20000)) << route.toStdString();
        }
    };
    const auto summary = [&run] { return qobject_cast<TestSummaryScreen*>(run.navigator().currentScreen()); };
    using enum StarFill;
    // The grade in English, at whatever rate the speech service was left at.
    const auto scoreSentences = [&run](const char* grade) {
        return run.fake.transcript.lines()
            .filter(QRegularExpression(QStringLiteral("^say en-US [0-9.]+ \"Test Score : ") + QLatin1String(grade) + u'"'))
            .size();
    };

    // The first attempt: 6 of 11, below the course's average slab of 70.
    takeTheTest(false);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(run.route(), RouteNames::testSummary);
    EXPECT_EQ(Constants::testMarksObtained, 6);
    EXPECT_EQ(Constants::testTotalMarks, 11);
    ASSERT_NE(summary(), nullptr);
    run.let(300);
    run.step(QStringLiteral("test_summary_bad"));
    EXPECT_EQ(summary()->scoreLine(), QStringLiteral("Test Score : Bad"));
    EXPECT_EQ(summary()->stars().stars(), (std::array<StarFill, 5> {full, full, full, empty, empty}));
    EXPECT_EQ(scoreSentences("Bad"), 1);
    // Enter takes the test again from its first sub-lesson, with the marks back at 0.
    run.let(5000);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000))
        << run.route().toStdString();
    EXPECT_EQ(Constants::currentSubLessonIndex, 0);

    // The second attempt: all right.
    takeTheTest(true);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(run.route(), RouteNames::testSummary);
    EXPECT_EQ(Constants::testMarksObtained, 11);
    EXPECT_EQ(Constants::testTotalMarks, 11);
    ASSERT_NE(summary(), nullptr);
    run.let(300);
    run.step(QStringLiteral("test_summary"));
    EXPECT_EQ(summary()->scoreLine(), QStringLiteral("Test Score : Good"));
    EXPECT_EQ(summary()->stars().stars(), (std::array<StarFill, 5> {full, full, full, full, full}));
    EXPECT_EQ(scoreSentences("Good"), 1);
    // The sample course has no side sound and no message for a Good test: both are logged as missing.
    run.let(5000);
    EXPECT_EQ(scoreSentences("Good"), 1);
    // F2: the grade again.
    run.press(Qt::Key_F2);
    run.let(100);
    EXPECT_EQ(scoreSentences("Good"), 2);
    // The passed test lesson is stored as completed, on this computer only for now.
    const auto completed = [&run] {
        int rows = 0;
        for (const auto& row : run.services.database().getProgressOfCurrentUser())
            rows += row.lesson_id == QStringLiteral("1009") && row.lesson_completed == 1 ? 1 : 0;
        return rows;
    };
    EXPECT_EQ(completed(), 1);

    // Lesson 9 is the course's master test: Enter offers the certificate, and Enter on the offer
    // downloads it into the downloads folder under the learner's name.
    const QString certificate = run.fake.platform.folders->downloads() + QStringLiteral("/Asha.pdf");
    const qsizetype uploadsBefore = run.http.requestsTo(QStringLiteral("/api/v2/user_progress_trackings")).size();
    run.let(5000);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.dialog() != nullptr; }, 1000));
    EXPECT_EQ(run.dialog()->objectName(), QStringLiteral("ConfirmationDialog"));
    run.step(QStringLiteral("certificate_offer"));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.waitFor([&] { return QFile::exists(certificate); }));
    QFile pdf(certificate);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
    EXPECT_EQ(run.http.requestsTo(QStringLiteral("/api/v2/user_progress_trackings")).size(), uploadsBefore + 1)
        << "the completed row goes to the server before the certificate is asked for";
    EXPECT_EQ(run.http.requestsTo(QStringLiteral("/api/v2/generate_certificate")).value(0).query.toString(),
        QStringLiteral("type=master"));
    // The next lesson of the course, the first game, opens.
    ASSERT_TRUE(run.letUntil([&] { return run.route() == RouteNames::gameScreenName(GameType::character_input); }, 5000))
        << run.route().toStdString();
    EXPECT_EQ(completed(), 1);
    run.step(QStringLiteral("after_the_test"));
}

TEST(FirstRun, ALearnerPlaysAGameFromTheGamesListToItsResult)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;

    // From the first lesson's welcome screen, F10 opens the games list; Enter opens the first game.
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000));
    run.let(8000);
    run.press(Qt::Key_F10);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == RouteNames::gameAndTestTypeLessonList; }, 3000))
        << run.route().toStdString();
    run.let(2000);
    run.press(Qt::Key_Return);
    const QString game = RouteNames::gameScreenName(GameType::character_input);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == game; }, 3000)) << run.route().toStdString();

    // The instruction and the press-Enter prompt are spoken; Enter starts, each letter is typed and
    // judged with Enter; the second right answer ends the game on its result.
    run.let(6000);
    run.press(Qt::Key_Return);
    run.let(3000);
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_L}) {
        run.press(key);
        run.let(500);
        run.press(Qt::Key_Return);
        run.let(3000);
    }
    ASSERT_TRUE(run.letUntil([&] { return run.route() == RouteNames::gameSummaryScreen; }, 5000))
        << run.route().toStdString();
    EXPECT_EQ(run.fake.transcript.lines().count(QStringLiteral("dialog right")), 2);
    EXPECT_FALSE(run.fake.transcript.contains(QStringLiteral("dialog wrong")));
    run.let(5000);
    EXPECT_TRUE(run.fake.transcript.lines().join(u'\n').contains(QStringLiteral("Test Score : Good Score")));
}

} // namespace
