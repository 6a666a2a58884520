#pragma once

#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"
#include "home/presentation/view_state/lesson_type_based_viewstate/navigation_practice_view_state.h"

#include <QStringList>

// List navigation practice: a simulated three-item list whose frame moves as the sub-tasks
// succeed. Each sub-task asks for one key, judged together with the number of presses (a double
// F4 is an answer of two presses, not a way out). The first sub-task of a sub-lesson runs by
// itself: once its instruction has ended the lesson advances without a key. No reinforcement
// rounds, no character sound, no position guidance.
class NavigationPracticeController final : public LessonRunner, private KeyJudge, private LessonPresentation {
    Q_OBJECT
public:
    NavigationPracticeController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this lesson type to the next.
    static LessonCounters& typeCounters();

    const NavigationPracticeViewState& viewState() const { return viewState_; }
    // The labels of the three list items, first to third.
    const QStringList& itemLabels() const { return itemLabels_; }
    bool isAutoMode() const { return isAutoModePending(); }

    // The framed item once the sub-task at this index is answered: 0 gives 1, 1 and 2 give 2,
    // any later index 3.
    static int focusedItemAfter(int subTaskIndex);

private:
    // The key, pressed as many times as the sub-task asks ("keystrokesCount"); a wrong number of
    // presses is wrong without counting toward human help. The first sub-task is right whatever the key.
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    void onViewStatePublishing(const LessonViewState& state) override;
    void onAdvancing(Advance) override;

    NavigationPracticeViewState viewState_;
    QStringList itemLabels_;
    // The frame of the success text, the next sub-task and the end of the sub-lesson.
    int answeredFocusedItem_ = 1;
};
