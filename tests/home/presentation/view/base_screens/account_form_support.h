#pragma once

#include "home/presentation/logic/other_controller/account_use_cases.h"
#include "home/presentation/view/common/alert_dialog.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/components/action_button.h"
#include "support/real_dialogs.h"
#include "support/server_harness.h"

#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

// The harness of the account forms: their alerts are the real dialogs, built on the fake navigator.
struct AccountHarness : ServerHarness {
    RealDialogs realDialogs {fake.platform, useCases};
};

// The account forms over the harness's client and the real session store.
inline AccountUseCases accountUseCases(ServerHarness& h)
{
    return AccountUseCases::of(h.useCases);
}

inline ShowAlertDialog* openAlert(ServerHarness& h)
{
    return qobject_cast<ShowAlertDialog*>(h.fake.navigator.dialogWidget());
}

// The message of the alert on top, or an empty text without one.
inline QString alertMessage(ServerHarness& h)
{
    ShowAlertDialog* alert = openAlert(h);
    return alert ? alert->message().announcedText() : QString();
}

inline QString alertTitle(ServerHarness& h)
{
    ShowAlertDialog* alert = openAlert(h);
    return alert && alert->title() ? alert->title()->announcedText() : QString();
}

// Presses Okay on the alert on top, as the learner would.
inline bool pressOkay(ServerHarness& h)
{
    ShowAlertDialog* alert = openAlert(h);
    if (!alert)
        return false;
    auto* okay = alert->findChild<ActionButton*>(QStringLiteral("okay"));
    if (!okay)
        return false;
    QTest::keyClick(okay, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

inline QJsonObject jsonOf(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Types text into a widget key by key.
inline void typeInto(QWidget* widget, const QString& text)
{
    widget->setFocus();
    QTest::keyClicks(widget, text);
}

// The speech lines of the transcript, in order.
inline QStringList spokenLines(Transcript& transcript)
{
    QStringList said;
    for (const QString& line : transcript.take())
        if (line.startsWith(QStringLiteral("say ")))
            said << line;
    return said;
}
