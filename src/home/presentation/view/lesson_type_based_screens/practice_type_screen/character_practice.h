#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_practice_controller.h"

#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

// The character practice screen: the lesson speaks for itself and is driven by the keyboard
// alone, so the screen is kept out of the accessibility tree and ignores the mouse.
class CharacterPractice final : public QWidget {
    Q_OBJECT
public:
    explicit CharacterPractice(QWidget* parent = nullptr);
    ~CharacterPractice() override;

    CharacterPracticeController& controller() { return *controller_; }
    bool keyboardHandlerAttached() const { return keyboardHandlerAttached_; }
    // The texts the body shows now, top to bottom (empty lines left out).
    QStringList bodyTexts() const;

private:
    void startKeyboardListener();
    void stopKeyboardListener();
    void redraw();

    bool keyboardHandlerAttached_ = false;
    QVBoxLayout* body_ = nullptr;
    std::unique_ptr<CharacterPracticeController> controller_;
};
