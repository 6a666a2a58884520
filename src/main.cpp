#include "app_services.h"
#include "core/platform/content_folders.h"
#include "core/platform/data_root_lock.h"
#include "core/platform/first_frame.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/program_end.h"
#include "core/platform/qt_audio_player.h"
#include "core/platform/qt_key_adapter.h"
#include "core/platform/qt_navigator.h"
#include "core/platform/qt_scheduler.h"
#include "core/platform/qt_speech_service.h"
#include "core/platform/qt_system_services.h"
#include "core/platform/stop_request.h"
#include "core/platform/termination_signal.h"
#include "core/platform/typed_log.h"
#include "core/platform/utterance_log.h"
#include "core/util/route_names.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/remote_isolate_datasource.h"
#include "home/presentation/logic/other_controller/another_run_notice.h"
#include "home/presentation/logic/other_controller/database_opening_notice.h"
#include "home/presentation/logic/other_controller/start_files.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/logic/parent_controllers/session_controller.h"
#include "home/presentation/logic/parent_controllers/user_data_update_controller.h"
#include "home/presentation/view/common/enter_presses_buttons.h"
#include "home/presentation/view/common/screen_reader_events.h"
#include "home/presentation/view/navigator_dialogs.h"
#include "home/presentation/view/route_generator.h"
#include "my_app.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QNetworkAccessManager>
#include <QScreen>

namespace {

// The speech of the platform, written to the log as well when asked.
std::unique_ptr<SpeechEngineFactory> makeSpeech(bool logUtterances)
{
    std::unique_ptr<SpeechService> speech = std::make_unique<QtSpeechService>();
    if (logUtterances)
        speech = UtteranceLog::speaking(std::move(speech));
    return std::make_unique<SpeechEngineFactory>(std::move(speech));
}

// Builds the platform bundle over the data root's folders; the window-bound parts are added once
// the window exists. preferencesSetAside tells whether the preferences file was found damaged and
// moved aside.
std::unique_ptr<Platform> makePlatform(std::unique_ptr<ContentFolders> folders, bool logUtterances, bool& preferencesSetAside)
{
    auto p = std::make_unique<Platform>();
    p->folders = std::move(folders);
    p->scheduler = std::make_unique<QtScheduler>();
    std::unique_ptr<AudioPlayerFactory> audio = std::make_unique<QtAudioPlayerFactory>();
    if (logUtterances)
        audio = UtteranceLog::playing(std::move(audio));
    p->audio = std::move(audio);
    p->speech = makeSpeech(logUtterances);
    p->keyboard = std::make_unique<KeyboardHub>();
    const QString preferencesFile = p->folders->applicationSupport() + QStringLiteral("/preferences.ini");
    preferencesSetAside = QtPreferences::setAsideIfDamaged(preferencesFile).has_value();
    p->preferences = std::make_unique<QtPreferences>(preferencesFile);
    p->secrets = std::make_unique<KeychainSecretStore>(QStringLiteral("korumbela"), *p->preferences);
    p->wakeLock = std::make_unique<SystemWakeLock>();
    p->deviceId = std::make_unique<SystemDeviceId>(*p->preferences);
    p->pushToken = std::make_unique<NoPushToken>();
    p->filePicker = std::make_unique<QtFilePicker>();
    p->urlLauncher = std::make_unique<DesktopUrlLauncher>();
    p->screenReader = std::make_unique<DesktopScreenReaderStatus>();
    p->windowFocus = std::make_unique<ApplicationWindowFocus>();
    p->http = std::make_unique<QNetworkAccessManager>();
    return p;
}

// Another run holds the data root: this one says so over a window of its own and ends once the
// learner has closed the alert (or the window, or on SIGTERM), having read, settled, swept and
// written nothing there. Its exit code is 1.
int tellAnotherRunHoldsTheDataRoot(QApplication& app, std::unique_ptr<ContentFolders> folders, bool logUtterances)
{
    Platform platform;
    platform.folders = std::move(folders);
    platform.scheduler = std::make_unique<QtScheduler>();
    platform.speech = makeSpeech(logUtterances);
    platform.keyboard = std::make_unique<KeyboardHub>();
    platform.screenReader = std::make_unique<DesktopScreenReaderStatus>();
    platform.windowFocus = std::make_unique<ApplicationWindowFocus>();
    if (logUtterances)
        UtteranceLog::followFocus(app);
    Platform::setCurrent(&platform);
    {
        // The dialogs take the use cases; nothing here runs one, so the database file stays shut.
        const AppServices services;
        QtKeyEventFilter keyFilter(*platform.keyboard);
        app.installEventFilter(&keyFilter);
        EnterPressesButtons enterPressesButtons;
        app.installEventFilter(&enterPressesButtons);
        MyApp root;
        platform.window = std::make_unique<QtWindowManager>(root);
        platform.navigator = std::make_unique<QtNavigator>(
            root.screens(), [](const Route&) { return std::unique_ptr<QWidget>(); }, platform.windowFocus.get());
        platform.dialogs = std::make_unique<NavigatorDialogs>(*platform.navigator, services.useCases(), nullptr);
        root.show();
        AnotherRunNotice notice;
        FirstFrame start(root, [&] {
            notice.show([&platform] { platform.window->close(QStringLiteral("The notice of another run was closed")); });
        });
        TerminationSignal termination;
        QObject::connect(&termination, &TerminationSignal::received, &root,
            [&platform] { platform.window->close(QStringLiteral("Asked to terminate")); });
        app.exec();
        platform.dialogs.reset();
        platform.navigator.reset();
    }
    Platform::setCurrent(nullptr);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt 6.4's FFmpeg media backend crashes without a sound device.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");

    QApplication app(argc, argv);
    // Goes after everything below and before the application object: the process ends there at
    // once if a thread could not be joined.
    ProgramEnd end;
    // Before the first window: a screen reader hears no PIN, and every field on its first focus.
    const ScreenReaderEvents screenReaderEvents;
    QApplication::setOrganizationName(QStringLiteral("Korumbela"));
    QApplication::setApplicationName(QStringLiteral("Korumbela"));

    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption dataRoot(QStringLiteral("data-root"),
        QStringLiteral("Keep the content, database and preferences under <folder>."), QStringLiteral("folder"));
    options.addOption(dataRoot);
    const QCommandLineOption server(QStringLiteral("server"),
        QStringLiteral("Talk to the content server at <address> for this run."), QStringLiteral("address"));
    options.addOption(server);
    const QCommandLineOption logUtterances(QStringLiteral("log-utterances"),
        QStringLiteral("Write every utterance and sound to the log (what the real-window tests read)."));
    options.addOption(logUtterances);
    options.process(app);

    if (options.isSet(server))
        ServerSettings::setBaseUrlOverride(QUrl(options.value(server)));
    const QString rootFolder = options.value(dataRoot);
    auto folders = rootFolder.isEmpty() ? std::make_unique<ContentFolders>() : std::make_unique<ContentFolders>(rootFolder);
    // Decided before anything of the data root is read, settled or swept, and held for the run.
    const DataRootLock dataRootLock(folders->applicationSupport());
    if (dataRootLock.isHeldByAnother())
        return end.exitCode(tellAnotherRunHoldsTheDataRoot(app, std::move(folders), options.isSet(logUtterances)));
    bool preferencesSetAside = false;
    auto platform = makePlatform(std::move(folders), options.isSet(logUtterances), preferencesSetAside);
    if (options.isSet(logUtterances)) {
        UtteranceLog::followFocus(app);
        TypedLog::setWritten(true);
    }
    Platform::setCurrent(platform.get());

    // The database, the repository, the server client and the use cases, once for the run. The
    // database file is opened when the window is up (below).
    AppServices services;
    // A session that the server ends becomes the local logout and the login screen.
    SessionController session;
    session.watch(services.http());

    QtKeyEventFilter keyFilter(*platform->keyboard);
    app.installEventFilter(&keyFilter);
    // Installed after the hub's filter, so it is asked first: a focused button takes its Enter.
    EnterPressesButtons enterPressesButtons;
    app.installEventFilter(&enterPressesButtons);

    // The learner's font and colours, for every screen from the first on.
    FontColorThemeController theme;
    FontColorThemeController::setShared(&theme);

    // The signed-in learner's data, for every screen that shows the learner.
    UserDataUpdateController userData {services.useCases().fetchUserByIdFromLocal};
    UserDataUpdateController::setShared(&userData);

    MyApp root;
    root.applyTheme(theme.theme());
    QObject::connect(&theme, &FontColorThemeController::changed, &root, [&] { root.applyTheme(theme.theme()); });
    platform->window = std::make_unique<QtWindowManager>(root);
    const RouteGenerator routes(services);
    auto screens = std::make_unique<QtNavigator>(
        root.screens(), [&routes](const Route& route) { return routes.generateRoute(route); }, platform->windowFocus.get());
    QtNavigator& navigator = *screens;
    platform->navigator = std::move(screens);
    platform->dialogs = std::make_unique<NavigatorDialogs>(navigator, services.useCases(), &theme);
    // The keys follow the window on top: an open dialog has them, and no screen under it.
    platform->keyboard->setRoute([&navigator] { return navigator.windowWithKeys(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableSize();
        root.resize(available.width() * 4 / 5, available.height() * 4 / 5);
    }
    root.show();
    keepOpeningSizeAsMinimum(*platform->window);

    // The window's first frame (in the learner's colours) waits for none of the rest: the
    // credential store, the database file and the splash come right after it.
    DatabaseOpeningNotice notice;
    // A read anywhere that meets a damaged page is told once, over whatever screen is up.
    notice.watchForDamage();
    QFuture<bool> databaseCheck;
    const auto databaseCheckStop = std::make_shared<StopRequest>();
    FirstFrame start(root, [&] {
        // The colours and size of a first start are written now, in one write, not before the window.
        theme.storeIfMissing();
        // Seconds on its own thread: up (or known missing) by the time the first screens speak.
        platform->speech->service().prepare();
        platform->wakeLock->enable();
        if (auto* keychain = dynamic_cast<KeychainSecretStore*>(platform->secrets.get()))
            keychain->preload({QStringLiteral("access_token"), QStringLiteral("access_token_learner")});
        // Open the database before the first screen, so it reads from a ready file. A failed
        // opening has logged its reason; every later read fails the same way and the screens show
        // their failure text. The learner is told once the first screen is up.
        // Progress still readable in a damaged file goes to whoever the table's rows would go to.
        services.database().setLearnerLostWithPreferences(preferencesSetAside);
        QStringList told = DatabaseOpeningNotice::check(services.database());
        // The other files read at start: a damaged one is set aside and told of in the same alert.
        told << start_files::settle(
            preferencesSetAside, platform->folders->applicationSupport(), services.database(), services.useCases());
        platform->navigator->replace(RouteNames::splash);
        notice.show(told);
        const db::DatabaseConnection& database = services.database().connection();
        if (database.isOpen() && database.movedAsideTo().isEmpty())
            // Pages no read has reached yet, checked on a worker while the splash plays.
            databaseCheck = RemoteIsolateDatasource::checkDatabaseForDamage(databaseCheckStop);
    });

    // A termination request ends the program as closing its window does.
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, &root,
        [&platform] { platform->window->close(QStringLiteral("Asked to terminate")); });

    const int result = app.exec();
    // Seconds on a large file: ended where it is (the next start checks again). Waited for, as its
    // connection reads the file the platform names.
    databaseCheckStop->request();
    databaseCheck.waitForFinished();
    // The screens and dialogs go before the services and the controllers they were handed, in the
    // reverse order of their making: a screen's end may still close its picture.
    platform->keyboard->setRoute({});
    closeScreens(*platform, navigator);
    FontColorThemeController::setShared(nullptr);
    UserDataUpdateController::setShared(nullptr);
    Platform::setCurrent(nullptr);
    return end.exitCode(result);
}
