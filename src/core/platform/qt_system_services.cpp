/*
 * Implements the program's platform interfaces with Qt, D-Bus and the Windows API: window, wake
 * lock, screen-reader state, device id, file picking, URL opening and application focus.
 * Screen-reader state takes the longest path on Linux: the desktop's setting arrives by a D-Bus
 * reply or signal, the reader's presence by a signal of its own, and both meet in update(), which
 * alone changes the stored result and announces it. The device id is derived from the machine id,
 * or else kept in the preferences. D-Bus answers and focus changes arrive through the event loop.
 */
#include "core/platform/qt_system_services.h"

#include "core/platform/log.h"
#include "core/platform/preferences.h"
#include "core/platform/screen_reader_presence.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QFileDialog>
#include <QMessageAuthenticationCode>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cctype>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

// The window is watched, not owned: the QPointer turns null when the widget is destroyed, and the
// methods below then leave it alone.
QtWindowManager::QtWindowManager(QWidget& window)
    : window_(&window)
{
}

// The geometry leaves out the window frame. Once the window is gone this is a null rectangle, so
// callers must not take the result for a usable size unchecked.
QRect QtWindowManager::bounds() const
{
    return window_ ? window_->geometry() : QRect();
}

void QtWindowManager::setMinimumSize(const QSize& size)
{
    if (window_)
        window_->setMinimumSize(size);
}

// Qt keeps the widget within its minimum and maximum size, so a request below the minimum set
// above gives the minimum.
void QtWindowManager::setSize(const QSize& size)
{
    if (window_)
        window_->resize(size);
}

void QtWindowManager::close(const QString& reason)
{
    Log::write(reason + QStringLiteral(": closing"));
    if (window_)
        window_->close();
    // Whatever else is up (a dialog over the window) ends with the event loop.
    QCoreApplication::quit();
}

void SystemWakeLock::enable()
{
#ifdef Q_OS_WIN
    // ES_CONTINUOUS makes the request last; without it the call would only restart the idle timers
    // once. The state belongs to the calling thread, so that thread must live as long as the lock
    // is wanted.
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
    // Inhibit takes the application's name first and the reason second.
    call << QStringLiteral("korumbela") << QStringLiteral("Lessons are driven by ear and keyboard");
    // The inhibition lasts as long as our bus connection, which is the whole run.
    bus.asyncCall(call);
#endif
}

#ifndef Q_OS_WIN
namespace {
const QString a11yService = QStringLiteral("org.a11y.Bus");
const QString a11yPath = QStringLiteral("/org/a11y/bus");
const QString a11yStatus = QStringLiteral("org.a11y.Status");
const QString screenReaderEnabled = QStringLiteral("ScreenReaderEnabled");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace
#endif

DesktopScreenReaderStatus::DesktopScreenReaderStatus()
#ifdef Q_OS_WIN
{
}
#else
    : DesktopScreenReaderStatus(QDBusConnection::sessionBus())
{
}
#endif

// Without a session bus nothing is subscribed or asked, so settingOn_ and running_ keep their
// initial false.
DesktopScreenReaderStatus::DesktopScreenReaderStatus(const QDBusConnection& sessionBus)
{
#ifndef Q_OS_WIN
    if (!sessionBus.isConnected())
        return;
    // connect() is not const, so it needs a copy; copies of a QDBusConnection refer to the same
    // connection.
    QDBusConnection bus(sessionBus);
    // Subscribed before the first read, so a change that falls between the two is still heard.
    bus.connect(a11yService, a11yPath, properties, QStringLiteral("PropertiesChanged"), this,
        SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get = QDBusMessage::createMethodCall(a11yService, a11yPath, properties, QStringLiteral("Get"));
    get << a11yStatus << screenReaderEnabled;
    // Read without waiting: a bus that is slow to answer must not hold up the start.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // An error reply leaves settingOn_ as it was: false, unless a change signal has set it
        // meanwhile.
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (!reply.isError())
            settingOn_ = reply.value().variant().toBool();
        // The watcher is emitting this very signal, so it may only be deleted once control is back
        // in the event loop.
        call->deleteLater();
        update();
    });
    // The presence answers only through the event loop, so connecting after it is made misses no
    // change.
    presence_ = std::make_unique<ScreenReaderPresence>(bus);
    connect(presence_.get(), &ScreenReaderPresence::changed, this, &DesktopScreenReaderStatus::update);
#else
    Q_UNUSED(sessionBus)
#endif
}

// Defined here, where ScreenReaderPresence is a complete type, as the unique_ptr's deleter
// requires; the header only declares that class.
DesktopScreenReaderStatus::~DesktopScreenReaderStatus() = default;

// Windows is asked afresh on each call, and a failed query counts as no screen reader. Elsewhere
// the value last worked out by update() is returned.
bool DesktopScreenReaderStatus::isRunning() const
{
#ifdef Q_OS_WIN
    BOOL on = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &on, 0) && on;
#else
    return running_;
#endif
}

void DesktopScreenReaderStatus::update()
{
    // An unknown presence counts as present, so the setting decides alone. With the setting on, no
    // answer yet gives true and an answer of "not present" gives false; with the setting off the
    // result is false whatever the bus says.
    const bool running = settingOn_ && (!presence_ || presence_->isPresent().value_or(true));
    if (running == running_)
        return;
    // Stored before the signal goes out, so a slot that calls isRunning() sees the new value.
    running_ = running;
    Log::write(running ? QStringLiteral("A screen reader runs") : QStringLiteral("No screen reader runs"));
    emit runningChanged(running);
}

void DesktopScreenReaderStatus::onPropertiesChanged(
    const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated)
{
    Q_UNUSED(invalidated)
#ifndef Q_OS_WIN
    if (interfaceName == a11yStatus && changed.contains(screenReaderEnabled)) {
        // PropertiesChanged is shared by the interfaces at this path, hence the check of the
        // interface name before the value is taken.
        settingOn_ = changed.value(screenReaderEnabled).toBool();
        update();
    }
#else
    Q_UNUSED(interfaceName)
    Q_UNUSED(changed)
#endif
}

namespace {

// This application's own id, the message of the keyed hash: another program that hashes the same
// machine id with its own id gets an unrelated value.
constexpr std::array<quint8, 16> applicationId {
    0x0e, 0x35, 0xd6, 0xf3, 0xaa, 0x08, 0x4b, 0xe4, 0xb8, 0x51, 0x71, 0x39, 0x77, 0x5f, 0x67, 0x86};

// The machine id's own bytes: Linux gives 32 hexadecimal digits, Windows a GUID in text form;
// anything else is used as it is.
QByteArray machineIdBytes(const QByteArray& text)
{
    // Braces and hyphens are dropped first, so a 38-character GUID in braces comes down to 32
    // digits and then 16 bytes, the same bytes as its bare form.
    QByteArray digits = text.trimmed();
    digits.replace('-', QByteArray()).replace('{', QByteArray()).replace('}', QByteArray());
    // The digits are checked beforehand because fromHex skips invalid characters silently. The
    // cast keeps a negative char out of isxdigit, where it would be undefined.
    const bool hex = digits.size() == 32
        && std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    return hex ? QByteArray::fromHex(digits) : text;
}

} // namespace

SystemDeviceId::SystemDeviceId(Preferences& preferences, MachineId machineId)
    : preferences_(preferences)
    , machineId_(std::move(machineId))
{
}

// The same machine id gives the same result on each call. The bytes, the key and the cut must stay
// as they are, or the server would see a known computer as a new one.
QString SystemDeviceId::applicationSpecificId(const QByteArray& machineId)
{
    const QByteArray message(reinterpret_cast<const char*>(applicationId.data()), qsizetype(applicationId.size()));
    // SHA-256 gives 32 bytes, of which a UUID holds the first 16.
    QByteArray id = QMessageAuthenticationCode::hash(message, machineIdBytes(machineId), QCryptographicHash::Sha256).left(16);
    // Marked as a random (version 4) UUID, as systemd does.
    id[6] = char((quint8(id[6]) & 0x0f) | 0x40);
    // The top two bits become binary 10, the UUID variant: 0xff turns into 0x3f and then 0xbf. The
    // version byte above works likewise, 0xab becoming 0x4b.
    id[8] = char((quint8(id[8]) & 0x3f) | 0x80);
    return QUuid::fromRfc4122(id).toString(QUuid::WithoutBraces);
}

QString SystemDeviceId::deviceId() const
{
    // An empty function is treated like a machine that has no id.
    const QByteArray machine = machineId_ ? machineId_() : QByteArray();
    if (!machine.isEmpty())
        return applicationSpecificId(machine);
    static const QString key = QStringLiteral("device_id_client_release_2");
    // An empty stored value counts as none and is replaced below.
    if (auto stored = preferences_.getString(key); stored && !stored->isEmpty())
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Stored before it is returned, so that later calls find the same id.
    preferences_.setString(key, made);
    return made;
}

// Blocks in the dialog's own event loop until the user is done, then calls onPicked at most once.
// onPicked must hold a function, as it is called without a check.
void QtFilePicker::pickFile(const QStringList& extensions, const QObject* context,
    std::function<void(std::optional<QString>)> onPicked)
{
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << QStringLiteral("*.") + e;
    // The extensions "mp3" and "wav" give "(*.mp3 *.wav)"; an empty list gives an empty filter,
    // which shows all files.
    const QString filter = patterns.isEmpty() ? QString() : QStringLiteral("(%1)").arg(patterns.join(u' '));
    QPointer<const QObject> guard(context);
    // Over the program's window: a dialog of the program, which keeps the keys until it closes.
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), filter);
    // The context may have been destroyed while the dialog ran, and the callback may rely on it. A
    // null context asks for no such check.
    if (context && !guard)
        return;
    // An empty path means the dialog was cancelled, which the callback gets as nullopt.
    onPicked(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
}

bool DesktopUrlLauncher::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

ApplicationWindowFocus::ApplicationWindowFocus()
{
    // Until the window first shows, the program counts as having the keyboard.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Inactive, hidden and suspended all count as not active, so a move from one of these to
        // another is not announced.
        const bool active = state == Qt::ApplicationActive;
        if (active == active_)
            return;
        active_ = active;
        emit activeChanged(active);
    });
}
