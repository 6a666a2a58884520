/*
 * Wraps a push button in a frame whose background follows the button's focus. The frame watches
 * the button through an event filter: focus changes go through setFocused, which recolours the
 * frame and emits the signal, and Enter becomes a click, so keyboard and mouse end in the same
 * callback.
 */
#include "home/presentation/view/common/start_btn_for_games.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

StartButtonForGames::StartButtonForGames(std::function<void()> onFocus, std::function<void()> onPressed, QWidget* parent)
    : QFrame(parent)
    , button_(new QPushButton(QStringLiteral("START"), this))
    , onFocus_(std::move(onFocus))
    , onPressed_(std::move(onPressed))
{
    setObjectName(QStringLiteral("StartButtonForGames"));
    // Without this a child widget does not paint its palette's Window colour, and setFocused would
    // change nothing on screen.
    setAutoFillBackground(true);
    button_->setObjectName(QStringLiteral("start"));
    button_->setFocusPolicy(Qt::StrongFocus);
    button_->setAutoDefault(false);
    button_->installEventFilter(this);
    connect(button_, &QPushButton::clicked, this, [this] {
        if (onPressed_)
            onPressed_();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(button_);
    setFocusProxy(button_);
    // Sets the starting colour; isFocused_ is already false, so no signal goes out.
    setFocused(false);
}

QColor StartButtonForGames::frameColor() const
{
    return palette().color(QPalette::Window);
}

bool StartButtonForGames::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == button_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // State and colour change first, so onFocus_ already finds isFocused() true.
            setFocused(true);
            if (onFocus_)
                onFocus_();
            break;
        case QEvent::FocusOut:
            setFocused(false);
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A held key clicks once; its repeats go on to the button's own handling.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
                button_->click();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void StartButtonForGames::setFocused(bool focused)
{
    const bool changed = focused != isFocused_;
    isFocused_ = focused;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(focused ? focusedColor : unfocusedColor));
    setPalette(p);
    if (changed)
        emit isFocusedChanged(focused);
}
