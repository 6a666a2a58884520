#pragma once

#include "home/presentation/logic/components/dialog_voice.h"

#include <QObject>
#include <QString>

#include <functional>

// An alert of the program's own over the current screen ("Alert", the message, "Okay"). A screen
// reader reads it as it opens; without one the program says the message itself, in English, or in
// the voice there is. Closing it stops the speech.
class SpokenAlert final : public QObject {
    Q_OBJECT
public:
    // The program's own texts are English.
    static const QString speechLanguage;

    explicit SpokenAlert(QObject* parent = nullptr);
    ~SpokenAlert() override;

    // onClosed runs once the learner has closed it, unless this object has gone first.
    void show(const QString& message, std::function<void()> onClosed = {});

private:
    DialogVoice voice_;
};
