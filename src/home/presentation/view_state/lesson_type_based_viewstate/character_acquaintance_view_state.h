#pragma once

#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"

#include <QString>

#include <optional>

// The runner's view state with the pictures of the expected key: the text drawn large in the
// picture column and its font family ("all" for a key drawn with its hand gesture, "SpecialKey"
// for a key-symbol code), or the space-bar picture. A newly shown sub-task has none until its
// picture step has run; a success text keeps the key's text and family but not the space picture.
struct CharacterAcquaintanceViewState : LessonViewState {
    std::optional<QString> keySymbolText;
    std::optional<QString> fontFamily;
    bool showSpaceImage = false;
};
