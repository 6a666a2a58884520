#pragma once

#include "core/platform/navigator.h"

#include <QPointer>

#include <vector>

class QStackedWidget;

// Screens live in a stacked widget inside the main window; dialogs are modal windows above it.
class QtNavigator final : public Navigator {
    Q_OBJECT
public:
    using RouteResolver = std::function<std::unique_ptr<QWidget>(const Route& route)>;

    QtNavigator(QStackedWidget& host, RouteResolver resolver);
    ~QtNavigator() override;

    void push(const Route& route, const QObject* context, ResultHandler onResult) override;
    void replace(const Route& route) override;
    void replaceAll(const Route& route) override;
    void pushScreen(const QString& name, ScreenFactory factory, const QObject* context, ResultHandler onResult) override;
    void replaceScreen(const QString& name, ScreenFactory factory) override;
    void pop(const QVariant& result) override;
    void popUntil(const QString& routeName) override;
    void showDialog(const QString& name, ScreenFactory factory, const QObject* context, ResultHandler onResult) override;
    void closeDialog(const QVariant& result) override;
    bool closeThisDialog(const QWidget* dialog, const QVariant& result) override;
    bool hasDialog() const override { return !dialogs_.empty(); }
    QStringList routeStack() const override;

    QWidget* currentScreen() const;

private:
    struct Entry {
        QString name;
        std::unique_ptr<QWidget> widget;
        QPointer<const QObject> context;
        bool hasContext = false;
        ResultHandler onResult;
    };

    void add(Entry entry);
    Entry takeTop();
    void dispose(std::unique_ptr<QWidget> widget);
    void showTop();
    static void deliver(Entry& entry, const QVariant& result);

    QStackedWidget& host_;
    RouteResolver resolver_;
    std::vector<Entry> screens_;
    std::vector<Entry> dialogs_;
};
