#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

// A continuation that belongs to a context object: it does nothing once the context has been
// destroyed. Without a context it always runs.
template <typename... Args>
std::function<void(Args...)> guarded(const QObject* context, std::function<void(Args...)> fn)
{
    if (!context)
        return fn;
    return [alive = QPointer<const QObject>(context), fn = std::move(fn)](Args... args) {
        if (alive)
            fn(std::forward<Args>(args)...);
    };
}
