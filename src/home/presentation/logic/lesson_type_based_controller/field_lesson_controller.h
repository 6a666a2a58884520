#pragma once

#include "home/presentation/logic/components/answer_field_model.h"
#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"

// A lesson whose learner works in an answer field by ear: the field, the edge beep, and the
// speech of a character or of the syllable at the cursor. The editing and navigation practices
// and the word lessons are built on it; each gives its own answer-field policy.
class FieldLessonController : public LessonRunner, protected AnswerFieldPolicy, protected LessonPresentation {
    Q_OBJECT
public:
    static constexpr int beepDelayMs = 300;

    AnswerFieldModel& textEditingController() { return textEditingController_; }
    const AnswerFieldModel& textEditingController() const { return textEditingController_; }

    // Whether the screen shows the field now (a lesson may take it off the page; its model still
    // takes what the lesson writes).
    virtual bool isAnswerFieldShown() const { return true; }

    // The field's callback for a tap outside it.
    void handleTapOutside() { textEditingController_.requestFocus(); }
    // The beep, beepDelayMs late.
    void playBeepSound();
    // Speaks the syllable after the cursor ("space" for a blank), or beeps at the end of the text.
    void speakTextAfterCurrentCursorPosition();
    QString checkForSyllableAndReturnString() const;
    void speakTextOnScreenAfterCursor(const QString& text);

protected:
    FieldLessonController(LessonCounters& counters, const UseCases& useCases, LessonRunnerTraits traits,
        const KeyJudge* judge, QObject* parent);

    // Speaks a character or syllable on the character player: its recording, else its text in the
    // locale for characters.
    void speakCharacter(const SpokenCharacter& spoken, const QString& failureLog);

private:
    AnswerFieldModel textEditingController_;
    AudioPlayer* beepAudioPlayer_;
};
