#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/acquaintance_controller.h"

using CharacterEditingAcquaintanceViewState = LessonViewState;

// The character editing acquaintance: the editing keys one by one, on a screen of texts only. A
// right key sounds (Left and Right arrow stay silent) in the instructions' locale, and the right
// dialog follows 2 s after the judging whatever the sound does.
class CharacterEditingAcquaintanceController final : public AcquaintanceController {
    Q_OBJECT
public:
    CharacterEditingAcquaintanceController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this lesson type to the next.
    static LessonCounters& typeCounters();
    static LessonRunnerTraits lessonTraits();
};
