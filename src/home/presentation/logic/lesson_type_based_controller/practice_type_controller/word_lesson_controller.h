#pragma once

#include "home/presentation/logic/lesson_type_based_controller/field_lesson_controller.h"

// What the word and sentence lessons share on top of a field lesson: the learner types into the
// answer field on key-down and hears each character 30 ms later; the arrows, Control+arrows,
// Backspace and Delete speak what the cursor meets or what they removed, a beep marks the edges;
// F7 spells the expected word; only Enter is judged, against the field's text (the word rule);
// no character sound on a right answer; an unplayable warning is spoken and keeps its dialog up;
// after the help keys the last instruction comes back at 1 s and the keys at 2 s.
//
// The field holds what the lesson typed (typedCharacters, one entry per key); a right answer
// empties the list, a wrong one the list and the field, and each new sub-task starts empty.
class WordLessonController : public FieldLessonController, protected KeyJudge {
    Q_OBJECT
public:
    static constexpr int characterSoundDelayMs = 30;
    // The word lessons' traits, which their variants and the tests start from.
    static LessonRunnerTraits wordTraits();

    // The offset saved as the last step of every release handled to its end; Backspace works from it.
    int savedCursorOffset() const { return savedCursorOffset_; }

    // Speaks text that Backspace or Delete removed.
    void playCharSoundDeletedByEditingKeys(const QString& text);
    // Speaks the word that Control+Left or Control+Right found.
    void speakTextDueToControlNavigationPressed(const QString& word);
    // The word from the offset on: code units up to the first blank met after at least one was
    // taken (a blank met first is taken), trimmed.
    static QString wordFrom(const QString& text, int offset);

protected:
    WordLessonController(LessonCounters& counters, const UseCases& useCases, QObject* parent);
    // echoDelayMs: a typed character is spoken this long after its key went down.
    WordLessonController(
        LessonCounters& counters, const UseCases& useCases, LessonRunnerTraits traits, int echoDelayMs, QObject* parent);
    // Empties the field and the typed entries.
    void emptyField();

    // The word rule: the expected input, trimmed, equals the field's text exactly; or the key tables
    // give the field's text the expected key; or, with an empty field, the judged key (Enter) is the
    // expected key. Nothing is judged without a sub-task.
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;

    void onKeyDown(const KeyEvent& event) override;
    bool swallowsRelease(const KeyEvent& event) override;
    bool onKeyCode(const QString& code) override;
    bool actsAtOnce(const QString& code) override;
    void onReleaseHandled() override;
    void onWrong() override;
    void afterRightAnswer() override;
    void afterWrongAnswer() override;
    void onSubTaskShown() override;
    void onAdvancing(Advance advance) override;

private:
    void backspace();
    void deleteForward();
    void spellExpectedWord();

    const int echoDelayMs_;
    int savedCursorOffset_ = 0;
    int leftArrowAtStartCount_ = 0;
    int controlLeftAtStartCount_ = 0;
    // How many times the lesson emptied the field.
    int fieldsEmptied_ = 0;
    AudioPlayer* globalSpellWordPlayer_;
};
