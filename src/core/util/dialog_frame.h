#pragma once

#include <QFrame>
#include <QVariant>

#include <functional>

// The frame of the program's modal dialogs. Its size is a fraction of the main window's, it is drawn
// in the theme of the window it is shown over, and it refuses every request to close it (the
// window's close button, a click outside); only its own controls and its Escape action close it.
// It closes itself through the navigator, once.
class DialogFrame : public QFrame {
    Q_OBJECT
public:
    enum class Anchor { Centre, TopRight };

    explicit DialogFrame(QWidget* parent = nullptr);
    ~DialogFrame() override;

    // The main window's size, which dialog sizes are fractions of.
    static QSize screenSize();

    // Fixes the size to these fractions of the main window's width and height.
    void setSizeFraction(double widthFraction, double heightFraction);
    void setAnchor(Anchor anchor) { anchor_ = anchor; }

    // The field that has the focus when the dialog opens (the text a screen reader announces first).
    void setFocusOnOpen(QWidget* field);

    // Runs on the release of Escape while the dialog is open. Without one, Escape does nothing here.
    void setEscapeAction(std::function<void()> action);

    bool isOpen() const { return open_; }
    // Closes this dialog with the result, if it is still open; later calls do nothing.
    void closeSelf(const QVariant& result = {});

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool open_ = true;
    Anchor anchor_ = Anchor::Centre;
    std::function<void()> escapeAction_;
};
