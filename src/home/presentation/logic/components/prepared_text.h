#pragma once

#include "home/presentation/logic/components/answer_field_model.h"

#include <QString>
#include <QStringList>

// What the lessons that work on a task's preloaded text put into their answer field: the text as
// pieces (split at "|"), as lines, the cursor at a starting position, and the text set back.
namespace PreparedText {

// The pieces of a preloaded text split at "|", as stored; a text without "|" is one piece.
QStringList pieces(const QString& preloadedText);
// The pieces trimmed, one per line.
QString asLines(const QString& preloadedText);
// The pieces trimmed, each but the last followed by "।" and a line break.
QString asDandaLines(const QString& preloadedText);

// The field holds text with the cursor collapsed at offset, clamped to the text.
void fill(AnswerFieldModel& field, const QString& text, int cursorOffset);
// The same, with one typed entry per code unit of the text, so that the editing keys work on it.
void fillTyped(AnswerFieldModel& field, const QString& text, int cursorOffset);
// The text set back as given (whatever the key changed), the cursor collapsed where its selection
// began.
void restore(AnswerFieldModel& field, const QString& text);

} // namespace PreparedText
