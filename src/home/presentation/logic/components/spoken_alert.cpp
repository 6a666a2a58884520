#include "home/presentation/logic/components/spoken_alert.h"

#include "core/util/form_validator.h"

const QString SpokenAlert::speechLanguage = QStringLiteral("en-US");

SpokenAlert::SpokenAlert(QObject* parent)
    : QObject(parent)
{
}

SpokenAlert::~SpokenAlert() = default;

void SpokenAlert::show(const QString& message, std::function<void()> onClosed)
{
    FormValidator::showDialogBox(this, false, message, false, [this, onClosed = std::move(onClosed)](bool) {
        voice_.stop();
        if (onClosed)
            onClosed();
    });
    voice_.say(message);
}
