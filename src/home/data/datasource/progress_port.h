#pragma once

#include <QObject>

#include <atomic>
#include <memory>

// A one-way channel for the progress fractions of a background job. The caller creates it and
// listens to `received` in its own thread; the job sends from any thread. A send never waits and
// never fails; once the caller closes the port, fractions still in flight and later ones are
// dropped and the job goes on.
class ProgressPort final : public QObject {
    Q_OBJECT
public:
    // Lives in the calling thread and is deleted there when the last holder lets it go.
    static std::shared_ptr<ProgressPort> create();

    void send(double fraction);
    void close();
    bool isClosed() const { return closed_.load(); }

signals:
    // Emitted in the port's own thread, in the order the fractions were sent.
    void received(double fraction);

private:
    ProgressPort() = default;
    std::atomic<bool> closed_ {false};
};
