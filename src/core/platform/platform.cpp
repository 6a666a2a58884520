#include "core/platform/platform.h"

#include "core/platform/qt_animation.h"

#include <QNetworkAccessManager>

#include <cassert>

namespace {
Platform* currentPlatform = nullptr;
}

Platform::Platform()
    : animations(std::make_unique<QtAnimationFactory>())
{
}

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
