#pragma once

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_runner.h"

#include <QStringList>

using LineEditingTestViewState = LessonViewState;

// Where Down and Up stand in the lines of a line test; kept from one screen of the test to the next.
struct LineIndices {
    int currentLineIndex = 0;
    int lastLineIndex = 0;
};

// The line editing test: a task's preloaded text, its lines separated by "|", fills a multi-line
// field (each line trimmed), with the cursor at the first sub-task's starting position. Down and
// Up move a line index of their own and speak that line; the typing and editing keys of the tests
// change the text (a typed character heard 30 ms after its key went down; a removed "।" is not
// spoken). Enter judges the lines joined with " | " (each "।" dropped but in the last line) against
// the expected input. A further sub-task of a task shows neither the task nor the field; no success
// text is shown. F7 spells nothing.
class LineEditingTestController final : public TestRunner {
    Q_OBJECT
public:
    LineEditingTestController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this test to the next.
    static LessonCounters& typeCounters();
    static LineIndices& lineIndices();

    // The lines Down and Up speak: the first task's pieces as stored, else the field's lines.
    const QStringList& lines() const { return lines_; }
    // Speaks a line in the voice for characters.
    void playTextDisplayedOnScreen(const QString& text);
    // The field's lines as the answer: trimmed text, each line but the last without "।" and
    // followed by " | ".
    static QString answerOf(const QString& fieldText);

protected:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    void onKeyDown(const KeyEvent& event) override;
    bool onKeyCode(const QString& code) override;
    void speakRemovedByBackspace(const QString& entry) override;
    void onSubTaskShown() override;

private:
    void linesFromField();

    QStringList lines_;
};
