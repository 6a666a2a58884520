#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class QWidget;

using ScreenFactory = std::function<std::unique_ptr<QWidget>()>;
using ResultHandler = std::function<void(const QVariant& result)>;

// A screen to open, as logic names it: the route's name and what the screen is opened with (the
// welcome screen's startsNewLesson, a list's category, a game's id …). The view layer's route table
// builds the screen; the navigator keeps it under the route's name.
struct Route {
    Route(QString routeName, QVariantMap routeArguments = {})
        : name(std::move(routeName))
        , arguments(std::move(routeArguments))
    {
    }
    Route(const char* routeName)
        : name(QString::fromUtf8(routeName))
    {
    }

    QString name;
    QVariantMap arguments;
};

// The one navigator of the application: a stack of named screens and at most one modal
// dialog above them. A result handler runs when the pushed screen or the dialog is closed,
// unless its context object has been destroyed by then.
class Navigator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Routes are built by the route table of the view layer.
    virtual void push(const Route& route, const QObject* context = nullptr, ResultHandler onResult = {}) = 0;
    virtual void replace(const Route& route) = 0;
    virtual void replaceAll(const Route& route) = 0;
    // For the view layer: screens built by the caller, kept under the given name.
    virtual void pushScreen(const QString& name, ScreenFactory factory, const QObject* context = nullptr,
        ResultHandler onResult = {}) = 0;
    virtual void replaceScreen(const QString& name, ScreenFactory factory) = 0;

    virtual void pop(const QVariant& result = {}) = 0;
    // Pops screens until the top one has this name; nothing is popped when no screen has it.
    // Each popped screen's result handler gets an empty result, top first.
    virtual void popUntil(const QString& routeName) = 0;

    // For the view layer (logic opens dialogs through the Dialogs port).
    virtual void showDialog(const QString& name, ScreenFactory factory, const QObject* context = nullptr,
        ResultHandler onResult = {}) = 0;
    virtual void closeDialog(const QVariant& result = {}) = 0;
    // Closes this dialog wherever it stands among the open dialogs and delivers the result; gives
    // false, and closes nothing, when it is no longer open. This is how a dialog closes itself.
    virtual bool closeThisDialog(const QWidget* dialog, const QVariant& result = {}) = 0;
    virtual bool hasDialog() const = 0;

    // The open dialog that has the keys, with the object it was opened for: the top one, unless it
    // leaves them to what is beneath it (leaveKeysBeneath). Nothing when the screens have them.
    struct DialogWithKeys {
        bool open = false;
        const QWidget* window = nullptr;
        const QObject* context = nullptr;
    };
    virtual DialogWithKeys dialogWithKeys() const = 0;
    // A dialog that is part of the screen beneath it (the lesson's right/wrong picture): the keys
    // stay with that screen while it is up.
    static void leaveKeysBeneath(QWidget& dialog);
    static bool leavesKeysBeneath(const QWidget& dialog);

    // Names of the screens, bottom first.
    virtual QStringList routeStack() const = 0;

signals:
    // A dialog opened or closed: which one has the keys may have changed.
    void dialogsChanged();
};
