#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/navigation_practice_controller.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/lesson_screen_frame.h"

// The screen of the list navigation practice: the instructions above a simulated list of three
// framed items, the focused one framed in green.
class NavigationPractice final : public LessonScreen<NavigationPracticeController> {
    Q_OBJECT
public:
    explicit NavigationPractice(const UseCases& useCases, QWidget* parent = nullptr);

    // The item framed green now, 1 to 3; 0 while no list is drawn.
    int framedItem() const { return framedItem_; }

protected:
    void drawBody(QVBoxLayout& body) override;

private:
    int framedItem_ = 0;
};
