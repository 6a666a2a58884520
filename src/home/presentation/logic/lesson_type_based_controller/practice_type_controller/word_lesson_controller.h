#pragma once

#include "home/presentation/logic/components/spoken_field_editing.h"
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
    int savedCursorOffset() const { return editing_.savedCursorOffset(); }

    // Speaks text that Backspace or Delete removed.
    void playCharSoundDeletedByEditingKeys(const QString& text);
    // Speaks the word that Control+Left or Control+Right found.
    void speakTextDueToControlNavigationPressed(const QString& word);
    static QString wordFrom(const QString& text, int offset) { return SpokenFieldEditing::wordFrom(text, offset); }

protected:
    WordLessonController(LessonCounters& counters, const UseCases& useCases, QObject* parent);
    // echoDelayMs: a typed character is spoken this long after its key went down.
    WordLessonController(
        LessonCounters& counters, const UseCases& useCases, LessonRunnerTraits traits, int echoDelayMs, QObject* parent);
    // Empties the field and the typed entries.
    void emptyField();
    void setSavedCursorOffset(int offset) { editing_.setSavedCursorOffset(offset); }

    // The editing keys one by one, as onKeyCode takes them after Tab (beep, focus back).
    // Control+Left/Right reads the word from the cursor, or beeps at the end and at a second
    // Control+Left at the start; true for these two keys, whose release ends there.
    bool controlArrowStep(const QString& code) { return editing_.wordJump(code); }
    // Left and Right speak the syllable after the cursor, or beep at the end and at a second Left at
    // the start; any other key starts that count again.
    void arrowStep(const QString& code) { editing_.arrow(code); }
    // Backspace and Delete on the typed entries, once the course language is known.
    void editingStep(const QString& code);
    // The two steps above together: true for Control+Left/Right, whose release ends there.
    bool speakNavigationKey(const QString& code);
    // Backspace: the typed entry before the saved cursor goes, spoken. Delete: the entries follow
    // what the field deleted by itself, which is spoken.
    void backspace() { editing_.backspace(); }
    void deleteForward() { editing_.deleteForward(); }
    // Speaks the entry that Backspace removed ("space" for a blank).
    virtual void speakRemovedByBackspace(const QString& removed);

    // The word rule: the expected input, trimmed, equals the field's text exactly; or the key tables
    // give the field's text the expected key; or, with an empty field, the judged key (Enter) is the
    // expected key. Nothing is judged without a sub-task.
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    // The sentence rule (the sentences and the tests): the expected input, trimmed, equals the
    // field's text exactly, and nothing else does. Nothing is judged without a sub-task.
    Verdict judgeTextExactly(const std::optional<SubTaskTableData>& subTask) const;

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
    void spellExpectedWord();

    const int echoDelayMs_;
    SpokenFieldEditing editing_;
    // How many times the lesson emptied the field.
    int fieldsEmptied_ = 0;
    AudioPlayer* globalSpellWordPlayer_;
};
