#pragma once

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/line_editing_test_controller.h"

#include <QStringList>

using LineNavigationTestViewState = LessonViewState;

// The line navigation test: a task's preloaded text, its lines separated by "|", fills a
// multi-line field (each line trimmed) with the cursor at the sub-task's starting position. Down
// and Up move a line index of their own and speak that line as stored, with no beep at the ends;
// every other key but Enter sets the field back to where the sub-task started. Enter judges where
// the cursor stands. Nothing is typed; no Control prefix; Tab only takes the focus back. A further
// sub-task of a task shows neither the task nor the field. No success text is shown.
class LineNavigationTestController final : public TestRunner {
    Q_OBJECT
public:
    LineNavigationTestController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this test to the next.
    static LessonCounters& typeCounters();
    static LineIndices& lineIndices();

    // The pieces of the task's text as stored, which Down and Up speak.
    const QStringList& lines() const { return lines_; }
    // Speaks a line in the voice for characters.
    void playTextDisplayedOnScreen(const QString& text);

protected:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    void onKeyDown(const KeyEvent&) override {}
    bool swallowsRelease(const KeyEvent&) override { return false; }
    bool onKeyCode(const QString& code) override;
    void onSubTaskShown() override;

private:
    // The field emptied and filled from the shown task, the cursor and line index at the sub-task's start.
    void fillFromViewState();

    QStringList lines_;
};
