#pragma once

#include <QObject>
#include <QString>

#include <functional>

// An alert of the program's own over the current screen ("Alert", the message, "Okay"). A screen
// reader reads it as it opens; without one the dialog says its message itself (DialogFrame).
class SpokenAlert final : public QObject {
    Q_OBJECT
public:
    explicit SpokenAlert(QObject* parent = nullptr);
    ~SpokenAlert() override;

    // onClosed runs once the learner has closed it, unless this object has gone first.
    void show(const QString& message, std::function<void()> onClosed = {});
};
