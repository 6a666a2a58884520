#pragma once

#include "app_services.h"
#include "core/platform/platform.h"
#include "core/platform/qt_navigator.h"
#include "home/presentation/view/navigator_dialogs.h"
#include "home/presentation/view/route_generator.h"

#include <QStackedWidget>

#include <memory>
#include <utility>

// While it lives, the platform's navigator builds and shows the real screens (from the route table
// over the given services) in a window of its own (offscreen in tests), and the real dialogs open
// on it; the fake navigator and dialogs come back afterwards. Everything else (clock, players,
// speech) stays fake.
class RealScreens {
public:
    RealScreens(Platform& platform, AppServices& services)
        : platform_(platform)
        , routes_(services)
    {
        window.resize(1024, 768);
        auto navigator = std::make_unique<QtNavigator>(window, [this](const Route& route) { return routes_.generateRoute(route); });
        navigator_ = navigator.get();
        saved_ = std::exchange(platform_.navigator, std::move(navigator));
        savedDialogs_ = std::exchange(platform_.dialogs, std::make_unique<NavigatorDialogs>(*navigator_, services.useCases(), nullptr));
        window.show();
    }
    ~RealScreens()
    {
        // The screens go, while the window they live in is still there, and before the dialogs they
        // may still hold up (a right/wrong picture) lose their port.
        navigator_->closeEverything();
        platform_.navigator = std::move(saved_);
        platform_.dialogs = std::move(savedDialogs_);
    }
    RealScreens(const RealScreens&) = delete;
    RealScreens& operator=(const RealScreens&) = delete;

    QtNavigator& navigator() { return *navigator_; }
    QWidget* current() const { return navigator_->currentScreen(); }

    QStackedWidget window;

private:
    Platform& platform_;
    RouteGenerator routes_;
    QtNavigator* navigator_ = nullptr;
    std::unique_ptr<Navigator> saved_;
    std::unique_ptr<Dialogs> savedDialogs_;
};
