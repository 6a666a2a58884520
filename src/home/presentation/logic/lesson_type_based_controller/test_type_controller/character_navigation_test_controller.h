#pragma once

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_runner.h"

#include <optional>

using CharacterNavigationTestViewState = LessonViewState;

// The character navigation test: each task's preloaded text fills the field (trimmed for the first
// task; a later task's pieces, split at "|", joined by "।" and a line break), the cursor at the
// sub-task's starting position; a further sub-task of a task keeps the text and puts the cursor at
// its own starting position. The learner moves the cursor by ear (Left and Right speak the
// syllable after it, Control+Left/Right the word) and Enter judges where it stands. Nothing is
// typed; every key but Enter, Right and Shift+Left sets the task's text back as stored, the cursor
// staying where the key left it. F7 spells nothing.
class CharacterNavigationTestController final : public TestRunner {
    Q_OBJECT
public:
    CharacterNavigationTestController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this test to the next.
    static LessonCounters& typeCounters();

protected:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    void onKeyDown(const KeyEvent&) override {}
    bool swallowsRelease(const KeyEvent&) override { return false; }
    bool onKeyCode(const QString& code) override;
    void onSubTaskShown() override;

private:
    // The task whose text the field holds, for its further sub-tasks too.
    std::optional<TaskTableData> shownTask_;
};
