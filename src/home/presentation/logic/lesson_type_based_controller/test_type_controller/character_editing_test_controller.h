#pragma once

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_runner.h"

using CharacterEditingTestViewState = LessonViewState;

// The character editing test: each task puts its preloaded text (trimmed) into the field, with the
// cursor at its first sub-task's starting position; the learner corrects it with the typing and
// editing keys of the tests (a typed character heard 30 ms after its key went down) and Enter
// judges it, blanks not counting. A further sub-task of a task starts with an empty field. F7
// spells nothing; a wrong answer gives the field its focus back.
class CharacterEditingTestController final : public TestRunner {
    Q_OBJECT
public:
    CharacterEditingTestController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this test to the next.
    static LessonCounters& typeCounters();

protected:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    void onSubTaskShown() override;
};
