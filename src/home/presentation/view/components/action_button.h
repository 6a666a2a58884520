#pragma once

#include <QPushButton>

#include <functional>

// The button of the forms and dialogs: its label in the theme's body text; a click, Space, Enter
// or Return while it has the focus calls onPressed.
class ActionButton : public QPushButton {
    Q_OBJECT
public:
    ActionButton(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
