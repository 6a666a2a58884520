#include "home/presentation/view/common/escape_goes_back.h"

#include "core/platform/platform.h"

#include <QKeyEvent>
#include <QWidget>

bool escapeGoesBack(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Escape || event.isAutoRepeat())
        return false;
    event.accept();
    Platform::current().navigator->pop();
    return true;
}

namespace {

// Sees the key presses that reach the screen itself: those its controls passed on.
class EscapeGoesBack final : public QObject {
public:
    explicit EscapeGoesBack(QWidget& screen)
        : QObject(&screen)
    {
        screen.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && watched == parent() && escapeGoesBack(*static_cast<QKeyEvent*>(event));
    }
};

} // namespace

void leaveWithEscape(QWidget& screen)
{
    new EscapeGoesBack(screen); // owned by the screen
}
