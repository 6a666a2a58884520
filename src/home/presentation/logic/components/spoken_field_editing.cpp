/*
 * Answers the editing keys of an answer field by changing the typed entries and calling the
 * owner's voice callbacks. Each key handler reads the cursor or text from the field model, works
 * out what was passed or removed, and hands that to a callback, which may be left empty. Two
 * counters tell a first Left at the start from a repeated one, and Backspace depends on the offset
 * kept by saveCursor().
 */
#include "home/presentation/logic/components/spoken_field_editing.h"

#include "core/platform/key_event.h"
#include "core/platform/log.h"
#include "core/platform/typed_log.h"
#include "core/util/constant.h"

namespace {

const QString leftCode = QString::number(LogicalKeys::arrowLeft);
const QString rightCode = QString::number(LogicalKeys::arrowRight);
const QString controlLeftCode = u'C' + leftCode;
const QString controlRightCode = u'C' + rightCode;

void run(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

// Only a reference to the field is kept, so the field must outlive this object.
SpokenFieldEditing::SpokenFieldEditing(AnswerFieldModel& field, Voice voice)
    : field_(field)
    , voice_(std::move(voice))
{
}

bool SpokenFieldEditing::wordJump(const QString& keyCode)
{
    if (keyCode != controlLeftCode && keyCode != controlRightCode)
        return false;
    const int offset = field_.cursorOffset();
    // At offset 0 the first Control+Left makes the count 1 and reads the word, the second makes it
    // 2 and beeps. Control+Right, or a jump from another offset, sets it back to 0. In an empty
    // field even the first press beeps, since 0 >= 0.
    controlLeftAtStartCount_ = offset == 0 && keyCode == controlLeftCode ? controlLeftAtStartCount_ + 1 : 0;
    if (controlLeftAtStartCount_ >= 2 || offset >= field_.text().size()) {
        run(voice_.beep);
        return true;
    }
    const QString word = wordFrom(field_.text(), offset);
    TypedLog::write(QStringLiteral("This text is being readen by tts ") + word);
    if (voice_.readWord)
        voice_.readWord(word);
    return true;
}

void SpokenFieldEditing::arrow(const QString& keyCode)
{
    leftArrowAtStartCount_ = field_.cursorOffset() == 0 && keyCode == leftCode ? leftArrowAtStartCount_ + 1 : 0;
    if (leftArrowAtStartCount_ >= 2)
        run(voice_.beep);
    else if (keyCode == leftCode || keyCode == rightCode)
        run(voice_.readAtCursor);
}

void SpokenFieldEditing::backspace()
{
    Log::write(QStringLiteral("Backspace is pressed by user at index :- ") + QString::number(savedCursorOffset_ - 1));
    const int index = field_.entryBefore(savedCursorOffset_);
    if (index < 0 || index >= field_.typedCharacters().size())
        return;
    QStringList entries = field_.typedCharacters();
    const QString removed = entries.takeAt(index);
    // Taken before setTyped() rewrites the text, while the entry still has its place in it.
    const int cursor = field_.offsetOfEntry(index);
    // The list is what the learner typed: the field's text is written again from it.
    field_.setTyped(entries, cursor);
    const auto& say = voice_.sayRemovedByBackspace ? voice_.sayRemovedByBackspace : voice_.sayRemoved;
    if (say)
        say(removed == QLatin1String(" ") ? QStringLiteral("space") : removed);
    TypedLog::write(QStringLiteral("Text on screen after backspace is ") + field_.text());
}

void SpokenFieldEditing::deleteForward()
{
    TypedLog::write(field_.text());
    // Starts as everything typed and loses one equal entry per code unit still in the text. With
    // a, b, a typed and "ab" left, one a remains and is spoken.
    QStringList vanished = field_.typedCharacters();
    QStringList entries;
    for (const QChar unit : field_.text().trimmed()) {
        const QString entry(unit);
        TypedLog::write(entry);
        entries << entry;
        vanished.removeOne(entry);
    }
    // The entries follow the field's text, which stays as it is.
    field_.replaceTypedKeepingText(entries);
    const QString removed = vanished.join(QString());
    if (voice_.sayRemoved)
        voice_.sayRemoved(removed == QLatin1String(" ") ? QStringLiteral("space") : removed);
}

QString SpokenFieldEditing::wordFrom(const QString& text, int offset)
{
    QString word;
    // From offset 3 in "cat dog" the blank is taken first, then d, o, g, and trimming gives "dog".
    for (qsizetype i = qMax(0, offset); i < text.size(); ++i) {
        if (text.at(i) == u' ' && !word.isEmpty())
            break;
        word += text.at(i);
    }
    return word.trimmed();
}

SpeechRequest SpokenFieldEditing::wordReading(const QString& word)
{
    SpeechRequest request;
    request.text = word;
    request.style = SpeechStyle::plain;
    request.characterLocale = true;
    request.punctuationByName = true;
    request.rememberForRepeat = false;
    request.typed = true;
    return request;
}

SpokenFieldEditing::RemovedSound SpokenFieldEditing::removedSound(const QString& text)
{
    for (const auto& row : Constants::otherMasterCharactersTableData)
        if (row.symbol == text)
            return {row.translatedCharacter, row.translatedAudio};
    return {text, QString()};
}
