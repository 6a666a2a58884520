/*
 * A push button that paints itself and turns Enter and Return into clicks. The key handler calls
 * click(), so keyboard and mouse share the clicked signal and the single callback connected in the
 * constructor.
 */
#include "home/presentation/view/components/action_button.h"

#include <QKeyEvent>
#include <QPainter>

ActionButton::ActionButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(label, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    setAutoDefault(false);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
}

void ActionButton::keyPressEvent(QKeyEvent* event)
{
    // Only the first press of a held key clicks; repeats go to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

QSize ActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Leaves 20 pixels on each side of the label and 9 above and below it.
    return {metrics.horizontalAdvance(text()) + 40, metrics.height() + 18};
}

QSize ActionButton::minimumSizeHint() const
{
    // Equal to the hint, so a layout does not squeeze the button until its label is cut.
    return sizeHint();
}

// Drawn from the palette in force, so the card stands out in every colour scheme, with a thick
// edge in the highlight colour while it has the focus.
void ActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool down = isDown();
    const QColor face = palette().color(down ? QPalette::Highlight : QPalette::Window);
    const QColor ink = palette().color(down ? QPalette::HighlightedText : QPalette::WindowText);
    painter.fillRect(rect(), face);
    const int edge = hasFocus() ? 4 : 2;
    painter.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : ink, edge));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so the rectangle moves in by half its width to stay
    // inside the widget: 2 pixels a side for an edge of 4, 1 for an edge of 2.
    painter.drawRect(rect().adjusted(edge / 2, edge / 2, -(edge + 1) / 2, -(edge + 1) / 2));
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
