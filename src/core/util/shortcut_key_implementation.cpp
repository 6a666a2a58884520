/*
 * Carries out the function-key shortcuts of a lesson screen and the F7 spelling. A shortcut first
 * runs the screen's own callbacks to quiet audio and keyboard, then changes the shared lesson
 * state in Constants, and last asks the navigator for another screen. Constants::navigationState
 * links the calls: opening a list depends on it, and leaving the lesson resets it. A spelling
 * works apart from this as an object on the player, where each completed state sets off the next
 * step.
 */
#include "core/util/shortcut_key_implementation.h"

#include "core/platform/audio_player.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/speech_engine.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "core/util/content_file.h"
#include "core/util/route_names.h"
#include "core/util/screen_voices.h"

#include <QPointer>
#include <QVariant>

#include <memory>

namespace {

// One F7 spelling. A child of its player: it dies with the player and stops once the player
// has been disposed of.
class WordSpelling final : public QObject {
public:
    WordSpelling(AudioPlayer& player, SpeechEngine* tts, QStringList steps, ShortcutKeyImplementation::Step beforeEachItem,
        bool spellStepPending, ShortcutKeyImplementation::SpellingVoice voice)
        : QObject(&player)
        , player_(player)
        , tts_(tts)
        , steps_(std::move(steps))
        , beforeEachItem_(std::move(beforeEachItem))
        , spellStepPending_(spellStepPending)
        , voice_(std::move(voice))
    {
    }

    // Speaks the first step before connecting to the player, so state changes emitted while that
    // step starts are not taken for its end. Later steps are driven by onPlayerState().
    void start()
    {
        for (const QString& step : steps_)
            Log::write(step);
        if (steps_.isEmpty())
            return;
        speakStep(0);
        spellStepPending_ = true;
        connect(&player_, &AudioPlayer::stateChanged, this, [this](PlayerState state) { onPlayerState(state); });
        // A recording that cannot be played is spoken instead, and the spelling goes on.
        connect(&player_, &AudioPlayer::failed, this, [this] {
            // The flag is down once the current step has completed, so a late failure does not
            // speak that step again.
            if (spellStepPending_)
                speakWithFallback(currentText_);
        });
    }

private:
    // Advances by one step for each completed state that was waited for. The flag is lowered first
    // and raised again in speak(), so a repeated Completed cannot skip a step. With three steps
    // the index goes 0, 1, 2; the third completion makes it 3 and ends the spelling, and with the
    // flag down later playback on the same player is ignored.
    void onPlayerState(PlayerState state)
    {
        if (state != PlayerState::Completed || !spellStepPending_)
            return;
        spellStepPending_ = false;
        if (++index_ >= steps_.size()) {
            fallbackTts_.reset();
            return;
        }
        speakStep(index_);
    }

    // A step is spoken from its character row when one has the step as its symbol.
    void speakStep(int index)
    {
        const QString& step = steps_.at(index);
        QString text = step;
        QString recording;
        // The first row with a matching symbol wins. Without one, the step itself is the text and
        // the recording name stays empty.
        for (const auto& row : Constants::otherMasterCharactersTableData) {
            if (row.symbol == step) {
                text = row.translatedCharacter;
                recording = row.translatedAudio;
                break;
            }
        }
        speak(text, Constants::getCharacterAudioFilePath(), recording);
    }

    void speak(const QString& text, const QString& folder, const QString& recording)
    {
        // Returning before the flag is raised ends the chain: no later state can advance it.
        if (player_.state() == PlayerState::Disposed)
            return;
        player_.stop();
        if (tts_)
            tts_->stop();
        if (beforeEachItem_)
            beforeEachItem_();
        // Raised only after the player and the engine have been stopped, so a completed state
        // caused by that stopping does not count as the end of the new step.
        spellStepPending_ = true;
        // Kept for the failed handler, which has to speak this step when its recording turns out
        // to be unplayable.
        currentText_ = text;
        Log::write(QStringLiteral("speak speak ") + text);

        const std::optional<QString> path = contentFilePath(folder, recording);
        // The file is read even when voice_.play needs only the path, because a successful read is
        // what decides between recording and speech.
        const std::optional<QByteArray> bytes
            = path ? CommonFunctionUtil::getFileFromPath(*path) : std::optional<QByteArray>();
        if (bytes) {
            if (voice_.play)
                voice_.play(*path);
            else
                player_.playBytes(*bytes, *path);
            return;
        }
        Log::write(QStringLiteral("Exception occur in speak in short cut key implementation class during playing spell word audio ")
            + QStringLiteral("no recording at \"%1\"").arg(folder + recording));
        speakWithFallback(text);
    }

    // Speech stands in for a missing recording; its end completes the player so the chain goes on.
    void speakWithFallback(const QString& text)
    {
        // The screen's own voice must mark the player completed when it ends, otherwise the
        // spelling stays at this step.
        if (voice_.speak) {
            voice_.speak(text);
            return;
        }
        // The spelling is a lesson's (F7).
        fallbackTts_ = ScreenVoices::speechFor(ScreenPart::lesson);
        // Single letters and other texts of one or two UTF-16 units are spoken slowly: "a" and
        // "ab" get rate 0.3, while "abc" keeps the engine's own rate.
        if (text.size() < 3) {
            fallbackTts_->setSpeechRate(0.3);
            fallbackTts_->setPitch(1.0);
        }
        fallbackTts_->setLanguage(ShortcutKeyImplementation::spellingLocale(CommonFunctionUtil::getCurrentCourseLanguage()));
        connect(fallbackTts_.get(), &SpeechEngine::completed, this, [this] { player_.markCompleted(); });
        fallbackTts_->speak(text);
    }

    AudioPlayer& player_;
    // Not owned: the pointer turns null if the engine is destroyed while the spelling is still
    // running, and speak() then skips it.
    QPointer<SpeechEngine> tts_;
    const QStringList steps_;
    const ShortcutKeyImplementation::Step beforeEachItem_;
    bool spellStepPending_;
    int index_ = 0;
    QString currentText_;
    const ShortcutKeyImplementation::SpellingVoice voice_;
    std::unique_ptr<SpeechEngine> fallbackTts_;
};

Navigator& navigator()
{
    return *Platform::current().navigator;
}

} // namespace

// An unset callback is skipped, so a screen fills in only the steps it has.
void ShortcutKeyImplementation::run(const Step& step)
{
    if (step)
        step();
}

// Looks at the key code alone; whether the key was pressed twice is not checked here, so the
// caller has to decide that before calling.
bool ShortcutKeyImplementation::onShortCutKeyPressedByUser()
{
    if (shortcutKeyCode == f4KeyCode) {
        exitFromCurrentLesson();
        return true;
    }
    if (shortcutKeyCode == f8KeyCode)
        return moveToHelpLesson();
    if (shortcutKeyCode == f9KeyCode) {
        restartCurrentLesson();
        return true;
    }
    if (shortcutKeyCode == f10KeyCode)
        return openLessonList(LessonListCategory::games);
    if (shortcutKeyCode == f11KeyCode)
        return openLessonList(LessonListCategory::test);
    return false;
}

void ShortcutKeyImplementation::exitFromCurrentLesson()
{
    run(stopCurrentPlayingAudio);
    run(disposeAudioObject);
    run(stopKeyboardListener);
    // openLessonList() refuses while a lesson started from a list is marked here, so the reset
    // lets F10 and F11 work in the next lesson.
    Constants::navigationState = NavigationState::before_f10_f11;
    // Everything above the lesson list goes, a games or tests list and the lesson under it included.
    navigator().popUntil(RouteNames::lessonList);
}

bool ShortcutKeyImplementation::moveToHelpLesson()
{
    // Tested before any callback runs, so a refusal leaves the current lesson with its audio and
    // keyboard untouched.
    if (Constants::listOfAllSublessonOfHelpLesson.isEmpty())
        return false;
    run(disposeAudioObject);
    run(stopKeyboardListener);
    Constants::subLessonList = Constants::listOfAllSublessonOfHelpLesson;
    Constants::currentSubLessonIndex = 0;
    Constants::currentLessonTitle = helpLessonTitle;
    // The help lesson counts as the second lesson: the next-lesson step goes on with the third.
    Constants::currentLessonIndex = 1;
    navigator().replace(Routes::welcomeToSubLesson(true));
    return true;
}

// Keeps the current sub-lesson list and only sets the index back to its start, so the same lesson
// begins again.
void ShortcutKeyImplementation::restartCurrentLesson()
{
    run(disposeAudioObject);
    run(stopKeyboardListener);
    Constants::currentSubLessonIndex = 0;
    InputFlags::unblockKeyboard();
    navigator().replace(Routes::welcomeToSubLesson(true));
}

void ShortcutKeyImplementation::stopCurrentPlayingAudios()
{
    run(stopCurrentPlayingAudio);
}

// Stops the lesson's audio but keeps its audio object, since the lesson stays open beneath the
// list. The object is disposed of only when the list closes with some result other than
// exitFromListResult.
bool ShortcutKeyImplementation::openLessonList(LessonListCategory category)
{
    // A list is never opened from a lesson that was itself started from a list.
    if (Constants::navigationState == NavigationState::started_a_lesson_after_f10_f11)
        return false;
    run(stopKeyboardListener);
    run(stopTimerAndAudioOfIdleScenario);
    stopCurrentPlayingAudios();
    Constants::navigationState = NavigationState::pressed_f10_f11;

    // The callback below takes copies of the callbacks and a guarded pointer instead of `this`,
    // because this object may be gone by the time the list closes.
    const QPointer<const QObject> owner(context);
    navigator().push(
        Routes::gameAndTestTypeLessonList(category), context,
        [owner, afterNextPagePopped = afterNextPagePopped, disposeAudioObject = disposeAudioObject](
            const QVariant& result) {
            // Only the result is lower-cased, so exitFromListResult itself must stay in lower case
            // to match.
            if (result.toString().toLower() == exitFromListResult) {
                if (!afterNextPagePopped) {
                    Log::write(QStringLiteral("function afterNextPagePopped is null"));
                    return;
                }
                Platform::current().scheduler->singleShot(1000, owner.data(), [afterNextPagePopped] {
                    Log::write(QStringLiteral("after one second in f11 block"));
                    afterNextPagePopped();
                });
                return;
            }
            // The list closed some other way: the lesson under it was closed along with it.
            Log::write(QStringLiteral("popped to show parent lesson list"));
            run(disposeAudioObject);
        });
    return true;
}

// Saves the skipped sub-lesson and passes the move onward as a continuation, so the screen changes
// when the save calls it. useCases must be set whenever there is a current sub-lesson.
void ShortcutKeyImplementation::skipCurrentSublesson(const QObject* screenContext,
    std::function<void(const QObject*)> moveToNextLessonOnCompletionOfCurrentLesson)
{
    InputFlags::unblockKeyboard();
    run(disposeAudioObject);
    run(stopKeyboardListener);

    const int index = Constants::currentSubLessonIndex;
    // With five sub-lessons, index 3 moves on to 4, and index 4 is the last and ends the lesson.
    // An empty list counts as last too, while index -1 in a filled list moves on to 0.
    const bool isLast = index + 1 >= Constants::subLessonList.size();
    const auto moveOn = [isLast, screenContext, moveToNextLessonOnCompletionOfCurrentLesson] {
        if (!isLast) {
            ++Constants::currentSubLessonIndex;
            navigator().replace(Routes::welcomeToSubLesson(false));
        } else if (moveToNextLessonOnCompletionOfCurrentLesson) {
            moveToNextLessonOnCompletionOfCurrentLesson(screenContext);
        }
    };
    if (index < 0 || index >= Constants::subLessonList.size()) {
        // No current sub-lesson: nothing to save, but the learner still moves on.
        Log::write(QStringLiteral("No current sub-lesson to save while skipping"));
        moveOn();
        return;
    }
    CommonFunctionUtil(*useCases).saveCurrentUserProgressOnServerAndDatabase(
        isLast, Constants::subLessonList.at(index).serverId, 0, 0, 0, false, screenContext, moveOn);
}

void ShortcutKeyImplementation::spellWord(SpeechEngine* tts, const QString& text, Step beforeEachItem, AudioPlayer* player)
{
    if (!player)
        return;
    // Has no owner here: the player is its parent and deletes it.
    auto* spelling = new WordSpelling(*player, tts, spellingSteps(text), std::move(beforeEachItem), spellStepPending, spellingVoice);
    spelling->start();
}

// "ab c" gives "ab", "a", "b", "c", "c". Two blanks in a row leave an empty piece, which stays as
// an empty step. Characters are UTF-16 units, so a Devanagari vowel sign is a step of its own.
QStringList ShortcutKeyImplementation::spellingSteps(const QString& text)
{
    QStringList steps;
    for (const QString& piece : text.split(u' ')) {
        steps << piece;
        for (const QChar c : piece)
            steps << QString(c);
    }
    return steps;
}

// Blanks and letter case are ignored, so " EN_HI" gives en-US. An absent or unknown code gives
// hi-IN.
QString ShortcutKeyImplementation::spellingLocale(const std::optional<QString>& courseLanguage)
{
    const QString code = courseLanguage.value_or(QString()).trimmed().toLower();
    if (code == QLatin1String("en_mr") || code == QLatin1String("en_hi") || code == QLatin1String("en")
        || code == QLatin1String("en_kn"))
        return QStringLiteral("en-US");
    if (code == QLatin1String("de"))
        return QStringLiteral("de-DE");
    return QStringLiteral("hi-IN");
}
