#include "home/data/datasource/progress_port.h"

#include <QThread>

std::shared_ptr<ProgressPort> ProgressPort::create()
{
    return std::shared_ptr<ProgressPort>(new ProgressPort, [](ProgressPort* port) {
        if (port->thread() == QThread::currentThread())
            delete port;
        else
            port->deleteLater();
    });
}

void ProgressPort::send(double fraction)
{
    if (closed_.load())
        return;
    // Delivered in the port's thread; a port deleted before delivery drops its pending fractions.
    QMetaObject::invokeMethod(
        this,
        [this, fraction] {
            if (!closed_.load())
                emit received(fraction);
        },
        Qt::QueuedConnection);
}

void ProgressPort::close()
{
    closed_.store(true);
}
