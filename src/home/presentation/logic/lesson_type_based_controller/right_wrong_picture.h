#pragma once

#include "core/platform/dialogs.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AudioPlayer;
class Timer;

// The right or wrong picture of a judged key, up while its feedback sound plays: it closes at the
// first completion of that sound or after timeoutMs, whichever comes first, and then runs onClosed
// once. Destroying it closes the picture without running onClosed.
class RightWrongPicture final : public QObject {
    Q_OBJECT
public:
    static constexpr int timeoutMs = 5000;

    explicit RightWrongPicture(QObject* parent = nullptr);
    ~RightWrongPicture() override;

    // Shows the picture over the player's sound; a picture still up is closed first, silently.
    void open(FeedbackPicture picture, AudioPlayer& player, std::function<void()> onClosed);
    // Closes it now without running onClosed.
    void dismiss();
    bool isOpen() const { return open_; }

private:
    void close();
    void stopWatching();

    Dialogs& dialogs_;
    bool open_ = false;
    QPointer<AudioPlayer> player_;
    std::function<void()> onClosed_;
    std::unique_ptr<Timer> timeout_;
};
