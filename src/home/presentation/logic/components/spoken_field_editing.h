#pragma once

#include "home/presentation/logic/components/answer_field_model.h"
#include "home/presentation/logic/sound/sound_desk.h"

#include <QString>

#include <functional>

// The editing keys of an answer field worked by ear, as the word lessons and the games share them
// (on the release of the key; the field has moved its cursor when the key went down):
//  - Left and Right read at the cursor; a Left that finds the cursor at the start again beeps;
//  - Control+Left and Control+Right read the word after the cursor; at the end of the text, or a
//    second time at the start, they beep;
//  - Backspace removes the typed entry before the saved cursor and says what it was;
//  - Delete makes the typed entries follow the field's text, trimmed, one per code unit, and says
//    what they lost.
// What is said and how is the owner's: it gives the voice.
class SpokenFieldEditing {
public:
    struct Voice {
        std::function<void()> beep;
        // Reads at the cursor (the owner knows a character from a syllable).
        std::function<void()> readAtCursor;
        std::function<void(const QString& word)> readWord;
        // Removed text, "space" for one blank.
        std::function<void(const QString& removed)> sayRemoved;
        // What Backspace removed, when the owner says it otherwise (sayRemoved when not given).
        std::function<void(const QString& removed)> sayRemovedByBackspace;
    };

    SpokenFieldEditing(AnswerFieldModel& field, Voice voice);

    // Control+Left or Control+Right: true when the code is one of them (the release ends there).
    bool wordJump(const QString& keyCode);
    // Every other released key: Left and Right read, and any key but Left ends a run of Lefts at
    // the start.
    void arrow(const QString& keyCode);
    void backspace();
    void deleteForward();

    // Kept as the last step of every release handled to its end; Backspace works from it.
    void saveCursor() { savedCursorOffset_ = field_.cursorOffset(); }
    void resetSavedCursor() { savedCursorOffset_ = 0; }
    void setSavedCursorOffset(int offset) { savedCursorOffset_ = offset; }
    int savedCursorOffset() const { return savedCursorOffset_; }

    // The word from the offset on: code units up to the first blank met after at least one was
    // taken (a blank met first is taken), trimmed.
    static QString wordFrom(const QString& text, int offset);
    // What removed text sounds like: the characters table's first row whose symbol it is gives the
    // course's character and its recording; otherwise the text itself, without a recording.
    struct RemovedSound {
        QString spoken;
        QString recording;
    };
    static RemovedSound removedSound(const QString& text);
    // How a word that Control+arrows found is spoken: in the locale for characters, a punctuation
    // mark by its name in the English and German courses, the engine's rate and pitch.
    static SpeechRequest wordReading(const QString& word);

private:
    AnswerFieldModel& field_;
    Voice voice_;
    int savedCursorOffset_ = 0;
    int leftArrowAtStartCount_ = 0;
    int controlLeftAtStartCount_ = 0;
};
