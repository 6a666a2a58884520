/*
 * Judges the keys of a character lesson and chooses the picture shown for the expected one. The
 * controller is its own judge and presentation, handing itself to the runner as both policies. A
 * picture is worked out in addFontImageToScreen, parked in pendingPictures_, and merged into this
 * lesson's own view state when onViewStatePublishing runs.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_acquaintance_controller.h"

#include "core/util/kecode_mapping_german.h"
#include "core/util/keycode_mapping.h"

#include <utility>

namespace {

const QString germanSpaceKeyCode = QStringLiteral("458796");
const QString spaceKeyCode = QStringLiteral("32");

bool isGerman(const QString& courseLanguage)
{
    return courseLanguage == QLatin1String("de");
}

} // namespace

CharacterAcquaintanceController::CharacterAcquaintanceController(
    const UseCases& useCases, QObject* parent)
    : AcquaintanceController(typeCounters(), useCases,
        lessonTraits(), LessonPolicies {.judge = this, .presentation = this}, parent)
{
    // Called in the body, once the base and this class's members are built.
    init();
}

LessonRunnerTraits CharacterAcquaintanceController::lessonTraits()
{
    // Runs before the base is constructed, as does typeCounters, so neither may touch the object's
    // state.
    LessonRunnerTraits traits = familyTraits();
    traits.feedbackFailure = FeedbackFailure::afterSpokenMessage;
    traits.disposeLog = QStringLiteral("Char acquaintance audio objects is disposed");
    return traits;
}

LessonCounters& CharacterAcquaintanceController::typeCounters()
{
    // One object for all controllers of this type: a controller made later is given the same
    // counters.
    static LessonCounters counters;
    return counters;
}

bool CharacterAcquaintanceController::usesEnglishPictureFonts() const
{
    const QString language = courseLanguageLower();
    return language == QLatin1String("en_mr") || language == QLatin1String("en") || language == QLatin1String("en_hi")
        || language == QLatin1String("en_kn");
}

Verdict CharacterAcquaintanceController::judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask,
    const LessonCounters& counters, const QString& courseLanguage) const
{
    // The wildcard as written, not trimmed; its wrong keys are not attempts.
    if (subTask && subTask->expectedInput == anyHomeRowKey) {
        // expectedKeyCode stays empty here, since no single key is the right one.
        const QStringList homeRow
            = isGerman(courseLanguage) ? KeyCodeMappingGerman().homeRowKeyCodeList : KeyCodeMapping().homeRowKeyCodeList;
        Verdict verdict;
        verdict.isRight = homeRow.contains(key.code);
        verdict.countsAsAttempt = false;
        return verdict;
    }
    return expectedKey().judge(key, subTask, counters, courseLanguage);
}

CharacterAcquaintanceController::Pictures CharacterAcquaintanceController::picturesFor(
    const std::optional<QString>& expectedInput, const QString& courseLanguage)
{
    std::optional<QString> keyCode;
    if (expectedInput) {
        const QHash<QString, QString> characters = isGerman(courseLanguage)
            ? KeyCodeMappingGerman().characterToKeyCodeMap
            : KeyCodeMapping(courseLanguage).characterToKeyCodeMap;
        // Trimmed but with its letter case kept. An input not in the table leaves keyCode empty,
        // which gives no symbol, no space picture and the hand gesture font.
        if (const auto found = characters.constFind(expectedInput->trimmed()); found != characters.constEnd())
            keyCode = found.value();
    }
    // Symbols and names come from the default mapping for every course, German included; only the
    // code itself depends on the language.
    const KeyCodeMapping english;
    Pictures pictures;
    if (keyCode && english.keyCodeToKeySymbolMap.contains(*keyCode)) {
        pictures.keySymbolText = english.keyCodeToKeySymbolMap.value(*keyCode);
        pictures.fontFamily = specialKeyFontFamily;
    } else {
        if (keyCode)
            pictures.keySymbolText = english.keyCodeToKeyNameMap.value(*keyCode);
        pictures.fontFamily = handGestureFontFamily;
    }
    // The space code differs by course: 458796 for "de", 32 for the others.
    pictures.showSpaceImage = keyCode && *keyCode == (isGerman(courseLanguage) ? germanSpaceKeyCode : spaceKeyCode);
    return pictures;
}

void CharacterAcquaintanceController::addFontImageToScreen()
{
    const LessonViewState& current = LessonRunner::viewState();
    std::optional<QString> expectedInput;
    if (current.subTask)
        expectedInput = current.subTask->expectedInput;
    // A fresh state: only the task and sub-task carry over, and the other fields return to their
    // defaults.
    LessonViewState next;
    next.isInitialised = true;
    next.isSuccess = true;
    next.task = current.task;
    next.subTask = current.subTask;
    // Must be set before publishing, because onViewStatePublishing takes the pictures from here.
    pendingPictures_ = picturesFor(expectedInput, courseLanguageLower());
    publishViewState(std::move(next));
}

void CharacterAcquaintanceController::onViewStatePublishing(const LessonViewState& state)
{
    CharacterAcquaintanceViewState next;
    // Copies the shared fields only; the picture fields keep their defaults unless a branch below
    // fills them.
    static_cast<LessonViewState&>(next) = state;
    // The exchange empties the slot, so a later publish cannot show these pictures again for
    // another sub-task.
    if (std::optional<Pictures> pictures = std::exchange(pendingPictures_, std::nullopt)) {
        next.keySymbolText = pictures->keySymbolText;
        next.fontFamily = pictures->fontFamily;
        next.showSpaceImage = pictures->showSpaceImage;
    } else if (state.isSuccess && state.showSubTaskInfoSuccess) {
        // A success text over the same sub-task: its key stays, the space picture gives way to its symbol.
        next.keySymbolText = viewState_.keySymbolText;
        next.fontFamily = viewState_.fontFamily;
    }
    // Replaced last, as the success branch still reads the previous symbol and font from it.
    viewState_ = std::move(next);
}
