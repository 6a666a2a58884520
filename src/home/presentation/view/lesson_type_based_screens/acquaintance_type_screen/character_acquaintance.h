#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_acquaintance_controller.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/lesson_screen_frame.h"

#include <QStringList>

// The character acquaintance screen: the instructions and the expected key on the left, its
// pictures on the right (the key and the hand gesture, a special-key symbol, or the space bar).
// The picture fonts are not installed: the glyphs fall back to an installed font.
class CharacterAcquaintance final : public LessonScreen<CharacterAcquaintanceController> {
    Q_OBJECT
public:
    static inline const QString spaceImagePath = QStringLiteral("assets/images/space.jpg");

    explicit CharacterAcquaintance(const UseCases& useCases, QWidget* parent = nullptr);

    // What the picture column draws now, top to bottom, as "<font family>: <text>", or the space
    // picture's path; empty when the column is empty.
    const QStringList& pictures() const { return pictures_; }

protected:
    void drawBody(QVBoxLayout& body) override;

private:
    QStringList pictures_;
};
