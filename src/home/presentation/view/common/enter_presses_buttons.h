#pragma once

#include <QObject>

// The program is used by the keyboard alone: Enter presses the focused button, as Space does,
// in every screen and dialog. A text field keeps its own Enter (it is not a button), and a held
// Enter presses nothing more. Installed once on the application.
class EnterPressesButtons final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
