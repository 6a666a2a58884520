#pragma once

#include "home/data/repo/server_repository.h"

#include <QJsonObject>

#include <functional>

struct UseCases;

// What the account forms need of the data layer: the server calls and the session store.
struct AccountUseCases {
    ServerRepository server;
    // Stores the session of a successful login's body; true when the user id was stored.
    std::function<bool(const QJsonObject& loginBody)> createSession;

    // Over the program's use cases.
    static AccountUseCases of(const UseCases& useCases);
};
