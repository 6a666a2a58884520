#pragma once

#include "core/database/tables/other_master_characters_table.h"
#include "core/platform/key_event.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The text and selection of a lesson's answer field, kept apart from any widget so that a lesson
// can be driven and tested without a display. Offsets count UTF-16 code units; the cursor is the
// selection's base offset, the extent is the end that Shift moves.
//
// The field carries out the movement and deletion keys itself (applyKeyDown, called by the widget
// when a key goes down); printable keys never type into it: the lesson writes its text.
class AnswerFieldModel : public QObject {
    Q_OBJECT
public:
    struct Selection {
        int baseOffset = 0;
        int extentOffset = 0;

        static Selection collapsed(int offset) { return {offset, offset}; }
        bool isCollapsed() const { return baseOffset == extentOffset; }
        int start() const { return qMin(baseOffset, extentOffset); }
        int end() const { return qMax(baseOffset, extentOffset); }
        bool operator==(const Selection&) const = default;
    };

    enum class EditKey { Left, Right, Up, Down, Home, End, Backspace, Delete };

    // What the last editing key did to the field.
    struct Edit {
        EditKey key = EditKey::Left;
        bool textChanged = false;
        QString removedText;
    };

    explicit AnswerFieldModel(QObject* parent = nullptr);

    const QString& text() const { return text_; }
    Selection selection() const { return selection_; }
    int cursorOffset() const { return selection_.baseOffset; }
    bool isMultiLine() const { return multiLine_; }
    void setMultiLine(bool multiLine) { multiLine_ = multiLine; }

    // Replaces the text; the cursor goes to its end, as in a focused field.
    void setText(const QString& text);
    // Replaces text and selection together; the selection is clamped to the new text.
    void setTextAndSelection(const QString& text, Selection selection);
    // The selection, clamped to the text.
    void setSelection(Selection selection);

    // What the lesson typed: one entry per typed key, which may be several code units. Appending
    // puts the entry at the end of the text, wherever the cursor stands, and the cursor after it.
    const QStringList& typedCharacters() const { return typedCharacters_; }
    void appendTyped(const QString& entry);
    // Adds text at the end without making it a typed entry (the blank of Enter).
    void appendText(const QString& text);
    // Types an entry at the cursor, as the word lessons do: into the list at the cursor's entry
    // position (one before it when the list is shorter), the text rebuilt from the list, the
    // cursor one past where it stood.
    void typeAtCursor(const QString& entry);
    // Replaces the typed entries and writes their text into the field with the cursor at offset.
    void setTyped(const QStringList& entries, int cursorOffset);
    // Replaces the typed entries and leaves the text as it is (the field deleted by itself).
    void replaceTypedKeepingText(const QStringList& entries) { typedCharacters_ = entries; }
    // Drops the typed entry at index; false when there is none.
    bool removeTypedAt(int index);
    void clearTyped() { typedCharacters_.clear(); }

    // The editing key of a key event, or none for any other key.
    static std::optional<EditKey> editKeyOf(const KeyEvent& event);
    // Carries out an editing key going down (with Shift: selects; with Control: by words).
    // Returns what it did, or none when the event is not an editing key-down.
    std::optional<Edit> applyKeyDown(const KeyEvent& event);
    const std::optional<Edit>& lastEdit() const { return lastEdit_; }

    // The code unit at the cursor followed by every combining sign after it ("" at the end).
    QString syllableAtCursor(const QStringList& combiningSigns) const;
    // The line (0-based) that holds an offset, and the number of lines.
    int lineOfOffset(int offset) const;
    int lineCount() const;

    // Asks the widget to take the keyboard focus back.
    void requestFocus() { emit focusRequested(); }

signals:
    void changed();
    void focusRequested();

private:
    int previousGrapheme(int offset) const;
    int nextGrapheme(int offset) const;
    int previousWordStart(int offset) const;
    int nextWordEnd(int offset) const;
    int verticalMove(int offset, int lines) const;
    void replace(const QString& text, Selection selection);

    QString text_;
    Selection selection_;
    QStringList typedCharacters_;
    std::optional<Edit> lastEdit_;
    bool multiLine_ = false;
};

// What a lesson says for a change of the field: the text to speak and the recording to try first
// (empty or "null" when there is none), read from the characters table.
struct SpokenCharacter {
    QString text;
    QString audio;
    bool operator==(const SpokenCharacter&) const = default;
};

namespace SpokenEditing {
// A typed key by its key name: the row whose englishCharacter or symbol is the name.
SpokenCharacter forKeyName(const QString& keyName, const QList<OtherMasterCharactersTableData>& rows);
// Text that Backspace or Delete removed: the row whose symbol is the text; a blank is "space".
SpokenCharacter forRemovedText(const QString& removed, const QList<OtherMasterCharactersTableData>& rows);
// The syllable after the cursor: the row whose translatedCharacter is the text; a blank is "space".
SpokenCharacter forSyllable(const QString& syllable, const QList<OtherMasterCharactersTableData>& rows);
}
