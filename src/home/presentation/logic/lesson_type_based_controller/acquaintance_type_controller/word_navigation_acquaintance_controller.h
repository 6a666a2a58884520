#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/acquaintance_controller.h"

using WordNavigationAcquaintanceViewState = LessonViewState;

// The word navigation acquaintance: the navigation acquaintance with one more kind of sub-task.
// An expected input "control" (any letter case) is met by either Control key, whose release is
// judged there only; only on such a sub-task do wrong keys count toward the human-help notice.
// Other sub-tasks read their expected input in lower case. A double F4 leaves the lesson.
class WordNavigationAcquaintanceController final : public AcquaintanceController, private KeyJudge {
    Q_OBJECT
public:
    WordNavigationAcquaintanceController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this lesson type to the next.
    static LessonCounters& typeCounters();
    static LessonRunnerTraits lessonTraits();

private:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    bool alsoJudges(const QString& code, const std::optional<SubTaskTableData>& subTask) const override;
};
