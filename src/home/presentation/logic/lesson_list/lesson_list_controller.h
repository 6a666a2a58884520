#pragma once

#include "core/database/tables/all_tables.h"
#include "core/platform/audio_player.h"
#include "core/platform/dialogs.h"
#include "core/platform/scheduler.h"
#include "core/platform/speech_engine.h"
#include "core/util/enum_values.h"
#include "core/util/route_names.h"
#include "core/util/screen_voices.h"
#include "home/presentation/logic/lesson_list/lesson_opening.h"
#include "home/presentation/logic/parent_controllers/session_controller.h"
#include "home/presentation/view_state/lesson_list_view_state.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

struct UseCases;

// What the lesson list needs of the data layer.
struct LessonListUseCases {
    std::function<QList<LessonTableData>(const QString& courseLanguage, LessonListCategory category)> fetchLessons;
    std::function<QList<SubLessonTableData>(const QString& courseLanguage, const QString& lessonId)> fetchSubLessons;
    std::function<QList<OtherMasterGamesTableData>(const QString& lessonNumber)> fetchGames;
    std::function<QList<OtherMasterGamesDifficultyTypeTableData>(const QString& gameId)> fetchGameDifficulty;
    // Ends the session on the server; calls done whatever the outcome, unless context has gone.
    SessionController::ServerLogout logoutUser;
    // Loads a course language's content when it has no lessons yet (the content refresh); may be empty.
    std::function<void(const QString& courseLanguage)> downloadContent;
    // The index in Constants::subLessonList of the sub-lesson at which a lesson resumes; may be
    // empty (the lesson starts from its first sub-lesson).
    std::function<int(const QString& lessonId)> resumeSubLessonIndex;

    // Over the program's use cases.
    static LessonListUseCases of(const UseCases& useCases);
};

// The home screen's logic: the lessons of the course language, the spoken rows, the number search,
// opening a lesson and the More Options actions.
class LessonListController final : public QObject {
    Q_OBJECT
public:
    static constexpr int nameSpeechDelayMs = 100;
    static constexpr int focusFirstRowDelayMs = 500;
    static inline const QString noLessonsDialogName = Dialogs::noLessonsDialogName;
    static inline const QString welcomeRouteName = RouteNames::welcomeToSubLesson;
    static inline const QString editProfileScreenName = RouteNames::editProfile;

    explicit LessonListController(LessonListUseCases useCases, QObject* parent = nullptr);
    ~LessonListController() override;

    // Reads the learner's name and the course language (asking for one, mandatorily, when none is
    // stored) and loads its lessons.
    void init();
    const LessonListViewState& state() const { return state_; }

    void selectModeForDownloadingLessonData(const QString& courseLanguage);
    // The lessons of the course language that the database holds, without a refresh from the
    // server: none shows the empty list (with the menu, from which the content can be loaded).
    void showLocalLessons(const QString& courseLanguage);

    // What the list area shows in place of the rows ("" while it shows the rows or nothing).
    static QString messageOf(const LessonListViewState& state);
    // Whether that message is spoken when it appears: what the learner can act on, not "Loading".
    static bool isSpokenMessage(const QString& message);
    static inline const QString emptyListText = QStringLiteral("Lesson List is null");
    static inline const QString noLessonFoundText = QStringLiteral("No Lesson Found");
    // What the search left on the list: "No Lesson Found", "1 lesson", "5 lessons".
    static QString searchResultText(const LessonListViewState& state);
    // How long the search waits after the last change before it says what it left, so a number of
    // several digits is said once, and after a screen reader's echo of the digit.
    static constexpr int searchSpeechDelayMs = 500;

    // One of the screen's own controls took the focus: its text is spoken with the priority of the
    // part the control belongs to, after a short pause (several quick moves speak the last only).
    void announceControl(const QString& text, ScreenPart part = ScreenPart::lessonList, int delayMs = nameSpeechDelayMs);
    // The app bar's Tab stops, and what each says when Tab or Shift+Tab reaches it.
    enum class AppBarControl { search, courseLanguage, userName, moreOptions };
    static QString spokenNameOf(AppBarControl control, const LessonListViewState& state);
    // An app bar control took the focus. The search field and More Options stay readable by a
    // screen reader, which then says them itself: the program says them only when none runs.
    void announceAppBarControl(AppBarControl control);
    std::optional<QList<LessonTableData>> fetchLessonDataFromLocalDb(const QString& courseLanguage, LessonListCategory category);
    void onNavigatingToSubLesson();
    void refreshData();
    void filterList(const QString& text);
    // Says what the search left on the list once the typing pauses (searchSpeechDelayMs), with a
    // screen reader or without: neither the rows nor the message in their place reach one.
    void sayWhatTheSearchLeft();
    // The learner's name in the app bar, from the stored user record.
    void reloadUserName();

    // A row took the focus (index in the displayed rows).
    void onRowFocused(int displayIndex);
    // The rows had the focus as the window lost the keyboard (a dialog opened over the list, or
    // another window was chosen).
    void onRowsLeftWindow();
    // The window has the keyboard again (a dialog over the list closed): the row at the cursor says
    // where the learner is, unless it has been said since the window lost the keyboard (or, focused
    // under a dialog, it was never said).
    void onRowsBackFromDialog(int displayIndex);
    void playLessonNameAudio(int index, const QString& text, const QString& nameAudio);
    // Enter on a row (index in the displayed rows).
    void onRowActivated(int displayIndex);
    void onLessonTapped(int index);
    bool onTappingLesson(const QString& courseLanguage, const QString& lessonId);

    // The More Options menu: the shown entries and the dispatcher.
    QStringList menuEntries() const;
    void onPopupMenuItemSelected(const QString& text);
    void callDialogToSelectCourseLang(bool mandatory, std::function<void(const QString& code)> then);
    void logoutFromServer();
    bool isLogoutBusy() const { return logoutBusy_; }
    bool offersPracticeLessons() const { return offersPracticeLessons_; }
    // While set, rows do not speak when they take the focus.
    bool isMenuActionRunning() const { return isMenuActionRunning_; }

    void stopSpeakMoreOptionsButton();
    // What the list says next waits until that voice's line is over (the content refresh's last
    // percentage as the rows come back): begun, the line would be cut by the row at once.
    void followLineOf(SpeechEngine& voice);
    // The content refresh takes the list area: what the list had still to say is not said.
    void dropPendingSpeech();
    // Hook for the content refresh ("Refresh Content"); the default loads the local lessons again.
    std::function<void(const QString& courseLanguage)> refreshContent;
    // Hook for the content import from an archive file that the learner picks.
    std::function<void()> importContentArchive;

signals:
    void stateChanged(const LessonListViewState& state);
    // The first row should take the focus.
    void focusFirstRowRequested();

private:
    void publish(LessonListViewState next);
    bool isTopRoute() const;
    void stopNameSpeech();
    // Says what the list has to say now (pendingNameSpeech_), after the line it follows.
    void sayPendingName();
    void showLessons(const QList<LessonTableData>& rows);
    void switchPracticeFilter();
    // Opens the lesson's game when it is one; false for any other lesson.
    bool openGameLesson(int index);
    void showNoLessonsDialog(const QString& courseLanguage);
    // The actions of the dispatcher that the shown menu does not offer; false for any other text.
    bool runHiddenMenuAction(const QString& text, const std::function<void()>& finished);
    void openDeleteAccountPage();
    void openServerList(const QString& routeName, const std::function<void()>& finished);
    void openEditProfile(const std::function<void()>& finished);
    void jumpAndFocusToFirstItemInLessonList();
    void disposeAudio();
    static QList<Lesson> convertDBModelIntoLessonModel(const QList<LessonTableData>& rows);

    LessonListUseCases useCases_;
    LessonListViewState state_;
    QList<LessonTableData> lessonList_;
    std::unique_ptr<LessonNameSpeech> nameSpeech_;
    std::unique_ptr<Timer> lessonNameTimer_;
    std::function<void()> pendingNameSpeech_;
    QPointer<SpeechEngine> lineToFollow_;
    bool waitingForLine_ = false;
    bool rowOwed_ = false; // the row at the cursor is not heard since a dialog or another window took the keys
    bool subLessonsBusy_ = false;
    bool logoutBusy_ = false;
    bool offersPracticeLessons_ = true;
    bool isMenuActionRunning_ = false;
};
