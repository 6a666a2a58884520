#pragma once

#include "core/util/enum_values.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AudioPlayer;
class SpeechEngine;
struct UseCases;

// The function-key shortcuts that every lesson, test, game, summary and welcome screen offers,
// and the letter-by-letter spelling of F7.
//
// The controller of the screen that has the keyboard makes one object for a key release, fills
// in the key code and its own callbacks, and calls one operation. Whatever must happen later
// (the end of a list opened with F10/F11, a spelling step) is a continuation owned by `context`
// (or by the spelling's player), so a controller that goes away takes its continuations along;
// the object itself may be dropped as soon as the call returns.
class ShortcutKeyImplementation {
public:
    using Step = std::function<void()>;

    static inline const QString f4KeyCode = QStringLiteral("4294969348");
    static inline const QString f8KeyCode = QStringLiteral("4294969352");
    static inline const QString f9KeyCode = QStringLiteral("4294969353");
    static inline const QString f10KeyCode = QStringLiteral("4294969354");
    static inline const QString f11KeyCode = QStringLiteral("4294969355");
    // The result with which the games and tests list closes after a double F4 on it.
    static inline const QString exitFromListResult = QStringLiteral("exitfromgtlist");
    // The title of the help lesson in every course language.
    static inline const QString helpLessonTitle = QStringLiteral("2. हेल्प मार्गदर्शक");
    // Names under which the navigator keeps the screens opened here.
    static inline const QString welcomeToSubLessonScreenName = QStringLiteral("WelcomeToSubLEssonScreen");
    static inline const QString gameAndTestTypeLessonListScreenName = QStringLiteral("GameAndTestTypeLessonListScreen");

    QString shortcutKeyCode;
    // Owner of the continuations: the controller (or screen) that made this object.
    const QObject* context = nullptr;
    // The program's use cases (Shift+F2 saves the skipped sub-lesson's progress through them).
    const UseCases* useCases = nullptr;
    Step disposeAudioObject;
    Step stopKeyboardListener;
    Step stopCurrentPlayingAudio;
    Step afterNextPagePopped;             // may be empty
    Step stopTimerAndAudioOfIdleScenario; // may be empty
    // While set, the next completed state of the spelling player advances the spelling by one step.
    bool spellStepPending = true;
    // How a spelling step is heard. Empty: the recording goes straight to the spelling's player and
    // a step without one is spoken on a speech engine of the spelling's own. A screen that keeps one
    // voice at a time gives its own: play(path) plays the recording on the spelling's player,
    // speak(text) speaks the step and marks that player completed at its end.
    struct SpellingVoice {
        std::function<void(const QString& path)> play;
        std::function<void(const QString& text)> speak;
    };
    SpellingVoice spellingVoice;

    // A controller keeps one object with its callbacks filled in and takes a copy per key release.
    ShortcutKeyImplementation forKey(const QString& keyCode) const
    {
        ShortcutKeyImplementation copy = *this;
        copy.shortcutKeyCode = keyCode;
        return copy;
    }

    // Double F4 leaves the lesson, double F8 opens the help lesson, double F9 restarts the lesson,
    // F10 and F11 open the games and the tests list; every other key code does nothing. False when
    // the key did nothing (no help lesson, a list asked for from a lesson started from a list).
    bool onShortCutKeyPressedByUser();
    void exitFromCurrentLesson();
    // False, doing nothing, when the course has no help lesson.
    bool moveToHelpLesson();
    void restartCurrentLesson();
    void stopCurrentPlayingAudios();
    // Shift+F2. moveToNextLessonOnCompletionOfCurrentLesson runs with `screenContext` after the
    // last sub-lesson of the lesson.
    void skipCurrentSublesson(const QObject* screenContext,
        std::function<void(const QObject*)> moveToNextLessonOnCompletionOfCurrentLesson);
    // F7: speaks each blank-separated piece of text and then each of its characters. The spelling
    // lives as long as `player`: it follows the player's completed states and ends when the player
    // is disposed of. beforeEachItem runs before every step.
    void spellWord(SpeechEngine* tts, const QString& text, Step beforeEachItem, AudioPlayer* player);

    // The steps of a spelling: each piece between single blanks, then its characters one by one.
    static QStringList spellingSteps(const QString& text);
    // The language of the spelling's fallback speech for a course language.
    static QString spellingLocale(const std::optional<QString>& courseLanguage);

private:
    bool openLessonList(LessonListCategory category);
    static void run(const Step& step);
};
