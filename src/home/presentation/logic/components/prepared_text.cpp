/*
 * Splits a preloaded text into pieces, joins them as lines, and writes text with a clamped cursor
 * into an AnswerFieldModel.
 */
#include "home/presentation/logic/components/prepared_text.h"

namespace PreparedText {

// Empty pieces are kept, so "a||b" gives three.
QStringList pieces(const QString& preloadedText)
{
    return preloadedText.split(u'|');
}

namespace {

QString joinedTrimmed(const QString& preloadedText, const QString& separator)
{
    QStringList rows;
    for (const QString& piece : pieces(preloadedText))
        rows << piece.trimmed();
    return rows.join(separator);
}

} // namespace

QString asLines(const QString& preloadedText)
{
    return joinedTrimmed(preloadedText, QStringLiteral("\n"));
}

QString asDandaLines(const QString& preloadedText)
{
    // As a separator the danda stands between lines, so the last has none.
    return joinedTrimmed(preloadedText, QStringLiteral("\u0964\n"));
}

void fill(AnswerFieldModel& field, const QString& text, int cursorOffset)
{
    field.setTextAndSelection(text, AnswerFieldModel::Selection::collapsed(qBound(0, cursorOffset, int(text.size()))));
}

void fillTyped(AnswerFieldModel& field, const QString& text, int cursorOffset)
{
    // One entry per code unit makes entry index and text offset equal; a surrogate pair becomes
    // two entries.
    QStringList units;
    units.reserve(text.size());
    for (const QChar unit : text)
        units << QString(unit);
    field.setTyped(units, qBound(0, cursorOffset, int(text.size())));
}

void restore(AnswerFieldModel& field, const QString& text)
{
    // Leaves the typed entries alone.
    fill(field, text, field.cursorOffset());
}

} // namespace PreparedText
