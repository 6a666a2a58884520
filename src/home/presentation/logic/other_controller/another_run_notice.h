#pragma once

#include <QObject>
#include <QString>

#include <functional>

class SpokenAlert;

// What a start says when another run of the program holds its data root: an alert over its
// window (read by a screen reader, else spoken), after which it ends having touched nothing there.
class AnotherRunNotice final : public QObject {
    Q_OBJECT
public:
    static const QString message;

    explicit AnotherRunNotice(QObject* parent = nullptr);

    // onClosed runs once the learner has closed the alert.
    void show(std::function<void()> onClosed);

private:
    SpokenAlert* alert_; // owned as a child
};
