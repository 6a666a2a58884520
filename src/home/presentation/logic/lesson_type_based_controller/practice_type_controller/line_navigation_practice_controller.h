#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_controller.h"

#include <QStringList>

using LineNavigationPracticeViewState = LessonViewState;

// Moving from line to line with Down and Up. The first task's preloaded text, split at "|", fills
// a multi-line field; a right Down or Up moves the current line and speaks it, or beeps past the
// last or the first line.
class LineNavigationPracticeController final : public FieldPracticeController {
    Q_OBJECT
public:
    LineNavigationPracticeController(const UseCases& useCases, QObject* parent = nullptr);

    static LessonCounters& typeCounters();

    const QStringList& lines() const { return lines_; }
    int currentLineIndex() const { return currentLineIndex_; }

protected:
    void onSubTaskShown() override;
    void onRight() override;

private:
    void speakLine();

    QStringList lines_;
    int currentLineIndex_ = 0;
    bool linesLoaded_ = false;
};
