/*
 * Loads the two stored key rows into positions and display texts, takes new picks, and stores them
 * once both are set. A position of -1 stands for no choice throughout: init() puts it in for an
 * absent row, setRowPosition() for an unknown text, and validateFields() refuses it. onSubmit()
 * runs that check itself, so a caller need not do it first.
 */
#include "home/presentation/logic/other_controller/dubious_keys_dialog_controller.h"

#include "core/platform/log.h"
#include "home/data/datasource/local_sf_storage.h"

DubiousKeysDialogController::DubiousKeysDialogController(
    SetDubiousKeysOnLocalUseCase setDubiousKeysOnLocalUseCase, QObject* parent)
    : QObject(parent)
    , setDubiousKeysOnLocalUseCase_(std::move(setDubiousKeysOnLocalUseCase))
{
}

void DubiousKeysDialogController::init()
{
    deleteKeyRowPosition_ = LocalSfStorage().getDeleteKeyRowPosition().value_or(-1);
    backslashKeyRowPosition_ = LocalSfStorage().getBackSlashKeyRowPosition().value_or(-1);
    deleteKeyRowText_ = rowText(deleteKeyRowPosition_);
    backslashKeyRowText_ = rowText(backslashKeyRowPosition_);
    Log::write(deleteKeyRowText_);
    Log::write(backslashKeyRowText_);
}

QString DubiousKeysDialogController::rowText(int position)
{
    return position == -1 ? selectText : QStringLiteral("Row ") + QString::number(position);
}

void DubiousKeysDialogController::setRowPosition(bool isDeleteKeyRow, const QString& rowText)
{
    // Starts at no choice, so a text that matches no row clears an earlier pick: "row 3" gives 3,
    // while "row 7" and "Row 3" give -1.
    int position = -1;
    for (int row = 1; row <= 6; ++row) {
        if (rowText == QStringLiteral("row ") + QString::number(row))
            position = row;
    }
    Log::write(QString::number(position));
    (isDeleteKeyRow ? deleteKeyRowPosition_ : backslashKeyRowPosition_) = position;
}

bool DubiousKeysDialogController::validateFields()
{
    // With both rows unset, only the delete message is given.
    if (deleteKeyRowPosition_ == -1) {
        setValidationMessage(QStringLiteral("Please select key position for delete"));
        return false;
    }
    if (backslashKeyRowPosition_ == -1) {
        setValidationMessage(QStringLiteral("Please select key position for backslash"));
        return false;
    }
    setValidationMessage(QString());
    return true;
}

void DubiousKeysDialogController::onSubmit()
{
    if (!validateFields())
        return;
    // The backslash row goes first, the delete row second; both are ints, so a swap would still
    // compile.
    setDubiousKeysOnLocalUseCase_.call(backslashKeyRowPosition_, deleteKeyRowPosition_);
    emit closeRequested();
}

void DubiousKeysDialogController::setValidationMessage(const QString& message)
{
    validationMessage_ = message;
    emit validationMessageChanged(message);
}
