/*
 * Draws a status text as a coloured badge that can take the focus. The constructor turns the text
 * into a fill colour once, through the controller's mapping and then colourOf, and keeps it for
 * every later paint. paintEvent draws the box, the text and the focus frame itself and does not
 * call QLabel's painting, so the label supplies the text, font, margins and size hint. The focus
 * handlers just ask for a repaint, in which hasFocus() decides about the frame.
 */
#include "home/presentation/view/server_lists/status_badge.h"

#include <QFocusEvent>
#include <QPainter>

StatusBadge::StatusBadge(const QString& status, QWidget* parent)
    : QLabel(parent)
    , fill_(colourOf(ContactDolmetDetailsController::getButtonTextColor(status)))
{
    setObjectName(QStringLiteral("statusBadge"));
    // The server's text is shown as it is, never read as markup.
    setTextFormat(Qt::PlainText);
    setText(status);
    setAccessibleName(status);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(12, 4, 12, 4);
}

void StatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(QColor(Qt::gray), 1));
    painter.setBrush(fill_);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(contentsRect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        // The frame every focusable control shows, in the scheme's highlight colour.
        painter.setPen(QPen(window()->palette().color(QPalette::Highlight), 3));
        // The painter still holds the status fill here; without this the frame would be filled and
        // cover the text.
        painter.setBrush(Qt::NoBrush);
        // A 3 px pen centred 1.5 px inside the edge covers the outer 3 px, so nothing is clipped,
        // and it hides the 1 px grey border that runs at 2 px.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    }
}

void StatusBadge::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void StatusBadge::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

QColor StatusBadge::colourOf(ContactDolmetDetailsController::StatusColour colour)
{
    // The main shades of the standard palette.
    switch (colour) {
    case ContactDolmetDetailsController::StatusColour::orange:
        return QColor(0xFF, 0x98, 0x00);
    case ContactDolmetDetailsController::StatusColour::blue:
        return QColor(0x21, 0x96, 0xF3);
    case ContactDolmetDetailsController::StatusColour::red:
        return QColor(0xF4, 0x43, 0x36);
    case ContactDolmetDetailsController::StatusColour::green:
        return QColor(0x4C, 0xAF, 0x50);
    case ContactDolmetDetailsController::StatusColour::grey:
        break;
    }
    // Grey arrives here by its break, as would a value outside the enum. With no default label, a
    // compiler can warn when a new colour is not handled.
    return QColor(0x9E, 0x9E, 0x9E);
}
