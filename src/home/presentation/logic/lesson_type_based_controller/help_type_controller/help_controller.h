#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/acquaintance_controller.h"

using HelpViewState = LessonViewState;

// The help lesson: it teaches the help and shortcut keys, so those keys are answers here, not
// commands; only Shift+F2 keeps its meaning. Each sub-task names a key and how often it is pressed
// ("keystrokesCount" 1 or 2): a double press is judged at once as two presses, a single one after
// its evaluation delay as one. A right key is named and the right dialog follows 2 s after the
// judging; a wrong one gets the wrong dialog as often as needed, never the human-help notice. The
// task instruction starts at once, and the last sub-lesson's progress row does not complete the lesson.
class HelpController final : public AcquaintanceController, private KeyJudge {
    Q_OBJECT
public:
    HelpController(const UseCases& useCases,
        QObject* parent = nullptr);

    // Kept from one screen of this lesson type to the next.
    static LessonCounters& typeCounters();
    static LessonRunnerTraits lessonTraits();

private:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
};
