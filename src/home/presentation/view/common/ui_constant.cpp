/*
 * Applies the lesson text style to fonts and documents, and measures the window holding a given
 * widget afresh at each call.
 */
#include "home/presentation/view/common/ui_constant.h"

#include <QWidget>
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
    // Proportional height is a percentage, so 2.4 is passed as 240.
    format.setLineHeight(lineHeight * 100.0, QTextBlockFormat::ProportionalHeight);
    // Merging changes the line height alone and keeps each block's other formatting.
    cursor.mergeBlockFormat(format);
}

int UiConstant::getScreenWidth(const QWidget* context)
{
    return context ? context->window()->width() : 0;
}

int UiConstant::getScreenHeight(const QWidget* context)
{
    return context ? context->window()->height() : 0;
}

bool UiConstant::isScreenOrientationPortrait(const QWidget* context)
{
    return !(getScreenWidth(context) > getScreenHeight(context));
}

int UiConstant::getVerticalGapBetweenText(const QWidget* context)
{
    // A height of 720 gives 14.4, rounded to 14.
    return int(std::lround(getScreenHeight(context) * 0.02));
}
