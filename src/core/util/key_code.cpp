/*
 * Turns a key event into a text code and finds the code expected for a lesson's input, so that a
 * press is judged by comparing two strings. A code is a decimal key id with at most one prefix,
 * "C" or "S". For the pressed side, forCourse chooses between physical and logical ids; for the
 * expected side, forExpectedInput prepares the text and forExpectedTexts searches the course's
 * tables. Both sides must be given the same course language, since the German tables name
 * printable keys by physical id.
 */
#include "core/util/key_code.h"

#include "core/util/kecode_mapping_german.h"
#include "core/util/keycode_mapping.h"

namespace KeyCode {

namespace {

QString prefixed(QLatin1Char prefix, quint64 id)
{
    return QString(prefix) + QString::number(id);
}

// The character table wins over the key names. A missing entry, an empty one or the text "null"
// falls through to the names, and a miss there gives an empty string.
QString lookUp(const QHash<QString, QString>& characterToKeyCode, const QHash<QString, QString>& lowerCaseKeyNames,
               const QString& characterText, const QString& keyNameText)
{
    const QString byCharacter = characterToKeyCode.value(characterText);
    if (!byCharacter.isEmpty() && byCharacter != u"null")
        return byCharacter;
    return lowerCaseKeyNames.value(keyNameText);
}

} // namespace

QString fromLogicalKey(const KeyEvent& event, Modifiers modifiers)
{
    const bool control = event.control && modifiers != Modifiers::ShiftOnly;
    const bool shift = event.shift;
    // With Control and Shift both held on key 97, ControlOverShift gives "C97" and the other modes
    // give "S97". Under ShiftOnly, Control alone leaves the plain "97".
    if (control && (!shift || modifiers == Modifiers::ControlOverShift))
        return prefixed(QLatin1Char('C'), event.logicalKey);
    if (shift)
        return prefixed(QLatin1Char('S'), event.logicalKey);
    return QString::number(event.logicalKey);
}

QString fromPhysicalKey(const KeyEvent& event)
{
    // Control switches back to the logical id and hides Shift; without it, Shift on key 458782
    // gives "S458782".
    if (event.control)
        return prefixed(QLatin1Char('C'), event.logicalKey);
    return forGermanCharacter(event);
}

QString forGermanCharacter(const KeyEvent& event)
{
    if (event.shift)
        return prefixed(QLatin1Char('S'), event.physicalKey);
    return QString::number(event.physicalKey);
}

bool hasOneCharacterLabel(const KeyEvent& event)
{
    return event.label.size() == 1;
}

bool isGermanCourse(const QString& courseLanguage)
{
    // " DE " counts as German, "de-DE" does not.
    return courseLanguage.trimmed().toLower() == u"de";
}

QString forCourse(const KeyEvent& event, Modifiers modifiers, const QString& courseLanguage)
{
    // Other keys keep logical ids, as the German tables do for Enter, "4294967309".
    if (isGermanCourse(courseLanguage) && hasOneCharacterLabel(event))
        return fromPhysicalKey(event);
    return fromLogicalKey(event, modifiers);
}

std::optional<QString> forExpectedTexts(const QString& characterText, const QString& keyNameText,
    const QString& courseLanguage)
{
    QString keyCode;
    if (isGermanCourse(courseLanguage)) {
        const KeyCodeMappingGerman tables;
        keyCode = lookUp(tables.characterToKeyCodeMap, tables.lowerCaseKeyNameToKeyCodeMap, characterText, keyNameText);
    } else {
        const KeyCodeMapping tables(courseLanguage);
        keyCode = lookUp(tables.characterToKeyCodeMap, tables.lowerCaseKeyNameToKeyCodeMap, characterText, keyNameText);
    }
    if (keyCode.isEmpty())
        return std::nullopt;
    return keyCode;
}

// For German, "ENTER" is not in the character table, but its lower-case form is a key name and
// gives "4294967309". Blanks inside the text are kept, because some table entries contain them.
std::optional<QString> forExpectedInput(const QString& expectedInput, const QString& courseLanguage)
{
    // An input of blanks only would trim to nothing; the tables know the single blank as Space.
    const QString trimmed = expectedInput.trimmed().isEmpty() ? expectedInput : expectedInput.trimmed();
    return forExpectedTexts(trimmed, trimmed.toLower(), courseLanguage);
}

bool matches(const QString& pressedKeyCode, const QString& expectedKeyCode)
{
    // The prefix takes part in the comparison: "S458782" does not match "458782".
    return pressedKeyCode.trimmed() == expectedKeyCode.trimmed();
}

} // namespace KeyCode
