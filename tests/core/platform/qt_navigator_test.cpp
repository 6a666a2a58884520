#include "app_services.h"
#include "core/platform/qt_navigator.h"
#include "home/presentation/view/route_generator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

namespace {

std::unique_ptr<QWidget> labelled(const QString& name)
{
    auto w = std::make_unique<QLabel>(name);
    w->setObjectName(name);
    return w;
}

TEST(QtNavigator, PushesPopsAndDeliversResultsToLiveContexts)
{
    QStackedWidget host;
    QtNavigator qtNavigator(host, [](const Route& route) { return labelled(route.name); });
    Navigator& navigator = qtNavigator;
    navigator.replaceAll(QStringLiteral("Lesson list screen"));
    QVariant received;
    QObject context;
    navigator.push(QStringLiteral("games"), &context, [&](const QVariant& r) { received = r; });
    EXPECT_EQ(host.currentWidget()->objectName(), QStringLiteral("games"));
    navigator.pop(QStringLiteral("exitfromgtlist"));
    EXPECT_EQ(received.toString(), QStringLiteral("exitfromgtlist"));
    EXPECT_EQ(host.currentWidget()->objectName(), QStringLiteral("Lesson list screen"));

    {
        QObject gone;
        navigator.push(QStringLiteral("tests"), &gone, [&](const QVariant&) { received = QStringLiteral("late"); });
    }
    navigator.pop(QStringLiteral("x"));
    EXPECT_EQ(received.toString(), QStringLiteral("exitfromgtlist")) << "a dead context hears nothing";

    navigator.pop();
    EXPECT_EQ(navigator.routeStack(), QStringList {QStringLiteral("Lesson list screen")}) << "the first screen stays";
}

TEST(QtNavigator, ReplacesPopsUntilAndShowsDialogsAboveScreens)
{
    QStackedWidget host;
    QtNavigator qtNavigator(host, [](const Route& route) { return labelled(route.name); });
    Navigator& navigator = qtNavigator;
    navigator.replaceAll(QStringLiteral("a"));
    navigator.push(QStringLiteral("b"));
    navigator.push(QStringLiteral("c"));
    navigator.replace(QStringLiteral("d"));
    EXPECT_EQ(navigator.routeStack(), (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
    navigator.popUntil(QStringLiteral("nowhere"));
    EXPECT_EQ(navigator.routeStack().size(), 3) << "an unknown name pops nothing";
    navigator.popUntil(QStringLiteral("a"));
    EXPECT_EQ(navigator.routeStack(), QStringList {QStringLiteral("a")});
    EXPECT_EQ(host.count(), 1);

    QVariant result;
    navigator.showDialog(QStringLiteral("confirm"), [] { return labelled(QStringLiteral("confirm")); }, nullptr,
        [&](const QVariant& r) { result = r; });
    EXPECT_TRUE(navigator.hasDialog());
    navigator.closeDialog(true);
    EXPECT_FALSE(navigator.hasDialog());
    EXPECT_TRUE(result.toBool());

    navigator.replaceAll(QStringLiteral("login"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(navigator.routeStack(), QStringList {QStringLiteral("login")});
    EXPECT_EQ(host.count(), 1);
}

TEST(QtNavigator, PopUntilEndsEveryPoppedScreenWithAnEmptyResultTopFirst)
{
    QStackedWidget host;
    QtNavigator qtNavigator(host, [](const Route& route) { return labelled(route.name); });
    Navigator& navigator = qtNavigator;
    navigator.replaceAll(QStringLiteral("Lesson list screen"));
    QObject lesson;
    QStringList ended;
    navigator.push(QStringLiteral("lesson"));
    navigator.push(QStringLiteral("tests"), &lesson, [&](const QVariant& r) {
        ended << QStringLiteral("tests:") + (r.isValid() ? r.toString() : QStringLiteral("none"));
    });
    navigator.push(QStringLiteral("test lesson"), &lesson, [&](const QVariant&) { ended << QStringLiteral("test lesson"); });
    navigator.popUntil(QStringLiteral("Lesson list screen"));
    EXPECT_EQ(ended, (QStringList {QStringLiteral("test lesson"), QStringLiteral("tests:none")}));
    EXPECT_EQ(navigator.routeStack(), QStringList {QStringLiteral("Lesson list screen")});
    EXPECT_EQ(host.currentWidget()->objectName(), QStringLiteral("Lesson list screen"));
}

TEST(QtNavigator, UnknownRoutesOfTheGeneratorOpenTheErrorPage)
{
    QStackedWidget host;
    AppServices services;
    const RouteGenerator routes(services);
    QtNavigator navigator(host, [&](const Route& route) { return routes.generateRoute(route); });
    navigator.replaceAll(QStringLiteral("lessontypename.help"));
    EXPECT_NE(qobject_cast<ErrorRouteScreen*>(navigator.currentScreen()), nullptr);
}

TEST(QtNavigator, TheScreenIsBuiltFromTheWholeRouteAndKeptUnderItsName)
{
    QStackedWidget host;
    QList<Route> built;
    QtNavigator qtNavigator(host, [&](const Route& route) {
        built.append(route);
        return labelled(route.name);
    });
    Navigator& navigator = qtNavigator;
    navigator.replaceAll(QStringLiteral("lessons"));
    navigator.push(Route(QStringLiteral("welcome"), {{QStringLiteral("startsNewLesson"), true}}));
    navigator.replace(Route(QStringLiteral("games"), {{QStringLiteral("category"), 1}}));
    ASSERT_EQ(built.size(), 3);
    EXPECT_EQ(built.at(1).arguments.value(QStringLiteral("startsNewLesson")), QVariant(true));
    EXPECT_EQ(built.at(2).arguments.value(QStringLiteral("category")), QVariant(1));
    EXPECT_EQ(navigator.routeStack(), (QStringList {QStringLiteral("lessons"), QStringLiteral("games")}));
}

} // namespace

TEST(QtNavigator, ADialogClosesItselfWhereverItStandsAndOnlyOnce)
{
    QWidget window;
    auto* host = new QStackedWidget(&window);
    QtNavigator qtNavigator(*host, [](const Route& route) { return labelled(route.name); });
    Navigator& navigator = qtNavigator;
    navigator.replaceAll(QStringLiteral("lessons"));

    QPointer<QWidget> lower;
    QVariant lowerResult;
    navigator.showDialog(QStringLiteral("right"), [&] {
        auto w = labelled(QStringLiteral("right"));
        w->setWindowFlags(Qt::FramelessWindowHint);
        lower = w.get();
        return w;
    }, nullptr, [&](const QVariant& r) { lowerResult = r; });
    EXPECT_TRUE(lower->windowFlags().testFlag(Qt::FramelessWindowHint)) << "a frameless dialog stays frameless";
    EXPECT_EQ(lower->parentWidget(), &window);
    navigator.showDialog(QStringLiteral("notice"), [] { return labelled(QStringLiteral("notice")); });

    EXPECT_TRUE(navigator.closeThisDialog(lower, QStringLiteral("done")));
    EXPECT_EQ(lowerResult.toString(), QStringLiteral("done"));
    EXPECT_TRUE(navigator.hasDialog()) << "the dialog above stays open";
    EXPECT_FALSE(navigator.closeThisDialog(lower, {})) << "a closed dialog closes nothing";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lower.isNull());
    navigator.closeDialog({});
    EXPECT_FALSE(navigator.hasDialog());
}
