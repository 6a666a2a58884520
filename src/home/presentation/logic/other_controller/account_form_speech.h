#pragma once

#include "core/util/enum_values.h"

#include <QObject>
#include <QString>

#include <memory>

class SpeechEngine;

// The speech of the account forms: the spoken cursor (Left and Right speak the character the
// cursor of the focused field moves onto) and the PIN visibility messages, said only while no
// screen reader reads the forms. Each form controller
// owns one; its engine is prepared when first needed unless the controller asks earlier.
//
// A hidden PIN is never read out: each of its characters is spoken as maskedCharacterWord, as
// screen readers do for password fields. No character of any field reaches the log.
class AccountFormSpeech final : public QObject {
    Q_OBJECT
public:
    static inline const QString maskedCharacterWord = QStringLiteral("star");
    static inline const QString speechLanguage = QStringLiteral("en-US");
    static constexpr int settleDelayMs = 100;

    explicit AccountFormSpeech(QObject* parent = nullptr);
    ~AccountFormSpeech() override;

    // The field's text and its cursor before the arrow key moves it (-1 without a cursor).
    void speakCharacter(const QString& text, int cursorPosition, ArrowDirection direction, bool masked);
    // After a PIN field's visibility changed.
    void announcePinVisibility(bool visible);
    void initializeTTS();
    bool isReady() const { return ready_; }

    // Where the cursor stands after the arrow key; what speakCharacter reads.
    static int positionAfter(int cursorPosition, int textLength, ArrowDirection direction);

private:
    SpeechEngine& engine();
    void applySpeechSettings();

    std::unique_ptr<SpeechEngine> engine_;
    bool ready_ = false;
};
