/*
 * Judges keys for a lesson whose sub-tasks may want one press or two, checking the press count
 * before the shared expected-key judge sees the key.
 */
#include "home/presentation/logic/lesson_type_based_controller/help_type_controller/help_controller.h"

#include <utility>

HelpController::HelpController(
    const UseCases& useCases, QObject* parent)
    : AcquaintanceController(typeCounters(), useCases,
        lessonTraits(), LessonPolicies {.judge = this}, parent)
{
    // Started here because the runner holds this object as its judge, and the KeyJudge part is
    // built only after AcquaintanceController.
    init();
}

LessonCounters& HelpController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

LessonRunnerTraits HelpController::lessonTraits()
{
    LessonRunnerTraits traits = restingFamilyTraits();
    traits.shortcutKeys = ShortcutKeys::skipOnly;
    traits.judgedReleases = JudgedReleases::allKeys;
    traits.everyDoublePressIsAnswer = true;
    traits.instructionsDelayMs = 0;
    traits.lastSubLessonCompletesLesson = false;
    traits.keySoundFailureLog = QStringLiteral(
        "Exception accur in playing charcater audio in showKeySymbolWithSoundOnScreen in keyacquaintance controller");
    return traits;
}

Verdict HelpController::judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask,
    const LessonCounters& counters, const QString& courseLanguage) const
{
    Verdict verdict;
    // A keystrokesCount of "2" with one press skips the key comparison and leaves the default
    // verdict; an empty or non-numeric count goes on to the comparison.
    if (!subTask || !missesKeystrokeCount(*subTask, key.pressCount))
        verdict = expectedKey().judge(key, subTask, counters, courseLanguage);
    // Tried again as often as needed.
    verdict.countsAsAttempt = false;
    return verdict;
}
