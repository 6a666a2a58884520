#pragma once

#include "home/presentation/logic/lesson_type_based_controller/field_lesson_controller.h"

using WordNavigationPracticeViewState = LessonViewState;

// Moving the cursor through a text by words. The field holds the first task's text for the whole
// sub-lesson and moves its own cursor; every released key is judged at once against the key the
// sub-task names ("LeftArrow" and "RightArrow" ask for the Control+arrow word jumps, the other key
// names for the plain key). A right key keeps the cursor where it went, with a beep when a word
// jump reached the start or the end of the text; a wrong key, and any key while the keyboard is
// blocked, puts the cursor back. Nothing is typed and the text is never put back.
class WordNavigationPracticeController final : public FieldLessonController, protected KeyJudge {
    Q_OBJECT
public:
    WordNavigationPracticeController(const UseCases& useCases, QObject* parent = nullptr);

    static LessonCounters& typeCounters();

    // The last accepted selection: collapsed at 0 at the start, the field's after each right key.
    AnswerFieldModel::Selection currentSelection() const { return currentSelection_; }
    // The field is on the page only when the sub-lesson's first task brings a text.
    bool isAnswerFieldShown() const override { return !firstTaskText_.isEmpty(); }

    // The key code an expected input asks for: the Control+arrow table, then the course's
    // lower-case key names; never the characters.
    static std::optional<QString> expectedKeyCodeOf(const QString& expectedInput, const QString& courseLanguage);

protected:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;

    bool onReleasedWhileBlocked() override
    {
        putSelectionBack();
        return true;
    }
    bool onKeyCode(const QString& code) override;
    void onRight() override;
    int rightDialogWaitMs() const override { return beepsBeforeRightDialog_ ? beepDelayMs : 0; }
    void onWrong() override { putSelectionBack(); }
    void onSubTaskShown() override;

private:
    void putSelectionBack();

    AnswerFieldModel::Selection currentSelection_;
    QString firstTaskText_;
    bool loaded_ = false;
    // The right key reached an edge of the text: the beep comes before the right dialog.
    bool beepsBeforeRightDialog_ = false;
};
