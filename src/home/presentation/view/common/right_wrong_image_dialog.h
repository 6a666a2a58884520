#pragma once

#include "core/platform/audio_player.h"
#include "home/presentation/view/common/dialog_frame.h"

#include <QPointer>

#include <memory>
#include <functional>
#include <optional>

class Navigator;
class Timer;

// The picture shown after a judged key. It closes itself when the caller's right/wrong player
// completes its sound, or after 5 s when it never does, whichever comes first, and then clears the
// input flags: Constants::isEvaluationRunning always, Constants::isKeyboardBlocked after a wrong key.
class ShowRightWrongDialog final : public DialogFrame {
    Q_OBJECT
public:
    static constexpr int timeoutMs = 5000;
    static inline const QString rightImagePath = QStringLiteral("assets/images/right.png");
    static inline const QString wrongImagePath = QStringLiteral("assets/images/wrong.png");

    // isRightAnswer is absent for callers that judge nothing (the key acquaintance lesson).
    ShowRightWrongDialog(const QString& imagePath, AudioPlayer& audioPlayer, std::optional<bool> isRightAnswer,
        QWidget* parent = nullptr);
    ~ShowRightWrongDialog() override;

    // Shows the dialog modally, named "right" or "wrong" after its picture. The caller has already
    // asked audioPlayer to play the sound and set Constants::isEvaluationRunning.
    // onClosed (if given) runs once the dialog has closed; it is dropped when context dies first.
    static void open(Navigator& navigator, const QString& imagePath, AudioPlayer& audioPlayer,
        std::optional<bool> isRightAnswer, const QObject* context = nullptr, std::function<void()> onClosed = {});

    bool isClosed() const { return isClosed_; }
    const QString& imagePath() const { return imagePath_; }

private:
    void close();

    QString imagePath_;
    QPointer<AudioPlayer> audioPlayer_;
    std::optional<bool> isRightAnswer_;
    bool isClosed_ = false;
    bool completionWatchArmed_ = true;
    std::unique_ptr<Timer> timeout_;
};
