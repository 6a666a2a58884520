#pragma once

#include <QObject>

class QAbstractButton;

// The program is used by the keyboard alone: Enter presses the focused button, as Space does,
// in every screen and dialog. A text field keeps its own Enter (it is not a button), and a held
// Enter presses nothing more. Installed once on the application.
class EnterPressesButtons final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A button that only shows where the screen's own Enter goes (the welcome screen's START):
    // Enter on it is the screen's key, press and release, as anywhere else on the screen. Pressing
    // it instead would take the press from the screen's key handler, which then sees a release
    // without its press and drops it.
    static void leaveEnterToScreen(QAbstractButton& button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
