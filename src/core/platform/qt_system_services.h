#pragma once

#include "core/platform/system_services.h"

#include <QDBusConnection>
#include <QPointer>
#include <QSysInfo>
#include <QWidget>

#include <functional>
#include <memory>

class Preferences;
class ScreenReaderPresence;

class QtWindowManager final : public WindowManager {
public:
    explicit QtWindowManager(QWidget& window);
    QRect bounds() const override;
    void setMinimumSize(const QSize& size) override;
    void setSize(const QSize& size) override;
    void close(const QString& reason) override;

private:
    QPointer<QWidget> window_;
};

// D-Bus screensaver inhibition on Linux, SetThreadExecutionState on Windows.
class SystemWakeLock final : public WakeLock {
public:
    void enable() override;
};

// A stable id of this computer for the server. The machine id itself must not leave the computer
// (it identifies the machine to every program), so the server gets a keyed hash of it that is ours
// alone: HMAC-SHA256 of this application's own id, keyed by the machine id, as systemd derives an
// application-specific machine id. Without a machine id, an id is made once and kept in the
// preferences.
class SystemDeviceId final : public DeviceId {
public:
    using MachineId = std::function<QByteArray()>;
    explicit SystemDeviceId(Preferences& preferences, MachineId machineId = &QSysInfo::machineUniqueId);
    QString deviceId() const override;

    // The id derived from a machine id (its text as the system gives it), as a UUID without braces.
    static QString applicationSpecificId(const QByteArray& machineId);

private:
    Preferences& preferences_;
    MachineId machineId_;
};

class NoPushToken final : public PushToken {
public:
    std::optional<QString> token() const override { return std::nullopt; }
};

// On Linux: the desktop's setting, the ScreenReaderEnabled property of the accessibility bus's
// launcher (org.a11y.Status, which follows the desktop's screen-reader setting), and the screen
// reader itself on the accessibility bus (ScreenReaderPresence), both read when made and followed as
// they change. A screen reader runs while the setting is on and a screen reader is there (or while
// the bus cannot tell: none reachable, or not answered yet). The setting alone stays on after a
// screen reader ended without telling the desktop; the bus alone would take an on-screen keyboard
// or a magnifier that follows the focus for one. On Windows the system's screen-reader flag.
// Without a session bus, none.
class DesktopScreenReaderStatus final : public ScreenReaderStatus {
    Q_OBJECT
public:
    DesktopScreenReaderStatus();
    // Over another session bus than the process's (a test's own).
    explicit DesktopScreenReaderStatus(const QDBusConnection& sessionBus);
    ~DesktopScreenReaderStatus() override;
    bool isRunning() const override;

private slots:
    void onPropertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);

private:
    // Tells a change of isRunning().
    void update();

    bool settingOn_ = false;
    std::unique_ptr<ScreenReaderPresence> presence_;
    bool running_ = false;
};

// The application's state as the desktop reports it: active while one of its windows is.
class ApplicationWindowFocus final : public WindowFocus {
    Q_OBJECT
public:
    ApplicationWindowFocus();
    bool isActive() const override { return active_; }

private:
    bool active_ = true;
};

class QtFilePicker final : public FilePicker {
public:
    void pickFile(const QStringList& extensions, const QObject* context,
        std::function<void(std::optional<QString>)> onPicked) override;
};

class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl& url) override;
};
