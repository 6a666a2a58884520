/*
 * Checks the text field in which a learner types an answer, fed with key events and typed entries
 * instead of a real widget. The model keeps the text, a selection counted in UTF-16 code units,
 * and a list of typed entries in which one entry may be several code units long. Most tests are
 * tables: set the field up, apply one action, compare text, cursor and entries. Two tests cover
 * the two ways of finding the entry that belongs to a cursor, by index and by length. The last two
 * cover what is spoken about the text: the syllable at the cursor and the row of the characters
 * table.
 */
#include "home/presentation/logic/components/answer_field_model.h"

#include "core/util/keycode_mapping.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Selection = AnswerFieldModel::Selection;

// Builds a key press with its modifiers. The two fields between the key and the modifiers stay
// zero and empty, so these tests drive the field by the key and the modifiers alone.
KeyEvent down(quint64 key, bool shift = false, bool control = false)
{
    return KeyEvent {KeyEvent::Type::Down, key, 0, {}, shift, control};
}

// Each of these strings is one UTF-16 code unit. KA, virama and SSA together therefore count as
// three cursor positions, although they are drawn as one conjunct.
const QString ka = QStringLiteral("\u0915");       // consonant KA
const QString ssa = QStringLiteral("\u0937");      // consonant SSA
const QString signI = QStringLiteral("\u093F");    // vowel sign I
const QString virama = QStringLiteral("\u094D");
const QString anusvara = QStringLiteral("\u0902");

// One press per case on a fresh field. The table holds the rules for moving by character, word and
// line, for extending or collapsing a selection, and for deleting.
TEST(AnswerFieldModelTest, editingKeysMoveSelectAndDeleteByTheFieldsRules)
{
    struct Case {
        const char* name;
        QString text;
        // The two numbers may run backwards: the case with {2, 0} deletes the same two characters
        // as {0, 2} would and leaves the cursor at 0.
        Selection before;
        KeyEvent key;
        bool multiLine;
        QString textAfter;
        Selection after;
        QString removed;
    };
    const QString abc = QStringLiteral("abc");
    // The words start at 0, 3 and 6. Control right from 0 goes to 3, and control left from 5, the
    // end of the second word, goes back to 3.
    const QString words = QStringLiteral("ab cd ef");
    // The lines start at 0, 4 and 14, and the text is 15 long. Down from 2 keeps column 2 and
    // lands on 4 + 2 = 6. Down from 12 is column 8, which the last line does not have, so the
    // cursor stops at its end, 15.
    const QString lines = QStringLiteral("one\ntwo words\nx");
    // KA with its vowel sign, then KA again. An arrow steps over the first two units together,
    // from 0 to 2, while backspace at 2 takes only the sign and leaves the bare consonant.
    const QString kiKa = ka + signI + ka;
    const Case cases[] = {
        {"left", abc, Selection::collapsed(2), down(LogicalKeys::arrowLeft), false, abc, Selection::collapsed(1), {}},
        {"left at start stays", abc, Selection::collapsed(0), down(LogicalKeys::arrowLeft), false, abc, Selection::collapsed(0), {}},
        {"right at end stays", abc, Selection::collapsed(3), down(LogicalKeys::arrowRight), false, abc, Selection::collapsed(3), {}},
        {"right steps over a vowel sign", kiKa, Selection::collapsed(0), down(LogicalKeys::arrowRight), false, kiKa, Selection::collapsed(2), {}},
        {"shift right selects", abc, Selection::collapsed(1), down(LogicalKeys::arrowRight, true), false, abc, Selection {1, 2}, {}},
        {"left collapses a selection at its start", abc, Selection {1, 3}, down(LogicalKeys::arrowLeft), false, abc, Selection::collapsed(1), {}},
        {"control right jumps a word", words, Selection::collapsed(0), down(LogicalKeys::arrowRight, false, true), false, words, Selection::collapsed(3), {}},
        {"control left jumps back a word", words, Selection::collapsed(5), down(LogicalKeys::arrowLeft, false, true), false, words, Selection::collapsed(3), {}},
        {"home and end", abc, Selection::collapsed(1), down(LogicalKeys::end), false, abc, Selection::collapsed(3), {}},
        {"down in a single line stays", abc, Selection::collapsed(1), down(LogicalKeys::arrowDown), false, abc, Selection::collapsed(1), {}},
        {"down keeps the column", lines, Selection::collapsed(2), down(LogicalKeys::arrowDown), true, lines, Selection::collapsed(6), {}},
        {"down to a shorter line", lines, Selection::collapsed(12), down(LogicalKeys::arrowDown), true, lines, Selection::collapsed(15), {}},
        {"down on the last line goes to the end", lines, Selection::collapsed(14), down(LogicalKeys::arrowDown), true, lines, Selection::collapsed(15), {}},
        {"up on the first line goes to the start", lines, Selection::collapsed(2), down(LogicalKeys::arrowUp), true, lines, Selection::collapsed(0), {}},
        {"backspace", abc, Selection::collapsed(2), down(LogicalKeys::backspace), false, QStringLiteral("ac"), Selection::collapsed(1), QStringLiteral("b")},
        {"backspace at start removes nothing", abc, Selection::collapsed(0), down(LogicalKeys::backspace), false, abc, Selection::collapsed(0), {}},
        {"backspace removes one code unit of a syllable", kiKa, Selection::collapsed(2), down(LogicalKeys::backspace), false, ka + ka, Selection::collapsed(1), signI},
        {"delete", abc, Selection::collapsed(1), down(LogicalKeys::deleteKey), false, QStringLiteral("ac"), Selection::collapsed(1), QStringLiteral("b")},
        {"delete at end removes nothing", abc, Selection::collapsed(3), down(LogicalKeys::deleteKey), false, abc, Selection::collapsed(3), {}},
        {"delete removes a selection", abc, Selection {2, 0}, down(LogicalKeys::deleteKey), false, QStringLiteral("c"), Selection::collapsed(0), QStringLiteral("ab")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerFieldModel field;
        field.setMultiLine(c.multiLine);
        // Text and selection are set in one call, since a selection is cut to the text the field
        // holds at that moment.
        field.setTextAndSelection(c.text, c.before);
        const std::optional<AnswerFieldModel::Edit> edit = field.applyKeyDown(c.key);
        // A value comes back even when nothing moved, as for left at the start. It means that the
        // key belongs to the field, not that something changed.
        ASSERT_TRUE(edit.has_value());
        EXPECT_EQ(field.text(), c.textAfter);
        EXPECT_EQ(field.selection(), c.after);
        EXPECT_EQ(edit->removedText, c.removed);
        // Only a removal changes the text in this table, so the flag has to agree with whether any
        // text was removed.
        EXPECT_EQ(edit->textChanged, !c.removed.isEmpty());
    }
}

// An empty result tells the caller that the field did not take the key. That is the answer for a
// character, Enter, Tab and the release of a key which, pressed, would delete.
TEST(AnswerFieldModelTest, otherKeysAndKeyUpsLeaveTheFieldAlone)
{
    AnswerFieldModel field;
    field.setText(QStringLiteral("abc"));
    QSignalSpy changed(&field, &AnswerFieldModel::changed);
    for (const KeyEvent& event : {down(97), down(LogicalKeys::enter), down(LogicalKeys::tab),
             KeyEvent {KeyEvent::Type::Up, LogicalKeys::backspace, 0, {}, false, false}}) {
        EXPECT_FALSE(field.applyKeyDown(event).has_value());
    }
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
    // The spy was attached after setText, so the count leaves out the change made by the set-up.
    EXPECT_EQ(changed.count(), 0);
}

// Appending ignores the cursor and puts it at the end again. appendText adds to the text alone,
// while appendTyped also adds an entry, which is why the blank is absent from the typed list.
TEST(AnswerFieldModelTest, typingAppendsAtTheEndWhereverTheCursorStands)
{
    AnswerFieldModel field;
    field.appendTyped(QStringLiteral("a"));
    field.appendTyped(ka + virama + ssa);
    // Moves the cursor to the front on purpose: if appending went by the cursor, the blank and the
    // b would land before the a.
    field.setSelection(Selection::collapsed(0));
    field.appendText(QStringLiteral(" "));
    field.appendTyped(QStringLiteral("b"));
    EXPECT_EQ(field.text(), QStringLiteral("a") + ka + virama + ssa + QStringLiteral(" b"));
    EXPECT_EQ(field.selection(), Selection::collapsed(int(field.text().size())));
    EXPECT_EQ(field.typedCharacters(), QStringList({QStringLiteral("a"), ka + virama + ssa, QStringLiteral("b")}));
    // Index 1 is the conjunct, which goes as a whole. The list had three entries, so index 5 in
    // the next call finds none, returns false and leaves the list alone.
    EXPECT_TRUE(field.removeTypedAt(1));
    EXPECT_FALSE(field.removeTypedAt(5));
    EXPECT_EQ(field.typedCharacters(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

// Without a call to setEntryMapping the cursor's offset is taken as an index into the typed
// entries, and typing moves it by one whatever the length of the entry.
TEST(AnswerFieldModelTest, typingAtTheCursorInsertsAnEntryAndMovesOnePast)
{
    struct Case {
        const char* name;
        QStringList before;
        int cursor;
        QString entry;
        QStringList after;
        int cursorAfter;
    };
    const QString conjunct = ka + virama + ssa;
    // In the third case the text is three units long but the cursor stands at 1. In the last,
    // cursor 3 lies past the single entry, so the new one goes after it, while the cursor still
    // counts on from 3 to 4.
    const Case cases[] = {
        {"at the end", {QStringLiteral("a")}, 1, QStringLiteral("b"), {QStringLiteral("a"), QStringLiteral("b")}, 2},
        {"in the middle", {QStringLiteral("a"), QStringLiteral("c")}, 1, QStringLiteral("b"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2},
        {"a conjunct is one entry, the cursor lags", {}, 0, conjunct, {conjunct}, 1},
        {"past the entries: after the last", {conjunct}, 3, QStringLiteral("a"), {conjunct, QStringLiteral("a")}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerFieldModel field;
        field.setTyped(c.before, c.cursor);
        field.typeAtCursor(c.entry);
        EXPECT_EQ(field.typedCharacters(), c.after);
        // The text is the typed entries joined with nothing between, so an entry inserted in the
        // middle has to show up in the middle of the text too.
        EXPECT_EQ(field.text(), c.after.join(QString()));
        EXPECT_EQ(field.cursorOffset(), c.cursorAfter);
    }
}

TEST(AnswerFieldModelTest, byLengthTheCursorFindsItsEntryThroughTheEntriesLengths)
{
    // An InScript conjunct is one entry of three code units: the cursor never runs ahead of the list.
    const QString conjunct = ka + virama + ssa;
    struct Case {
        const char* name;
        QStringList before;
        int cursor;
        QString entry;
        QStringList after;
        int cursorAfter;
    };
    // The cursor moves by the length of the new entry: 3 + 1 = 4 after a conjunct, and 0 + 3 = 3
    // for a conjunct typed into an empty list. An offset past the text is cut back first, so 7 in
    // a text of one unit becomes 1, and typing leads to 2.
    const Case cases[] = {
        {"after a conjunct", {conjunct}, 3, QStringLiteral("a"), {conjunct, QStringLiteral("a")}, 4},
        {"before a conjunct", {conjunct}, 0, QStringLiteral("a"), {QStringLiteral("a"), conjunct}, 1},
        {"between two entries", {conjunct, QStringLiteral("b")}, 3, QStringLiteral("a"),
            {conjunct, QStringLiteral("a"), QStringLiteral("b")}, 4},
        {"past the text: after the last", {QStringLiteral("a")}, 7, QStringLiteral("b"), {QStringLiteral("a"), QStringLiteral("b")}, 2},
        {"an empty list", {}, 0, conjunct, {conjunct}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerFieldModel field;
        // Chosen before setTyped, so the mapping already holds when the cursor is put into the
        // entries.
        field.setEntryMapping(AnswerFieldModel::EntryMapping::byLength);
        field.setTyped(c.before, c.cursor);
        field.typeAtCursor(c.entry);
        EXPECT_EQ(field.typedCharacters(), c.after);
        EXPECT_EQ(field.text(), c.after.join(QString()));
        EXPECT_EQ(field.cursorOffset(), c.cursorAfter);
    }
    AnswerFieldModel field;
    field.setEntryMapping(AnswerFieldModel::EntryMapping::byLength);
    // The entries cover the offsets 0 to 1, 1 to 4 and 4 to 5. An offset inside the conjunct, such
    // as 2, gives the conjunct itself as the entry before it, and the third entry starts at 1 + 3
    // = 4.
    field.setTyped({QStringLiteral("a"), conjunct, QStringLiteral("b")}, 0);
    EXPECT_EQ(field.entryBefore(0), -1);
    EXPECT_EQ(field.entryBefore(1), 0);
    EXPECT_EQ(field.entryBefore(2), 1);
    EXPECT_EQ(field.entryBefore(4), 1);
    EXPECT_EQ(field.entryBefore(5), 2);
    EXPECT_EQ(field.offsetOfEntry(2), 4);
    // By index, the offset is the entry's index, clamped to the list.
    field.setEntryMapping(AnswerFieldModel::EntryMapping::byIndex);
    // Index 3 is one past the last of three entries, which is a valid place to insert but holds no
    // entry.
    EXPECT_EQ(field.entryIndexAt(9), 3);
    EXPECT_EQ(field.entryIndexAt(-2), 0);
    // By index, the entry before 4 would be number 3, which does not exist. The answer is -1, not
    // the last entry, so this lookup is not clamped as entryIndexAt is.
    EXPECT_EQ(field.entryBefore(4), -1);
}

// Read-only blocks changes to the text, not movement, so a learner can still walk through the text
// with the arrow keys.
TEST(AnswerFieldModelTest, aReadOnlyFieldMovesItsCursorButNeverDeletes)
{
    AnswerFieldModel field;
    field.setReadOnly(true);
    field.setTyped({QStringLiteral("a"), QStringLiteral("b")}, 2);
    for (const quint64 key : {LogicalKeys::backspace, LogicalKeys::deleteKey}) {
        field.applyKeyDown(down(key));
        EXPECT_EQ(field.text(), QStringLiteral("ab"));
    }
    field.applyKeyDown(down(LogicalKeys::arrowLeft));
    EXPECT_EQ(field.cursorOffset(), 1);
}

TEST(AnswerFieldModelTest, selectionsAreClampedToTheText)
{
    struct Case {
        QString text;
        Selection asked;
        Selection kept;
    };
    // The two ends are cut separately: {-2, 2} keeps its end and becomes {0, 2}. In an empty text
    // 0 is the only offset left.
    for (const Case& c : {Case {QStringLiteral("abc"), Selection::collapsed(9), Selection::collapsed(3)},
             Case {QStringLiteral("abc"), Selection {-2, 2}, Selection {0, 2}}, Case {QString(), Selection::collapsed(4), Selection::collapsed(0)}}) {
        AnswerFieldModel field;
        field.setTextAndSelection(c.text, c.asked);
        EXPECT_EQ(field.selection(), c.kept);
    }
}

// The syllable is the character at the cursor and the run of combining signs right after it. The
// virama is such a sign but the consonant behind it is not, so a conjunct is read in two steps. At
// the end of the text the result is empty.
TEST(AnswerFieldModelTest, theSyllableAtTheCursorTakesTheCombiningSignsAfterIt)
{
    struct Case {
        const char* name;
        QString text;
        int cursor;
        QString syllable;
    };
    const Case cases[] = {
        {"consonant with vowel sign", ka + signI + ssa, 0, ka + signI},
        {"consonant, virama, consonant", ka + virama + ssa, 0, ka + virama},
        {"signs stack", ka + signI + anusvara, 0, ka + signI + anusvara},
        {"the consonant after the virama", ka + virama + ssa, 2, ssa},
        {"latin", QStringLiteral("ab"), 1, QStringLiteral("b")},
        {"blank", QStringLiteral("a b"), 1, QStringLiteral(" ")},
        {"end of text", QStringLiteral("ab"), 2, QString()},
    };
    // Taken from the key mapping instead of being written out here, so the test uses the same list
    // of signs as the keyboard code.
    const QStringList signs = KeyCodeMapping().combiningSignList;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerFieldModel field;
        field.setTextAndSelection(c.text, Selection::collapsed(c.cursor));
        EXPECT_EQ(field.syllableAtCursor(signs), c.syllable);
    }
}

// Three lookups search the same rows by different columns: a typed key by English name, removed
// text by symbol, a syllable by translation. Without a match the text itself comes back with no
// audio, and a blank is spoken as the word space.
TEST(AnswerFieldModelTest, spokenEditingReadsTheCharactersTable)
{
    OtherMasterCharactersTableData kaRow;
    kaRow.englishCharacter = QStringLiteral("k");
    kaRow.symbol = ka;
    kaRow.translatedCharacter = ka;
    kaRow.translatedAudio = QStringLiteral("ka.mp3");
    // A row without a translated character: the typed name is spoken in its place. Its audio holds
    // the word null as text, which is handed on unchanged.
    OtherMasterCharactersTableData bareRow;
    bareRow.englishCharacter = QStringLiteral("x");
    bareRow.symbol = QStringLiteral("x");
    bareRow.translatedAudio = QStringLiteral("null");
    const QList<OtherMasterCharactersTableData> rows {kaRow, bareRow};
    struct Case {
        const char* name;
        SpokenCharacter spoken;
        SpokenCharacter expected;
    };
    // The lookups run while this table is being built, so the loop below merely compares finished
    // results.
    const Case cases[] = {
        {"typed key by English name", SpokenEditing::forKeyName(QStringLiteral("k"), rows), {ka, QStringLiteral("ka.mp3")}},
        {"typed key without translation", SpokenEditing::forKeyName(QStringLiteral("x"), rows), {QStringLiteral("x"), QStringLiteral("null")}},
        {"typed key without row", SpokenEditing::forKeyName(QStringLiteral("q"), rows), {QStringLiteral("q"), QString()}},
        {"removed by symbol", SpokenEditing::forRemovedText(ka, rows), {ka, QStringLiteral("ka.mp3")}},
        {"removed by English name does not match", SpokenEditing::forRemovedText(QStringLiteral("k"), rows), {QStringLiteral("k"), QString()}},
        {"removed blank", SpokenEditing::forRemovedText(QStringLiteral(" "), rows), {QStringLiteral("space"), QString()}},
        {"syllable by translation", SpokenEditing::forSyllable(ka, rows), {ka, QStringLiteral("ka.mp3")}},
        {"syllable without row", SpokenEditing::forSyllable(ka + signI, rows), {ka + signI, QString()}},
        {"syllable blank", SpokenEditing::forSyllable(QStringLiteral(" "), rows), {QStringLiteral("space"), QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.spoken, c.expected);
    }
}

} // namespace
