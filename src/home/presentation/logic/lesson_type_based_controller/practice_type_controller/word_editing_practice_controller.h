#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_controller.h"

using WordEditingPracticeViewState = LessonViewState;

// Editing inside a given text, by ear. A task may preload the field; each sub-task asks for one
// action, named by its expected input type: one exact key (applied to the text only when right),
// the cursor moved to a position (Enter), one Backspace or one Delete that leaves the expected
// text, or free editing confirmed with Enter. A sub-lesson whose first task brings no text is key
// practice: every key is judged as a key press.
//
// Unlike word practice, characters are typed when the key goes up and only where the type allows
// it, nothing is emptied between sub-tasks, a wrong answer puts the text back rather than emptying
// it, the right dialog comes 2 s after the judging, and there is no F7 spelling.
class WordEditingPracticeController final : public WordLessonController {
    Q_OBJECT
public:
    // The answer asked for by the current sub-task; chosen again on every key-up that gets as far
    // as the editing keys.
    enum class AnswerMode { none, exact, cursor, backSpace, deleteKey, freeKey };

    WordEditingPracticeController(const UseCases& useCases, QObject* parent = nullptr);

    static LessonCounters& typeCounters();

    AnswerMode answerMode() const { return answerMode_; }
    // Decided once per sub-lesson from its first task: no text (empty or "null") makes key practice.
    bool hasNoPreloadedText() const { return hasNoPreloadedText_; }

protected:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    JudgedReleases judgedReleases(JudgedReleases byTraits) const override;

    void onKeyDown(const KeyEvent&) override {}
    bool swallowsRelease(const KeyEvent& event) override;
    bool onReleasedWhileBlocked() override;
    bool onKeyCode(const QString& code) override;
    bool actsAtOnce(const QString&) override { return false; }
    void onReleaseHandled() override;
    void onRight() override;
    void afterRightAnswer() override;
    void onWrong() override;
    void afterWrongAnswer() override {}
    void onViewStatePublishing(const LessonViewState& state) override;
    void onSubTaskShown() override;

private:
    // The current sub-task's expected input type name, lower-cased; none when the type is unknown.
    std::optional<QString> typeName() const;
    void chooseAnswerMode();
    void editAtRelease(const QString& code);
    void typeCharacter(const QString& character, const QString& keyCode);
    // The field holds text, one typed entry per code unit, with the cursor at offset.
    void loadText(const QString& text, int offset);

    AnswerMode answerMode_ = AnswerMode::none;
    bool hasNoPreloadedText_ = false;
    bool loaded_ = false;
    // The task whose text a wrong answer puts back (the view state carries it only on its first sub-task).
    TaskTableData currentTask_;
    // The release in hand: typing at key-up needs the key's character.
    KeyEvent releasedKey_;
};
