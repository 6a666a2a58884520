#include "app_services.h"
#include "core/platform/content_folders.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/qt_audio_player.h"
#include "core/platform/qt_key_adapter.h"
#include "core/platform/qt_navigator.h"
#include "core/platform/qt_scheduler.h"
#include "core/platform/qt_speech_service.h"
#include "core/platform/qt_system_services.h"
#include "core/util/route_names.h"
#include "core/util/server_settings.h"
#include "home/presentation/logic/other_controller/database_opening_notice.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/logic/parent_controllers/session_controller.h"
#include "home/presentation/logic/parent_controllers/user_data_update_controller.h"
#include "home/presentation/view/navigator_dialogs.h"
#include "home/presentation/view/route_generator.h"
#include "my_app.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QNetworkAccessManager>
#include <QScreen>

namespace {

// Builds the platform bundle; the window-bound parts are added once the window exists.
std::unique_ptr<Platform> makePlatform(const QString& dataRoot)
{
    auto p = std::make_unique<Platform>();
    p->folders = dataRoot.isEmpty() ? std::make_unique<ContentFolders>() : std::make_unique<ContentFolders>(dataRoot);
    p->scheduler = std::make_unique<QtScheduler>();
    p->audio = std::make_unique<QtAudioPlayerFactory>();
    p->speech = std::make_unique<SpeechEngineFactory>(std::make_unique<QtSpeechService>());
    p->keyboard = std::make_unique<KeyboardHub>();
    p->preferences = std::make_unique<QtPreferences>(p->folders->applicationSupport() + QStringLiteral("/preferences.ini"));
    auto secrets = std::make_unique<KeychainSecretStore>(QStringLiteral("korumbela"));
    secrets->preload({QStringLiteral("access_token")});
    p->secrets = std::move(secrets);
    p->wakeLock = std::make_unique<SystemWakeLock>();
    p->deviceId = std::make_unique<SystemDeviceId>(*p->preferences);
    p->pushToken = std::make_unique<NoPushToken>();
    p->filePicker = std::make_unique<QtFilePicker>();
    p->urlLauncher = std::make_unique<DesktopUrlLauncher>();
    p->http = std::make_unique<QNetworkAccessManager>();
    return p;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt 6.4's FFmpeg media backend crashes without a sound device.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");

    QApplication app(argc, argv);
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
    options.process(app);

    if (options.isSet(server))
        ServerSettings::setBaseUrlOverride(QUrl(options.value(server)));
    auto platform = makePlatform(options.value(dataRoot));
    Platform::setCurrent(platform.get());
    platform->wakeLock->enable();

    // The database, the repository, the server client and the use cases, once for the run.
    AppServices services;
    // Open the database now, so the first screen reads from a ready file. A failed opening has
    // logged its reason; every later read fails the same way and the screens show their failure
    // text. The learner is told once the first screen is up.
    const std::optional<QString> databaseNotice = DatabaseOpeningNotice::check(services.database());
    // A session that the server ends becomes the local logout and the login screen.
    SessionController session;
    session.watch(services.http());

    QtKeyEventFilter keyFilter(*platform->keyboard);
    app.installEventFilter(&keyFilter);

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
    platform->navigator = std::make_unique<QtNavigator>(
        root.screens(), [&routes](const Route& route) { return routes.generateRoute(route); });
    platform->dialogs = std::make_unique<NavigatorDialogs>(*platform->navigator, services.useCases(), &theme);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableSize();
        root.resize(available.width() * 4 / 5, available.height() * 4 / 5);
    }
    root.show();
    keepOpeningSizeAsMinimum(*platform->window);

    platform->navigator->replace(RouteNames::splash);
    DatabaseOpeningNotice notice;
    if (databaseNotice)
        notice.show(*databaseNotice);

    const int result = app.exec();
    // The screens go before the services and the controllers they were handed.
    platform->dialogs.reset();
    platform->navigator.reset();
    FontColorThemeController::setShared(nullptr);
    UserDataUpdateController::setShared(nullptr);
    Platform::setCurrent(nullptr);
    return result;
}
