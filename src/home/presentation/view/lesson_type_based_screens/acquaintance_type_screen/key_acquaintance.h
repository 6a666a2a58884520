#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/key_acquaintance_controller.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/lesson_screen_frame.h"

// The key acquaintance screen: the instructions on the left, the last accepted key drawn large on
// the right, and the F10 note below while it is shown. The expected group itself is not shown.
// The key-symbol fonts are not installed: the glyphs fall back to an installed font.
class KeyAcquaintance final : public LessonScreen<KeyAcquaintanceController> {
    Q_OBJECT
public:
    explicit KeyAcquaintance(const UseCases& useCases, QWidget* parent = nullptr);

    // The key as drawn now, "<font family>: <text>"; empty when no key is drawn.
    const QString& drawnKey() const { return drawnKey_; }

protected:
    void drawBody(QVBoxLayout& body) override;

private:
    QString drawnKey_;
};
