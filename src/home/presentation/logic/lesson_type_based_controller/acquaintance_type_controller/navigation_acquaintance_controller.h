#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/acquaintance_controller.h"

using NavigationAcquaintanceViewState = LessonViewState;

// The navigation acquaintance: one key per sub-task on a screen of texts only. The expected input
// is looked up in the character table as stored (blanks and letter case kept) before its key name;
// a right key is named and the right dialog follows 2 s after the judging. The keys are free when
// the lesson starts, a double F4 does nothing, and a feedback message without a recording closes
// its dialog as soon as it is asked to be spoken.
class NavigationAcquaintanceController final : public AcquaintanceController, private LessonKeys {
    Q_OBJECT
public:
    NavigationAcquaintanceController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this lesson type to the next.
    static LessonCounters& typeCounters();
    static LessonRunnerTraits lessonTraits();

private:
    bool takesDoublePress(const QString& code) override;
};
