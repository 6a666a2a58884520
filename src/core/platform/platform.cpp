/*
 * Keeps a non-owning pointer to the platform in force; setCurrent() has to come before current(),
 * which asserts on null.
 */
#include "core/platform/platform.h"

#include <QNetworkAccessManager>

#include <cassert>

namespace {
Platform* currentPlatform = nullptr;
}

Platform::Platform() = default;
Platform::~Platform() = default;

Platform& Platform::current()
{
    assert(currentPlatform && "Platform::setCurrent was not called");
    return *currentPlatform;
}

void Platform::setCurrent(Platform* platform)
{
    currentPlatform = platform;
}
