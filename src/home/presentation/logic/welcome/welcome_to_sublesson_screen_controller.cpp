#include "home/presentation/logic/welcome/welcome_to_sublesson_screen_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/resource/audios.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/route_generator.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/save_user_progress_in_db_usecase.h"
#include "home/presentation/view/base_screens/key_strokes_screen.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

const QString keyAcquaintanceRoute = QStringLiteral("LessonTypeName.KEY_ACQUAINTANCE");
const QString f1Code = QStringLiteral("4294969345");
const QString shiftF2Code = QStringLiteral("S4294969346");
const QString f6Code = QStringLiteral("4294969350");
const QString enterCode = QStringLiteral("4294967309");
const QString f10Code = QStringLiteral("4294969354");
constexpr quint64 f5Key = 4294969349ULL;

} // namespace

WelcomeToSublessonScreenController::WelcomeToSublessonScreenController(bool startsNewLesson, QObject* parent)
    : QObject(parent)
    , startsNewLesson_(startsNewLesson)
    , doublePress_(*Platform::current().scheduler, DoublePressRecognizer::lessonWindowMs)
{
    Platform& platform = Platform::current();
    subLessonStartTunePlayer = platform.audio->create();
    instructionPlayer = platform.audio->create();
    dubiousInsPlayer = platform.audio->create();
    pressEnterPlayer = platform.audio->create();
}

WelcomeToSublessonScreenController::~WelcomeToSublessonScreenController()
{
    disposeAudioObject();
    if (stopKeyboardListener)
        stopKeyboardListener();
}

void WelcomeToSublessonScreenController::publish(WelcomeViewState next)
{
    if (next == state_)
        return;
    state_ = std::move(next);
    emit stateChanged(state_);
}

void WelcomeToSublessonScreenController::init()
{
    const int index = Constants::currentSubLessonIndex;
    if (index < 0 || index >= Constants::subLessonList.size()) {
        // Nothing to welcome to: back to the lessons rather than a screen that can never move on.
        Log::write(QStringLiteral("Welcome to sub lesson: no sub lesson at index ") + QString::number(index));
        navigated_ = true;
        disposeAudioObject();
        Platform::current().navigator->popUntil(RouteNames::lessonList);
        return;
    }
    valid_ = true;
    const SubLessonTableData& subLesson = Constants::subLessonList.at(index);
    const QString nextRoute = Constants::getNextSublessonScreenName().trimmed();
    const QString title = subLesson.title.toLower();
    autoAdvance_ = nextRoute == keyAcquaintanceRoute && !title.contains(QLatin1String("row 5"))
        && !title.contains(QLatin1String("row 6"));
    doublePressDisabled_ = nextRoute == keyAcquaintanceRoute || nextRoute == QLatin1String("LessonTypeName.HELP")
        || nextRoute == QLatin1String("LessonTypeName.NAVIGATION_ACQUAINTANCE");
    if (startsNewLesson_) {
        Constants::testMarksObtained = 0;
        Constants::testTotalMarks = 0;
        Constants::practiceMarksObtained = 0;
        Constants::practiceTotalMarks = 0;
    }
    Constants::isKeyboardBlocked = false;
    subLessonIns = subLesson.instruction;
    subLessonTitle = subLesson.title;
    Log::write(subLessonTitle + QStringLiteral("*****************"));
    subLessonInsAudio = subLesson.instructionAudio;
    sublessonTypeId = subLesson.lessonTypeId;
    lessonId_ = subLesson.lessonId;
    subLessonServerId_ = subLesson.serverId;

    WelcomeViewState next = state_;
    next.lessonTitle = Constants::currentLessonTitle;
    next.autoAdvance = autoAdvance_;
    publish(next);
    showDeleteKeyHint = false;
    showBackslashKeyHint = false;
    setDubiousKeyFeature();

    for (const auto& type : Constants::listOfLessonType) {
        if (type.serverId != sublessonTypeId)
            continue;
        Log::write(QStringLiteral("current lesson is of type ") + type.name);
        const QString name = type.name.trimmed().toLower();
        if (name.contains(QLatin1String("practice")))
            isPracticeType = true;
        else if (name.contains(QLatin1String("test")))
            isTestType = true;
        else if (name.contains(QLatin1String("acquaintance")))
            isAcquaintanceType = true;
        else if (name.contains(QLatin1String("help")))
            isHelpType = true;
    }
    saveCurrentUserProgressFromServer();
    playSublessonStartTune();
}

void WelcomeToSublessonScreenController::setDubiousKeyFeature()
{
    WelcomeViewState next = state_;
    if (Constants::getNextSublessonScreenName().trimmed() == keyAcquaintanceRoute) {
        const LocalSfStorage storage;
        const auto deleteRow = storage.getDeleteKeyRowPosition();
        const auto backslashRow = storage.getBackSlashKeyRowPosition();
        dubiousKeyHintIndex = 0;
        const QString title = subLessonTitle.toLower();
        auto choose = [&](const std::optional<int>& row, const QStringList& texts, bool& flag) {
            if (!row || !title.contains(QStringLiteral("row ") + QString::number(*row)) || texts.isEmpty())
                return false;
            dubiousKeyHintIndex = int(QRandomGenerator::global()->bounded(qsizetype(texts.size())));
            flag = true;
            subLessonIns += QStringLiteral("\n ") + texts.at(dubiousKeyHintIndex);
            return true;
        };
        if (!choose(deleteRow, Constants::dubiousKeyDeleteInstructionText, showDeleteKeyHint))
            choose(backslashRow, Constants::dubiousKeyBackslashInstructionText, showBackslashKeyHint);
    }
    next.instructionText = subLessonIns;
    publish(next);
}

void WelcomeToSublessonScreenController::saveCurrentUserProgressFromServer()
{
    const auto language = CommonFunctionUtil::shared().getCurrentCourseLanguage();
    if (isSaving) {
        Log::write(QStringLiteral("Already busy in submitting data on server"));
        return;
    }
    isSaving = true;
    try {
        const bool hasLesson
            = Constants::currentLessonIndex >= 0 && Constants::currentLessonIndex < Constants::listOfLessonTableData.size();
        const QDateTime now = QDateTime::currentDateTime();
        UserProgressTableCompanion row;
        row.lesson_id = lessonId_;
        row.lesson_name = hasLesson ? Constants::listOfLessonTableData.at(Constants::currentLessonIndex).name : QString();
        row.language = language.value_or(QString()).toLower();
        row.status = QStringLiteral("in_progress");
        row.sublesson_id = subLessonServerId_;
        row.lesson_completed = 0;
        row.last_update_at_server = now;
        row.last_update_at_local = now;
        row.speed = 0.0;
        row.accuracy = 0.0;
        row.score = 0.0;
        SaveUserProgressInDbUsecase(HomeRepository(HomeRemoteDatasource::instance())).call(row);
    } catch (const std::exception& e) {
        Log::write(QString::fromUtf8(e.what()));
    }
    isSaving = false;
}

bool WelcomeToSublessonScreenController::playFile(
    AudioPlayer& player, const QString& folder, const QString& fileName, std::function<void()> onCompleted)
{
    if (player.state() == PlayerState::Disposed)
        return true; // released: nothing more plays
    return playPath(player, contentFilePath(folder, fileName), std::move(onCompleted));
}

bool WelcomeToSublessonScreenController::playPath(
    AudioPlayer& player, const std::optional<QString>& path, std::function<void()> onCompleted)
{
    if (player.state() == PlayerState::Disposed)
        return true;
    if (!path || path->isEmpty())
        return false;
    const auto bytes = CommonFunctionUtil::shared().getFileFromPath(*path);
    if (!bytes)
        return false;
    disconnect(&player, nullptr, this, nullptr);
    player.stop();
    connect(&player, &AudioPlayer::stateChanged, this, [this, &player, onCompleted = std::move(onCompleted)](PlayerState s) {
        if (s != PlayerState::Completed)
            return;
        disconnect(&player, nullptr, this, nullptr); // the first completion only
        player.stop();
        onCompleted();
    });
    player.playBytes(*bytes, *path);
    return true;
}

void WelcomeToSublessonScreenController::playSublessonStartTune()
{
    if (!CommonFunctionUtil::shared().getCurrentCourseLanguage())
        return;
    isStartTunePlaying = true;
    const bool playing = playFile(*subLessonStartTunePlayer, Constants::getSideAudioFilePath(),
        Constants::subLessonStartSound.trimmed(), [this] {
            isStartTunePlaying = false;
            navigateToNextScreen();
        });
    if (!playing) {
        isStartTunePlaying = false;
        Log::write(QStringLiteral("Exception occur in playing sub lesson start tune ") + Constants::subLessonStartSound);
        navigateToNextScreen();
    }
}

double WelcomeToSublessonScreenController::getCompletionPercentage()
{
    const double p = CommonFunctionUtil::shared().getCurrentLessonProgressInPercentage(lessonId_).toDouble();
    WelcomeViewState next = state_;
    next.completionPercentage = p;
    publish(next);
    return p;
}

void WelcomeToSublessonScreenController::navigateToNextScreen()
{
    const double p = getCompletionPercentage();
    Platform::current().scheduler->singleShot(percentageDelayMs, this, [this, p] {
        if (p <= 0) {
            playSublessonInstruction();
            return;
        }
        // A fresh handle, so that the end of this utterance is reported to it.
        percentageTts = Platform::current().speech->create();
        percentageTts->awaitSpeakCompletion(true);
        percentageTts->setLanguage(QStringLiteral("en-US"));
        percentageTts->setSpeechRate(0.5);
        percentageTts->setVolume(1.0);
        percentageTts->setPitch(1.0);
        const quint64 generation = ++ttsGeneration_;
        connect(percentageTts.get(), &SpeechEngine::completed, this, [this, generation] {
            if (generation != ttsGeneration_)
                return;
            ++ttsGeneration_;
            Platform::current().scheduler->singleShot(afterPercentageDelayMs, this, [this] { playSublessonInstruction(); });
        });
        percentageTts->speak(CommonFunctionUtil::cleanDouble(p).toString() + QStringLiteral("percent completed"));
    });
}

void WelcomeToSublessonScreenController::playSublessonInstruction()
{
    if (instructionPlayer->state() == PlayerState::Disposed)
        return;
    isStartTunePlaying = false;
    if (playFile(*instructionPlayer, Constants::getSublessonInstructionsFilePath(), subLessonInsAudio, [this] {
            afterInstruction();
        }))
        return;
    Log::write(QStringLiteral("Exception accur in playSublessonInstruction in WelcomeToSublessonScreenController ")
        + subLessonInsAudio);
    playTextToSpeech([this] { afterInstruction(); }, nullptr, subLessonIns);
}

void WelcomeToSublessonScreenController::afterInstruction()
{
    if (showDeleteKeyHint || showBackslashKeyHint)
        playDubiousKeyInstruction();
    else
        closingStep();
}

void WelcomeToSublessonScreenController::playDubiousKeyInstruction()
{
    const QStringList& audios
        = showDeleteKeyHint ? Constants::dubiousKeyDeleteInstructionAudio : Constants::dubiousKeyBackslashInstructionAudio;
    const QStringList& texts
        = showDeleteKeyHint ? Constants::dubiousKeyDeleteInstructionText : Constants::dubiousKeyBackslashInstructionText;
    const QString audio = audios.value(dubiousKeyHintIndex);
    if (playFile(*dubiousInsPlayer, Constants::getDubiousInsAudioFilePath(), audio, [this] { closingStep(); }))
        return;
    Log::write(QStringLiteral("Exception accur in playing dubious key ins"));
    playTextToSpeech(
        [this] {
            dubiousInsPlayer->stop();
            closingStep();
        },
        nullptr, texts.value(dubiousKeyHintIndex));
}

void WelcomeToSublessonScreenController::closingStep()
{
    if (autoAdvance_) {
        scheduleMoveOn();
        return;
    }
    WelcomeViewState next = state_;
    next.showStartButton = true;
    publish(next);
    playPressEnterPrompt();
}

void WelcomeToSublessonScreenController::playPressEnterPrompt()
{
    if (playPath(*pressEnterPlayer, Constants::getAudioPathPressEnterToMoveForward(), [] {}))
        return;
    playTextToSpeech({}, pressEnterPlayer.get(), Constants::pressEnterTextMap.value(Audios::courseLanguage.toUpper()));
}

void WelcomeToSublessonScreenController::scheduleMoveOn()
{
    Constants::isKeyboardBlocked = true;
    isNavigationPending = true;
    Platform::current().scheduler->singleShot(moveOnDelayMs, this, [this] { moveOn(); });
}

void WelcomeToSublessonScreenController::moveOn()
{
    if (navigated_)
        return;
    navigated_ = true;
    isNavigationPending = false;
    disposeAudioObject();
    if (stopKeyboardListener)
        stopKeyboardListener();
    Constants::isKeyboardBlocked = false;
    const QString name = Constants::getNextSublessonScreenName();
    Log::write(name);
    Platform::current().navigator->replace(name);
}

void WelcomeToSublessonScreenController::playTextToSpeech(
    std::function<void()> onDone, AudioPlayer* player, const QString& text)
{
    if (globalTts)
        globalTts->stop();
    globalTts = Platform::current().speech->create();
    globalTts->setLanguage(CommonFunctionUtil::shared().getForCurrentLanguageTTS(false));
    const quint64 generation = ++ttsGeneration_;
    auto finish = [onDone, player] {
        if (onDone)
            onDone();
        if (player && player->state() != PlayerState::Disposed)
            player->markCompleted();
    };
    if (text.isEmpty() || text == QLatin1String("null")) {
        Log::write(QStringLiteral("Given text in play to speech function is empty"));
        finish();
        return;
    }
    Log::write(text);
    connect(globalTts.get(), &SpeechEngine::completed, this, [this, generation, finish] {
        if (generation != ttsGeneration_)
            return;
        ++ttsGeneration_;
        finish();
    });
    globalTts->speak(text);
}

ShortcutKeyImplementation WelcomeToSublessonScreenController::shortcutFor(const QString& keyCode)
{
    ShortcutKeyImplementation shortcut;
    shortcut.shortcutKeyCode = keyCode;
    shortcut.context = this;
    shortcut.disposeAudioObject = [this] { disposeAudioObject(); };
    shortcut.stopKeyboardListener = [this] {
        if (stopKeyboardListener)
            stopKeyboardListener();
    };
    shortcut.stopCurrentPlayingAudio = [this] { stopCurrentPlayingAudio(); };
    shortcut.afterNextPagePopped = [this] { onResumeAfterGettingFocusAgain(); };
    shortcut.spellStepPending = true;
    return shortcut;
}

bool WelcomeToSublessonScreenController::onKeyPressedByUser(const KeyEvent& event)
{
    if (event.isDown())
        ignoreNextKeyUp = false;
    if (!event.isUp() || ignoreNextKeyUp || !valid_)
        return true;
    if (Constants::isKeyboardBlocked) {
        Log::write(QStringLiteral("Keyboard is Blocked !!"));
        Constants::isKeyboardBlocked = false;
    }
    if (isStartTunePlaying || isNavigationPending)
        return true;
    QString code = QString::number(event.logicalKey);
    if (event.shift) {
        code.prepend(QLatin1Char('S'));
        ignoreNextKeyUp = true;
    }
    if (code == f1Code && !Constants::isEvaluationRunning && !autoAdvance_) {
        migrateToShowHelpKeys();
        return true;
    }
    if (!autoAdvance_) {
        if (code == shiftF2Code) {
            if (isPracticeType || isAcquaintanceType || isHelpType)
                shortcutFor(code).skipCurrentSublesson(this, [](const QObject*) { Constants::moveToNextLesson(); });
        } else if (code == f6Code) {
            repeatLastPlayedAudio();
        } else if (code == enterCode) {
            scheduleMoveOn();
        } else if (code == f10Code) {
            shortcutFor(code).onShortCutKeyPressedByUser();
            return true;
        }
    }
    const auto doubled = doublePress_.keyReleased(code);
    // The recogniser has logged the double press.
    if (doubled && !doublePressDisabled_)
        shortcutFor(*doubled).onShortCutKeyPressedByUser();
    return true;
}

void WelcomeToSublessonScreenController::migrateToShowHelpKeys()
{
    stopCurrentPlayingAudio();
    if (stopKeyboardListener)
        stopKeyboardListener();
    KeyStrokesScreen::open(
        [this] {
            doublePress_.reset();
            Platform::current().scheduler->singleShot(reattachAfterHelpKeysMs, this, [this] {
                if (startKeyboardListener)
                    startKeyboardListener();
            });
        },
        this);
}

void WelcomeToSublessonScreenController::repeatLastPlayedAudio()
{
    playSublessonInstruction();
}

void WelcomeToSublessonScreenController::onResumeAfterGettingFocusAgain()
{
    if (startKeyboardListener)
        startKeyboardListener();
    else
        Log::write(QStringLiteral("instance startKeyboardListener function is null"));
    repeatLastPlayedAudio();
}

void WelcomeToSublessonScreenController::buttonGetFocused(bool hasFocus)
{
    if (!hasFocus || !valid_ || navigated_)
        return;
    for (AudioPlayer* player : {instructionPlayer.get(), pressEnterPlayer.get()})
        if (player->state() != PlayerState::Disposed)
            player->stop();
    playPressEnterPrompt();
}

void WelcomeToSublessonScreenController::stopCurrentPlayingAudio()
{
    for (AudioPlayer* player : {instructionPlayer.get(), pressEnterPlayer.get()})
        if (player && player->state() != PlayerState::Disposed)
            player->stop();
    ++ttsGeneration_;
    if (globalTts)
        globalTts->stop();
}

void WelcomeToSublessonScreenController::disposeAudioObject()
{
    // The start tune is released too: nothing of this screen sounds after it has gone.
    for (AudioPlayer* player :
        {subLessonStartTunePlayer.get(), instructionPlayer.get(), dubiousInsPlayer.get(), pressEnterPlayer.get()}) {
        if (!player)
            continue;
        disconnect(player, nullptr, this, nullptr);
        if (player->state() != PlayerState::Disposed) {
            player->stop();
            player->release();
        }
    }
    ++ttsGeneration_;
    if (globalTts)
        globalTts->stop();
    if (percentageTts)
        percentageTts->stop();
}
