#pragma once

// A new learner's road through the program, end to end: the program's own screens in this process
// on the offscreen display, its HTTP client against the local content server, an empty data
// folder, and the fake clock, speech and players so that every wait is exact. Driven by keys only.
// The steps every family's road shares live here.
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
#include "home/presentation/view/common/enter_presses_buttons.h"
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

#include <functional>
#include <vector>

inline const QString kCourseFolder = QStringLiteral(KORUMBELA_FIXTURES_DIR "/sample_course");
inline const QString kMediaFolder = QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR);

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
    // The lessons' own dialogs (the right/wrong picture, the too-many-attempts notice, the help keys)
    // written to the transcript, or shown as the program shows them.
    enum class LessonDialogs { inTranscript, shown };

    explicit FirstRun(LessonDialogs lessonDialogs = LessonDialogs::inTranscript)
        : lessonDialogs_(lessonDialogs)
    {
        if (!http.start())
            throw std::runtime_error("no port for the content server");
        ServerSettings::setBaseUrlOverride(http.url());
        services.database().userVersion();
        session.watch(services.http());
        qApp->installEventFilter(&keyFilter);
        qApp->installEventFilter(&enterPressesButtons);
        FontColorThemeController::setShared(&theme);
        UserDataUpdateController::setShared(&userData);
        root.applyTheme(theme.theme());
        root.resize(1280, 720);
        keptFakeNavigator = std::move(fake.platform.navigator);
        keptFakeDialogs = std::move(fake.platform.dialogs);
        openWindow();
        shotFolder = qEnvironmentVariable("KORUMBELA_FIRST_RUN_SHOTS");
        if (!shotFolder.isEmpty())
            QDir().mkpath(shotFolder);
    }

    ~FirstRun()
    {
        writeTranscript();
        fake.platform.keyboard->setRoute({});
        // The navigator's screens live inside the window: they go first, as main ends them, then
        // whatever they left running on workers or queued for deletion, before the database closes.
        if (fake.platform.navigator)
            closeScreens(fake.platform, navigator());
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&enterPressesButtons);
        qApp->removeEventFilter(&keyFilter);
        FontColorThemeController::setShared(nullptr);
        UserDataUpdateController::setShared(nullptr);
        ServerSettings::setBaseUrlOverride(std::nullopt);
        Constants::resetSession();
    }

    // The program's end as main ends it: the window closed, then every screen and dialog
    // (closeScreens).
    void end()
    {
        root.close();
        closeScreens(fake.platform, navigator());
    }
    // The next start over the same folder and services: the window with a new navigator and
    // dialogs, and the splash.
    void startAgain()
    {
        openWindow();
        navigator().replace(RouteNames::splash);
    }

    QtNavigator& navigator() { return static_cast<QtNavigator&>(*fake.platform.navigator); }
    QString route() const
    {
        const QStringList stack = fake.platform.navigator->routeStack();
        return stack.isEmpty() ? QString() : stack.last();
    }
    QWidget* dialog() const { return QApplication::activeModalWidget(); }

    // Where the keys go: an open menu (it holds the keyboard), the focused widget, else the open
    // dialog, else the screen.
    QWidget* keyTarget()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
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
            waitForTheVisibleWork();
            QCoreApplication::processEvents();
        }
    }
    // Waits for real events (the server's answers) until condition holds; the fake clock stands.
    bool waitFor(const std::function<bool()>& condition) { return waitUntil(condition); }
    // Lets the fake clock run in steps until condition holds, at most maxMs of fake time; then, with
    // the clock standing, waits for the real work still under way to bring it about.
    bool letUntil(const std::function<bool()>& condition, qint64 maxMs = 30000)
    {
        for (qint64 passed = 0; !condition() && passed < maxMs; passed += 50) {
            fake.scheduler.advance(50);
            deliverRealEvents();
        }
        return condition() || waitFor(condition);
    }
    // Waits for the real work that the program waits on and that can be seen (a request on its
    // way, a background job): on a busy machine it takes longer than a step of fake time.
    void waitForTheVisibleWork()
    {
        waitUntil([this] { return fake.http.inFlight() == 0 && QThreadPool::globalInstance()->activeThreadCount() == 0; });
    }
    // Delivers the real events once the visible work has ended, and gives a few milliseconds to the
    // work that cannot be seen (a database transaction's own thread).
    void deliverRealEvents()
    {
        waitForTheVisibleWork();
        waitUntil([] { return false; }, 5);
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
    // Chooses the course language of this code (in upper case) when the lesson list asks for one.
    void chooseCourseLanguage(const QString& code);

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
    EnterPressesButtons enterPressesButtons;
    FontColorThemeController theme;
    UserDataUpdateController userData {services.useCases().fetchUserByIdFromLocal};
    const RouteGenerator routes {services};
    MyApp root;
    std::unique_ptr<Navigator> keptFakeNavigator;
    std::unique_ptr<Dialogs> keptFakeDialogs;
    QString shotFolder;
    int shots = 0;

private:
    void openWindow()
    {
        fake.platform.navigator
            = std::make_unique<QtNavigator>(root.screens(), [this](const Route& route) { return routes.generateRoute(route); });
        // As the program routes the keys: to the window on top.
        fake.platform.keyboard->setRoute([this] { return navigator().windowWithKeys(); });
        if (lessonDialogs_ == LessonDialogs::shown)
            fake.platform.dialogs = std::make_unique<NavigatorDialogs>(*fake.platform.navigator, services.useCases(), &theme);
        else
            fake.platform.dialogs
                = std::make_unique<ProgramDialogs>(*fake.platform.navigator, services.useCases(), theme, fake.dialogs);
        root.show();
        QApplication::setActiveWindow(&root);
    }

    LessonDialogs lessonDialogs_;

public:
    quint64 keyClock = 0;
    QStringList journey;
};

// The rows of the lesson list on top, or -1 when the lesson list is not on top.
int lessonRows(FirstRun& run);
// A new learner signs up, chooses the course language (the first one offered unless told) and waits
// for its lessons.
void signUpAndReachTheLessons(FirstRun& run, const QString& courseLanguage = QStringLiteral("MR"));
// Waits, letting the fake clock run, until the screen on top is `route`.
::testing::AssertionResult reachRoute(FirstRun& run, const QString& route, qint64 maxMs = 5000);
// On the lesson list: Down to the row at `row` (0 the first) and Enter; waits for the welcome screen.
void openLessonAt(FirstRun& run, int row);
// From the lesson list: the first lesson's welcome screen, then its games list (F10) or tests list
// (F11 twice), spoken.
void openTheListFromTheFirstWelcome(FirstRun& run, LessonListCategory category);
// From the lesson list: the games list's first game (the character input game), its instruction
// heard and Enter pressed, so that it waits for the first answer.
void startTheFirstGame(FirstRun& run);
// On a welcome screen: lets it speak, presses Enter and waits for the lesson screen `route`, then
// lets its instructions be spoken.
void startFromTheWelcome(FirstRun& run, const QString& route);
// On welcome screens: Shift+F2 skips sub-lessons until the one with this id is introduced.
void skipToTheSubLesson(FirstRun& run, const QString& subLessonId);
// The id of the current sub-lesson.
QString currentSubLesson();
// The progress rows this computer keeps for these sub-lessons: "<id> <status> <lesson_completed>", sorted.
QStringList progressOf(FirstRun& run, const QStringList& subLessonIds);
// The same, of the rows uploaded to the content server so far, in every upload.
QStringList uploadedProgressOf(FirstRun& run, const QStringList& subLessonIds);
