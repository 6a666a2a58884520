#pragma once

#include "core/util/enum_values.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class AccountFormSpeech;
class AnnouncedField;
class QLineEdit;
class QWidget;

// The keys every account form shares. Left and Right pressed (not repeated) in one of the speaking
// fields move its cursor (Left on a selection to its start, Right to its end), and the form's speech
// reads the character the cursor stands on then. With moveFocusByUpDown, Up and Down move the focus through the form's elements.
// Tab and Shift+Tab move the focus through the form's elements in reading order (as laid out,
// top to bottom and left to right), round from the last to the first.
class AccountFormKeys final : public QObject {
    Q_OBJECT
public:
    struct SpeakingField {
        QLineEdit* edit;
        // Whether its characters are hidden now (a PIN field).
        std::function<bool()> isMasked;
    };

    // Install after the form's widgets exist; lives as a child of form.
    static AccountFormKeys* install(QWidget& form, AccountFormSpeech& speech, std::vector<SpeakingField> fields,
        bool moveFocusByUpDown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The form's focusable elements in the order Tab visits them.
    const std::vector<QPointer<QWidget>>& readingOrder() const { return readingOrder_; }

private:
    void moveFocus(QWidget& from, bool forward);
    bool tabFrom(QWidget& from, bool forward);
    AccountFormKeys(QWidget& form, AccountFormSpeech& speech, std::vector<SpeakingField> fields, bool moveFocusByUpDown);

    QWidget& form_;
    AccountFormSpeech& speech_;
    std::vector<SpeakingField> fields_;
    bool moveFocusByUpDown_;
    std::vector<QPointer<QWidget>> readingOrder_;
};

// A heading or note of a form: a focusable read-only line whose text a screen reader announces.
AnnouncedField* accountFormLine(const QString& text, bool bold, QWidget* parent);
// A text field whose label is its placeholder and accessible name.
QLineEdit* accountFormEdit(const QString& label, const QString& objectName, QWidget* parent);
