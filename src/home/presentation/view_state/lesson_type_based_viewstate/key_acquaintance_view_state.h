#pragma once

#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"

#include <QString>

#include <optional>

// The runner's view state with the last accepted key drawn large (its symbol or name and the font
// family to draw it in: "SpecialKey", "Orientation" or "Orientation_English") and whether the F10
// note is shown. A newly shown sub-task has no key; a success text keeps it.
struct KeyAcquaintanceViewState : LessonViewState {
    std::optional<QString> keySymbolText;
    std::optional<QString> fontFamily;
    bool showF10Note = false;
};
