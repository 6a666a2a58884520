#include "core/platform/stop_request.h"

void StopRequest::request()
{
    // Under the lock: a listener that goes (a connection that closes) waits until its call is over.
    const std::lock_guard lock(mutex_);
    if (requested_.exchange(true))
        return;
    for (const auto& [id, onRequest] : listeners_)
        onRequest();
}

int StopRequest::listen(std::function<void()> onRequest)
{
    const std::lock_guard lock(mutex_);
    if (requested_.load())
        onRequest();
    listeners_.emplace_back(++lastId_, std::move(onRequest));
    return lastId_;
}

void StopRequest::unlisten(int id)
{
    const std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [id](const auto& listener) { return listener.first == id; });
}
