#pragma once

#include "core/platform/navigator.h"

#include <QString>
#include <QWidget>

#include <memory>

class AppServices;

// The route table: builds the screen of a route that logic names (see core/util/route_names.h),
// handing each screen what it needs of the program's services. Names are compared exactly (case
// and blanks count); every other name, and every name whose screen is not part of the program yet,
// opens the error page.
class RouteGenerator {
public:
    explicit RouteGenerator(AppServices& services);

    std::unique_ptr<QWidget> generateRoute(const Route& route) const;
    static std::unique_ptr<QWidget> errorRoute();

private:
    AppServices& services_;
};

// The page of an unknown route: a title bar and a centred text, both "Error route".
class ErrorRouteScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ErrorRouteScreen(QWidget* parent = nullptr);
};
