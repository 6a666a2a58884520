#pragma once

#include "core/platform/system_services.h"

#include <QPointer>
#include <QSysInfo>
#include <QWidget>

#include <functional>

class Preferences;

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

// The desktop's own flag: on Linux the ScreenReaderEnabled property of the accessibility bus's
// launcher (org.a11y.Status, which follows the desktop's screen-reader setting), read when made and
// followed as it changes; on Windows the system's screen-reader flag. Without a session bus, none.
class DesktopScreenReaderStatus final : public ScreenReaderStatus {
    Q_OBJECT
public:
    DesktopScreenReaderStatus();
    bool isRunning() const override;

private slots:
    void onPropertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);

private:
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
