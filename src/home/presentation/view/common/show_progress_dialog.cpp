/*
 * Lays out one message, with an endless progress bar before it while loading and an Okay button
 * under it when the state allows closing. Everything is decided once, from the State given to the
 * constructor, and nothing here changes the box afterwards.
 */
#include "home/presentation/view/common/show_progress_dialog.h"

#include "core/platform/navigator.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/components/action_button.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

ShowProgressDialog::ShowProgressDialog(State state, const QString& message, QWidget* parent)
    : DialogFrame(parent)
{
    setObjectName(QStringLiteral("ShowProgressDialog"));
    setSizeFraction(0.3, 0.3);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto* row = new QHBoxLayout;
    if (state.isLoading) {
        auto* busy = new QProgressBar(this);
        busy->setObjectName(QStringLiteral("busy"));
        // Equal minimum and maximum, both 0, make QProgressBar show a busy animation instead of a
        // percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedWidth(48);
        row->addWidget(busy);
    }
    auto* field = new AnnouncedField(message, 2, this);
    field->setObjectName(QStringLiteral("message"));
    field->setTextLook(20);
    row->addWidget(field, 1);
    layout->addLayout(row);
    if (state.isSuccess || state.isClosable) {
        auto* okay = new ActionButton(QStringLiteral("Okay"), [this] { closeSelf(); }, this);
        okay->setObjectName(QStringLiteral("okay"));
        setDefaultButton(okay);
        // Okay is both the default and the cancel button, so accepting and dismissing end in the
        // same closeSelf().
        setCancelButton(okay);
        layout->addWidget(okay, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    setFocusOnOpen(field);
}

void ShowProgressDialog::open(Navigator& navigator, State state, const QString& message)
{
    // The factory copies the state and message but keeps only the navigator's address, so the
    // navigator must outlive it.
    navigator.showDialog(QStringLiteral("ShowProgressDialog"),
        [shownOn = &navigator, state, message] { return makeFor<ShowProgressDialog>(*shownOn, state, message); });
}
