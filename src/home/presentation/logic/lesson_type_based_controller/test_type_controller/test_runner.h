#pragma once

#include "core/util/constant.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_controller.h"

#include <QList>

// A typing test: the word lessons' answer field and keys, but each sub-task is answered once, on
// Enter, with no dialog and no second try. Every answer counts in the test marks of the whole test
// lesson (Constants::testMarksObtained / testTotalMarks), is timed in words per minute, and is
// followed by the sub-task's success message, right or wrong. A sub-lesson ends by saving its
// means; the last one opens the test summary. Shift+F2 skips nothing.
class TestRunner : public WordLessonController {
    Q_OBJECT
public:
    // What sets one test apart from the others.
    struct Kind {
        // A typed character is spoken this long after its key went down.
        int echoDelayMs = 300;
        // A wrong answer gives the field its focus back.
        bool refocusAfterWrongAnswer = false;
        // The keys are free while the advance plays (no answer is taken until the next sub-task).
        bool unblockAfterJudging = false;
    };

    const QList<SubLessonStatus>& subtaskStatusList() const { return subtaskStatusList_; }
    // The means of the sub-lesson's results; 0 without any.
    double calculateAccuracy() const;
    double calculateWPM() const;
    // Words (five code units each) per minute of whole seconds; 0 within the first second.
    static int wordsPerMinute(qsizetype length, qint64 elapsedMs);

    // The summary's two ways on; neither needs the test's controller, which is gone by then.
    static void moveToNextLesson(const UseCases& useCases);
    static void retry();

protected:
    TestRunner(LessonCounters& counters, const UseCases& useCases, Kind kind, QObject* parent);

    // Right when the expected input, trimmed, equals the field's text exactly.
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    void onAnswerTaken(const Verdict& verdict) override;
    // The judged answer stays in the field until the advance empties it.
    void afterWrongAnswer() override { afterRightAnswer(); }
    void saveProgressAndMoveOn() override;

private:
    const Kind kind_;
    qint64 testStartTime_;
    QList<SubLessonStatus> subtaskStatusList_;
};
