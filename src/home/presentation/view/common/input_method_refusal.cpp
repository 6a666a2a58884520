#include "home/presentation/view/common/input_method_refusal.h"

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Watches the whole application for the screen: widgets are added to a screen at any depth and
// at any time (a redrawn body, a game's step view), and the platform asks the focused one whether
// it takes an input method before each key. Owned by the screen, so it goes with it.
class InputMethodRefusal final : public QObject {
public:
    explicit InputMethodRefusal(QWidget& screen)
        : QObject(&screen)
        , screen_(&screen)
    {
        turnOff(screen);
        for (QWidget* widget : screen.findChildren<QWidget*>())
            turnOff(*widget);
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Polish && type != QEvent::FocusIn && type != QEvent::InputMethodQuery)
            return false;
        if (!watched->isWidgetType() || !onScreen(static_cast<QWidget*>(watched)))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // A widget that turns input methods on while it is made (a text field) has finished doing
        // so by the time it is polished; one polished while it was made does so by its focus.
        if (type == QEvent::Polish || type == QEvent::FocusIn) {
            turnOff(*widget);
            return false;
        }
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (!query->queries().testFlag(Qt::ImEnabled))
            return false;
        // A widget that turned them on again later (a text field made writable) still refuses.
        if (query->queries() != Qt::ImEnabled)
            static_cast<QObject*>(widget)->event(query);
        query->setValue(Qt::ImEnabled, false);
        query->accept();
        return true;
    }

private:
    bool onScreen(const QWidget* widget) const
    {
        return screen_ && (widget == screen_ || screen_->isAncestorOf(widget));
    }

    static void turnOff(QWidget& widget)
    {
        if (widget.testAttribute(Qt::WA_InputMethodEnabled))
            widget.setAttribute(Qt::WA_InputMethodEnabled, false);
    }

    QPointer<QWidget> screen_;
};

} // namespace

void refuseInputMethods(QWidget& screen)
{
    new InputMethodRefusal(screen);
}
