/*
 * Passes one fixed text to a child SpokenAlert together with the caller's callback, so whatever
 * follows the closing of the alert is decided by the caller.
 */
#include "home/presentation/logic/other_controller/another_run_notice.h"

#include "home/presentation/logic/components/spoken_alert.h"

#include <utility>

const QString AnotherRunNotice::message = QStringLiteral(
    "Korumbela is already open on this computer, with the same lessons and progress. Please go on in the "
    "window that is open. This second one closes when this message is closed.");

AnotherRunNotice::AnotherRunNotice(QObject* parent)
    : QObject(parent)
    , alert_(new SpokenAlert(this))
{
}

void AnotherRunNotice::show(std::function<void()> onClosed)
{
    alert_->show(message, std::move(onClosed));
}
