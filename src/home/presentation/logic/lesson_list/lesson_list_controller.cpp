/*
 * Drives the lesson list: reads the lessons of a course language, filters them, speaks the focused
 * row or control, opens a lesson or game and carries out the menu's actions. Rows go from the
 * local read into Constants::listOfLessonTableData and lessonList_, and are converted from the
 * shared list into the displayed rows of the view state. Speech has one pending slot and one
 * timer, so a newer request replaces an older one. A read leaves the state marked as reading, and
 * further reads are refused until showLessons or an explicit reset clears the mark.
 */
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "core/util/content_file.h"
#include "core/util/error_text.h"
#include "core/util/loggable_address.h"
#include "core/util/route_names.h"
#include "core/util/screen_voices.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/model/final_user_details_model.h"
#include "home/domain/usecase/use_cases.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <exception>
#include <stdexcept>

namespace {

QString storedUserName()
{
    const auto userObject = Platform::current().preferences->getString(LocalSfStorage::userObjectKey);
    if (!userObject)
        return {};
    // Text that is not valid JSON gives a null document, which is no object either, so damaged
    // text ends here as an empty name and only a well-formed object reaches the model.
    const QJsonDocument document = QJsonDocument::fromJson(userObject->toUtf8());
    if (!document.isObject())
        return {};
    try {
        return FinalUserDetailsModel::fromJson(document.object()).name;
    } catch (const std::exception& e) {
        // A damaged record only costs the name in the app bar.
        Log::write(QStringLiteral("Exception occur in reading the stored user ") + QString::fromUtf8(e.what()));
        return {};
    }
}

const QString practiceLessonsEntry = QStringLiteral("Practice lessons");
const QString allLessonsEntry = QStringLiteral("All lessons");

} // namespace

LessonListUseCases LessonListUseCases::of(const UseCases& all)
{
    LessonListUseCases useCases;
    // The capture copies the single use case, so the function does not refer back to all. The
    // fetch functions below are built the same way.
    useCases.fetchLessons = [lessons = all.fetchLessonDataFromLocalDb](
                                const QString& code, LessonListCategory category) { return lessons.call(code, category); };
    useCases.fetchSubLessons = [subLessons = all.fetchSubLessonList](const QString& code, const QString& lessonId) {
        return subLessons.call(code, lessonId);
    };
    useCases.fetchGames = [games = all.fetchGameDetails](const QString& number) { return games.call(number); };
    useCases.fetchGameDifficulty = [difficulty = all.fetchGameDifficultyDetails](const QString& gameId) {
        return difficulty.call(gameId);
    };
    useCases.logoutUser = SessionController::serverLogoutOf(all);
    useCases.resumeSubLessonIndex = [common = CommonFunctionUtil(all)](const QString& lessonId) {
        return common.getCurrentLessonSublessonIndex(lessonId);
    };
    return useCases;
}

LessonListController::LessonListController(LessonListUseCases useCases, QObject* parent)
    : QObject(parent)
    , useCases_(std::move(useCases))
{
    nameSpeech_ = std::make_unique<LessonNameSpeech>(ScreenPart::lessonList);
    // The callback holds a bare this, so the timer must not fire after destruction; disposeAudio,
    // called by the destructor, stops it.
    lessonNameTimer_ = Platform::current().scheduler->createTimer([this] { sayPendingName(); });
}

LessonListController::~LessonListController()
{
    disposeAudio();
}

void LessonListController::disposeAudio()
{
    if (lessonNameTimer_)
        lessonNameTimer_->stop();
    // The pending function uses nameSpeech_, so it is dropped before that is disposed of.
    pendingNameSpeech_ = {};
    if (nameSpeech_)
        nameSpeech_->dispose();
}

void LessonListController::publish(LessonListViewState next)
{
    // An unchanged state is neither emitted nor announced, so callers may publish freely without
    // checking for a difference themselves.
    if (next == state_)
        return;
    // Taken before the state is replaced. Comparing the two messages keeps an empty list from
    // being announced again when, say, only the user name changes.
    const QString shownBefore = messageOf(state_);
    state_ = std::move(next);
    emit stateChanged(state_);
    // A message in place of the rows is heard as well as seen (no row takes the focus to speak).
    const QString shown = messageOf(state_);
    if (shown != shownBefore && isSpokenMessage(shown))
        announceControl(shown);
}

QString LessonListController::messageOf(const LessonListViewState& state)
{
    // The first match decides, so the order matters. With 12 rows loaded but none displayed and no
    // search, the message is "Loading"; with 0 loaded it is emptyListText; with a search text it
    // is noLessonFoundText.
    if (!state.isStarted)
        return {};
    if (state.isReadingLocalData)
        return QStringLiteral("Loading");
    if (!state.isDataReady)
        return QStringLiteral("Something went wrong");
    if (!state.displayedLessons.isEmpty())
        return {};
    if (!state.searchText.isEmpty())
        return noLessonFoundText;
    return state.loadedLessonCount == 0 ? emptyListText : QStringLiteral("Loading");
}

bool LessonListController::isSpokenMessage(const QString& message)
{
    // "Something went wrong" stands behind the content refresh's own views, which speak; "No
    // Lesson Found" is what the search says it left.
    return message == emptyListText;
}

void LessonListController::followLineOf(SpeechEngine& voice)
{
    // Only the address is kept, so the voice must live until sayPendingName lets go of it.
    // Resetting the flag lets a new voice get its own callback.
    lineToFollow_ = &voice;
    waitingForLine_ = false;
}

void LessonListController::dropPendingSpeech()
{
    lessonNameTimer_->stop();
    pendingNameSpeech_ = {};
}

void LessonListController::sayPendingName()
{
    // The exchange sets the flag and gives back its old value, so several timer runs during one
    // line register a single callback.
    if (lineToFollow_ && lineToFollow_->isSpeaking()) {
        // Whatever is pending once the line is over is said then (a newer row replaces an older).
        if (!std::exchange(waitingForLine_, true))
            lineToFollow_->afterLine(this, [this] {
                waitingForLine_ = false;
                // A dialog that opened meanwhile (and may have cut the line) has the word: the row
                // is said once it has gone.
                if (!isTopRoute()) {
                    // The spoken text is dropped, but rowOwed_ remembers under a dialog that a row
                    // still has to be said; onRowsBackFromDialog then asks for it anew.
                    pendingNameSpeech_ = {};
                    rowOwed_ = Platform::current().navigator->hasDialog();
                    return;
                }
                // After the usual pause, by which what the voice still owed (the refresh's "100 %")
                // has been asked for and is waited for in turn.
                lessonNameTimer_->start(nameSpeechDelayMs);
            });
        return;
    }
    // The line is over, so later names are spoken without this check until followLineOf names a
    // voice again.
    lineToFollow_ = nullptr;
    // Moved into a local before it runs, so a request made during the call can fill the slot
    // without touching the function being executed.
    if (auto speak = std::move(pendingNameSpeech_))
        speak();
}

void LessonListController::announceControl(const QString& text, ScreenPart part, int delayMs)
{
    if (!isTopRoute())
        return;
    // The old name is cut at once, while the new text waits for the delay. Three controls focused
    // in quick succession each restart the timer, and only the third is spoken.
    stopNameSpeech();
    lessonNameTimer_->stop();
    pendingNameSpeech_ = [this, text, part] { nameSpeech_->speakUiText(text, part); };
    lessonNameTimer_->start(delayMs);
}

QString LessonListController::searchResultText(const LessonListViewState& state)
{
    const qsizetype count = state.displayedLessons.size();
    if (count == 0)
        return noLessonFoundText;
    return count == 1 ? QStringLiteral("1 lesson") : QString::number(count) + QStringLiteral(" lessons");
}

void LessonListController::announceAppBarControl(AppBarControl control)
{
    // These two controls are announced under the bar's screen part and the others under the
    // list's. programSays is asked for that part, so the program can be silent for one group and
    // speak for the other.
    const bool readByScreenReader = control == AppBarControl::search || control == AppBarControl::moreOptions;
    const ScreenPart part = readByScreenReader ? ScreenPart::lessonListBar : ScreenPart::lessonList;
    if (!ScreenVoices::programSays(part))
        return;
    announceControl(spokenNameOf(control, state()), part);
}

QString LessonListController::spokenNameOf(AppBarControl control, const LessonListViewState& state)
{
    switch (control) {
    case AppBarControl::search:
        return QStringLiteral("Search by lesson number, edit box");
    case AppBarControl::courseLanguage:
        return QStringLiteral("Course language ") + state.courseLanguageName;
    case AppBarControl::userName:
        return QStringLiteral("Learner ") + state.userName;
    case AppBarControl::moreOptions:
        return QStringLiteral("More Options button");
    }
    return {};
}

void LessonListController::showLocalLessons(const QString& courseLanguage)
{
    // The read returns nothing when it is refused, fails or finds no rows; in those cases the code
    // below replaces the state by an empty but ready list.
    if (const auto rows = fetchLessonDataFromLocalDb(courseLanguage, LessonListCategory::all)) {
        showLessons(*rows);
        return;
    }
    // Rows of another course language must not stand in for this one's.
    Constants::listOfLessonTableData.clear();
    lessonList_.clear();
    LessonListViewState empty = state_;
    empty.isStarted = true;
    empty.isReadingLocalData = false;
    empty.isDataReady = true;
    // A count of 0 with no search text makes messageOf return emptyListText, which publish then
    // announces if it was not already the message.
    empty.loadedLessonCount = 0;
    empty.displayedLessons.clear();
    empty.searchText.clear();
    publish(empty);
}

void LessonListController::init()
{
    nameSpeech_->setUp();

    LessonListViewState next = state_;
    next.userName = storedUserName();
    publish(next);

    const auto code = CommonFunctionUtil::getCurrentCourseLanguage();
    if (!code) {
        // Without a stored language nothing is loaded until the dialog answers. An empty answer
        // leaves the state as it is.
        callDialogToSelectCourseLang(true, [this](const QString& chosen) {
            if (chosen.isEmpty())
                return;
            LessonListViewState named = state_;
            named.courseLanguageName = CommonFunctionUtil::getLanguageFromLanguageCode(chosen);
            publish(named);
            selectModeForDownloadingLessonData(chosen);
        });
        return;
    }
    selectModeForDownloadingLessonData(*code);
    // Copied after the load, which publishes several states of its own; a copy taken earlier would
    // put back the old rows and flags when published.
    LessonListViewState named = state_;
    named.courseLanguageName = CommonFunctionUtil::getLanguageFromLanguageCode(*code);
    publish(named);
}

void LessonListController::selectModeForDownloadingLessonData(const QString& courseLanguage)
{
    const auto rows = fetchLessonDataFromLocalDb(courseLanguage, LessonListCategory::all);
    if (!rows) {
        // No local lessons: the content comes from the server. The reading has ended either way,
        // so the next load is not refused as busy.
        LessonListViewState idle = state_;
        // isDataReady stays false from the failed read, so messageOf now gives "Something went
        // wrong", a message that isSpokenMessage keeps unspoken here.
        idle.isReadingLocalData = false;
        publish(idle);
        if (useCases_.downloadContent)
            useCases_.downloadContent(courseLanguage);
        return;
    }
    showLessons(*rows);
}

void LessonListController::showLessons(const QList<LessonTableData>& rows)
{
    // Rebuilt in row order, so a position in this id list matches the same position in
    // lessonList_.
    Constants::lessonIdList.clear();
    for (const auto& row : rows)
        Constants::lessonIdList.append(row.serverId);
    lessonList_ = rows;
    LessonListViewState next = state_;
    next.isStarted = true;
    next.isReadingLocalData = false;
    next.isDataReady = true;
    next.loadedLessonCount = int(rows.size());
    next.searchText.clear();
    // This publishes the flags and the count; the displayed rows follow in a second publish, made
    // by onNavigatingToSubLesson from the shared list that the fetch has just filled.
    publish(next);
    onNavigatingToSubLesson();
}

std::optional<QList<LessonTableData>> LessonListController::fetchLessonDataFromLocalDb(
    const QString& courseLanguage, LessonListCategory category)
{
    // The mark also stays set after a successful read. A caller must go on to showLessons or reset
    // it, or the next read ends here.
    if (state_.isReadingLocalData) {
        Log::write(QStringLiteral("fetchLessonDataFromLocalDb already busy in fetching data"));
        return std::nullopt;
    }
    LessonListViewState reading = state_;
    reading.isStarted = true;
    reading.isReadingLocalData = true;
    reading.isDataReady = false;
    reading.loadedLessonCount = 0;
    publish(reading);
    try {
        // An unset function counts as no rows, which ends like an empty result below.
        const QList<LessonTableData> rows = useCases_.fetchLessons ? useCases_.fetchLessons(courseLanguage, category)
                                                                   : QList<LessonTableData> {};
        if (rows.isEmpty())
            return std::nullopt;
        // Only a read that found rows replaces the shared list. After a failure the previous rows
        // are still in it, which is why showLocalLessons clears it explicitly.
        Constants::listOfLessonTableData = rows;
        return rows;
    } catch (...) {
        Log::write(QStringLiteral("Exception accur in fetching lesson list from local db ")
            + describeError(std::current_exception()));
        return std::nullopt;
    }
}

QList<Lesson> LessonListController::convertDBModelIntoLessonModel(const QList<LessonTableData>& rows)
{
    QList<Lesson> lessons;
    for (const auto& row : rows) {
        bool ok = false;
        // The whole text must be a decimal integer: "17" gives 17, while "17a" sets ok to false.
        const int id = row.serverId.toInt(&ok);
        // One row that cannot be shown empties the list rather than showing a wrong one.
        if (!ok)
            return {};
        lessons.append(Lesson { id, int(row.number), row.name, row.nameAudio, false });
    }
    return lessons;
}

void LessonListController::onNavigatingToSubLesson()
{
    // With nothing loaded the displayed rows are left alone instead of being emptied.
    if (Constants::listOfLessonTableData.isEmpty())
        return;
    LessonListViewState next = state_;
    next.displayedLessons = convertDBModelIntoLessonModel(Constants::listOfLessonTableData);
    publish(next);
}

void LessonListController::refreshData()
{
    if (!Constants::isLessonListRefreshNeeded)
        return;
    // The request is used up before the rows are rebuilt, so one request gives one rebuild. The
    // rows come from memory, without a new database read.
    Constants::isLessonListRefreshNeeded = false;
    onNavigatingToSubLesson();
}

void LessonListController::reloadUserName()
{
    LessonListViewState next = state_;
    next.userName = storedUserName();
    publish(next);
}

void LessonListController::filterList(const QString& text)
{
    // Filtering starts from the full shared list and not from the rows on display, so changing the
    // text can bring back lessons that an earlier text had removed.
    const QList<Lesson> all = convertDBModelIntoLessonModel(Constants::listOfLessonTableData);
    LessonListViewState next = state_;
    next.searchText = text;
    if (text.isEmpty()) {
        next.displayedLessons = all;
    } else {
        next.displayedLessons.clear();
        // The number has to match exactly: "1" leaves lesson 1 but neither 10 nor 12.
        for (const auto& lesson : all)
            if (QString::number(lesson.number) == text.toLower())
                next.displayedLessons.append(lesson);
    }
    publish(next);
    // Called apart from publish, which does nothing for an equal state, so the result is announced
    // even when the new text leaves the same rows.
    sayWhatTheSearchLeft();
}

void LessonListController::sayWhatTheSearchLeft()
{
    // In turn with the screen reader's echo of the key.
    announceControl(searchResultText(state_), ScreenPart::lessonListBar, searchSpeechDelayMs);
}

bool LessonListController::isTopRoute() const
{
    const Navigator& navigator = *Platform::current().navigator;
    const QStringList stack = navigator.routeStack();
    // An open dialog counts as covering the list even while the list is the last route. The empty
    // check has to come before last(), which needs at least one element.
    return !navigator.hasDialog() && !stack.isEmpty() && stack.last() == RouteNames::lessonList;
}

void LessonListController::stopNameSpeech()
{
    nameSpeech_->stop();
}

void LessonListController::stopSpeakMoreOptionsButton()
{
    nameSpeech_->stopSpeech();
}

void LessonListController::onRowFocused(int displayIndex)
{
    // While a menu action runs the rows stay silent. The range check covers an index the view
    // still holds from a longer list, for instance after a search shortened it.
    if (isMenuActionRunning_ || displayIndex < 0 || displayIndex >= state_.displayedLessons.size())
        return;
    const Lesson& lesson = state_.displayedLessons.at(displayIndex);
    playLessonNameAudio(displayIndex, lesson.titleLine(), lesson.nameAudio);
}

void LessonListController::onRowsLeftWindow()
{
    // Set when the rows lose the window, and read on the way back, so that the learner hears again
    // where the cursor is.
    rowOwed_ = true;
}

void LessonListController::onRowsBackFromDialog(int displayIndex)
{
    // Without a debt the row stays silent, so coming back does not repeat a name for no reason.
    if (rowOwed_)
        onRowFocused(displayIndex);
}

void LessonListController::playLessonNameAudio(int index, const QString& text, const QString& nameAudio)
{
    if (!isTopRoute()) {
        // Under a dialog (a start alert shown before the list came up) it is said once the dialog goes.
        rowOwed_ = Platform::current().navigator->hasDialog();
        return;
    }
    // Cleared as the name is queued, not when it is heard; sayPendingName sets it again if a
    // dialog gets in between.
    rowOwed_ = false;
    stopNameSpeech();
    lessonNameTimer_->stop();
    // Text and recording name are copied into the function, because the row they come from belongs
    // to state_ and may be replaced before the timer fires.
    pendingNameSpeech_ = [this, index, text, nameAudio] { nameSpeech_->speak(index, text, nameAudio); };
    lessonNameTimer_->start(nameSpeechDelayMs);
}

void LessonListController::onRowActivated(int displayIndex)
{
    if (!isTopRoute() || displayIndex < 0 || displayIndex >= state_.displayedLessons.size())
        return;
    // A search makes display positions differ from positions in lessonList_, so the row is found
    // again by id. If a search leaves one row with id 112, its display index is 0 while the loop
    // may find it at 11.
    const QString id = QString::number(state_.displayedLessons.at(displayIndex).id);
    int index = 0;
    for (int i = 0; i < lessonList_.size(); ++i)
        if (lessonList_.at(i).serverId == id) {
            index = i;
            break;
        }
    // No lesson is locked: the lock check passes every lesson on.
    onLessonTapped(index);
}

void LessonListController::onLessonTapped(int index)
{
    stopNameSpeech();
    if (lessonList_.isEmpty() || index < 0 || index >= lessonList_.size())
        return;
    try {
        const LessonTableData& row = lessonList_.at(index);
        // Games are tried first, because they open their own screen and have no sub-lessons to
        // load.
        if (openGameLesson(index))
            return;
        Constants::currentLessonTitle = lessonTitleLine(row);
        const auto code = CommonFunctionUtil::getCurrentCourseLanguage();
        // The sub-lessons must be loaded before the welcome screen is pushed. If the language is
        // missing or the load fails, the learner stays on the list and currentLessonIndex keeps
        // its value.
        if (!code || !onTappingLesson(*code, row.serverId))
            return;
        InputFlags::unblockKeyboard();
        Constants::currentLessonIndex = index;
        Platform::current().navigator->push(Routes::welcomeToSubLesson(true));
    } catch (const std::exception& e) {
        Log::write(QStringLiteral("An unknown error occurred ") + QString::fromUtf8(e.what()));
    }
}

bool LessonListController::openGameLesson(int index)
{
    const LessonTableData& row = lessonList_.at(index);
    const auto lesson = findGameLesson(useCases_, row);
    if (!lesson)
        return false;
    // True tells onLessonTapped that the row is dealt with, so it does not go on to load
    // sub-lessons for a game.
    if (!lesson->type)
        return true; // a game, but none that can open
    Constants::currentLessonTitle = lessonTitleLine(row);
    InputFlags::unblockKeyboard();
    Constants::currentLessonIndex = index;
    // The rows and index of a lesson opened earlier must not stay behind as if they belonged to
    // this game.
    Constants::subLessonList.clear();
    Constants::currentSubLessonIndex = 0;
    pushGameScreen(*lesson->type, lesson->game, this,
        [](const QVariant&) { Log::write(QStringLiteral("Returned from WelcomeToSubLessonScreen")); });
    return true;
}

bool LessonListController::onTappingLesson(const QString& courseLanguage, const QString& lessonId)
{
    stopNameSpeech();
    return loadSubLessonsOfLesson(
        useCases_, courseLanguage, lessonId, subLessonsBusy_, QStringLiteral("Exception occur in onTappingLesson "));
}

QStringList LessonListController::menuEntries() const
{
    QStringList entries = Constants::menuItemListForOnlineAppWithoutTracking;
    // The third entry changes with the filter, between "Practice lessons" and "All lessons". The
    // size check protects the index should the list ever be shorter.
    if (entries.size() > 2)
        entries[2] = state_.practiceMenuEntry;
    // The menu offers five entries; for trying the program, a switch shows the actions the
    // dispatcher also carries out.
    if (qEnvironmentVariableIntValue("KORUMBELA_ALL_MENU_ENTRIES") == 1)
        entries << QStringLiteral("Your Progress") << QStringLiteral("Notifications") << QStringLiteral("Contact Dolmet")
                << QStringLiteral("Edit Profile")
                << QStringLiteral("Set Dubious Keys") << QStringLiteral("Sync Data Offline");
    return entries;
}

void LessonListController::jumpAndFocusToFirstItemInLessonList()
{
    // The request goes out after a delay and not within this call, so the rows published just
    // before have already been handed to the view.
    Platform::current().scheduler->singleShot(focusFirstRowDelayMs, this, [this] { emit focusFirstRowRequested(); });
}

void LessonListController::showNoLessonsDialog(const QString& courseLanguage)
{
    Platform::current().dialogs->showNoLessons(this, [this, courseLanguage] {
        // OKAY brings back every lesson; the filter entry stays as it was.
        LessonListViewState idle = state_;
        idle.isReadingLocalData = false;
        // Assigned without publish, so the view does not see this in-between state. The reset is
        // needed because the failed read left its mark, and the fetch below would be refused as
        // busy.
        state_ = idle;
        if (const auto all = fetchLessonDataFromLocalDb(courseLanguage, LessonListCategory::all))
            showLessons(*all);
    });
}

void LessonListController::switchPracticeFilter()
{
    const auto code = LocalSfStorage().getCurrentCourseLanguage();
    if (!code) {
        // Built from defaults, so the rows, the count and the ready flag are gone and messageOf
        // gives "Something went wrong". Only the names and the menu entry are carried over.
        LessonListViewState failed;
        failed.isStarted = true;
        failed.courseLanguageName = state_.courseLanguageName;
        failed.userName = state_.userName;
        failed.practiceMenuEntry = state_.practiceMenuEntry;
        publish(failed);
        return;
    }
    // The flag says what the menu offers now: while it is true the entry reads "Practice lessons",
    // and choosing it reads those.
    const auto rows = fetchLessonDataFromLocalDb(
        *code, offersPracticeLessons_ ? LessonListCategory::practice : LessonListCategory::all);
    if (!rows) {
        showNoLessonsDialog(*code);
        return;
    }
    LessonListViewState next = state_;
    // The entry and the flag change together and only after a successful read. Choosing "Practice
    // lessons" turns the entry into "All lessons" and the flag to false; a read without rows
    // changes neither.
    next.practiceMenuEntry = offersPracticeLessons_ ? allLessonsEntry : practiceLessonsEntry;
    offersPracticeLessons_ = !offersPracticeLessons_;
    publish(next);
    showLessons(*rows);
    // onRowFocused ignores rows while this is set, so it is cleared before the first row is asked
    // to take the focus.
    isMenuActionRunning_ = false;
    jumpAndFocusToFirstItemInLessonList();
}

void LessonListController::onPopupMenuItemSelected(const QString& text)
{
    isMenuActionRunning_ = true;
    stopNameSpeech();
    // An action that waits for a screen or dialog keeps the rows silent until it closes.
    const QPointer<LessonListController> self(this);
    // A dialog may answer after this controller is gone; the QPointer is null by then and the call
    // does nothing.
    const auto finished = [self] {
        if (self)
            self->isMenuActionRunning_ = false;
    };
    // An action that ends at once leaves this false, and the last lines call finished. One that
    // sets it must have finished called on every way its screen or dialog can close, or the rows
    // stay mute.
    bool waits = false;
    Dialogs& dialogs = *Platform::current().dialogs;
    const QString action = text.toLower();
    if (action == QLatin1String("accessibility option")) {
        dialogs.openThemeDialog();
    } else if (action == QLatin1String("practice lessons") || action == QLatin1String("all lessons")) {
        switchPracticeFilter();
    } else if (action == QLatin1String("refresh content")) {
        if (const auto code = CommonFunctionUtil::getCurrentCourseLanguage()) {
            if (refreshContent)
                refreshContent(*code);
            else
                Log::write(QStringLiteral("Refresh Content: the content refresh is not part of the program yet"));
        }
        // The flag and the menu entry are reset together, since switchPracticeFilter relies on the
        // flag matching the text shown.
        offersPracticeLessons_ = true;
        LessonListViewState next = state_;
        next.practiceMenuEntry = practiceLessonsEntry;
        publish(next);
    } else if (action == QLatin1String("change course language")) {
        waits = true;
        callDialogToSelectCourseLang(false, [this, finished](const QString& code) {
            if (!code.isEmpty()) {
                LessonListViewState named = state_;
                named.courseLanguageName = CommonFunctionUtil::getLanguageFromLanguageCode(code);
                publish(named);
                selectModeForDownloadingLessonData(code);
                offersPracticeLessons_ = true;
                // A new copy, taken after the load above has published its states; reusing named
                // would put the earlier rows back.
                LessonListViewState reset = state_;
                reset.practiceMenuEntry = practiceLessonsEntry;
                publish(reset);
            }
            finished();
            // The lessons are on the list again: now that the rows may speak, the first row takes
            // the focus and says where the dialog left the learner, once (a download focuses its
            // own view; after Cancel the row at the cursor says itself as the window has the keys).
            if (!code.isEmpty() && state_.isDataReady && !state_.displayedLessons.isEmpty())
                emit focusFirstRowRequested();
        });
    } else if (action == QLatin1String("logout")) {
        waits = true;
        dialogs.confirm(QStringLiteral("Are you sure, you want to logout"), this, [this, finished](const QString& answer) {
            // Called for either answer, so the rows can speak again after a refusal too. Only
            // "yes", in any letter case, logs out.
            finished();
            if (!answer.isEmpty() && answer.toLower() == QLatin1String("yes"))
                logoutFromServer();
        });
    } else {
        // The original text is passed on, not the lower-case one, because two of the entries there
        // are compared with their exact capitals.
        waits = runHiddenMenuAction(text, finished);
    }
    if (!waits)
        finished();
}

bool LessonListController::runHiddenMenuAction(const QString& text, const std::function<void()>& finished)
{
    // The return value says who ends the action: true means that finished was handed on and runs
    // when the screen or dialog closes, false that the caller has to call it now. The queued
    // import returns false, so the rows are released before it starts.
    const QString action = text.toLower();
    if (action == QLatin1String("sync data offline")) {
        // Started once the dispatch is over: the picker waits for the learner, and the rows, which
        // take the keys back when it is cancelled, may speak by then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (importContentArchive)
                    importContentArchive();
                else
                    Log::write(QStringLiteral("sync data offline: the content import is not part of the program yet"));
            },
            Qt::QueuedConnection);
    } else if (action == QLatin1String("delete account")) {
        openDeleteAccountPage();
    } else if (action == QLatin1String("set dubious keys")) {
        Platform::current().dialogs->openDubiousKeys(this, finished);
        return true;
    } else if (action == QLatin1String("edit profile")) {
        openEditProfile(finished);
        return true;
    } else if (action == QLatin1String("your progress")) {
        openServerList(RouteNames::userLessonProgressStatusList, finished);
        return true;
    } else if (text == QLatin1String("Notifications")) {
        openServerList(RouteNames::notificationList, finished);
        return true;
    } else if (text == QLatin1String("Contact Dolmet")) {
        openServerList(RouteNames::contactDolmetStatusList, finished);
        return true;
    }
    return false;
}

void LessonListController::openDeleteAccountPage()
{
    const QUrl page = ServerSettings::deleteAccountPage();
    // The address is opened only if it passes the check, as the second test is skipped otherwise.
    // A refused address and a failed launch write the same log line.
    if (!ServerSettings::isAcceptedAddress(page) || !Platform::current().urlLauncher->open(page))
        Log::write(QStringLiteral("Error in launching url ") + loggableAddress(page));
}

void LessonListController::openServerList(const QString& routeName, const std::function<void()>& finished)
{
    // The rows stay silent until the list closes.
    stopSpeakMoreOptionsButton();
    // finished travels with the push as its result callback and ignores the result, so the rows
    // are released whatever the closed list returns.
    Platform::current().navigator->push(Route(routeName), this, [finished](const QVariant&) { finished(); });
}

void LessonListController::openEditProfile(const std::function<void()>& finished)
{
    Platform::current().navigator->push(editProfileScreenName, this, [finished](const QVariant&) { finished(); });
}

void LessonListController::callDialogToSelectCourseLang(bool mandatory, std::function<void(const QString& code)> then)
{
    // then is moved into the callback because the answer comes after this method may have
    // returned. Callers read an empty code as no language chosen.
    Platform::current().dialogs->chooseCourseLanguage(mandatory, this, [then = std::move(then)](const QString& code) {
        if (then)
            then(code);
    });
}

void LessonListController::logoutFromServer()
{
    if (logoutBusy_) {
        Log::write(QStringLiteral("logout  user already busy"));
        return;
    }
    // Set before the request and cleared in its callback, so a second logout chosen in the
    // meantime is only logged.
    logoutBusy_ = true;
    // The local session ends, and the login screen replaces everything, whatever the server says.
    SessionController::logout(useCases_.logoutUser, this, QStringLiteral("Exception occur in logout "), [this] {
        // Written before the login screen replaces the others, since this controller may not
        // survive that step and its members must not be touched afterwards.
        logoutBusy_ = false;
        SessionController::showLoginOnly();
    });
}
