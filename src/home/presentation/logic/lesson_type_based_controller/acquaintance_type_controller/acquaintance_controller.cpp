/*
 * Works out which key a sub-task's expected input names, compares the released key's code with it,
 * and supplies the settings the acquaintance lessons start from. A lesson passes the traits and a
 * judge to the constructor, which hands both on to the lesson runner. The judges hold nothing but
 * their reading, so one of each kind can serve every lesson.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/acquaintance_controller.h"

#include "core/platform/log.h"
#include "core/platform/typed_log.h"
#include "core/util/key_code.h"

#include <utility>

std::optional<QString> AcquaintanceKeyJudge::expectedKeyCode(
    const QString& expectedInput, const QString& courseLanguage, ExpectedInputReading reading)
{
    const QString trimmedLower = expectedInput.trimmed().toLower();
    // For a stored " A " the two texts looked up are "A" and "a" when trimmed, " A " and "a" as
    // stored, and "a" twice in lower case.
    switch (reading) {
    case ExpectedInputReading::trimmed:
        return KeyCode::forExpectedTexts(expectedInput.trimmed(), trimmedLower, courseLanguage);
    case ExpectedInputReading::asStored:
        return KeyCode::forExpectedTexts(expectedInput, trimmedLower, courseLanguage);
    case ExpectedInputReading::lowerCase:
        return KeyCode::forExpectedTexts(trimmedLower, trimmedLower, courseLanguage);
    }
    return std::nullopt;
}

Verdict AcquaintanceKeyJudge::judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask,
    const LessonCounters&, const QString& courseLanguage) const
{
    Verdict verdict;
    // Without a sub-task or with an empty input no code is looked up: the log shows "null" and the
    // verdict below is wrong for whatever key came.
    if (subTask && !subTask->expectedInput.isEmpty())
        verdict.expectedKeyCode = expectedKeyCode(subTask->expectedInput, courseLanguage, reading_);
    TypedLog::write(QStringLiteral("keycode of expected input is ") + verdict.expectedKeyCode.value_or(QStringLiteral("null"))
        + QStringLiteral(" and keycode of user input is ") + key.code);
    verdict.isRight = verdict.expectedKeyCode && KeyCode::matches(key.code, *verdict.expectedKeyCode);
    return verdict;
}

LessonRunnerTraits AcquaintanceController::familyTraits()
{
    LessonRunnerTraits traits;
    traits.positionGuidance = false;
    traits.reinforcementRounds = false;
    traits.marks = Marks::none;
    traits.helpReturnRepeatMs = 1000;
    traits.helpReturnKeyboardMs = 2000;
    traits.keySoundFailureLog = keySoundFailureLog;
    return traits;
}

LessonRunnerTraits AcquaintanceController::restingFamilyTraits()
{
    // Starts from the family's traits, so a change there reaches the resting lessons too.
    LessonRunnerTraits traits = familyTraits();
    traits.rightAnswerSound = RightAnswerSound::keySoundBesideDelay;
    traits.rightDialogDelayMs = restAfterRightKeyMs;
    return traits;
}

const KeyJudge& AcquaintanceController::expectedKey(ExpectedInputReading reading)
{
    // Function statics: built on the first call and kept until the program ends, so the returned
    // reference outlives the controllers that use it.
    static const AcquaintanceKeyJudge trimmed(ExpectedInputReading::trimmed);
    static const AcquaintanceKeyJudge asStored(ExpectedInputReading::asStored);
    static const AcquaintanceKeyJudge lowerCase(ExpectedInputReading::lowerCase);
    switch (reading) {
    case ExpectedInputReading::asStored:
        return asStored;
    case ExpectedInputReading::lowerCase:
        return lowerCase;
    case ExpectedInputReading::trimmed:
        break;
    }
    return trimmed;
}

AcquaintanceController::AcquaintanceController(LessonCounters& counters, const UseCases& useCases, LessonRunnerTraits traits, LessonPolicies policies, QObject* parent)
    : LessonRunner(counters, useCases, std::move(traits),
        policies, parent)
{
}
