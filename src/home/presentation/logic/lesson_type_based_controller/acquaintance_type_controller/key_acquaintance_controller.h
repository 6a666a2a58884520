#pragma once

#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/acquaintance_controller.h"
#include "home/presentation/view_state/lesson_type_based_viewstate/key_acquaintance_view_state.h"

#include <QStringList>

#include <optional>

// The key acquaintance: each sub-task names a group of keys (a keyboard row, the function keys,
// Escape). Every key of the group that is released is drawn large and named; any other key
// beeps. Once each key of the group has been released, the right dialog follows 2 s later and the
// lesson moves on. "All the keys on the keyboard" is free exploration: every key is named, nothing
// is counted, and a double Enter ends the lesson. There are no shortcut keys and no wrong answers;
// every release is judged 200 ms after it. F10 shows and speaks a note on that key.
class KeyAcquaintanceController final : public AcquaintanceController,
                                        private KeyJudge,
                                        private LessonPresentation,
                                        private LessonKeys {
    Q_OBJECT
public:
    static constexpr int evaluationDelayMs = 200;
    static constexpr int beepDelayMs = 300;
    static constexpr int f10NoteDelayMs = 2000;
    static inline const QString allKeysGroup = QStringLiteral("All the keys on the keyboard");
    static inline const QString specialKeyFontFamily = QStringLiteral("SpecialKey");
    static inline const QString orientationFontFamily = QStringLiteral("Orientation");
    static inline const QString englishOrientationFontFamily = QStringLiteral("Orientation_English");

    KeyAcquaintanceController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this lesson type to the next, with the accepted keys of the sub-task.
    static LessonCounters& typeCounters();
    static LessonRunnerTraits lessonTraits();
    // The keys the current sub-task accepts (none: its expected input names no group), and those
    // of them released so far, each once.
    static std::optional<QStringList>& valueCorrespondingToExpectedInput();
    static QStringList& valueCorrespondingToExpectedInputDuplicate();

    const KeyAcquaintanceViewState& viewState() const { return viewState_; }
    // The note on F10 in the course language ("" for a course without one).
    const QString& f10NoteText() const { return f10NoteText_; }

    // The keys of a group in a course (the group table chosen by the upper-case course code), with
    // Delete and the backslash key added to the row the learner gave for them.
    static std::optional<QStringList> keysOfGroup(const QString& expectedInput, const std::optional<QString>& courseLanguage,
        std::optional<int> deleteKeyRow, std::optional<int> backslashKeyRow);
    // The note on F10 for a course language (any case), "" when it has none.
    static QString f10NoteFor(const QString& courseLanguage);
    // How a key is drawn: its symbol in "SpecialKey", else its name in the orientation font.
    static std::pair<QString, QString> symbolAndFontOf(const QString& keyCode, const QString& keyName, const QString& courseLanguage);

    // Draws the key and names it (its recording, else its spoken name); a key without a name is
    // neither drawn nor named.
    void showKeySymbolWithSoundOnScreen(const QString& keyCode);
    void getValueCorrespondingToExpectedInput();

private:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    void onViewStatePublishing(const LessonViewState& state) override;
    void onSubTaskShown() override { getValueCorrespondingToExpectedInput(); }
    void onJudged(const JudgedKey& key, const Verdict& verdict) override;
    void onReleased(const QString& code) override;
    bool takesDoublePress(const QString& code) override;

    bool isFreeStep() const;
    void playBeepSound();
    void speakInsForF10key(bool speak);
    // Publishes the runner's state again with the key drawn, or the note shown or hidden.
    void republish(std::optional<std::pair<QString, QString>> symbol, std::optional<bool> showF10Note);
    void endFreeStep();

    KeyAcquaintanceViewState viewState_;
    QString f10NoteText_;
    bool isF10NoteShown_ = false;
    AudioPlayer* beepAudioPlayer_;
    // What the next publication changes; every other publication keeps or clears as its kind says.
    bool republishing_ = false;
    std::optional<std::pair<QString, QString>> pendingSymbol_;
    std::optional<bool> pendingF10Note_;
};
