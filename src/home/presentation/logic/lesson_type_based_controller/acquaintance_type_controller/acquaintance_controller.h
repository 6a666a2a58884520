#pragma once

#include "home/presentation/logic/lesson_type_based_controller/lesson_runner.h"

#include <QString>

#include <optional>

// How an acquaintance lesson reads a sub-task's expected input: the text looked up in the
// character table, then the text looked up among the lower-case key names.
enum class ExpectedInputReading {
    // The trimmed input, then its lower case; an input of blanks names no key.
    trimmed,
    // The input as stored (blanks and letter case kept), then the trimmed lower case.
    asStored,
    // The trimmed lower case in both tables.
    lowerCase,
};

// The acquaintance lessons' rule: right when the released key is the one the expected input names
// in the course's key tables; no wildcard, and a wrong key counts toward the human-help notice.
class AcquaintanceKeyJudge : public KeyJudge {
public:
    explicit AcquaintanceKeyJudge(ExpectedInputReading reading = ExpectedInputReading::trimmed)
        : reading_(reading)
    {
    }
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;

    static std::optional<QString> expectedKeyCode(
        const QString& expectedInput, const QString& courseLanguage, ExpectedInputReading reading);

private:
    ExpectedInputReading reading_;
};

// The acquaintance family: lessons that introduce keys one at a time. They run on the lesson
// runner with what the family shares: no practice marks, no position guidance, no reinforcement
// rounds; a right key sounds before its right dialog; back from the help keys the last
// instruction is repeated after 1 s and the keys return after 2 s. A member adds its own judge,
// picture or timing.
class AcquaintanceController : public LessonRunner {
    Q_OBJECT
public:
    // The traits every member starts from.
    static LessonRunnerTraits familyTraits();
    // For the members that rest 2 s after a right key while its sound plays, then show the right dialog.
    static LessonRunnerTraits restingFamilyTraits();

    static constexpr int restAfterRightKeyMs = 2000;
    static inline const QString keySoundFailureLog = QStringLiteral(
        "Exception occur in playing character audio in showKeySymbolWithSoundOnScreen in keyacquaintance controller");

protected:
    // The family's judge, reading the expected input this way.
    static const KeyJudge& expectedKey(ExpectedInputReading reading = ExpectedInputReading::trimmed);

    AcquaintanceController(LessonCounters& counters, const UseCases& useCases, LessonRunnerTraits traits, LessonPolicies policies,
        QObject* parent);
};
