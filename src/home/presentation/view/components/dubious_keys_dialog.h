#pragma once

#include "home/presentation/logic/other_controller/dubious_keys_dialog_controller.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Dubious Key Row Position": the learner states on which keyboard row (1 to 6) the Delete and
// the Backslash keys lie; "Save" stores both and closes the dialog. It speaks nothing.
class DubiousKeysDialog final : public QWidget {
    Q_OBJECT
public:
    static inline const QString dialogName = QStringLiteral("DubiousKeysDialog");

    explicit DubiousKeysDialog(std::unique_ptr<DubiousKeysDialogController> controller, QWidget* parent = nullptr);
    ~DubiousKeysDialog() override;

    // Shows a new dialog over a new controller that stores in the preferences; onClosed runs when it closes.
    static void open(const QObject* context = nullptr, std::function<void()> onClosed = {});

    DubiousKeysDialogController& controller() { return *controller_; }
    QComboBox& deleteKeyRowDropDown() { return *deleteDropDown_; }
    QComboBox& backslashKeyRowDropDown() { return *backslashDropDown_; }
    QLineEdit& validationLine() { return *validationLine_; }
    QPushButton& saveButton() { return *saveButton_; }
    bool isLoading() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    QComboBox* makeDropDown(bool isDeleteKeyRow);

    std::unique_ptr<DubiousKeysDialogController> controller_;
    QLineEdit* heading_;
    QComboBox* deleteDropDown_;
    QComboBox* backslashDropDown_;
    QLineEdit* validationLine_;
    QPushButton* saveButton_;
    QLabel* loadingLayer_;
    bool loaded_ = false;
};
