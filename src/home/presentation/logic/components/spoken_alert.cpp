/*
 * Shows a message through FormValidator's dialog and runs the closing callback, if one was given,
 * whatever answer the dialog reports.
 */
#include "home/presentation/logic/components/spoken_alert.h"

#include "core/util/form_validator.h"

SpokenAlert::SpokenAlert(QObject* parent)
    : QObject(parent)
{
}

SpokenAlert::~SpokenAlert() = default;

void SpokenAlert::show(const QString& message, std::function<void()> onClosed)
{
    FormValidator::showDialogBox(this, false, message, false, [onClosed = std::move(onClosed)](bool) {
        if (onClosed)
            onClosed();
    });
}
