#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_controller.h"

using SentencePracticeViewState = LessonViewState;

// Typing a sentence into the answer field, hearing every character, and Enter. The answer is right
// only when the field holds exactly the expected text (trimmed as stored; the field's text as it
// is, so a trailing blank is wrong); no key name stands for its key. The field is emptied as soon
// as the right or wrong dialog has closed. In the English courses a key the lesson did not act on
// goes on to the platform's own key handling.
class SentencePracticeController final : public WordLessonController {
    Q_OBJECT
public:
    SentencePracticeController(const UseCases& useCases, QObject* parent = nullptr);

    static LessonCounters& typeCounters();

protected:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;

    bool passesOn(const KeyEvent& event) override;
    void onWrong() override {}
    void afterRightAnswer() override
    {
        WordLessonController::afterRightAnswer();
        emptyField();
    }
    void afterWrongAnswer() override;
};
