/*
 * Picks the font family for the expected key and hands it on with the view state. Showing a
 * sub-task calls addFontImageToScreen(), which parks the family in pendingFontFamily_ and
 * publishes the sub-task once more; onViewStatePublishing() then moves the family into this
 * class's own viewState_. A publication that does not come this way carries no family.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_without_kana_matra_practice_controller.h"

#include "core/util/kecode_mapping_german.h"
#include "core/util/keycode_mapping.h"

#include <utility>

CharacterWithoutKanaMatraPracticeController::CharacterWithoutKanaMatraPracticeController(
    const UseCases& useCases, QObject* parent)
    : LessonRunner(typeCounters(), useCases,
        LessonRunnerTraits {.feedbackFailure = FeedbackFailure::afterSpokenMessage}, LessonPolicies {.presentation = this}, parent)
{
    init();
}

LessonCounters& CharacterWithoutKanaMatraPracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

QString CharacterWithoutKanaMatraPracticeController::fontFamilyFor(
    const QString& expectedInput, const QString& courseLanguage)
{
    // An exact lookup: an input known only in another letter case is drawn as plain text.
    const QString trimmed = expectedInput.trimmed();
    // Two lookups decide: the input gives a key code, and the key code must have a symbol. An
    // input that fails either one gets the plain family.
    const QHash<QString, QString> characters = courseLanguage == QLatin1String("de")
        ? KeyCodeMappingGerman().characterToKeyCodeMap
        : KeyCodeMapping(courseLanguage).characterToKeyCodeMap;
    const auto found = characters.constFind(trimmed);
    if (found != characters.constEnd() && KeyCodeMapping().keyCodeToKeySymbolMap.contains(found.value()))
        return specialKeyFontFamily;
    return plainFontFamily;
}

void CharacterWithoutKanaMatraPracticeController::addFontImageToScreen()
{
    // The runner's state is asked for by class name because viewState() of this class hides it.
    const LessonViewState& current = LessonRunner::viewState();
    const QString family = current.subTask ? fontFamilyFor(current.subTask->expectedInput, courseLanguageLower())
                                           : plainFontFamily;
    LessonViewState next;
    next.isInitialised = true;
    next.isSuccess = true;
    next.task = current.task;
    next.subTask = current.subTask;
    next.showReinforcementText = current.showReinforcementText;
    next.reinforcementText = current.reinforcementText;
    // Must be set before publishing, which is when onViewStatePublishing() reads it.
    pendingFontFamily_ = family;
    publishViewState(std::move(next));
}

void CharacterWithoutKanaMatraPracticeController::onViewStatePublishing(const LessonViewState& state)
{
    CharacterWithoutKanaMatraPracticeViewState next;
    static_cast<LessonViewState&>(next) = state;
    // Taking the family also clears it, so the next publication does not repeat it.
    next.fontFamily = std::exchange(pendingFontFamily_, std::nullopt);
    viewState_ = std::move(next);
}
