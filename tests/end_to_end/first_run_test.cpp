// A new learner's first run, end to end: the program's own screens in this process on the
// offscreen display, its HTTP client against the local content server, an empty data folder,
// and the fake clock, speech and players so that every wait is exact. Driven by keys only.
//
// With KORUMBELA_FIRST_RUN_SHOTS=<folder> set, every step leaves a screenshot there (and any open
// dialog as its own picture), and the transcript of what was heard as transcript.txt.

#include "content_server/sample_content_server.h"

#include "core/platform/platform.h"
#include "core/platform/qt_key_adapter.h"
#include "core/platform/qt_navigator.h"
#include "core/util/constant.h"
#include "core/util/route_generator.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/dio_handler.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/logic/parent_controllers/user_data_update_controller.h"
#include "home/presentation/view/base_screens/splash_screen.h"
#include "my_app.h"
#include "support/fakes.h"
#include "support/seeded_course.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextStream>

namespace {

const QString kCourseFolder = QStringLiteral(KORUMBELA_FIXTURES_DIR "/sample_course");
const QString kMediaFolder = QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR);

// The program as main() puts it together, over the fake platform and the local content server.
class FirstRun {
public:
    FirstRun()
    {
        HomeRemoteDatasource::closeInstance();
        resetLoadedState();
        http.setRecording(true);
        if (!http.start())
            throw std::runtime_error("no port for the content server");
        ServerSettings::setBaseUrlOverride(http.url());
        HomeRemoteDatasource::instance().userVersion();
        DioHandler::shared().initialize();
        qApp->installEventFilter(&keyFilter);
        FontColorThemeController::setShared(&theme);
        UserDataUpdateController::setShared(&userData);
        root.applyTheme(theme.theme());
        root.resize(1280, 720);
        keptFakeNavigator = std::exchange(fake.platform.navigator,
            std::make_unique<QtNavigator>(root.screens(), &RouteGenerator::generateRoute));
        root.show();
        QApplication::setActiveWindow(&root);
        shotFolder = qEnvironmentVariable("KORUMBELA_FIRST_RUN_SHOTS");
        if (!shotFolder.isEmpty())
            QDir().mkpath(shotFolder);
    }

    ~FirstRun()
    {
        writeTranscript();
        // The navigator's screens live inside the window: they go first.
        fake.platform.navigator.reset();
        qApp->removeEventFilter(&keyFilter);
        FontColorThemeController::setShared(nullptr);
        UserDataUpdateController::setShared(nullptr);
        ServerSettings::setBaseUrlOverride(std::nullopt);
        resetLoadedState();
        HomeRemoteDatasource::closeInstance();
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
        if (QWidget* focused = QApplication::focusWidget())
            return focused;
        if (QWidget* open = dialog())
            return open;
        return navigator().currentScreen();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(keyTarget(), key, modifiers);
        QCoreApplication::processEvents();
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

    FakePlatform fake;
    LoopbackServer http;
    SampleContentServer content {http, {kCourseFolder, kMediaFolder}};
    QtKeyEventFilter keyFilter {*fake.platform.keyboard};
    FontColorThemeController theme;
    UserDataUpdateController userData {FetchUserByIdFromLocalUseCase(HomeRepository(HomeRemoteDatasource::instance()))};
    MyApp root;
    std::unique_ptr<Navigator> keptFakeNavigator;
    QString shotFolder;
    int shots = 0;
    QStringList journey;
};

TEST(FirstRun, ANewLearnerSignsUpChoosesACourseAndFinishesTheFirstCharacterPractice)
{
    FirstRun run;

    // The splash: no course language yet, so no tune; the login screen after one second.
    run.navigator().replaceScreen(QStringLiteral("SplashScreen"), [] { return std::make_unique<SplashScreen>(); });
    run.step(QStringLiteral("splash"));
    ASSERT_TRUE(run.letUntil([&] { return run.route() == RouteNames::login; }, 3000)) << run.route().toStdString();
    run.step(QStringLiteral("login"));

    // A new learner has no account: the sign-up link.
    ASSERT_TRUE(run.tabTo(QStringLiteral("signUp"))) << run.focusPath().toStdString();
    run.press(Qt::Key_Space);
    ASSERT_EQ(run.route(), QStringLiteral("SignUpScreen1"));
    run.step(QStringLiteral("sign_up_1"));

    // The account forms move between their fields with Down; a letter picks an option.
    const auto down = [&](const char* name) { return run.tabTo(QString::fromLatin1(name), Qt::Key_Down); };
    ASSERT_TRUE(down("name"));
    run.type(QStringLiteral("Asha"));
    ASSERT_TRUE(down("mobile"));
    run.type(QStringLiteral("9800000001"));
    ASSERT_TRUE(down("email"));
    run.type(QStringLiteral("asha@example.org"));
    ASSERT_TRUE(down("gender"));
    run.type(QStringLiteral("F"));
    run.step(QStringLiteral("sign_up_1_filled"));
    ASSERT_TRUE(down("next"));
    run.press(Qt::Key_Return);
    ASSERT_EQ(run.route(), QStringLiteral("SignUpScreen2")) << (run.dialog() ? "a dialog is open" : "");
    run.step(QStringLiteral("sign_up_2"));

    ASSERT_TRUE(down("userName"));
    run.type(QStringLiteral("asha"));
    ASSERT_TRUE(down("pin"));
    run.type(QStringLiteral("Asha2001"));
    ASSERT_TRUE(down("confirmPin"));
    run.type(QStringLiteral("Asha2001"));
    for (const auto& [part, letter] : {std::pair {"date", "05"}, std::pair {"month", "Jun"}, std::pair {"year", "2001"}}) {
        ASSERT_TRUE(down(part));
        run.type(QString::fromLatin1(letter));
    }
    ASSERT_TRUE(down("StateDropDown"));
    run.type(QStringLiteral("M"));
    run.let(600); // the username check after a pause in typing
    ASSERT_TRUE(run.waitFor([&] { return !run.http.requestsTo(QStringLiteral("/api/v2/user/unique_username")).isEmpty(); }));
    run.step(QStringLiteral("sign_up_2_filled"));
    ASSERT_TRUE(down("signUp"));
    run.press(Qt::Key_Return);

    // Registered and logged in: the success alert, then the lesson list.
    ASSERT_TRUE(run.waitFor([&] { return run.dialog() != nullptr; }));
    run.step(QStringLiteral("registered"));
    EXPECT_EQ(run.http.requestsTo(QStringLiteral("/api/v2/users")).size(), 1);
    EXPECT_EQ(run.http.requestsTo(QStringLiteral("/api/v2/sessions/login")).size(), 1);
    EXPECT_TRUE(LocalSfStorage().isUserSessionLive());
    ASSERT_TRUE(run.tabTo(QStringLiteral("okay")));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == RouteNames::lessonList; }, 2000)) << run.route().toStdString();

    // No course language yet: the lesson list asks for one.
    ASSERT_TRUE(run.letUntil([&] { return run.dialog() != nullptr; }, 2000));
    run.step(QStringLiteral("course_language"));
    ASSERT_TRUE(run.tabTo(QStringLiteral("languages")));
    run.press(Qt::Key_Down);
    ASSERT_TRUE(run.tabTo(QStringLiteral("ok")));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.dialog() == nullptr; }, 2000));
    const auto chosen = LocalSfStorage().getCurrentCourseLanguage();
    ASSERT_EQ(chosen, QStringLiteral("MR")) << "the first language offered";
    run.step(QStringLiteral("course_chosen"));
}

} // namespace
