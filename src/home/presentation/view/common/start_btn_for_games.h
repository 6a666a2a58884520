#pragma once

#include <QFrame>

#include <functional>

class QPushButton;

// The START button of the game screens, in a frame that turns green while the button has the
// focus and grey otherwise. Gaining the focus calls onFocus (the game plays its press-Enter
// prompt); Enter, Space or a click calls onPressed.
class StartButtonForGames final : public QFrame {
    Q_OBJECT
public:
    static constexpr QRgb focusedColor = 0xFF4CAF50;
    static constexpr QRgb unfocusedColor = 0xFF9E9E9E;

    StartButtonForGames(std::function<void()> onFocus, std::function<void()> onPressed, QWidget* parent = nullptr);

    // The button that takes the focus (the game gives it the focus when the game view opens).
    QPushButton& startButton() const { return *button_; }
    bool isFocused() const { return isFocused_; }
    QColor frameColor() const;

signals:
    void isFocusedChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFocused(bool focused);

    QPushButton* button_;
    std::function<void()> onFocus_;
    std::function<void()> onPressed_;
    bool isFocused_ = false;
};
