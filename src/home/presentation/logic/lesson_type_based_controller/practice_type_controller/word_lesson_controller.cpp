#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_controller.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/typed_log.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/input_flags.h"
#include "core/util/kecode_mapping_german.h"
#include "core/util/key_code.h"
#include "core/util/keycode_mapping.h"

#include <algorithm>

namespace {

const QString tabCode = QString::number(LogicalKeys::tab);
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
    , editing_(textEditingController(),
          {.beep = [this] { playBeepSound(); },
              .readAtCursor = [this] { speakTextAfterCurrentCursorPosition(); },
              .readWord = [this](const QString& word) { speakTextDueToControlNavigationPressed(word); },
              .sayRemoved = [this](const QString& removed) { playCharSoundDeletedByEditingKeys(removed); },
              .sayRemovedByBackspace = [this](const QString& removed) { speakRemovedByBackspace(removed); }})
    , globalSpellWordPlayer_(sound().createPlayer())
{
    textEditingController().requestFocus();
}

// ---------------------------------------------------------------- judging

Verdict WordLessonController::judgeTextExactly(const std::optional<SubTaskTableData>& subTask) const
{
    Verdict verdict;
    if (!subTask) {
        verdict.judged = false;
        return verdict;
    }
    verdict.isRight = subTask->expectedInput.trimmed() == textEditingController().text();
    return verdict;
}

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
    TypedLog::write(QStringLiteral("Text on screen is ") + field.text());
    // A character that the lesson has emptied from the field by the time its turn comes (the
    // answer was taken) is not spoken: it would only cover the next instruction. Nor is one typed
    // while a judgement's dialog is open: it goes with the judged answer when the dialog closes,
    // and its sound would close it.
    Platform::current().scheduler->singleShot(echoDelayMs_, this,
        [this, code = code.trimmed(), emptiedBefore = fieldsEmptied_] {
            sayTypedCharacter(code, [this, emptiedBefore] {
                return fieldsEmptied_ == emptiedBefore && !InputFlags::isEvaluationRunning();
            });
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
    // Tab beeps and gives the field its focus back, then goes on as any key (it ends a run of
    // Lefts at the start).
    if (code == tabCode) {
        playBeepSound();
        textEditingController().requestFocus();
    }
    // No shortcut, evaluation or saved cursor after a word jump.
    if (controlArrowStep(code))
        return true;
    arrowStep(code);
    editingStep(code);
    return false;
}

bool WordLessonController::speakNavigationKey(const QString& code)
{
    if (controlArrowStep(code))
        return true;
    arrowStep(code);
    return false;
}

void WordLessonController::editingStep(const QString& code)
{
    // The field deleted by itself on key-down; the typed entries are what counts.
    if (!Constants::getCurrentCourseLanguage())
        return;
    if (code == backspaceCode)
        backspace();
    else if (code == deleteCode)
        deleteForward();
}

void WordLessonController::speakRemovedByBackspace(const QString& removed)
{
    playCharSoundDeletedByEditingKeys(removed);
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
    // One of the lesson's voices: a newer sound of the lesson (the success message after Enter)
    // cuts the spelling rather than sounding over it.
    ShortcutKeyImplementation spelling;
    spelling.spellingVoice.play = [this, player = globalSpellWordPlayer_](const QString& path) {
        sound().playPath(player, path);
    };
    spelling.spellingVoice.speak = [this, player = globalSpellWordPlayer_](const QString& text) {
        SpeechRequest step;
        step.text = text;
        step.style = SpeechStyle::plain;
        step.language = ShortcutKeyImplementation::spellingLocale(CommonFunctionUtil::getCurrentCourseLanguage());
        if (text.size() < 3) {
            step.rate = 0.3;
            step.pitch = 1.0;
        }
        step.rememberForRepeat = false;
        step.logged = false;
        step.player = player;
        sound().speak(std::move(step));
    };
    spelling.spellWord(nullptr, viewState().subTask->expectedInput.trimmed(), [this] { setTimerForIdleScenario(); },
        globalSpellWordPlayer_);
}

void WordLessonController::onReleaseHandled()
{
    editing_.saveCursor();
}

// ---------------------------------------------------------------- speech of the field

void WordLessonController::playCharSoundDeletedByEditingKeys(const QString& text)
{
    const auto [spoken, recording] = SpokenFieldEditing::removedSound(text);
    const auto speakInstead = [this, spoken = spoken] {
        SpeechRequest request;
        request.text = spoken;
        request.style = SpeechStyle::plain;
        request.characterLocale = true;
        request.pitch = 1.0;
        request.rate = spoken.size() < 4 ? 0.3 : 0.5;
        request.punctuationByName = true;
        request.rememberForRepeat = false;
        request.typed = true;
        sound().speak(std::move(request));
    };
    if (recording.isEmpty())
        speakInstead();
    else
        sound().playFile(characterAudioPLayer(), Constants::getCharacterAudioFilePath(), recording, {}, speakInstead);
}

void WordLessonController::speakTextDueToControlNavigationPressed(const QString& word)
{
    sound().speak(SpokenFieldEditing::wordReading(word));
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
    editing_.resetSavedCursor();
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
