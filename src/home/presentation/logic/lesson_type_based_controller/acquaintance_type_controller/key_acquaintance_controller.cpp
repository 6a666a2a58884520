/*
 * Runs a lesson in which the learner releases each key of a group, in any order, and sees every
 * accepted key drawn as it comes. When a sub-task is shown, its group is looked up and the list of
 * released keys is emptied. judge() then decides whether a release completes the group, while
 * onJudged() draws, beeps and records. The group and the released keys are static, so all
 * instances share them. Drawn keys and the F10 note reach the screen through republish(), whose
 * pending fields onViewStatePublishing() merges into the view state.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/key_acquaintance_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/scheduler.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "core/util/kecode_mapping_german.h"
#include "core/util/keycode_mapping.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/logic/sound/sound_desk.h"

#include <utility>

namespace {

// Key codes are decimal numbers kept as text, so they are matched as strings.
const QString f4Code = QStringLiteral("4294969348");
const QString f10Code = QStringLiteral("4294969354");
const QString enterCode = QStringLiteral("4294967309");
const QString deleteCode = QStringLiteral("4294967423");
const QString backslashCode = QStringLiteral("92");
const QString germanBackslashCode = QStringLiteral("458801");

} // namespace

// sound() is reached through the base, so the beep player can be created only once the base is
// built. The F10 note is picked here once, and a later change of course language does not alter
// it. init() comes last, when the members that the hooks use exist.
KeyAcquaintanceController::KeyAcquaintanceController(
    const UseCases& useCases, QObject* parent)
    : AcquaintanceController(typeCounters(), useCases,
        lessonTraits(), LessonPolicies {.judge = this, .presentation = this, .keys = this}, parent)
    , f10NoteText_(f10NoteFor(Constants::getCurrentCourseLanguage().value_or(QString())))
    , beepAudioPlayer_(sound().createPlayer())
{
    init();
}

LessonCounters& KeyAcquaintanceController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

LessonRunnerTraits KeyAcquaintanceController::lessonTraits()
{
    // Starts from familyTraits(), not from the resting traits that other acquaintance lessons use,
    // so the rest after a right key is set explicitly below.
    LessonRunnerTraits traits = familyTraits();
    traits.shortcutKeys = ShortcutKeys::none;
    traits.shiftF2Skips = false;
    traits.judgedReleases = JudgedReleases::allKeys;
    traits.evaluationDelayMs = evaluationDelayMs;
    // The last key of a group is drawn and named when it is judged; the right dialog follows.
    traits.rightAnswerSound = RightAnswerSound::none;
    traits.rightDialogDelayMs = restAfterRightKeyMs;
    traits.idleTimerAtAdvance = false;
    traits.subLessonSuccessMessage = false;
    return traits;
}

std::optional<QStringList>& KeyAcquaintanceController::valueCorrespondingToExpectedInput()
{
    static std::optional<QStringList> keys;
    return keys;
}

QStringList& KeyAcquaintanceController::valueCorrespondingToExpectedInputDuplicate()
{
    static QStringList pressed;
    return pressed;
}

std::optional<QStringList> KeyAcquaintanceController::keysOfGroup(const QString& expectedInput,
    const std::optional<QString>& courseLanguage, std::optional<int> deleteKeyRow, std::optional<int> backslashKeyRow)
{
    // A missing language becomes an empty code and, like any code not listed below, ends up with
    // the inscript groups.
    const QString code = courseLanguage.value_or(QString()).trimmed().toUpper();
    const KeyCodeMapping tables;
    QHash<QString, QStringList> groups;
    if (code == QLatin1String("EN_MR") || code == QLatin1String("EN") || code == QLatin1String("EN_HI")
        || code == QLatin1String("EN_KN"))
        groups = tables.keyGroupToKeyCodesMap;
    else if (code == QLatin1String("DE"))
        groups = KeyCodeMappingGerman().keyGroupToKeyCodesMap;
    else
        groups = tables.inscriptKeyGroupToKeyCodesMap;
    const auto found = groups.constFind(expectedInput);
    if (found == groups.constEnd())
        return std::nullopt;
    QStringList keys = found.value();
    const auto groupRow = tables.keyGroupToRowNumberMap.constFind(expectedInput);
    // Row numbers come from the general tables, even for German. With deleteKeyRow 2, a group
    // whose row is 2 gains Delete as one more key to release; an empty position equals no row and
    // adds nothing. A group without a row number stays as it is. The list is a copy, so the tables
    // are not changed.
    if (groupRow != tables.keyGroupToRowNumberMap.constEnd()) {
        if (deleteKeyRow == groupRow.value())
            keys << deleteCode;
        if (backslashKeyRow == groupRow.value())
            keys << (code == QLatin1String("DE") ? germanBackslashCode : backslashCode);
    }
    return keys;
}

QString KeyAcquaintanceController::f10NoteFor(const QString& courseLanguage)
{
    static const QHash<QString, QString> notes {
        {QStringLiteral("hi"),
            QStringLiteral("F10 विंडोज़ की एक महत्वपूर्ण Key है। इसे दबाने से कीबोर्ड ब्लॉक हो सकता है। इसे अनब्लॉक करने के लिए, "
                           "F10 की दोबारा दबाएं, और फिर आगे दिए गए Task को पूरा करें।")},
        {QStringLiteral("mr"),
            QStringLiteral("F10 हि एक महत्त्वाची की आहे. ही की दाबल्यावर कीबोर्ड ब्लॉक होऊ शकतो. कीबोर्डला अनब्लॉक करण्यासाठी, "
                           "F10 की परत एकदा दाबा  आणि पुढे दिला गेलेला Task पूर्ण करा")},
        {QStringLiteral("en_mr"),
            QStringLiteral("F10 हि एक महत्त्वाची key आहे. ही key दाबल्यावर keyboard ब्लॉक होऊ शकतो. कीबोर्डला अनब्लॉक करण्यासाठी, "
                           "F10 key परत एकदा दाबा आणि पुढे दिला गेलेला Task पूर्ण करा")},
        {QStringLiteral("en"),
            QStringLiteral("F10 is an important key. When you press it, the keyboard is blocked. To unblock the keyboard, "
                           "press any other key except the keys in Row 1 on the keyboard and complete the given task.")},
        {QStringLiteral("de"),
            QStringLiteral("F10 ist eine wichtige Taste. Wenn Sie sie drücken, wird die Tastatur gesperrt. Um die Tastatur zu "
                           "entsperren, drücken Sie eine andere Taste außer den Tasten in der ersten Reihe der Tastatur und "
                           "führen Sie die gegebene Aufgabe aus.")},
        {QStringLiteral("en_hi"),
            QStringLiteral("F10 विंडोज़ की एक महत्वपूर्ण Key है। इसे दबाने से कीबोर्ड ब्लॉक हो जाता है। इसे अनब्लॉक करने के लिए, "
                           "कीबोर्ड की Row 1 की Keys को छोड़कर, किसी अन्य Key को दबाएं, और दिए गए Task को पूरा करें।")},
        {QStringLiteral("en_kn"),
            QStringLiteral("F10 ಒಂದು ಪ್ರಮುಖ ಕೀಲಿಯಾಗಿದೆ. ನೀವು ಅದನ್ನು ಒತ್ತಿದಾಗ, ಕೀಬೋರ್ಡ್ ನಿರ್ಬಂಧಿಸಲ್ಪಡುತ್ತದೆ. ಕೀಬೋರ್ಡ್ ಅನ್ನು "
                           "ಅನಿರ್ಬಂಧಿಸಲು, ಕೀಬೋರ್ಡ್\u200Cನಲ್ಲಿ ಸಾಲು 1 ರಲ್ಲಿರುವ ಕೀಲಿಗಳನ್ನು ಹೊರತುಪಡಿಸಿ ಬೇರೆ ಯಾವುದೇ ಕೀಲಿಯನ್ನು ಒತ್ತಿ ಮತ್ತು "
                           "ನೀಡಿರುವ ಕಾರ್ಯವನ್ನು ಪೂರ್ಣಗೊಳಿಸಿ.")},
    };
    // The keys above are lower case, so the argument is trimmed and lowered first: " EN_MR " finds
    // the en_mr note, and an unlisted language gives an empty string.
    return notes.value(courseLanguage.trimmed().toLower());
}

std::pair<QString, QString> KeyAcquaintanceController::symbolAndFontOf(
    const QString& keyCode, const QString& keyName, const QString& courseLanguage)
{
    const KeyCodeMapping english;
    // The general tables serve every course here. A symbol wins over a name, and keyName is used
    // only when the table has no name for the code. The font turns on en_mr alone: "en" and
    // "en_hi" get the plain orientation font.
    if (const auto symbol = english.keyCodeToKeySymbolMap.constFind(keyCode); symbol != english.keyCodeToKeySymbolMap.constEnd())
        return {symbol.value(), specialKeyFontFamily};
    const QString text = english.keyCodeToKeyNameMap.value(keyCode).value_or(keyName);
    return {text,
        courseLanguage.trimmed().toLower() == QLatin1String("en_mr") ? englishOrientationFontFamily : orientationFontFamily};
}

bool KeyAcquaintanceController::isFreeStep() const
{
    const LessonViewState& state = LessonRunner::viewState();
    return state.subTask && state.subTask->expectedInput == allKeysGroup;
}

void KeyAcquaintanceController::getValueCorrespondingToExpectedInput()
{
    const LessonViewState& state = LessonRunner::viewState();
    if (!state.subTask)
        return;
    const LocalSfStorage storage;
    // Without a matching group this becomes nullopt: judge() then never completes the sub-task,
    // and takesDoublePress() lets a double F4 through.
    valueCorrespondingToExpectedInput() = keysOfGroup(state.subTask->expectedInput, Constants::getCurrentCourseLanguage(),
        storage.getDeleteKeyRowPosition(), storage.getBackSlashKeyRowPosition());
    // A new group must start with an empty list, or keys released in the previous sub-task would
    // count towards this one.
    valueCorrespondingToExpectedInputDuplicate().clear();
}

Verdict KeyAcquaintanceController::judge(
    const JudgedKey& key, const std::optional<SubTaskTableData>&, const LessonCounters&, const QString&) const
{
    // Nothing here is a wrong answer: a key is either the last one of its group, or no answer at all.
    Verdict verdict;
    verdict.judged = false;
    const std::optional<QStringList>& accepted = valueCorrespondingToExpectedInput();
    // The free step always leaves here, so releasing keys can never complete it; it ends through
    // endFreeStep().
    if (!accepted || isFreeStep() || !accepted->contains(key.code))
        return verdict;
    // Works on a copy, because recording is left to onJudged() and judging must change nothing.
    // The list holds accepted codes only, each once, so equal sizes mean a complete group. With
    // three accepted keys and two recorded, the third gives 3 == 3 and a right verdict, while
    // repeating a recorded key leaves 2 against 3. A group must list each code once, or the sizes
    // would never match.
    QStringList pressed = valueCorrespondingToExpectedInputDuplicate();
    if (!pressed.contains(key.code))
        pressed << key.code;
    if (pressed.size() == accepted->size()) {
        verdict.judged = true;
        verdict.isRight = true;
    }
    return verdict;
}

void KeyAcquaintanceController::onJudged(const JudgedKey& key, const Verdict&)
{
    const std::optional<QStringList>& accepted = valueCorrespondingToExpectedInput();
    if (!accepted) {
        Log::write(QStringLiteral("valueCorrespondingToExpectedInput is null"));
        return;
    }
    const bool listed = accepted->contains(key.code);
    // Comes before the free step is split off, so accepted keys are drawn and named there too. A
    // key released again is also drawn again, although it is recorded only once.
    if (listed)
        showKeySymbolWithSoundOnScreen(key.code);
    if (isFreeStep()) {
        if (!listed)
            playBeepSound();
        return;
    }
    if (!listed) {
        Log::write(QStringLiteral("Wrong key pressed by user So, Beep sound played"));
        playBeepSound();
        return;
    }
    // A reference this time: what is added here is what later calls of judge() count.
    QStringList& pressed = valueCorrespondingToExpectedInputDuplicate();
    if (!pressed.contains(key.code)) {
        Log::write(QStringLiteral("Correct key pressed by user"));
        pressed << key.code;
    }
}

void KeyAcquaintanceController::showKeySymbolWithSoundOnScreen(const QString& keyCode)
{
    const std::optional<QString> keyName = keyNameOf(keyCode);
    // No new sound starts on this path, so the recording still playing is stopped and the
    // evaluation is ended here.
    if (!keyName) {
        sound().stop(characterAudioPLayer());
        InputFlags::endEvaluation();
        return;
    }
    // The empty second argument leaves the F10 note as it is, shown or hidden.
    republish(symbolAndFontOf(keyCode, *keyName, courseLanguageLower()), std::nullopt);
    playCharacterSoundPressedByUser(keyCode, {});
}

void KeyAcquaintanceController::playBeepSound()
{
    // This wait comes on top of the delay before judging, so a wrong key beeps about 200 + 300 =
    // 500 ms after its release. The player may have been released in the meantime, which is why it
    // is tested when the timer fires and not before.
    Platform::current().scheduler->singleShot(beepDelayMs, this, [this] {
        if (SoundDesk::isReleased(beepAudioPlayer_))
            return;
        sound().playAsset(beepAudioPlayer_, QStringLiteral("sound/beep.mp3"));
    });
}

void KeyAcquaintanceController::onReleased(const QString& code)
{
    // The note goes on with F10 and off with the next other key, blocked or not.
    if (code == f10Code) {
        isF10NoteShown_ = true;
        republish(std::nullopt, true);
        // Spoken then whatever happens meanwhile.
        Platform::current().scheduler->singleShot(f10NoteDelayMs, this, [this] { speakInsForF10key(true); });
        return;
    }
    // Only the first other key after F10 gets past this test. It hides the note and stops the
    // speech, and the keys after it return here at once.
    if (!isF10NoteShown_)
        return;
    isF10NoteShown_ = false;
    republish(std::nullopt, false);
    speakInsForF10key(false);
}

void KeyAcquaintanceController::speakInsForF10key(bool speak)
{
    // Speech is stopped in both cases: the note must not overlap what is being spoken, and hiding
    // it must silence it.
    sound().stopSpeech();
    if (!speak)
        return;
    SpeechRequest note;
    note.text = f10NoteText_;
    note.style = SpeechStyle::plain;
    note.rate = 0.5;
    note.rememberForRepeat = false;
    sound().speak(std::move(note));
}

// Every path returns true, so a double press of any key counts as taken here. While a sub-task
// with a known group is on screen in a success state, a double F4 is only logged.
bool KeyAcquaintanceController::takesDoublePress(const QString& code)
{
    if (isFreeStep() && Constants::getCurrentCourseLanguage() && code == enterCode) {
        Log::write(QStringLiteral("space is double tapped"));
        endFreeStep();
        return true;
    }
    // Without a group to finish the lesson has no other way out.
    if (code == f4Code && (!LessonRunner::viewState().isSuccess || !valueCorrespondingToExpectedInput())) {
        shortcutFor(code).onShortCutKeyPressedByUser();
        return true;
    }
    Log::write(QStringLiteral("Other key not space is double tapped"));
    return true;
}

void KeyAcquaintanceController::endFreeStep()
{
    // The keyboard is detached before the save begins, so further keys do not act on a lesson that
    // is ending. The next lesson is opened from the callback given to the save.
    detachKeyboard();
    disposeAudioObject();
    // The free step closes the lesson, whatever would have followed it.
    const SubLessonTableData row = Constants::subLessonList.value(Constants::currentSubLessonIndex);
    CommonFunctionUtil(useCases()).saveCurrentUserProgressOnServerAndDatabase(
        true, row.serverId, 0, 0, 0, false, this, [this] { moveToNextLessonOnCompletionOfCurrentLesson(); });
}

void KeyAcquaintanceController::republish(std::optional<std::pair<QString, QString>> symbol, std::optional<bool> showF10Note)
{
    LessonViewState next = LessonRunner::viewState();
    if (symbol) {
        // Drawing a key also clears the success flags and text, so that the key does not appear
        // together with an earlier success message.
        next.isInitialised = true;
        next.isSuccess = true;
        next.showSubTaskInfoSuccess = false;
        next.showSubLessonInfoSuccess = false;
        next.subLessonInfoSuccessText.clear();
    }
    pendingSymbol_ = std::move(symbol);
    pendingF10Note_ = showF10Note;
    // The flag is up only during this one call, so publishViewState() has to reach
    // onViewStatePublishing() before it returns. Otherwise the pending values would miss the
    // branch that reads them.
    republishing_ = true;
    publishViewState(std::move(next));
    republishing_ = false;
}

void KeyAcquaintanceController::onViewStatePublishing(const LessonViewState& state)
{
    KeyAcquaintanceViewState next;
    static_cast<LessonViewState&>(next) = state;
    if (republishing_) {
        // The exchange empties each pending value as it is read, so it serves one publication
        // only. A value that was not given keeps what is on screen: drawing a key leaves the note
        // alone, and toggling the note leaves the drawn key alone.
        const std::optional<std::pair<QString, QString>> symbol = std::exchange(pendingSymbol_, std::nullopt);
        next.keySymbolText = symbol ? std::optional(symbol->first) : viewState_.keySymbolText;
        next.fontFamily = symbol ? std::optional(symbol->second) : viewState_.fontFamily;
        next.showF10Note = std::exchange(pendingF10Note_, std::nullopt).value_or(viewState_.showF10Note);
    } else if (state.isInitialised && !state.isLoading && state.isSuccess) {
        next.showF10Note = viewState_.showF10Note;
        // A success text keeps the key drawn last; a new sub-task starts without one.
        if (state.showSubTaskInfoSuccess) {
            next.keySymbolText = viewState_.keySymbolText;
            next.fontFamily = viewState_.fontFamily;
        }
    }
    viewState_ = std::move(next);
}
