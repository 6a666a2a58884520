#include "core/platform/keyboard_hub.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace {

KeyEvent keyEvent(KeyEvent::Type type, quint64 key)
{
    KeyEvent event;
    event.type = type;
    event.logicalKey = key;
    return event;
}

KeyEvent down(quint64 key) { return keyEvent(KeyEvent::Type::Down, key); }
KeyEvent up(quint64 key) { return keyEvent(KeyEvent::Type::Up, key); }

// A screens' window with a screen in it, a dialog over it, and a handler of each, plus one of an
// owner that is no widget (a screen's logic); each handler writes who got which event.
struct Windows {
    Windows()
    {
        screen = new QWidget(&main);
        dialog = std::make_unique<QDialog>(&main);
        field = new QWidget(dialog.get());
        hub.addHandler(screen, recorder(QStringLiteral("screen")));
        hub.addHandler(&logic, recorder(QStringLiteral("logic")));
        hub.addHandler(field, recorder(QStringLiteral("dialog")));
        hub.setRoute([this] { return dialogHasKeys ? static_cast<const QWidget*>(dialog.get()) : nullptr; });
    }

    KeyboardHub::Handler recorder(const QString& name)
    {
        return [this, name](const KeyEvent& event) {
            got << name + (event.isUp() ? QStringLiteral(" up ") : QStringLiteral(" down ")) + QString::number(event.logicalKey);
            return true;
        };
    }

    QStringList take() { return std::exchange(got, {}); }

    KeyboardHub hub;
    QWidget main;
    QWidget* screen = nullptr;
    QObject logic;
    std::unique_ptr<QDialog> dialog;
    QWidget* field = nullptr;
    bool dialogHasKeys = false;
    QStringList got;
};

} // namespace

TEST(KeyboardHub, AKeyGoesToTheHandlersOfTheWindowThatHasTheKeysOnly)
{
    Windows w;
    EXPECT_TRUE(w.hub.dispatch(down(7)));
    EXPECT_TRUE(w.hub.dispatch(up(7)));
    EXPECT_EQ(w.take(), (QStringList {"screen down 7", "logic down 7", "screen up 7", "logic up 7"}));

    w.dialogHasKeys = true;
    EXPECT_TRUE(w.hub.dispatch(down(8)));
    EXPECT_TRUE(w.hub.dispatch(up(8)));
    EXPECT_EQ(w.take(), (QStringList {"dialog down 8", "dialog up 8"}));
}

TEST(KeyboardHub, AReleaseGoesWhereItsPressWent)
{
    Windows w;
    // Pressed on the screen, a dialog opens, released: the screen has the release.
    w.hub.dispatch(down(1));
    w.dialogHasKeys = true;
    w.hub.dispatch(up(1));
    EXPECT_EQ(w.take(), (QStringList {"screen down 1", "logic down 1", "screen up 1", "logic up 1"}));

    // Pressed in the dialog, which closes: the release reaches nothing beneath it.
    w.hub.dispatch(down(2));
    w.dialogHasKeys = false;
    w.hub.dispatch(up(2));
    EXPECT_EQ(w.take(), (QStringList {"dialog down 2", "dialog up 2"}));

    w.dialogHasKeys = true;
    w.hub.dispatch(down(3));
    w.dialogHasKeys = false;
    w.dialog.reset(); // the press closed it, and it is gone
    EXPECT_FALSE(w.hub.dispatch(up(3)));
    EXPECT_EQ(w.take(), (QStringList {"dialog down 3"}));

    // The next key is the screen's again.
    w.hub.dispatch(down(4));
    EXPECT_EQ(w.take(), (QStringList {"screen down 4", "logic down 4"}));
}

TEST(KeyboardHub, WithoutARouteEveryHandlerGetsEveryKey)
{
    Windows w;
    w.hub.setRoute({});
    w.dialogHasKeys = true;
    w.hub.dispatch(down(5));
    EXPECT_EQ(w.take(), (QStringList {"screen down 5", "logic down 5", "dialog down 5"}));
}
