/*
 * Rounds a score to half stars and paints it. The accessible name, the painting and the logged
 * click all go through ratingOf(), so they follow the same rounding and limits.
 */
#include "home/presentation/view/common/rating_bar.h"

#include "core/platform/log.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Ten points, 36 degrees apart, alternate between the outer and inner radius: 20 and 8 for a box
// 40 wide. The first angle is -90 degrees, which points up because y grows downwards.
QPainterPath starPath(const QRectF& box)
{
    QPainterPath path;
    const QPointF centre = box.center();
    const double outer = box.width() / 2.0;
    const double inner = outer * 0.4;
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? outer : inner;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

RatingStar::RatingStar(double score, QWidget* parent)
    : QWidget(parent)
    , score_(score)
{
    setObjectName(QStringLiteral("RatingStar"));
    setAccessibleName(QStringLiteral("%1 of %2 stars").arg(rating()).arg(starCount));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double RatingStar::ratingOf(double score)
{
    // Doubling, rounding and halving gives half steps: 47 becomes 2.35 stars, then 4.7, 5 and 2.5.
    // The clamp holds a score of 120 at 5.
    const double stars = score / 100.0 * starCount;
    return std::clamp(std::round(stars * 2.0) / 2.0, 0.0, double(starCount));
}

double RatingStar::rating() const
{
    return ratingOf(score_);
}

QSize RatingStar::sizeHint() const
{
    return {starCount * (starSize + 2 * starPadding), starSize};
}

void RatingStar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(amber);
    const double shown = rating();
    for (int i = 0; i < starCount; ++i) {
        const QRectF box(starPadding + i * (starSize + 2 * starPadding), 0, starSize, starSize);
        const QPainterPath star = starPath(box);
        // The part of this star to fill: a rating of 2.5 gives 1, 1, 0.5, 0, 0.
        const double fill = std::clamp(shown - i, 0.0, 1.0);
        if (fill > 0) {
            painter.save();
            painter.setClipRect(QRectF(box.left(), box.top(), box.width() * fill, box.height()));
            painter.fillPath(star, colour);
            painter.restore();
        }
        // Drawn outside the clip, so an empty star still shows its outline.
        painter.setPen(QPen(colour, 2));
        painter.drawPath(star);
    }
}

void RatingStar::mousePressEvent(QMouseEvent* event)
{
    const double slot = starSize + 2 * starPadding;
    // The added term is half a star in score points (10), so a press at x = 72, the middle of the
    // second star, goes from 30 to 40 and logs 2.
    const double touched = ratingOf(event->position().x() / slot / starCount * 100.0 + 100.0 / starCount / 2);
    Log::write(QString::number(rating()) + u' ' + QString::number(touched));
}
