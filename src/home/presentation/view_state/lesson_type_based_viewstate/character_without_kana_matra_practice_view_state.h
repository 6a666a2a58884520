#pragma once

#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"

#include <QString>

#include <optional>

// The runner's view state with the font family of the expected key: "SpecialKey" (the key-symbol
// picture font) or "all". Absent until the family of a newly shown sub-task is known, and while a
// success text is shown; the expected key is drawn only while it is present.
struct CharacterWithoutKanaMatraPracticeViewState : LessonViewState {
    std::optional<QString> fontFamily;
};
