#include "core/platform/qt_system_services.h"

#include "core/platform/log.h"
#include "core/platform/preferences.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QSysInfo>
#include <QUuid>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#endif

QtWindowManager::QtWindowManager(QWidget& window)
    : window_(&window)
{
}

QRect QtWindowManager::bounds() const
{
    return window_ ? window_->geometry() : QRect();
}

void QtWindowManager::setMinimumSize(const QSize& size)
{
    if (window_)
        window_->setMinimumSize(size);
}

void QtWindowManager::setSize(const QSize& size)
{
    if (window_)
        window_->resize(size);
}

void SystemWakeLock::enable()
{
#ifdef Q_OS_WIN
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
#else
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Log::write(QStringLiteral("Wake lock: no session bus, the screen may sleep"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("Inhibit"));
    call << QStringLiteral("korumbela") << QStringLiteral("Lessons are driven by ear and keyboard");
    // The inhibition lasts as long as our bus connection, which is the whole run.
    bus.asyncCall(call);
#endif
}

SystemDeviceId::SystemDeviceId(Preferences& preferences)
    : preferences_(preferences)
{
}

QString SystemDeviceId::deviceId() const
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!machine.isEmpty())
        return QString::fromLatin1(machine);
    static const QString key = QStringLiteral("device_id_client_release_2");
    if (auto stored = preferences_.getString(key); stored && !stored->isEmpty())
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    preferences_.setString(key, made);
    return made;
}

void QtFilePicker::pickFile(const QStringList& extensions, const QObject* context,
    std::function<void(std::optional<QString>)> onPicked)
{
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << QStringLiteral("*.") + e;
    const QString filter = patterns.isEmpty() ? QString() : QStringLiteral("(%1)").arg(patterns.join(u' '));
    QPointer<const QObject> guard(context);
    const QString path = QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
    if (context && !guard)
        return;
    onPicked(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
}

bool DesktopUrlLauncher::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
