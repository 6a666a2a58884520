#pragma once

#include "core/platform/system_services.h"

#include <QPointer>
#include <QWidget>

class Preferences;

class QtWindowManager final : public WindowManager {
public:
    explicit QtWindowManager(QWidget& window);
    QRect bounds() const override;
    void setMinimumSize(const QSize& size) override;
    void setSize(const QSize& size) override;

private:
    QPointer<QWidget> window_;
};

// D-Bus screensaver inhibition on Linux, SetThreadExecutionState on Windows.
class SystemWakeLock final : public WakeLock {
public:
    void enable() override;
};

// The machine's id where the system has one, else an id made once and kept in the preferences.
class SystemDeviceId final : public DeviceId {
public:
    explicit SystemDeviceId(Preferences& preferences);
    QString deviceId() const override;

private:
    Preferences& preferences_;
};

class NoPushToken final : public PushToken {
public:
    std::optional<QString> token() const override { return std::nullopt; }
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
