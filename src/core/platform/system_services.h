#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class WindowManager {
public:
    virtual ~WindowManager() = default;
    virtual QRect bounds() const = 0;
    virtual void setMinimumSize(const QSize& size) = 0;
    virtual void setSize(const QSize& size) = 0;
    // Closes the window and so ends the program, as when the learner closes it: the reason goes to
    // the log. Also when a dialog is up over it.
    virtual void close(const QString& reason) = 0;
};

// Keeps the screen awake for the whole run.
class WakeLock {
public:
    virtual ~WakeLock() = default;
    virtual void enable() = 0;
};

class DeviceId {
public:
    virtual ~DeviceId() = default;
    virtual QString deviceId() const = 0;
};

// Push messaging; the desktop obtains no token.
class PushToken {
public:
    virtual ~PushToken() = default;
    virtual std::optional<QString> token() const = 0;
};

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // Calls onPicked with the chosen file's path, or nothing when the learner cancelled;
    // dropped when context is destroyed first.
    virtual void pickFile(const QStringList& extensions, const QObject* context,
        std::function<void(std::optional<QString>)> onPicked) = 0;
};

// Whether a screen reader runs, so that a view which a screen reader reads does not say the same
// thing a second time in the program's own voice, and says it again once the screen reader has gone.
class ScreenReaderStatus : public QObject {
    Q_OBJECT
public:
    ~ScreenReaderStatus() override = default;
    virtual bool isRunning() const = 0;

signals:
    // isRunning() has changed.
    void runningChanged(bool running);
};

// Whether the program's window has the keyboard: another window of the desktop may be active
// meanwhile (a self-voicing program keeps quiet then, and says where the learner is once back).
class WindowFocus : public QObject {
    Q_OBJECT
public:
    ~WindowFocus() override = default;
    virtual bool isActive() const = 0;

signals:
    void activeChanged(bool active);
};

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool open(const QUrl& url) = 0;
};
