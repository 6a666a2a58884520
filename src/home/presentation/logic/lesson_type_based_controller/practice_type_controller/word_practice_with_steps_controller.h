#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_controller.h"

using WordPracticeWithStepsViewState = LessonViewState;

// Word practice whose sub-tasks are steps of two kinds. A character step is word practice: type
// into the field, Enter is judged. A non-character step asks for one special key (Tab, an arrow,
// Enter, a function key, ...): the field is off the page and every judged release is an answer.
// Each step's kind is decided when it is shown, the first one's included; during the advance the
// field is back (a character step) until the next step is shown.
class WordPracticeWithStepsController final : public WordLessonController {
    Q_OBJECT
public:
    WordPracticeWithStepsController(const UseCases& useCases, QObject* parent = nullptr);

    static LessonCounters& typeCounters();

    // A sub-task is a non-character step when its keystrokes count is "1" and its expected input,
    // exactly as stored, is a name of the key-name table (of every course, the German one too).
    static bool checkSubtaskIsNonCharacter(const SubTaskTableData& subTask);

    bool isCharacterStep() const { return isCharacterStep_; }
    bool isAnswerFieldShown() const override { return isCharacterStep_; }

protected:
    JudgedReleases judgedReleases(JudgedReleases byTraits) const override;
    void onSubTaskShown() override;
    void onAdvancing(Advance advance) override;

private:
    void setCharacterStep(bool isCharacterStep);

    bool isCharacterStep_ = true;
};
