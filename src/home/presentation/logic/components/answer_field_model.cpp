/*
 * Holds the answer field's text, selection and typed entries and works out edits on them. Text and
 * selection are written through replace, which clamps the selection and emits changed only for a
 * real difference. The typed entries are a second record beside the text: typeAtCursor and
 * setTyped rebuild the text from them, while applyKeyDown and appendText change the text alone, so
 * the caller has to bring the list back in line. SpokenEditing turns a typed key, removed text or
 * a syllable into words and a recording.
 */
#include "home/presentation/logic/components/answer_field_model.h"

#include <QTextBoundaryFinder>

AnswerFieldModel::AnswerFieldModel(QObject* parent)
    : QObject(parent)
{
}

void AnswerFieldModel::replace(const QString& text, Selection selection)
{
    const int length = int(text.size());
    // With a text of length 5, a selection of 2 to 9 becomes 2 to 5.
    selection.baseOffset = qBound(0, selection.baseOffset, length);
    selection.extentOffset = qBound(0, selection.extentOffset, length);
    // Compared after clamping, so a listener that writes the same state back does not set off
    // another signal.
    if (text == text_ && selection == selection_)
        return;
    text_ = text;
    selection_ = selection;
    // Emitted once both fields are stored, so a listener never sees new text with an old
    // selection.
    emit changed();
}

void AnswerFieldModel::setText(const QString& text)
{
    replace(text, Selection::collapsed(int(text.size())));
}

void AnswerFieldModel::setTextAndSelection(const QString& text, Selection selection)
{
    replace(text, selection);
}

void AnswerFieldModel::setSelection(Selection selection)
{
    replace(text_, selection);
}

void AnswerFieldModel::appendTyped(const QString& entry)
{
    // The list grows before the text, so a listener of changed already finds the new entry.
    typedCharacters_.append(entry);
    appendText(entry);
}

void AnswerFieldModel::appendText(const QString& text)
{
    setText(text_ + text);
}

// Text that is not in the typed list, such as a blank from appendText, disappears here because the
// text is rebuilt from the list. When entries are measured by length, typing "x" at offset 3 into
// "a", "bc", "d" inserts at index 2 and puts the cursor at 4.
void AnswerFieldModel::typeAtCursor(const QString& entry)
{
    const int offset = cursorOffset();
    const int position = entryIndexAt(offset);
    typedCharacters_.insert(position, entry);
    const int cursor = entryMapping_ == EntryMapping::byIndex ? offset + 1 : offsetOfEntry(position + 1);
    replace(typedCharacters_.join(QString()), Selection::collapsed(cursor));
}

// Gives the position in the list at which an entry typed at this offset belongs. An offset inside
// an entry counts as behind it: with "a", "bc", offset 2 gives 2.
int AnswerFieldModel::entryIndexAt(int offset) const
{
    const int count = int(typedCharacters_.size());
    if (entryMapping_ == EntryMapping::byIndex)
        return qBound(0, offset, count);
    int index = 0;
    int start = 0;
    while (index < count && start < offset) {
        start += int(typedCharacters_.at(index).size());
        ++index;
    }
    return index;
}

// Gives -1 when no entry lies before the offset, a value removeTypedAt refuses.
int AnswerFieldModel::entryBefore(int offset) const
{
    if (entryMapping_ == EntryMapping::byIndex)
        return offset - 1 >= 0 && offset - 1 < typedCharacters_.size() ? offset - 1 : -1;
    return entryIndexAt(offset) - 1;
}

// The reverse of entryIndexAt; when lengths are summed, an index past the list gives the end of
// the joined text.
int AnswerFieldModel::offsetOfEntry(int index) const
{
    if (entryMapping_ == EntryMapping::byIndex)
        return index;
    int offset = 0;
    for (int i = 0; i < index && i < typedCharacters_.size(); ++i)
        offset += int(typedCharacters_.at(i).size());
    return offset;
}

void AnswerFieldModel::setTyped(const QStringList& entries, int cursorOffset)
{
    typedCharacters_ = entries;
    replace(typedCharacters_.join(QString()), Selection::collapsed(cursorOffset));
}

// Changes only the list: the text stays and no signal goes out.
bool AnswerFieldModel::removeTypedAt(int index)
{
    if (index < 0 || index >= typedCharacters_.size())
        return false;
    typedCharacters_.removeAt(index);
    return true;
}

std::optional<AnswerFieldModel::EditKey> AnswerFieldModel::editKeyOf(const KeyEvent& event)
{
    switch (event.logicalKey) {
    case LogicalKeys::arrowLeft:
        return EditKey::Left;
    case LogicalKeys::arrowRight:
        return EditKey::Right;
    case LogicalKeys::arrowUp:
        return EditKey::Up;
    case LogicalKeys::arrowDown:
        return EditKey::Down;
    case LogicalKeys::home:
        return EditKey::Home;
    case LogicalKeys::end:
        return EditKey::End;
    case LogicalKeys::backspace:
        return EditKey::Backspace;
    case LogicalKeys::deleteKey:
        return EditKey::Delete;
    default:
        return std::nullopt;
    }
}

// Movement keeps a consonant and its signs together, as text fields do; offsets stay code units.
int AnswerFieldModel::previousGrapheme(int offset) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_);
    finder.setPosition(offset);
    const qsizetype previous = finder.toPreviousBoundary();
    // The finder gives -1 when there is no earlier boundary, which here means the start of the
    // text.
    return previous < 0 ? 0 : int(previous);
}

// A consonant followed by a vowel sign is two code units, so a step from 0 lands on 2.
int AnswerFieldModel::nextGrapheme(int offset) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_);
    finder.setPosition(offset);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? int(text_.size()) : int(next);
}

// Skips blanks first, then the word: in "ab cd ", offset 6 gives 3.
int AnswerFieldModel::previousWordStart(int offset) const
{
    while (offset > 0 && text_.at(offset - 1).isSpace())
        --offset;
    while (offset > 0 && !text_.at(offset - 1).isSpace())
        --offset;
    return offset;
}

// Passes the rest of the word and the blanks behind it, so it stops at the start of the next word:
// in "ab cd", offset 0 gives 3.
int AnswerFieldModel::nextWordEnd(int offset) const
{
    const int length = int(text_.size());
    while (offset < length && !text_.at(offset).isSpace())
        ++offset;
    while (offset < length && text_.at(offset).isSpace())
        ++offset;
    return offset;
}

// An offset right after a line break already belongs to the new line.
int AnswerFieldModel::lineOfOffset(int offset) const
{
    return int(QStringView(text_).left(qBound(0, offset, int(text_.size()))).count(u'\n'));
}

int AnswerFieldModel::lineCount() const
{
    return int(text_.count(u'\n')) + 1;
}

// Keeps the column but cuts it to the target line: in "abcd\nxy", offset 3 moved down gives 5 + 2
// = 7. The old column is not remembered, so moving up again gives 2.
int AnswerFieldModel::verticalMove(int offset, int lines) const
{
    if (!multiLine_)
        return offset;
    const QStringList rows = text_.split(u'\n');
    const int row = lineOfOffset(offset);
    const int target = row + lines;
    if (target < 0)
        return 0;
    if (target >= rows.size())
        return int(text_.size());
    int rowStart = 0;
    // The extra 1 stands for the line break that split took out.
    for (int i = 0; i < row; ++i)
        rowStart += int(rows.at(i).size()) + 1;
    const int column = offset - rowStart;
    int targetStart = 0;
    for (int i = 0; i < target; ++i)
        targetStart += int(rows.at(i).size()) + 1;
    return targetStart + qMin(column, int(rows.at(target).size()));
}

// lastEdit_ is set after replace, so a listener of changed still reads the previous edit from
// lastEdit().
std::optional<AnswerFieldModel::Edit> AnswerFieldModel::applyKeyDown(const KeyEvent& event)
{
    if (event.isUp())
        return std::nullopt;
    const std::optional<EditKey> key = editKeyOf(event);
    if (!key)
        return std::nullopt;
    Edit edit;
    edit.key = *key;
    const Selection at = selection_;
    const int length = int(text_.size());

    // A read-only field still reports the key, with textChanged false and no removed text;
    // movement keys go on working.
    if ((*key == EditKey::Backspace || *key == EditKey::Delete) && readOnly_) {
        lastEdit_ = edit;
        return edit;
    }
    if (*key == EditKey::Backspace || *key == EditKey::Delete) {
        int from = at.start();
        int to = at.end();
        // A selection is removed exactly as it stands, and Control then makes no difference.
        if (at.isCollapsed()) {
            if (*key == EditKey::Backspace) {
                // Backspace takes one code unit, so a vowel sign comes off and its consonant
                // stays, but a surrogate pair goes whole because half of one is not a character.
                // Delete takes the whole grapheme.
                from = to > 0 && to >= 2 && text_.at(to - 1).isLowSurrogate() && text_.at(to - 2).isHighSurrogate()
                    ? to - 2
                    : qMax(0, to - 1);
            } else {
                to = event.control ? nextWordEnd(from) : nextGrapheme(from);
            }
            if (*key == EditKey::Backspace && event.control)
                from = previousWordStart(to);
        }
        edit.removedText = text_.mid(from, to - from);
        edit.textChanged = !edit.removedText.isEmpty();
        // Edited as a copy: changing text_ directly would make replace see no difference in the
        // text.
        QString text = text_;
        text.remove(from, to - from);
        replace(text, Selection::collapsed(from));
        lastEdit_ = edit;
        return edit;
    }

    // The moving end: the cursor, or the extent while selecting.
    const int moving = event.shift ? at.extentOffset : at.baseOffset;
    int target = moving;
    switch (*key) {
    // Without Shift, a selection collapses to its edge instead of moving on: 2 to 5 gives 2 for
    // Left and 5 for Right.
    case EditKey::Left:
        if (!event.shift && !at.isCollapsed())
            target = at.start();
        else
            target = event.control ? previousWordStart(moving) : previousGrapheme(moving);
        break;
    case EditKey::Right:
        if (!event.shift && !at.isCollapsed())
            target = at.end();
        else
            target = event.control ? nextWordEnd(moving) : nextGrapheme(moving);
        break;
    case EditKey::Up:
        target = verticalMove(moving, -1);
        break;
    case EditKey::Down:
        target = verticalMove(moving, 1);
        break;
    case EditKey::Home:
        target = 0;
        break;
    case EditKey::End:
        target = length;
        break;
    default:
        break;
    }
    // Shift moves only the extent, so cursorOffset, which reads the base, stays where it was.
    if (event.shift)
        replace(text_, Selection {at.baseOffset, target});
    else
        replace(text_, Selection::collapsed(target));
    lastEdit_ = edit;
    return edit;
}

// A blank at the cursor comes back as " ", which forSyllable turns into "space".
QString AnswerFieldModel::syllableAtCursor(const QStringList& combiningSigns) const
{
    const int offset = cursorOffset();
    if (offset < 0 || offset >= text_.size())
        return QString();
    QString syllable(text_.at(offset));
    for (int i = offset + 1; i < text_.size(); ++i) {
        // One code unit at a time: a sign of two code units never matches.
        const QString next(text_.at(i));
        if (!combiningSigns.contains(next))
            break;
        syllable += next;
    }
    return syllable;
}

namespace SpokenEditing {

namespace {

const QString space = QStringLiteral("space");

// The first matching row wins. Without a match the text itself is spoken and there is no
// recording; an empty translation also falls back to the text.
template <typename Match>
SpokenCharacter lookUp(const QString& text, const QList<OtherMasterCharactersTableData>& rows, Match match,
    bool speakTranslated)
{
    for (const OtherMasterCharactersTableData& row : rows) {
        if (!match(row))
            continue;
        const QString spoken = speakTranslated && !row.translatedCharacter.isEmpty() ? row.translatedCharacter : text;
        return {spoken, row.translatedAudio};
    }
    return {text, QString()};
}

} // namespace

SpokenCharacter forKeyName(const QString& keyName, const QList<OtherMasterCharactersTableData>& rows)
{
    return lookUp(keyName, rows,
        [&](const OtherMasterCharactersTableData& row) { return row.englishCharacter == keyName || row.symbol == keyName; },
        true);
}

SpokenCharacter forRemovedText(const QString& removed, const QList<OtherMasterCharactersTableData>& rows)
{
    // Answered before the rows are searched, so a removed blank has no recording.
    if (removed == QLatin1String(" "))
        return {space, QString()};
    return lookUp(removed, rows, [&](const OtherMasterCharactersTableData& row) { return row.symbol == removed; }, true);
}

SpokenCharacter forSyllable(const QString& syllable, const QList<OtherMasterCharactersTableData>& rows)
{
    // Replaced before the search, so a row whose translatedCharacter is "space" can still supply a
    // recording.
    const QString text = syllable == QLatin1String(" ") ? space : syllable;
    return lookUp(text, rows,
        [&](const OtherMasterCharactersTableData& row) { return row.translatedCharacter == text; }, false);
}

} // namespace SpokenEditing
