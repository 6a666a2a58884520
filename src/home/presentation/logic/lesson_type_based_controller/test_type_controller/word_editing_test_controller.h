#pragma once

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_runner.h"

using WordEditingTestViewState = LessonViewState;

// The word editing test: each task puts its preloaded text (trimmed) into the field with the cursor
// at its end; the learner edits it with the typing and editing keys of the tests and Enter judges
// it, blanks not counting. A further sub-task of a task edits the text as the learner left it. The
// advance leaves the focus where it is; the field is emptied before the next sub-lesson, and kept
// for the test summary. F7 spells nothing.
class WordEditingTestController final : public TestRunner {
    Q_OBJECT
public:
    WordEditingTestController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this test to the next.
    static LessonCounters& typeCounters();

protected:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    void onSubTaskShown() override;
    void onAdvancing(Advance advance) override;
    void saveProgressAndMoveOn() override;
};
