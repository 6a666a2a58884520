/*
 * Pairs a line edit with a button and keeps the visibility in the edit's echo mode alone; a press
 * changes nothing until setPinVisible is called.
 */
#include "home/presentation/view/components/pin_field.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

PinField::PinField(const QString& label, QWidget* parent)
    : QWidget(parent)
    , edit_(new QLineEdit(this))
    , button_(new QToolButton(this))
{
    edit_->setObjectName(QStringLiteral("pin"));
    edit_->setPlaceholderText(label);
    edit_->setAccessibleName(label);
    button_->setObjectName(QStringLiteral("visibility"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    setFocusProxy(edit_);
    connect(button_, &QToolButton::clicked, this, &PinField::visibilityToggleRequested);
    // A new line edit shows its text, so this hides it and gives the button its first text and
    // icon.
    setPinVisible(false);
}

void PinField::setPinVisible(bool visible)
{
    edit_->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    // The button names what the next press does, so a visible PIN gives "Hide pin".
    const QString tip = visible ? QStringLiteral("Hide pin") : QStringLiteral("Show pin");
    button_->setToolTip(tip);
    button_->setAccessibleName(tip);
    button_->setText(tip);
    button_->setIcon(style()->standardIcon(visible ? QStyle::SP_DialogCloseButton : QStyle::SP_FileDialogContentsView));
}
