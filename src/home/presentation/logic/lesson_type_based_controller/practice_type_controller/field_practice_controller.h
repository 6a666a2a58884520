#pragma once

#include "home/presentation/logic/components/answer_field_model.h"
#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"

// What the editing and navigation practices share on top of the lesson runner: an answer field
// that the learner edits and moves in, the field put back after a wrong key and on every key
// released while the keyboard is blocked, "C" for Control in key codes, Tab beeping and taking
// the focus back, the right dialog 2 s after the judging, no reinforcement rounds and no guidance
// to the key's position. A lesson type gives what a right key does to its field (onRight) and,
// where it needs it, what showing a sub-task does (onSubTaskShown).
class FieldPracticeController : public LessonRunner, protected AnswerFieldPolicy, protected LessonPresentation {
    Q_OBJECT
public:

    AnswerFieldModel& textEditingController() { return textEditingController_; }
    AnswerFieldModel::Selection currentSelection() const { return currentSelection_; }

    // The field's callback for a tap outside it.
    void handleTapOutside() { textEditingController_.requestFocus(); }
    // The beep, 300 ms late.
    void playBeepSound();
    // Speaks the syllable after the cursor ("space" for a blank), or beeps at the end of the text.
    void speakTextAfterCurrentCursorPosition();
    QString checkForSyllableAndReturnString() const;
    void speakTextOnScreenAfterCursor(const QString& text);

protected:
    FieldPracticeController(LessonCounters& counters, const UseCases& useCases, FeedbackFailure feedbackFailure, QObject* parent);

    // The text and cursor that a wrong key, or a key released while blocked, puts back.
    void rememberField(const QString& text, AnswerFieldModel::Selection selection);
    void rememberSelection(AnswerFieldModel::Selection selection) { currentSelection_ = selection; }
    const QString& savedText() const { return savedText_; }
    void putFieldBack();
    // Speaks a character or syllable on the character player: its recording, else its text in the
    // locale for characters.
    void speakCharacter(const SpokenCharacter& spoken, const QString& failureLog);

    void onReleasedWhileBlocked() override { putFieldBack(); }
    void onKeyCode(const QString& code) override;
    void onWrong() override { putFieldBack(); }

private:
    AnswerFieldModel textEditingController_;
    AnswerFieldModel::Selection currentSelection_;
    QString savedText_;
    AudioPlayer* beepAudioPlayer_;
};
