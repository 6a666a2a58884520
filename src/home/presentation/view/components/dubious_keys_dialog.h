#pragma once

#include "home/presentation/logic/other_controller/dubious_keys_dialog_controller.h"
#include "home/presentation/view/common/dialog_frame.h"

#include <functional>
#include <memory>

class AnnouncedField;
class Navigator;
class QComboBox;
class QLabel;
class QPushButton;

// "Dubious Key Row Position": the learner states on which keyboard row (1 to 6) the Delete and
// the Backslash keys lie; "Save" stores both and closes the dialog. It speaks nothing; closed any
// other way it stores nothing.
class DubiousKeysDialog final : public DialogFrame {
    Q_OBJECT
public:
    static inline const QString dialogName = QStringLiteral("DubiousKeysDialog");

    explicit DubiousKeysDialog(std::unique_ptr<DubiousKeysDialogController> controller, QWidget* parent = nullptr);
    ~DubiousKeysDialog() override;

    // Shows a new dialog over a new controller; onClosed runs when it has closed.
    static void open(Navigator& navigator, SetDubiousKeysOnLocalUseCase setDubiousKeysOnLocalUseCase,
        const QObject* context = nullptr, std::function<void()> onClosed = {});

    DubiousKeysDialogController& controller() { return *controller_; }
    QComboBox& deleteKeyRowDropDown() { return *deleteDropDown_; }
    QComboBox& backslashKeyRowDropDown() { return *backslashDropDown_; }
    AnnouncedField& validationLine() { return *validationLine_; }
    QPushButton& saveButton() { return *saveButton_; }
    bool isLoading() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    QComboBox* makeDropDown(bool isDeleteKeyRow, const QString& label);

    std::unique_ptr<DubiousKeysDialogController> controller_;
    AnnouncedField* heading_ = nullptr;
    QComboBox* deleteDropDown_ = nullptr;
    QComboBox* backslashDropDown_ = nullptr;
    AnnouncedField* validationLine_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QLabel* loadingLayer_ = nullptr;
    bool loaded_ = false;
};
