#pragma once

#include "home/presentation/logic/other_controller/dubious_keys_dialog_controller.h"
#include "home/presentation/view/common/dialog_frame.h"

#include <functional>
#include <memory>

class AnnouncedField;
class Navigator;
class QComboBox;
class QLabel;
class TextDropDown;
class QPushButton;

// "Dubious Key Row Position": the learner states on which keyboard row (1 to 6) the Delete and
// the Backslash keys lie; "Save" stores both and closes the dialog, or tells which is missing.
// Escape closes it; closed any other way it stores nothing. It speaks only the rows chosen on a
// closed drop-down, which no screen reader hears of.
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
    QComboBox& deleteKeyRowDropDown();
    QComboBox& backslashKeyRowDropDown();
    AnnouncedField& validationLine() { return *validationLine_; }
    QPushButton& saveButton() { return *saveButton_; }
    bool isLoading() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    TextDropDown* makeDropDown(bool isDeleteKeyRow, const QString& label);

    std::unique_ptr<DubiousKeysDialogController> controller_;
    AnnouncedField* heading_ = nullptr;
    TextDropDown* deleteDropDown_ = nullptr;
    TextDropDown* backslashDropDown_ = nullptr;
    AnnouncedField* validationLine_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QLabel* loadingLayer_ = nullptr;
    bool loaded_ = false;
};
