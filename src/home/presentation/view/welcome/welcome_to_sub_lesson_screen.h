#pragma once

#include "home/presentation/logic/welcome/welcome_to_sublesson_screen_controller.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;

// The start of a sub-lesson: the lesson title and progress, the instruction and the START area.
// It is used by keyboard and ear only; its controller moves on to the lesson screen.
class WelcomeToSubLEssonScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int attachKeyboardDelayMs = 200;

    explicit WelcomeToSubLEssonScreen(bool startsNewLesson, QWidget* parent = nullptr);
    ~WelcomeToSubLEssonScreen() override;

    WelcomeToSublessonScreenController& controller() const { return *controller_; }
    bool keyboardHandlerAttached() const { return keyboardHandlerAttached_; }

private:
    void render(const WelcomeViewState& state);
    void attachKeyboard();
    void detachKeyboard();
    bool onKey(const KeyEvent& event);

    std::unique_ptr<WelcomeToSublessonScreenController> controller_;
    QLabel* title_;
    QProgressBar* progress_;
    QLabel* instruction_;
    QLabel* start_;
    bool keyboardHandlerAttached_ = false;
    bool contactScreenOpened_ = false;
};
