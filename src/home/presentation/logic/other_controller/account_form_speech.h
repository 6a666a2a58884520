#pragma once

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

    // The character at the cursor: the field's text and where its cursor stands after the arrow key
    // moved it (-1 without a cursor), as a screen reader says it.
    void speakCharacter(const QString& text, int cursorPosition, bool masked);
    // After a PIN field's visibility changed.
    void announcePinVisibility(bool visible);
    void initializeTTS();
    bool isReady() const { return ready_; }

private:
    SpeechEngine& engine();
    void applySpeechSettings();

    std::unique_ptr<SpeechEngine> engine_;
    bool ready_ = false;
};
