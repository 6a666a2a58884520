#pragma once

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_runner.h"

using WordNavigationTestViewState = LessonViewState;

// The word navigation test: each task's preloaded text fills the field (trimmed for the first task;
// a later task's pieces, split at "|", joined by "।" and a line break), the cursor at the first
// sub-task's starting position. The learner moves the cursor by word and by character; Enter judges
// it right within one code unit of the expected position. Control+Right speaks the next word,
// Control+Left the word before the cursor (moving the cursor to its start); after any other key the
// word at the cursor is spoken when a word starts there, else Left and Right speak the syllable
// after it. Nothing is typed, and every key but Enter, Right and Shift+Left sets the task's text
// back as stored. Control wins over Shift in key codes. F7 spells nothing; the success text shows
// above and below the field.
class WordNavigationTestController final : public TestRunner {
    Q_OBJECT
public:
    WordNavigationTestController(const UseCases& useCases, QObject* parent = nullptr);

    // Kept from one screen of this test to the next.
    static LessonCounters& typeCounters();

    // ".", ",", "!", "?", ";", ":", brackets of three kinds, both quotation marks and "-".
    static bool isPunctuation(QChar c);
    void speakNextWord();
    void speakPreviousWord();
    // Speaks a word on a fresh engine, with no voice of its own.
    void speakWord(const QString& word);

protected:
    Verdict judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask, const LessonCounters& counters,
        const QString& courseLanguage) const override;
    void onKeyDown(const KeyEvent&) override {}
    bool swallowsRelease(const KeyEvent&) override { return false; }
    bool onKeyCode(const QString& code) override;
    void onSubTaskShown() override;

private:
    // What a key says once the text is set back: the word starting at the cursor, or for Left and
    // Right the syllable after it.
    void speakAfterKey(const QString& code, int cursor);
};
