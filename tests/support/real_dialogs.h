#pragma once

#include "core/platform/platform.h"
#include "home/presentation/view/navigator_dialogs.h"

#include <memory>
#include <utility>

class FontColorThemeController;
struct UseCases;

// While it lives, the dialogs port opens the real dialogs on the platform's navigator (the fake
// navigator builds them without showing them, so a test can work their controls); the fake dialogs
// come back afterwards.
class RealDialogs {
public:
    RealDialogs(Platform& platform, const UseCases& useCases, FontColorThemeController* theme = nullptr)
        : platform_(platform)
        , saved_(std::exchange(platform.dialogs, std::make_unique<NavigatorDialogs>(*platform.navigator, useCases, theme)))
    {
    }
    ~RealDialogs() { platform_.dialogs = std::move(saved_); }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

private:
    Platform& platform_;
    std::unique_ptr<Dialogs> saved_;
};
