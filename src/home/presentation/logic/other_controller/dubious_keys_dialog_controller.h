#pragma once

#include "home/domain/usecase/set_dubious_keys_on_local_use_case.h"

#include <QObject>
#include <QString>

// Holds the learner's choice of the keyboard rows of the Delete and Backslash keys, checks it
// and stores it.
class DubiousKeysDialogController final : public QObject {
    Q_OBJECT
public:
    static inline const QString selectText = QStringLiteral("Select");

    explicit DubiousKeysDialogController(SetDubiousKeysOnLocalUseCase setDubiousKeysOnLocalUseCase, QObject* parent = nullptr);

    // Loads the stored rows; an absent row becomes -1 ("Select").
    void init();
    // rowText: the picked item, lower-cased ("row 1" … "row 6"; anything else means none).
    void setRowPosition(bool isDeleteKeyRow, const QString& rowText);
    bool validateFields();
    // The "Save" step: when both rows are chosen, stores them and asks for the dialog to close.
    void onSubmit();

    int deleteKeyRowPosition() const { return deleteKeyRowPosition_; }
    int backslashKeyRowPosition() const { return backslashKeyRowPosition_; }
    QString deleteKeyRowText() const { return deleteKeyRowText_; }
    QString backslashKeyRowText() const { return backslashKeyRowText_; }
    QString validationMessage() const { return validationMessage_; }

signals:
    void validationMessageChanged(const QString& message);
    void closeRequested();

private:
    static QString rowText(int position);
    void setValidationMessage(const QString& message);

    SetDubiousKeysOnLocalUseCase setDubiousKeysOnLocalUseCase_;
    int deleteKeyRowPosition_ = -1;
    int backslashKeyRowPosition_ = -1;
    QString deleteKeyRowText_ = selectText;
    QString backslashKeyRowText_ = selectText;
    QString validationMessage_;
};
