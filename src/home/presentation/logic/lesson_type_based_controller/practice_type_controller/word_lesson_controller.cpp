#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_controller.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/kecode_mapping_german.h"
#include "core/util/key_code.h"
#include "core/util/keycode_mapping.h"

#include <algorithm>

namespace {

const QString tabCode = QString::number(LogicalKeys::tab);
const QString leftCode = QString::number(LogicalKeys::arrowLeft);
const QString rightCode = QString::number(LogicalKeys::arrowRight);
const QString controlLeftCode = u'C' + leftCode;
const QString controlRightCode = u'C' + rightCode;
const QString backspaceCode = QString::number(LogicalKeys::backspace);
const QString deleteCode = QString::number(LogicalKeys::deleteKey);
const QString f7Code = QString::number(LogicalKeys::function(7));
// Keys that arrive with Control held and are taken by the field for itself.
constexpr quint64 swallowedWithControl[] = {4294967291ULL, 4294967292ULL};

bool isControlHeld(const KeyEvent& event)
{
    return event.control || Platform::current().keyboard->isControlPressed();
}

} // namespace

LessonRunnerTraits WordLessonController::wordTraits()
{
    return LessonRunnerTraits {
        .keyCode = {.controlPrefix = true, .prefixSwallowsNextRelease = false},
        .judgedReleases = JudgedReleases::enterOnly,
        .rightAnswerSound = RightAnswerSound::none,
        .reinforcementRounds = false,
        .feedbackFailure = FeedbackFailure::afterSpokenMessage,
        .helpReturnKeyboardMs = 2000,
        .helpReturnRepeatMs = 1000,
    };
}

WordLessonController::WordLessonController(LessonCounters& counters, const UseCases& useCases, QObject* parent)
    : WordLessonController(counters, useCases, wordTraits(), characterSoundDelayMs, parent)
{
}

WordLessonController::WordLessonController(
    LessonCounters& counters, const UseCases& useCases, LessonRunnerTraits traits, int echoDelayMs, QObject* parent)
    : FieldLessonController(counters, useCases, std::move(traits), this, parent)
    , echoDelayMs_(echoDelayMs)
    , globalSpellWordPlayer_(sound().createPlayer())
{
    textEditingController().requestFocus();
}

// ---------------------------------------------------------------- judging

Verdict WordLessonController::judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask,
    const LessonCounters&, const QString& courseLanguage) const
{
    Verdict verdict;
    if (!subTask) {
        verdict.judged = false;
        return verdict;
    }
    const QString& answer = textEditingController().text();
    const QHash<QString, QString> characters = KeyCode::isGermanCourse(courseLanguage)
        ? KeyCodeMappingGerman().characterToKeyCodeMap
        : KeyCodeMapping(courseLanguage).characterToKeyCodeMap;
    const std::optional<QString> expectedKeyCode = KeyCode::forExpectedInput(subTask->expectedInput, courseLanguage);
    const auto answerCode = characters.constFind(answer);
    const bool answerIsTheKey = expectedKeyCode && answerCode != characters.constEnd() && *answerCode == *expectedKeyCode;
    const bool keyInTheTable = std::find(characters.cbegin(), characters.cend(), key.code) != characters.cend();
    const bool emptyFieldAndTheKey = !answerIsTheKey && answer.trimmed().isEmpty() && expectedKeyCode
        && key.code == *expectedKeyCode && keyInTheTable;
    verdict.expectedKeyCode = expectedKeyCode;
    verdict.isRight = subTask->expectedInput.trimmed() == answer || answerIsTheKey || emptyFieldAndTheKey;
    return verdict;
}

// ---------------------------------------------------------------- typing

void WordLessonController::onKeyDown(const KeyEvent& event)
{
    if (!KeyCode::hasOneCharacterLabel(event))
        return;
    const std::optional<QString> courseLanguage = Constants::getCurrentCourseLanguage();
    // At key-down Control wins over Shift.
    const QString code = KeyCode::forCourse(event, KeyCode::Modifiers::ControlOverShift, courseLanguage.value_or(QString()));
    const std::optional<QString> character
        = CommonFunctionUtil::getLanguageSpecificCharacter(event, courseLanguage);
    if (!character)
        return;
    AnswerFieldModel& field = textEditingController();
    field.typeAtCursor(*character);
    Log::write(QStringLiteral("Text on screen is ") + field.text());
    // A character that the lesson has emptied from the field by then (the answer was taken) is not
    // spoken: it would only cover the next instruction.
    Platform::current().scheduler->singleShot(echoDelayMs_, this,
        [this, code = code.trimmed(), emptiedBefore = fieldsEmptied_] {
            if (fieldsEmptied_ == emptiedBefore)
                playCharacterSoundPressedByUser(code, {});
        });
}

bool WordLessonController::swallowsRelease(const KeyEvent& event)
{
    if (!isControlHeld(event))
        return false;
    return std::find(std::begin(swallowedWithControl), std::end(swallowedWithControl), event.logicalKey)
        != std::end(swallowedWithControl);
}

// ---------------------------------------------------------------- editing keys

bool WordLessonController::onKeyCode(const QString& code)
{
    AnswerFieldModel& field = textEditingController();
    if (code == tabCode) {
        playBeepSound();
        field.requestFocus();
        return false;
    }
    if (code == controlLeftCode || code == controlRightCode) {
        const int offset = field.cursorOffset();
        controlLeftAtStartCount_ = offset == 0 && code == controlLeftCode ? controlLeftAtStartCount_ + 1 : 0;
        if (controlLeftAtStartCount_ >= 2 || offset >= field.text().size()) {
            playBeepSound();
        } else {
            const QString word = wordFrom(field.text(), offset);
            Log::write(QStringLiteral("This text is being readen by tts ") + word);
            speakTextDueToControlNavigationPressed(word);
        }
        // No shortcut, evaluation or saved cursor after a word jump.
        return true;
    }
    leftArrowAtStartCount_ = field.cursorOffset() == 0 && code == leftCode ? leftArrowAtStartCount_ + 1 : 0;
    if (leftArrowAtStartCount_ >= 2)
        playBeepSound();
    else if (code == leftCode || code == rightCode)
        speakTextAfterCurrentCursorPosition();
    if (Constants::getCurrentCourseLanguage()) {
        if (code == backspaceCode)
            backspace();
        else if (code == deleteCode)
            deleteForward();
    }
    return false;
}

void WordLessonController::backspace()
{
    AnswerFieldModel& field = textEditingController();
    const int index = savedCursorOffset_ - 1;
    Log::write(QStringLiteral("Backspace is pressed by user at index :- ") + QString::number(index));
    if (index < 0 || index >= field.typedCharacters().size())
        return;
    const QString removed = field.typedCharacters().at(index);
    QStringList entries = field.typedCharacters();
    entries.removeAt(index);
    // The field deleted by itself on key-down; its text is written again from the typed entries.
    field.setTyped(entries, index);
    playCharSoundDeletedByEditingKeys(removed == QLatin1String(" ") ? QStringLiteral("space") : removed);
    Log::write(QStringLiteral("Text on screen after backspace is ") + field.text());
}

void WordLessonController::deleteForward()
{
    AnswerFieldModel& field = textEditingController();
    Log::write(field.text());
    QStringList vanished = field.typedCharacters();
    QStringList entries;
    for (const QChar unit : field.text().trimmed()) {
        const QString entry(unit);
        Log::write(entry);
        entries << entry;
        vanished.removeOne(entry);
    }
    // The field deleted by itself; the typed entries follow its text, which stays as it is.
    field.replaceTypedKeepingText(entries);
    const QString removed = vanished.join(QString());
    playCharSoundDeletedByEditingKeys(removed == QLatin1String(" ") ? QStringLiteral("space") : removed);
}

bool WordLessonController::actsAtOnce(const QString& code)
{
    // Any key that gets this far ends a spelling in progress.
    sound().stop(globalSpellWordPlayer_);
    if (code != f7Code)
        return false;
    spellExpectedWord();
    return true;
}

void WordLessonController::spellExpectedWord()
{
    if (!viewState().subTask)
        return;
    // A fresh player: the spelling before it ends with its player.
    globalSpellWordPlayer_ = sound().renewPlayer(globalSpellWordPlayer_);
    ShortcutKeyImplementation().spellWord(nullptr, viewState().subTask->expectedInput.trimmed(),
        [this] { setTimerForIdleScenario(); }, globalSpellWordPlayer_);
}

void WordLessonController::onReleaseHandled()
{
    savedCursorOffset_ = textEditingController().cursorOffset();
}

// ---------------------------------------------------------------- speech of the field

void WordLessonController::playCharSoundDeletedByEditingKeys(const QString& text)
{
    QString spoken = text;
    QString recording;
    for (const auto& row : Constants::otherMasterCharactersTableData) {
        if (row.symbol == text) {
            spoken = row.translatedCharacter;
            recording = row.translatedAudio;
            break;
        }
    }
    AudioPlayer* player = characterAudioPLayer();
    if (!recording.isEmpty() && sound().playFile(player, Constants::getCharacterAudioFilePath(), recording))
        return;
    SpeechRequest request;
    request.text = spoken;
    request.style = SpeechStyle::plain;
    request.pitch = 1.0;
    request.rate = spoken.size() < 4 ? 0.3 : 0.5;
    request.punctuationByName = true;
    request.rememberForRepeat = false;
    sound().speak(std::move(request));
}

void WordLessonController::speakTextDueToControlNavigationPressed(const QString& word)
{
    SpeechRequest request;
    request.text = word;
    request.style = SpeechStyle::plain;
    request.characterLocale = true;
    request.punctuationByName = true;
    request.rememberForRepeat = false;
    sound().speak(std::move(request));
}

QString WordLessonController::wordFrom(const QString& text, int offset)
{
    QString word;
    for (qsizetype i = qMax(0, offset); i < text.size(); ++i) {
        if (text.at(i) == u' ' && !word.isEmpty())
            break;
        word += text.at(i);
    }
    return word.trimmed();
}

// ---------------------------------------------------------------- answers and advancing

void WordLessonController::emptyField()
{
    textEditingController().setTyped({}, 0);
    ++fieldsEmptied_;
}

void WordLessonController::onWrong()
{
    textEditingController().requestFocus();
}

void WordLessonController::afterRightAnswer()
{
    textEditingController().clearTyped();
    savedCursorOffset_ = 0;
}

void WordLessonController::afterWrongAnswer()
{
    // The learner types the word again from the start.
    emptyField();
}

void WordLessonController::onSubTaskShown()
{
    // Whatever was typed while the success message played goes with the sub-task it answered.
    emptyField();
}

void WordLessonController::onAdvancing(Advance advance)
{
    textEditingController().requestFocus();
    if (advance == Advance::end)
        emptyField();
}
