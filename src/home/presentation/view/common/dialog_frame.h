#pragma once

#include "core/platform/navigator.h"
#include "home/presentation/logic/components/dialog_voice.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class AnnouncedField;
struct KeyEvent;

// The frame of the program's modal dialogs. Its size is a fraction of the main window's, it is drawn
// in the theme of the window it is shown over, and it refuses every request to close it (the
// window's close button, a click outside); only its own controls and its Escape action close it.
// It closes itself through the navigator, once. A close asked of its window (Alt+F4) closes the
// program instead, as it would without the dialog. Where no screen reader reads it, the dialog says
// itself as it opens, and again on a key on its texts or buttons that neither answers it nor moves
// the focus; its close ends that speech.
class DialogFrame : public QFrame {
    Q_OBJECT
public:
    enum class Anchor { Centre, TopRight };

    explicit DialogFrame(QWidget* parent = nullptr);
    ~DialogFrame() override;

    // A dialog made to be shown on this navigator.
    template <typename Dialog, typename... Args>
    static std::unique_ptr<Dialog> makeFor(Navigator& navigator, Args&&... args)
    {
        auto dialog = std::make_unique<Dialog>(std::forward<Args>(args)...);
        dialog->setNavigator(navigator);
        return dialog;
    }

    // The main window's size, which dialog sizes are fractions of.
    static QSize screenSize();

    // Fixes the size to these fractions of the main window's width and height.
    void setSizeFraction(double widthFraction, double heightFraction);
    void setAnchor(Anchor anchor) { anchor_ = anchor; }

    // The field that has the focus when the dialog opens (the text a screen reader announces first).
    void setFocusOnOpen(QWidget* field);

    // The button that Enter or Return activates while the focus is on one of the dialog's texts, so
    // the learner who has just heard the text can answer it without moving the focus first.
    void setDefaultButton(QAbstractButton* button) { defaultButton_ = button; }
    QAbstractButton* defaultButton() const { return defaultButton_; }

    // Runs on the release of Escape while the dialog is open. Without one, Escape does nothing here.
    void setEscapeAction(std::function<void()> action);
    // Escape presses the button that cancels the dialog (No, Cancel, the one button of an alert),
    // as on a desktop: the dialog closes as that button closes it.
    void setCancelButton(QAbstractButton* button);

    // A line that says what keeps the dialog from closing (a choice missing) takes the focus, so the
    // learner hears it; one that says nothing cannot be reached.
    void tellValidation(AnnouncedField& line);

    // The navigator the dialog is shown on (the platform's unless set), through which it closes.
    void setNavigator(Navigator& navigator) { navigator_ = &navigator; }

    // What the dialog says of itself where no screen reader reads it. By default what a screen reader
    // says first: the text that has the focus as it opens, with its description.
    virtual QString spokenText() const;
    // A dialog whose screen says its opening in the screen's own voice (the lesson's notice): the
    // frame says it again on a key only.
    void leaveOpeningToItsScreen() { saysItsOpening_ = false; }

    bool isOpen() const { return open_; }
    // Closes this dialog with the result, if it is still open; later calls do nothing.
    void closeSelf(const QVariant& result = {});

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool onKey(const KeyEvent& event);
    // The focus is on the dialog's texts or buttons, where a key that does nothing leaves the
    // learner wondering where they are (a list or a field has keys of its own).
    bool focusIsOnItsTexts() const;
    void sayItself();

    bool open_ = true;
    bool saysItsOpening_ = true;
    bool openingSaid_ = false;
    DialogVoice voice_;
    QPointer<Navigator> navigator_;
    Anchor anchor_ = Anchor::Centre;
    std::function<void()> escapeAction_;
    QPointer<QAbstractButton> defaultButton_;
    QPointer<QAbstractButton> cancelButton_;
};
