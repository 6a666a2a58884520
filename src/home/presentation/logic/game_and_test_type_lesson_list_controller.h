#pragma once

#include "core/platform/key_event.h"
#include "core/util/double_press_recognizer.h"
#include "core/util/enum_values.h"
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"
#include "home/presentation/logic/lesson_list/lesson_opening.h"
#include "home/presentation/view_state/lesson_list_view_state.h"

#include <QObject>

#include <functional>
#include <memory>

// What the games and tests list draws.
struct GameAndTestTypeLessonListViewState {
    bool isStarted = false;
    bool isReadingLocalData = false;
    bool isDataReady = false;
    QList<Lesson> lessons;

    bool operator==(const GameAndTestTypeLessonListViewState&) const = default;
};

// The short list opened over a running lesson: F10 lists the games of the course language, F11
// its tests. Rows speak when focused and open their game or test; a double F4 closes the list
// with "exitfromgtlist", so that the lesson underneath resumes.
class GameAndTestTypeLessonListController final : public QObject {
    Q_OBJECT
public:
    static constexpr int moreOptionsSpeechDelayMs = 500;
    static inline const QString moreOptionsButtonText = QStringLiteral("More Options button");
    // Shown, and spoken, in place of the rows when the course language has no such lessons.
    static inline const QString emptyListText = QStringLiteral("Lesson List is null");
    static constexpr int moreOptionsSpeechPauseMs = 2000;
    // Shared by every games and tests list of the run: while false the menu button is not announced.
    static inline bool moreOptionsSpeechAllowed = true;

    GameAndTestTypeLessonListController(
        LessonListCategory category, LessonListUseCases useCases, QObject* parent = nullptr);
    ~GameAndTestTypeLessonListController() override;

    // Reads the category's lessons of the stored course language; an empty list says so.
    void init();
    const GameAndTestTypeLessonListViewState& state() const { return state_; }
    LessonListCategory category() const { return category_; }

    // A row took the focus. The index one past the last lesson is the empty row at the end: the
    // focus wraps round to the first lesson.
    void onRowFocused(int index);
    void playLessonNameAudio(int index, const QString& text, const QString& nameAudio);
    void onLessonTapped(int index);
    bool onTappingLesson(const QString& courseLanguage, const QString& lessonId);

    QStringList menuEntries() const;
    // The area around the menu button took the focus: the button is announced a little later.
    void onMenuAreaFocused();
    void speakMoreOptionsButton();
    void onPopupMenuItemSelected(const QString& text);

    // Only a double F4 acts: it closes the list. disposeKeyboard removes the screen's key handler.
    // Returns whether the event is taken from the focused row (F4 only, so the arrows and Enter
    // still work the rows).
    bool onKeyPressedByUser(const KeyEvent& event, const std::function<void()>& disposeKeyboard);
    void disposeAudios();

    // Set by the screen: removes its key handler.
    std::function<void()> removeKeyboardListener;

signals:
    void stateChanged(const GameAndTestTypeLessonListViewState& state);
    // The first row takes the focus (after the empty last row got it).
    void focusFirstRowRequested();

private:
    void publish(GameAndTestTypeLessonListViewState next);
    void removeKeyboard();
    // The lesson's place in the main list, so the next-lesson step goes on from there.
    static void setCurrentLessonIndexOf(const LessonTableData& row);

    const LessonListCategory category_;
    LessonListUseCases useCases_;
    GameAndTestTypeLessonListViewState state_;
    QList<LessonTableData> loadedLessons_;
    std::unique_ptr<LessonNameSpeech> nameSpeech_;
    bool subLessonsBusy_ = false;
    bool ignoreNextKeyUp_ = false;
    DoublePressRecognizer doublePress_;
};
