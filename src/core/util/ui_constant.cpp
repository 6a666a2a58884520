/*
 * Applies a text style's weight and line height, and derives text spacing from the screen height.
 */
#include "core/util/ui_constant.h"

#include "core/util/constant.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

QFont UiConstant::TextStyle::applyTo(QFont base) const
{
    base.setWeight(weight);
    return base;
}

void UiConstant::TextStyle::applyTo(QTextDocument& document) const
{
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // Qt takes a percentage here: a factor of 1.5 becomes 150.
    format.setLineHeight(lineHeight * 100.0, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

int UiConstant::getVerticalGapBetweenText(const QWidget* context)
{
    // Two percent, rounded: 1080 gives 21.6, so 22.
    return int(std::lround(Constants(context).getScreenHeight() * 0.02));
}
