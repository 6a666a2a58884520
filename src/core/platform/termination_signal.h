#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// SIGTERM and SIGINT (a desktop session that ends, Ctrl+C in a terminal, a supervisor stopping the
// program) as a signal of the event loop, so the program can end by its own close path: the
// screens go in order and the exit code is 0, instead of the process dying in the middle of
// whatever ran. Only one may exist; the default handlers come back when it goes. Elsewhere than
// on Unix it never reports.
class TerminationSignal final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

signals:
    void received();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};
