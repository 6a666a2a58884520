/*
 * Judges a sentence by the field's text alone, whichever key submitted it, and decides which key
 * events go on to the platform.
 */
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/sentence_practice_controller.h"

#include "core/util/constant.h"
#include "core/util/key_code.h"

SentencePracticeController::SentencePracticeController(const UseCases& useCases, QObject* parent)
    : WordLessonController(typeCounters(), useCases, parent)
{
    init();
}

LessonCounters& SentencePracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

Verdict SentencePracticeController::judge(
    const JudgedKey&, const std::optional<SubTaskTableData>& subTask, const LessonCounters&, const QString&) const
{
    return judgeTextExactly(subTask);
}

// The label test comes first and holds in every course: in "en" the key-down of a letter stays
// here, while its key-up goes on. With no current course nothing goes on.
bool SentencePracticeController::passesOn(const KeyEvent& event)
{
    // The typing step takes every key-down of a key with a one-character label.
    if (event.isDown() && KeyCode::hasOneCharacterLabel(event))
        return false;
    const std::optional<QString> course = Constants::getCurrentCourseLanguage();
    if (!course)
        return false;
    const QString code = course->toLower();
    return code == QLatin1String("en_mr") || code == QLatin1String("en") || code == QLatin1String("en_hi");
}

void SentencePracticeController::afterWrongAnswer()
{
    // onWrong() does nothing, so the wrong text stays in the field until this step clears it.
    textEditingController().requestFocus();
    emptyField();
}
