#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/acquaintance_controller.h"

using CharacterNavigationAcquaintanceViewState = LessonViewState;

// The character navigation acquaintance: the cursor keys one by one, on a screen of texts only.
// Every right key sounds, a spoken one in the characters' locale; the right dialog follows 2 s
// after the judging, and the advance goes straight to the success text without starting the idle
// timer over (speech still under way goes on).
class CharacterNavigationAcquaintanceController final : public AcquaintanceController {
    Q_OBJECT
public:
    CharacterNavigationAcquaintanceController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this lesson type to the next.
    static LessonCounters& typeCounters();
    static LessonRunnerTraits lessonTraits();
};
