/*
 * Turns SIGTERM and SIGINT into the Qt signal received(), emitted from the event loop, where
 * ordinary code may run. The handler writes a byte into a socket pair, and a notifier on the other
 * end reads it. Outside Unix the object does nothing.
 */
#include "core/platform/termination_signal.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write to a descriptor; the event loop reads the other end.
int signalPipe[2] = {-1, -1};
const int handledSignals[] = {SIGTERM, SIGINT};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // Takes one byte per activation: two pending signals leave two bytes, so the notifier
        // fires again and received() is emitted twice.
        [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
        emit received();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    if (!notifier_)
        return;
    // Default handling returns before the descriptors close; otherwise a late signal would write
    // to a closed or reused one.
    for (const int signal : handledSignals)
        ::signal(signal, SIG_DFL);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

#else

TerminationSignal::TerminationSignal(QObject* parent)
    : QObject(parent)
{
}

TerminationSignal::~TerminationSignal() = default;

#endif
