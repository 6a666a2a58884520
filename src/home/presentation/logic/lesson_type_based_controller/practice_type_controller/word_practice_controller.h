#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_controller.h"

using WordPracticeViewState = LessonViewState;

// Word practice: the learner hears an instruction naming a word, types it into the answer field
// and presses Enter. It is the word lesson exactly.
class WordPracticeController final : public WordLessonController {
    Q_OBJECT
public:
    WordPracticeController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this lesson type to the next.
    static LessonCounters& typeCounters();
};
