#pragma once

#include <QLineEdit>
#include <QWidget>

class QToolButton;

// A PIN field: a line edit whose characters are hidden until the learner shows them, with the
// button that shows or hides them ("Show pin" / "Hide pin"). The button only reports the press;
// the form's controller decides the visibility.
class PinField final : public QWidget {
    Q_OBJECT
public:
    explicit PinField(const QString& label, QWidget* parent = nullptr);

    QLineEdit& edit() const { return *edit_; }
    QToolButton& visibilityButton() const { return *button_; }
    void setPinVisible(bool visible);
    bool isPinVisible() const { return edit_->echoMode() == QLineEdit::Normal; }

signals:
    void visibilityToggleRequested();

private:
    QLineEdit* edit_;
    QToolButton* button_;
};
