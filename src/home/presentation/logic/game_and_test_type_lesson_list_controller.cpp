/*
 * Runs the list of lessons of one category: it reads the rows, speaks the focused one, opens the
 * tapped one and leaves on a double F4. init fills loadedLessons_ and publishes a view state with
 * the same rows in the same order, so a row index from the view is valid in both. Starting a
 * lesson writes the shared values in Constants before the navigator pushes the next screen. Speech
 * goes through nameSpeech_, which is stopped before a lesson opens and disposed of on leaving.
 */
#include "home/presentation/logic/game_and_test_type_lesson_list_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "core/util/route_names.h"
#include "core/util/shortcut_key_implementation.h"
#include "home/data/datasource/local_sf_storage.h"

#include <exception>

namespace {
constexpr quint64 f4Key = 4294969348ULL;
}

// The scheduler is dereferenced here, so the current Platform must have one before a controller is
// made.
GameAndTestTypeLessonListController::GameAndTestTypeLessonListController(
    LessonListCategory category, LessonListUseCases useCases, QObject* parent)
    : QObject(parent)
    , category_(category)
    , useCases_(std::move(useCases))
    , nameSpeech_(std::make_unique<LessonNameSpeech>(ScreenPart::gamesAndTestsList))
    , doublePress_(*Platform::current().scheduler, DoublePressRecognizer::lessonWindowMs)
{
}

GameAndTestTypeLessonListController::~GameAndTestTypeLessonListController()
{
    disposeAudios();
}

// A state equal to the current one emits nothing; otherwise state_ is replaced first, so a slot
// that reads it back sees the new value.
void GameAndTestTypeLessonListController::publish(GameAndTestTypeLessonListViewState next)
{
    if (next == state_)
        return;
    state_ = std::move(next);
    emit stateChanged(state_);
}

// Publishes the reading state, fetches within this same call, then publishes the rows. A call that
// arrives while that state holds, for instance from a slot of stateChanged, is logged and dropped.
void GameAndTestTypeLessonListController::init()
{
    nameSpeech_->setUp();
    if (state_.isReadingLocalData) {
        Log::write(QStringLiteral("fetchLessonDataFromLocalDb already busy in fetching data"));
        return;
    }
    GameAndTestTypeLessonListViewState reading;
    reading.isStarted = true;
    reading.isReadingLocalData = true;
    publish(reading);
    // With no stored course language there is nothing to query, so the list ends as started
    // without being marked ready.
    const auto code = LocalSfStorage().getCurrentCourseLanguage();
    if (!code) {
        GameAndTestTypeLessonListViewState started;
        started.isStarted = true;
        publish(started);
        return;
    }
    try {
        // Unlike the lesson list, the shared lesson rows and ids stay those of the main list.
        loadedLessons_ = useCases_.fetchLessons ? useCases_.fetchLessons(*code, category_) : QList<LessonTableData> {};
        GameAndTestTypeLessonListViewState ready;
        ready.isStarted = true;
        ready.isDataReady = true;
        // Order and count must match loadedLessons_, since onLessonTapped looks the row up there
        // by the view's index. A server id that is not a number becomes 0 here, while the loaded
        // row keeps its text.
        for (const auto& row : loadedLessons_) {
            bool ok = false;
            const int id = row.serverId.toInt(&ok);
            ready.lessons.append(Lesson {ok ? id : 0, int(row.number), row.name, row.nameAudio, false});
        }
        publish(ready);
        // No row takes the focus, so nothing else would tell the learner what the list shows.
        if (ready.lessons.isEmpty())
            nameSpeech_->speakUiText(emptyListText);
    } catch (const std::exception& e) {
        Log::write(QStringLiteral("Exception accur in fetching lesson list from local db ") + QString::fromUtf8(e.what()));
    }
}

void GameAndTestTypeLessonListController::onRowFocused(int index)
{
    // The index one past the last row wraps the focus to the first: with 5 rows, 4 speaks the last
    // row and 5 asks for row 0. In an empty list index 0 already counts as past the end.
    if (index == state_.lessons.size()) {
        emit focusFirstRowRequested();
        return;
    }
    if (index < 0 || index > state_.lessons.size())
        return;
    const Lesson& lesson = state_.lessons.at(index);
    playLessonNameAudio(index, lesson.titleLine(), lesson.nameAudio);
}

void GameAndTestTypeLessonListController::playLessonNameAudio(int index, const QString& text, const QString& nameAudio)
{
    // At once, on every focus: this list has no pause before a row speaks.
    nameSpeech_->speak(index, text, nameAudio);
}

void GameAndTestTypeLessonListController::removeKeyboard()
{
    if (removeKeyboardListener)
        removeKeyboardListener();
    else
        Log::write(QStringLiteral("removeKeyboardListener of game lesson list controller is null"));
}

// Looks the lesson up by server id in the shared id list, not by its position in this list. An id
// that is not there leaves the current index as it was.
void GameAndTestTypeLessonListController::setCurrentLessonIndexOf(const LessonTableData& row)
{
    const qsizetype position = Constants::lessonIdList.indexOf(row.serverId);
    if (position >= 0)
        Constants::currentLessonIndex = int(position);
}

// Takes one of two roads: a row that findGameLesson recognises opens its game screen directly, any
// other first loads its sublessons and then opens their welcome screen. An exception on either is
// logged and goes no further.
void GameAndTestTypeLessonListController::onLessonTapped(int index)
{
    nameSpeech_->stop();
    if (index < 0 || index >= loadedLessons_.size())
        return;
    // A copy, so the row stays valid even if loadedLessons_ is replaced during the calls below.
    const LessonTableData row = loadedLessons_.at(index);
    try {
        if (const auto game = findGameLesson(useCases_, row)) {
            // A game without a type has no screen to open, so the tap ends before any shared value
            // or the keyboard listener is touched.
            if (!game->type)
                return;
            nameSpeech_->stop();
            removeKeyboard();
            Constants::currentLessonTitle = lessonTitleLine(row);
            InputFlags::unblockKeyboard();
            setCurrentLessonIndexOf(row);
            // The game opens without sublessons, so those left by an earlier lesson are cleared
            // and the index goes back to 0.
            Constants::subLessonList.clear();
            Constants::currentSubLessonIndex = 0;
            Constants::navigationState = NavigationState::started_a_lesson_after_f10_f11;
            pushGameScreen(*game->type, game->game);
            return;
        }
        Constants::currentLessonTitle = lessonTitleLine(row);
        const auto code = LocalSfStorage().getCurrentCourseLanguage();
        // When the sublessons cannot be loaded the learner stays here, which is why the keyboard
        // listener is removed only after this check.
        if (!code || !onTappingLesson(*code, row.serverId))
            return;
        InputFlags::unblockKeyboard();
        setCurrentLessonIndexOf(row);
        nameSpeech_->stop();
        removeKeyboard();
        Constants::navigationState = NavigationState::started_a_lesson_after_f10_f11;
        // The list stays underneath the lesson started from it.
        Platform::current().navigator->push(Routes::welcomeToSubLesson(true));
    } catch (const std::exception& e) {
        Log::write(QStringLiteral("An unknown error occurred ") + QString::fromUtf8(e.what()));
    }
}

bool GameAndTestTypeLessonListController::onTappingLesson(const QString& courseLanguage, const QString& lessonId)
{
    nameSpeech_->stop();
    return loadSubLessonsOfLesson(
        useCases_, courseLanguage, lessonId, subLessonsBusy_, QStringLiteral("Exception accur in onTappingLesson "));
}

QStringList GameAndTestTypeLessonListController::menuEntries() const
{
    return Constants::menuItemListForGameAndTestLessons;
}

// The name is heard after two delays of moreOptionsSpeechDelayMs: one here, and one in
// speakMoreOptionsButton after it has silenced the current speech. The permission flag is read
// between them, so a menu choice made during the first delay still keeps the button quiet.
void GameAndTestTypeLessonListController::onMenuAreaFocused()
{
    Platform::current().scheduler->singleShot(moreOptionsSpeechDelayMs, this, [this] { speakMoreOptionsButton(); });
}

void GameAndTestTypeLessonListController::speakMoreOptionsButton()
{
    if (!moreOptionsSpeechAllowed)
        return;
    nameSpeech_->stopSpeech();
    if (!nameSpeech_->isReleased())
        nameSpeech_->stop();
    Platform::current().scheduler->singleShot(moreOptionsSpeechDelayMs, this, [this] {
        // The button's name is English whatever the course language.
        nameSpeech_->speakUiText(moreOptionsButtonText);
    });
}

void GameAndTestTypeLessonListController::onPopupMenuItemSelected(const QString& text)
{
    // The focus coming back to the button right after a choice does not announce it.
    moreOptionsSpeechAllowed = false;
    // The flag is static, as the lambda sets it without capturing the controller, so the pause
    // holds for every list of this class.
    Platform::current().scheduler->singleShot(moreOptionsSpeechPauseMs, this, [] { moreOptionsSpeechAllowed = true; });
    Dialogs& dialogs = *Platform::current().dialogs;
    // Compared in lower case, so the capitals of the menu entry do not matter; an entry that
    // matches neither text opens nothing here.
    const QString action = text.toLower();
    if (action == QLatin1String("accessibility option"))
        dialogs.openThemeDialog();
    else if (action == QLatin1String("set dubious keys"))
        dialogs.openDubiousKeys(this, {});
}

// Returns true for every F4 event, press or release, and false for every other key. Only a release
// is counted towards the double press.
bool GameAndTestTypeLessonListController::onKeyPressedByUser(
    const KeyEvent& event, const std::function<void()>& disposeKeyboard)
{
    const bool isF4 = event.logicalKey == f4Key;
    if (event.isDown())
        ignoreNextKeyUp_ = false;
    if (!event.isUp() || ignoreNextKeyUp_ || !isF4)
        return isF4;
    QString code = QString::number(event.logicalKey);
    // The prefix gives Shift+F4 a code of its own, so the recognizer can tell it from a plain F4.
    // The flag then skips further releases until some key goes down again.
    if (event.shift) {
        code.prepend(QLatin1Char('S'));
        ignoreNextKeyUp_ = true;
    }
    Log::write(QStringLiteral("keycode is ") + code);
    // A single F4 does nothing: its step is empty.
    const auto doubled = doublePress_.keyReleased(code, DoublePressRecognizer::evaluationDelayMsFor(code), [] {});
    Log::write(QStringLiteral("dtkeycode") + doubled.value_or(QStringLiteral("**")));
    // The first release normally ends here; the value itself is only logged, and having one at all
    // is what leaves the list.
    if (!doubled)
        return true;
    Log::write(QStringLiteral("f4 is pressed twice"));
    disposeAudios();
    if (disposeKeyboard)
        disposeKeyboard();
    // The shared navigation state is reset before the pop, so the screen underneath already finds
    // it when it comes back.
    Constants::navigationState = NavigationState::before_f10_f11;
    Platform::current().navigator->pop(ShortcutKeyImplementation::exitFromListResult);
    return true;
}

// Runs on the double F4 and again from the destructor, so dispose has to bear a second call.
void GameAndTestTypeLessonListController::disposeAudios()
{
    if (nameSpeech_)
        nameSpeech_->dispose();
}
