#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

using ScreenFactory = std::function<std::unique_ptr<QWidget>()>;
using ResultHandler = std::function<void(const QVariant& result)>;

// The one navigator of the application: a stack of named screens and at most one modal
// dialog above them. A result handler runs when the pushed screen or the dialog is closed,
// unless its context object has been destroyed by then.
class Navigator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Named routes are built by the route generator.
    virtual void push(const QString& routeName, const QObject* context = nullptr, ResultHandler onResult = {}) = 0;
    virtual void replace(const QString& routeName) = 0;
    virtual void replaceAll(const QString& routeName) = 0;
    // Screens built directly (the games), kept under the given name.
    virtual void pushScreen(const QString& name, ScreenFactory factory, const QObject* context = nullptr,
        ResultHandler onResult = {}) = 0;
    virtual void replaceScreen(const QString& name, ScreenFactory factory) = 0;

    virtual void pop(const QVariant& result = {}) = 0;
    // Pops screens until the top one has this name; nothing is popped when no screen has it.
    // Each popped screen's result handler gets an empty result, top first.
    virtual void popUntil(const QString& routeName) = 0;

    virtual void showDialog(const QString& name, ScreenFactory factory, const QObject* context = nullptr,
        ResultHandler onResult = {}) = 0;
    virtual void closeDialog(const QVariant& result = {}) = 0;
    // Closes this dialog wherever it stands among the open dialogs and delivers the result; gives
    // false, and closes nothing, when it is no longer open. This is how a dialog closes itself.
    virtual bool closeThisDialog(const QWidget* dialog, const QVariant& result = {}) = 0;
    virtual bool hasDialog() const = 0;

    // Names of the screens, bottom first.
    virtual QStringList routeStack() const = 0;
};
