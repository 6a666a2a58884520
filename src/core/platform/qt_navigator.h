#pragma once

#include "core/platform/navigator.h"

#include <QPointer>

#include <vector>

class QStackedWidget;
class WindowFocus;
struct Platform;

// Screens live in a stacked widget inside the main window; dialogs are modal windows above it.
// The screen on top has the keyboard focus: on its first show its initial control (the screen's
// focus proxy, unless the screen focused a control of its own while being shown), on its return
// the control that last had the focus in it, else the initial control again.
class QtNavigator final : public Navigator {
    Q_OBJECT
public:
    using RouteResolver = std::function<std::unique_ptr<QWidget>(const Route& route)>;

    // windowFocus tells whether the program has the keyboard (without it, it always has).
    QtNavigator(QStackedWidget& host, RouteResolver resolver, const WindowFocus* windowFocus = nullptr);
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
    DialogWithKeys dialogWithKeys() const override;
    // Where a key goes now: an open drop-down list or menu, else the dialog with the keys; nothing
    // when the screen on top has them.
    const QWidget* windowWithKeys() const;
    // The end of the program: every dialog, then every screen, top first, each at once and none
    // answered. Whatever a screen's end reaches (its picture's dialogs port, this navigator) is
    // still whole while it goes.
    void closeEverything();
    QStringList routeStack() const override;

    QWidget* currentScreen() const;

private:
    struct Entry {
        QString name;
        std::unique_ptr<QWidget> widget;
        QPointer<const QObject> context;
        bool hasContext = false;
        ResultHandler onResult;
        // Whether the screen has been on top: its first show gives the focus to its initial control.
        bool shown = false;
    };

    void add(Entry entry);
    Entry takeTop();
    void dispose(std::unique_ptr<QWidget> widget);
    void showTop();
    // Unless it is inside keeper.
    void parkFocus(const QWidget* keeper);
    static void focusScreen(Entry& entry);
    void activateTopWindow();
    bool programHasKeyboard() const;
    static void deliver(Entry& entry, const QVariant& result);

    QStackedWidget& host_;
    RouteResolver resolver_;
    const WindowFocus* windowFocus_;
    std::vector<Entry> screens_;
    std::vector<Entry> dialogs_;
};

// The end of the program's screens, in the reverse order of their making: every dialog and screen
// of the platform's navigator, which is this one (closeEverything), and what their ends leave for
// deletion, while the dialogs port and the navigator they reach are whole; then the port, then
// the navigator.
void closeScreens(Platform& platform, QtNavigator& navigator);
