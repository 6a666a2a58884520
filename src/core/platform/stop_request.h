#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// A request that work running on another thread stop at its next step, made by the owner of that
// work before it waits for it: a closing program then waits for one step, never for the rest of
// an import or a check of every page. The work asks requested() between its steps; whatever can
// cut a step short (a database statement) listens for the request.
class StopRequest {
public:
    StopRequest() = default;
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // From any thread; once is enough, later calls do nothing. The listeners run on this thread
    // before it returns.
    void request();
    bool requested() const { return requested_.load(); }

    // The listener runs once, when the request is made (at once, on this thread, when it already
    // has been). After unlisten returns it does not run and is not running. It must not call this
    // object.
    int listen(std::function<void()> onRequest);
    void unlisten(int id);

private:
    std::mutex mutex_;
    std::atomic<bool> requested_ {false};
    int lastId_ = 0;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
};
