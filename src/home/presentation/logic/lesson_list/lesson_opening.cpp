/*
 * Speaks the rows of a lesson list and looks up what lies behind a row. A row's recording plays
 * when its path resolves and its bytes can be read; otherwise the row's text goes to the speech
 * engine. speak and speakUiText both raise a generation counter and drop the player's connections,
 * so callbacks of an earlier row no longer act. The free functions read through the use case
 * hooks, taking an unset hook for an empty result, and loadSubLessonsOfLesson leaves what it read
 * in Constants.
 */
#include "home/presentation/logic/lesson_list/lesson_opening.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "core/util/error_text.h"
#include "core/util/route_names.h"
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"

#include <exception>
#include <stdexcept>

namespace {

// Used for log lines: ids "a" and "b" give "a, b", and no rows give an empty text.
template <typename Rows>
QString serverIdsText(const Rows& rows)
{
    QStringList ids;
    for (const auto& row : rows)
        ids << row.serverId;
    return ids.join(QStringLiteral(", "));
}

} // namespace

QString lessonTitleLine(const LessonTableData& row)
{
    // Number 3 with the name Colours gives "3. Colours".
    return QString::number(row.number) + QStringLiteral(". ") + row.name;
}

LessonNameSpeech::LessonNameSpeech(ScreenPart rows, QObject* parent)
    : QObject(parent)
    , rows_(rows)
    , tts_(ScreenVoices::speechFor(rows))
    , player_(Platform::current().audio->create())
{
}

LessonNameSpeech::~LessonNameSpeech()
{
    // The owner may have called dispose already; its isReleased check keeps the player from being
    // released twice.
    dispose();
}

void LessonNameSpeech::setUp()
{
    tts_->setLanguage(CommonFunctionUtil::getForCurrentLanguageTTS(false));
    tts_->setPitch(1.1);
    tts_->setSpeechRate(0.5);
    tts_->setVolume(1.0);
}

bool LessonNameSpeech::isReleased() const
{
    return player_->state() == PlayerState::Disposed;
}

void LessonNameSpeech::stop()
{
    tts_->stop();
    if (player_->state() == PlayerState::Playing)
        player_->stop();
}

void LessonNameSpeech::speakUiText(const QString& text, std::optional<ScreenPart> part)
{
    if (isReleased())
        return;
    ++generation_; // a pending press-Enter prompt does not follow it
    // Disconnected before stop(), so that a state change or failure raised by the stopping cannot
    // reach the previous row's handlers and start a sound over this text.
    disconnect(player_.get(), nullptr, this, nullptr);
    stop();
    tts_->setLanguage(uiLanguage);
    ScreenVoices::setPart(*tts_, part.value_or(rows_));
    tts_->speak(text);
    tts_->setLanguage(CommonFunctionUtil::getForCurrentLanguageTTS(false));
}

void LessonNameSpeech::stopSpeech()
{
    tts_->stop();
}

void LessonNameSpeech::dispose()
{
    ++generation_;
    disconnect(player_.get(), nullptr, this, nullptr);
    if (!isReleased()) {
        player_->stop();
        player_->release();
    }
    // Outside the check, so the speech engine is stopped on a repeated call too.
    tts_->stop();
}

void LessonNameSpeech::speakText(const QString& text)
{
    tts_->setLanguage(CommonFunctionUtil::getForCurrentLanguageTTS(false));
    // speakUiText may have moved the voice to another part, so the rows' own part is set again
    // before each line.
    ScreenVoices::setPart(*tts_, rows_);
    tts_->speak(text);
}

void LessonNameSpeech::speak(int index, const QString& text, const QString& nameAudio)
{
    if (isReleased())
        return;
    // The handlers below keep this copy and compare it with generation_. If one row started as 8
    // and the next as 9, a late callback of the first sees 8 against 9 and does nothing.
    const quint64 generation = ++generation_;
    disconnect(player_.get(), nullptr, this, nullptr);
    try {
        player_->stop();
        tts_->stop();
        const QString folder = Constants::getLessonNameAudio();
        // The text "null" marks a lesson without a recording. That, an empty folder or a path that
        // does not resolve all lead to the spoken text.
        const auto path = (nameAudio != QLatin1String("null") && !folder.isEmpty()) ? contentFilePath(folder, nameAudio)
                                                                                     : std::nullopt;
        if (!path) {
            speakText(text);
            return;
        }
        const auto bytes = CommonFunctionUtil::getFileFromPath(*path);
        // Thrown to reach the catch below, so an unreadable file is logged and replaced by speech
        // like other errors here.
        if (!bytes)
            throw std::runtime_error(("cannot read " + *path).toStdString());
        // Connected before playBytes, as the failure may be reported during that call. A failure
        // signalled later cannot reach the catch, so the handler falls back to speech itself.
        connect(player_.get(), &AudioPlayer::failed, this, [this, generation, text, path = *path] {
            if (generation != generation_)
                return;
            Log::write(QStringLiteral("Exception occur in playLessonNameAudio in lesson list controller cannot play ") + path);
            speakText(text);
        });
        if (index == 0) {
            connect(player_.get(), &AudioPlayer::stateChanged, this, [this, generation](PlayerState s) {
                if (s != PlayerState::Completed || generation != generation_)
                    return;
                ++generation_; // the prompt follows the first completion only
                if (isReleased())
                    return;
                // The prompt uses the same player, so its own completion comes back to this
                // handler; with 5 captured and generation_ now 6 it is ignored. The failure
                // handler is retired by the same step, so a prompt that cannot play does not make
                // the lesson's name sound again.
                const QString prompt = Constants::getAudioPathPressEnterToMoveForward();
                if (const auto promptBytes = CommonFunctionUtil::getFileFromPath(prompt))
                    player_->playBytes(*promptBytes, prompt);
            });
        }
        player_->playBytes(*bytes, *path);
    } catch (...) {
        player_->stop();
        tts_->stop();
        speakText(text);
        Log::write(QStringLiteral("Exception occur in playLessonNameAudio in lesson list controller ")
            + describeError(std::current_exception()));
    }
}

std::optional<GameLesson> findGameLesson(const LessonListUseCases& useCases, const LessonTableData& row)
{
    const QList<OtherMasterGamesTableData> games
        = useCases.fetchGames ? useCases.fetchGames(QString::number(row.number)) : QList<OtherMasterGamesTableData> {};
    if (games.isEmpty())
        return std::nullopt;
    Log::write(QStringLiteral("Game data fetched - ") + serverIdsText(games));
    // Only the first game counts. Without difficulty rows the type stays empty but the game is
    // still returned, which lets a caller tell it from a lesson that is no game.
    GameLesson lesson {games.first(), std::nullopt};
    const auto difficulties = useCases.fetchGameDifficulty ? useCases.fetchGameDifficulty(lesson.game.gameId)
                                                           : QList<OtherMasterGamesDifficultyTypeTableData> {};
    Log::write(QStringLiteral("Game difficulty details - ") + serverIdsText(difficulties));
    if (!difficulties.isEmpty())
        lesson.type = gameTypeFromDifficultyName(difficulties.first().name);
    return lesson;
}

void pushGameScreen(GameType type, const OtherMasterGamesTableData& game, const QObject* context, ResultHandler onResult)
{
    Platform::current().navigator->push(Routes::game(type, game.gameId, game.name, game.number), context, std::move(onResult));
}

bool loadSubLessonsOfLesson(const LessonListUseCases& useCases, const QString& courseLanguage,
    const QString& lessonId, bool& busy, const QString& exceptionLog)
{
    if (busy) {
        Log::write(QStringLiteral("onTappingLesson :- Already busy in fetching sublesson list"));
        return false;
    }
    // The flag belongs to the caller and is cleared on each way out from here, the catch included;
    // left set, it would refuse every later call.
    busy = true;
    try {
        const QList<SubLessonTableData> subLessons
            = useCases.fetchSubLessons ? useCases.fetchSubLessons(courseLanguage, lessonId) : QList<SubLessonTableData> {};
        if (subLessons.isEmpty()) {
            busy = false;
            return false;
        }
        // Reached only with rows, so an empty result leaves the previous list and index in place.
        // The index that follows is a position in this list.
        Constants::subLessonList = subLessons;
        Constants::currentSubLessonIndex = useCases.resumeSubLessonIndex ? useCases.resumeSubLessonIndex(lessonId) : 0;
        busy = false;
        return true;
    } catch (...) {
        Log::write(exceptionLog + describeError(std::current_exception()));
        busy = false;
        return false;
    }
}
