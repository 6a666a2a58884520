#pragma once

#include "home/presentation/logic/welcome/welcome_to_sublesson_screen_controller.h"

#include <QPushButton>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;

// The START button of the welcome screen: framed green while it has the focus (grey otherwise),
// and always green once the sub-lesson is ready to start. Reaching it with Tab before then plays the
// press-Enter prompt. Pressing it does nothing: Enter, through the screen's key handler, starts.
class ColorChangingButton final : public QPushButton {
    Q_OBJECT
public:
    explicit ColorChangingButton(QWidget* parent = nullptr);

    bool isFocused() const { return isFocused_; }
    void setReady(bool ready);
    bool isReady() const { return ready_; }

signals:
    void focusedByKeyboard();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void frame();

    bool isFocused_ = false;
    bool ready_ = false;
};

// The start of a sub-lesson: the lesson title and progress, the instruction and the START area.
// It is used by keyboard and ear only; its controller moves on to the lesson screen.
class WelcomeToSubLEssonScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int attachKeyboardDelayMs = 200;

    WelcomeToSubLEssonScreen(bool startsNewLesson, const UseCases& useCases, QWidget* parent = nullptr);
    ~WelcomeToSubLEssonScreen() override;

    WelcomeToSublessonScreenController& controller() const { return *controller_; }
    bool keyboardHandlerAttached() const { return keyboardHandlerAttached_; }
    ColorChangingButton& startButton() const { return *start_; }

private:
    void render(const WelcomeViewState& state);
    void attachKeyboard();
    void detachKeyboard();
    bool onKey(const KeyEvent& event);

    std::unique_ptr<WelcomeToSublessonScreenController> controller_;
    QLabel* title_;
    QProgressBar* progress_;
    QLabel* instruction_;
    ColorChangingButton* start_;
    bool keyboardHandlerAttached_ = false;
    bool contactScreenOpened_ = false;
};
