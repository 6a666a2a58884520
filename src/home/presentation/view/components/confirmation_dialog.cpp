/*
 * Asks a question with two buttons and hands the answer back as text. The constructor lays out the
 * question and the buttons, and each button closes the dialog with a fixed word. The static open
 * gives the navigator a factory for the dialog and turns the closing result into a string for the
 * caller. The download prompt changes only the captions and the width, so callers compare with
 * "Yes" and "No" in both forms.
 */
#include "home/presentation/view/components/confirmation_dialog.h"

#include "core/platform/navigator.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/components/action_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ConfirmationDialog::ConfirmationDialog(const QString& message, bool isDownloadPrompt, QWidget* parent)
    : DialogFrame(parent)
    , question_(new AnnouncedField(message, 3, this))
{
    setObjectName(QStringLiteral("ConfirmationDialog"));
    setSizeFraction(isDownloadPrompt ? 0.6 : 0.4, 0.34);
    question_->setObjectName(QStringLiteral("question"));
    question_->setTextLook(18, QFont::Normal);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(question_);
    layout->addSpacing(int(screenSize().height() * 0.04));
    auto* buttons = new QHBoxLayout;
    auto* yes = new ActionButton(isDownloadPrompt ? QStringLiteral("Download") : QStringLiteral("Yes"),
        [this] { closeSelf(QStringLiteral("Yes")); }, this);
    yes->setObjectName(QStringLiteral("yes"));
    auto* no = new ActionButton(isDownloadPrompt ? QStringLiteral("Cancel") : QStringLiteral("No"),
        [this] { closeSelf(QStringLiteral("No")); }, this);
    no->setObjectName(QStringLiteral("no"));
    setDefaultButton(yes);
    setCancelButton(no);
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addStretch(1);
    buttons->addWidget(no);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    setFocusOnOpen(question_);
}

void ConfirmationDialog::open(Navigator& navigator, const QString& message, bool isDownloadPrompt,
    const QObject* context, std::function<void(const QString&)> onResult)
{
    // The factory holds its own copy of the message, so it does not depend on the caller's string.
    // The navigator is held by pointer and must still exist when the factory runs.
    navigator.showDialog(
        QStringLiteral("ConfirmationDialog"),
        [shownOn = &navigator, message, isDownloadPrompt] {
            return makeFor<ConfirmationDialog>(*shownOn, message, isDownloadPrompt);
        },
        context, [onResult = std::move(onResult)](const QVariant& result) {
            // A caller may pass no callback; calling an empty std::function would throw.
            if (onResult)
                onResult(result.toString());
        });
}
