/*
 * Replaces a course's lessons, master data and recordings, from the server or from an archive the
 * learner picks, or just shows what the local database holds. A road starts with begin(), which
 * lets one run at a time, and goes on through callbacks as requests and worker jobs finish. Both
 * refreshing roads gather and check the new content first, then meet in replaceContent(), which
 * changes everything within one transaction, and showLocalContent() reads the result back. A road
 * closes through end(), which emits finished(); progress and failures are published as state and
 * spoken as well.
 */
#include "home/presentation/logic/content_refresh/content_refresh_controller.h"

#include "core/database/damaged_files.h"
#include "core/util/error_text.h"
#include "core/util/future_continuation.h"
#include "core/platform/checked_write.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/stop_request.h"
#include "core/resource/audios.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/screen_voices.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/content_archive.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/extract_media_usecase.h"
#include "home/domain/usecase/fetch_audio_from_database_usecase.h"
#include "home/domain/usecase/fetch_characters_objects_from_database_usecase.h"
#include "home/domain/usecase/fetch_dubious_key_data_usecase.h"
#include "home/domain/usecase/fetch_evaluation_data_usecase.h"
#include "home/domain/usecase/fetch_feedback_msg_and_reinforcement_data_usecase.h"
#include "home/domain/usecase/fetch_idle_scenario_data_usecase.h"
#include "home/domain/usecase/fetch_lesson_data_from_local_db_usecase.h"
#include "home/domain/usecase/fetch_list_of_lesson_type_object_usecase.h"
#include "home/domain/usecase/fetch_side_audio_usecase.h"
#include "home/domain/usecase/fetch_sound_configuration_table_data_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_of_help_lesson_usecase.h"
#include "home/domain/usecase/read_expected_input_types_usecase.h"
#include "home/domain/usecase/save_lesson_data_usecase.h"
#include "home/domain/usecase/save_other_master_data_usecase.h"
#include "home/domain/usecase/server_usecases.h"
#include "home/domain/usecase/use_cases.h"
#include "home/domain/usecase/wipe_old_data_usecase.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <exception>
#include <utility>

namespace {

// Empty when there is no media folder for the language. The steps that need a folder check this
// first and fail before touching the disk.
std::optional<MediaContentPaths> pathsOf(const QString& courseLanguage)
{
    return MediaContentPaths::of(Platform::current().folders->applicationSupport(), courseLanguage);
}

// The failed view: started, and neither a phase, the lessons nor the archive error.
bool isFailedState(const FetchDataFromServerState& s)
{
    return s.isStarted && !s.isFetchingLessonData && !s.isSavingLessonData && !s.isFetchingOtherMasterData
        && !s.isSavingOtherMasterData && !s.isReadingLocalData && !s.isWipingOldData && !s.isDataReady
        && !s.isFetchingMediaUrl && !s.isDownloadingZipFile && !s.isExtractingZipFile && !s.hasZipFileError
        && !s.isReadingOfflineFile && !s.hasDamagedStore;
}

} // namespace

ContentRefreshServices ContentRefreshServices::of(const UseCases& useCases, HomeRemoteDatasource& database)
{
    // The two lambdas hold the datasource by reference, so it must outlive every controller that
    // was given these services.
    return ContentRefreshServices {
        .server = useCases.server,
        .repository = useCases.repository,
        .contentJobs = [&database](std::shared_ptr<ContentTransaction> transaction) -> std::shared_ptr<HomeRepositoryBase> {
            return std::make_shared<HomeRepository>(database, RemoteIsolateDatasource(std::move(transaction)));
        },
        .storeIsDamaged = [&database] { return db::DamagedFiles::isDamaged(database.connection().filePath()); },
    };
}

// The spoken progress is built on *tts_, and members are initialised in the order of their
// declaration, so tts_ has to stand before spokenProgress_ in the class.
ContentRefreshController::ContentRefreshController(ContentRefreshServices services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , stop_(std::make_shared<StopRequest>())
    , tts_(ScreenVoices::speechFor(ScreenPart::contentRefresh))
    , spokenProgress_(*tts_)
{
    tts_->setPitch(1.1);
    tts_->setSpeechRate(0.5);
    tts_->setVolume(1.0);
    // Only created here. publish() starts and stops it as the phases change.
    waitingSpeech_ = Platform::current().scheduler->createTimer([this] { sayWaiting(); }, true);
}

ContentRefreshController::~ContentRefreshController()
{
    // The work on workers ends at its next step (a closing program waits for no more), and the
    // content is left as it was: the transaction goes without a commit.
    stop_->request();
    waitingSpeech_->stop();
    spokenProgress_.stop();
    downloader_.reset();
    // This read was given stop_, which is already requested, so the wait lasts only until the
    // worker reaches its next check. Requesting the stop after this line would mean sitting
    // through the whole read.
    expectedInputTypesRead_.waitForFinished();
}

// ---- state ----

void ContentRefreshController::publish(FetchDataFromServerState next)
{
    // The one place where state_ changes, so the waiting timer and the listeners follow each
    // change.
    state_ = std::move(next);
    // A new state drops a failure that was still to be said. The failing functions therefore
    // publish first and call speakFailure() last; the other way round the message would be lost.
    failureOwed_.clear();
    // A hung server is heard as waiting, not as silence: the requests' phases say so until they end.
    const bool waitsForServer = state_.isFetchingLessonData || state_.isFetchingOtherMasterData || state_.isFetchingMediaUrl;
    // A timer already running is left alone. Going from the lessons request straight to the other
    // master request keeps the interval counting, where a restart would put off the next spoken
    // line.
    if (!waitsForServer)
        waitingSpeech_->stop();
    else if (!waitingSpeech_->isActive())
        waitingSpeech_->start(waitingSpeechMs);
    emit stateChanged(state_);
}

void ContentRefreshController::sayWaiting()
{
    // The line before is still to be heard (waiting for its turn behind a screen reader, or being
    // said): said again now, it would begin only to be cut by this one.
    if (tts_->isSpeaking())
        return;
    speakUi(waitingText);
}

void ContentRefreshController::speakUi(const QString& text)
{
    // The refresh's own texts are English, whatever the course language.
    spokenProgress_.dropOwed();
    tts_->stop();
    tts_->setLanguage(QStringLiteral("en-US"));
    tts_->speak(text);
    // The voice goes back to the course's language right away, so what is said next through tts_
    // is not left in English.
    tts_->setLanguage(CommonFunctionUtil::getForCurrentLanguageTTS(false));
}

namespace {

// Without a navigator there is no dialog to wait for, and a failure is then said at once.
bool dialogIsUp()
{
    const auto& navigator = Platform::current().navigator;
    return navigator && navigator->hasDialog();
}

} // namespace

void ContentRefreshController::speakFailure(const QString& text, const QString& advice, const QString& keys)
{
    // With text "A", advice " B " and keys "C" the learner hears "A. B. C". The advice is trimmed
    // here so that its stop follows the last word directly; announce() trims only the ends of the
    // whole.
    const QString said = text + QStringLiteral(". ") + advice.trimmed() + QStringLiteral(". ") + keys;
    // Under a dialog it would be cut short or taken for the dialog's: said once the keys are back.
    if (dialogIsUp())
        failureOwed_ = said;
    else
        announce(said);
}

// Says a failure that speakFailure() held back because a dialog was up. It stays owed while
// another dialog is open or a road is running, and the exchange empties it before it is spoken, so
// a second call says nothing.
void ContentRefreshController::keysCameBack()
{
    if (!running_ && !failureOwed_.isEmpty() && !dialogIsUp())
        announce(std::exchange(failureOwed_, QString()));
}

// Stays silent where ScreenVoices does not leave this screen's speech to the program. The
// published state still carries the failure then.
void ContentRefreshController::announce(const QString& text)
{
    if (!ScreenVoices::programSays(ScreenPart::contentRefresh))
        return;
    speakUi(text.trimmed());
}

// The check of running_ is needed because a road also publishes a bare started state on its way,
// for example when the connection dialog is answered, and that looks just like a failure.
bool ContentRefreshController::hasFailed() const
{
    return !running_ && isFailedState(state_);
}

// Runs the last road again for the same language. It answers false while a road runs, before a
// first one has set the language, and after an archive error or a damaged store, since
// isFailedState() does not count those two as failed.
bool ContentRefreshController::retry()
{
    if (!hasFailed() || courseLanguage_.isEmpty())
        return false;
    // The learner's archive is asked for again, not fetched from the server in its place.
    if (roadIsImport_)
        return syncDataOffline();
    return fetchDataEitherOnlineOrOffline(courseLanguage_);
}

// Begins from an empty state and sets one flag through the member pointer, so two phases are never
// shown together. The lesson list and the marks of an earlier failure go with the old state.
void ContentRefreshController::publishPhase(Flag flag)
{
    FetchDataFromServerState next;
    next.isStarted = true;
    next.*flag = true;
    publish(next);
}

// An unchanged fraction emits nothing, so repeated reports of the same value cost the listeners no
// update.
void ContentRefreshController::setFraction(Fraction which, double value)
{
    if (fractions_.*which == value)
        return;
    fractions_.*which = value;
    emit fractionsChanged(fractions_);
}

// Does nothing during a road. Code that ends a road and wants the empty state must call end()
// first, as the cancelled import does.
void ContentRefreshController::clear()
{
    if (running_)
        return;
    publish(FetchDataFromServerState {});
}

bool ContentRefreshController::isMediaDownloadOn() const
{
    return mediaDownloadMode.toLower() == QLatin1String("yes");
}

// Claims the controller for one road. Each true must be matched by one end(), which clears
// running_; a road that stopped without it would have all later ones refused.
bool ContentRefreshController::begin(const char* road)
{
    if (running_) {
        Log::write(QLatin1String(road) + QStringLiteral(" refused: the content is already being loaded"));
        return false;
    }
    running_ = true;
    // The totals at the start are kept to tell this run's refusals from earlier ones. With 3
    // full-disk refusals before and 4 at the failure, ranOutOfRoom() is true; if the total is
    // still 3, the earlier ones are not blamed for this failure.
    roomRefusalsBefore_ = WriteRefusals::count(WriteRefusals::Kind::diskFull);
    otherRefusalsBefore_ = WriteRefusals::count(WriteRefusals::Kind::cannotWrite);
    spokenProgress_.beginRun();
    return true;
}

bool ContentRefreshController::ranOutOfRoom() const
{
    return WriteRefusals::count(WriteRefusals::Kind::diskFull) > roomRefusalsBefore_;
}

bool ContentRefreshController::metReadOnlyDisk() const
{
    return WriteRefusals::count(WriteRefusals::Kind::cannotWrite) > otherRefusalsBefore_;
}

// A disk problem is named ahead of the road's own text, because trying again would not help until
// the disk takes writes. The full disk goes before the refusing one, in the same order as in
// failedState().
QString ContentRefreshController::failureTextOf(const FetchDataFromServerState& failed, const QString& otherwise)
{
    if (failed.lacksRoomOnDisk)
        return notEnoughRoomText;
    if (failed.diskRefusesWrites)
        return cannotWriteText;
    return otherwise;
}

// Leaves all phase flags unset, which is what isFailedState() recognises as a failure. Callers add
// their own mark where they need another view.
FetchDataFromServerState ContentRefreshController::failedState() const
{
    FetchDataFromServerState failed;
    failed.isStarted = true;
    // Room is what helps first: a disk that was full may also have refused otherwise on the way.
    failed.lacksRoomOnDisk = ranOutOfRoom();
    failed.diskRefusesWrites = !failed.lacksRoomOnDisk && metReadOnlyDisk();
    return failed;
}

// Ends the running road as failed and tells the learner why. Callers return straight after it,
// since end() has dropped the transaction and freed the controller for another road.
void ContentRefreshController::fail(const QString& courseLanguage)
{
    // Found damaged meanwhile (the reason the road failed, or soon its next one).
    if (storeIsDamaged())
        return failWithDamagedStore(courseLanguage);
    const FetchDataFromServerState failed = failedState();
    // Published before end(), so those who hear finished() already find the failure and its reason
    // in the state.
    publish(failed);
    end(courseLanguage, false);
    // Said after the progress has stopped, so nothing cuts it short.
    speakFailure(failureTextOf(failed, failedText));
}

// Like fail(), but the extra flag keeps the state out of isFailedState(), so hasFailed() is false
// and retry() does nothing. If the disk refused a write during the run, its text is still said in
// place of the archive's.
void ContentRefreshController::failWithZipError(const QString& courseLanguage)
{
    FetchDataFromServerState failed = failedState();
    failed.hasZipFileError = true;
    publish(failed);
    end(courseLanguage, false);
    speakFailure(failureTextOf(failed, zipErrorText));
}

// Used both before a road has done anything and when the damage turns up on the way. The advice is
// to restart, and retry() refuses this state.
void ContentRefreshController::failWithDamagedStore(const QString& courseLanguage)
{
    Log::write(QStringLiteral("The content is not loaded: the database file was found damaged in this run"));
    publishPhase(&FetchDataFromServerState::hasDamagedStore);
    end(courseLanguage, false);
    speakFailure(damagedStoreText, restartText, damagedStoreKeysText);
}

// Services given without this check count as having a whole store.
bool ContentRefreshController::storeIsDamaged() const
{
    return services_.storeIsDamaged && services_.storeIsDamaged();
}

void ContentRefreshController::end(const QString& courseLanguage, bool success)
{
    spokenProgress_.stop();
    // Letting go of a transaction that was not committed rolls it back, so a road that ends early
    // leaves the old rows. The jobs bound to it go at the same time.
    transaction_.reset();
    jobs_.reset();
    // A new archive not taken with its lessons goes; the kept one stays with the lessons it came with.
    if (const auto paths = pathsOf(courseLanguage); paths && !success)
        QFile::remove(content_archive::pendingArchiveOf(paths->archivePath));
    // Cleared before the signal, so that whoever hears finished() can begin the next road at once
    // without being refused.
    running_ = false;
    emit finished(courseLanguage, success);
}

// ---- choosing the road ----

bool ContentRefreshController::fetchDataEitherOnlineOrOffline(const QString& courseLanguage)
{
    // False means only that another road is running. How this one turns out is told later by
    // finished() and the state.
    if (!begin("fetchDataEitherOnlineOrOffline"))
        return false;
    // Remembered for retry(), along with whether the road was an import.
    courseLanguage_ = courseLanguage;
    roadIsImport_ = contentMode.toLower() == offlineMode;
    runRoad(courseLanguage);
    return true;
}

// Expects begin() to have succeeded already. It is also reached from an import whose file could
// not be read, within the same run, so it must not call begin() itself.
void ContentRefreshController::runRoad(const QString& courseLanguage)
{
    const QString mode = contentMode.toLower();
    // Nothing downloaded could be saved: what helps is said at once, not after a download.
    if (mode != closeMode && storeIsDamaged())
        return failWithDamagedStore(courseLanguage);
    if (mode == offlineMode) {
        importArchiveContent(courseLanguage);
    } else if (mode == closeMode) {
        // Shows the rows already in the database, without a server request and without loading the
        // shared lists.
        showLocalContent(courseLanguage, false);
    } else {
        // A mode that is neither offline nor closed ends up here, so an unknown value means the
        // server.
        syncDataOnlineFromServer(courseLanguage);
    }
}

// ---- the online refresh ----

void ContentRefreshController::syncDataOnlineFromServer(const QString& courseLanguage)
{
    // The steps are nested callbacks: lessons, other master data, then with media on the address,
    // the archive and its unpacking, and last the replacement. A step that fails calls fail() and
    // returns, so the ones inside it do not run and the old content stays.
    fetchLessonListFromServer(courseLanguage, [this, courseLanguage](std::optional<LessonContentBody> lessons) {
        if (!lessons)
            return fail(courseLanguage);
        fetchOtherMasterDataFromServer(courseLanguage,
            [this, courseLanguage, lessons = std::make_shared<LessonContentBody>(std::move(*lessons))](
                std::optional<OtherMasterContentBody> fetched) {
                if (!fetched)
                    return fail(courseLanguage);
                // Held by shared pointer because the lambdas below are copied into several
                // callbacks, and copies of them should not copy the whole downloaded body.
                auto otherMaster = std::make_shared<OtherMasterContentBody>(std::move(*fetched));
                // Nothing is changed before the recordings too are at hand.
                const auto replace = [this, courseLanguage, lessons, otherMaster](bool withStagedFiles) {
                    // The bodies are moved out of their shared holders, so replace can do its work
                    // once only. The branches below see to that: it is called either without media
                    // or at the end of the unpacking.
                    replaceContent(courseLanguage, std::move(*lessons), std::move(*otherMaster), withStagedFiles,
                        [this, courseLanguage](bool replaced) {
                            if (!replaced)
                                return fail(courseLanguage);
                            // Switched only after the commit, so a failed refresh leaves the
                            // recordings pointing at the language they had.
                            Audios::courseLanguage = courseLanguage;
                            publish(FetchDataFromServerState {});
                            showLocalContent(courseLanguage, true);
                        });
                };
                // Without media nothing was staged, and replaceContent() leaves the recordings on
                // disk alone.
                if (!isMediaDownloadOn())
                    return replace(false);
                downloadMediaContent(courseLanguage, [this, courseLanguage, replace](const QString& address) {
                    // No address means there is nothing to download, and the road fails here
                    // before the database is touched.
                    if (address.isEmpty())
                        return fail(courseLanguage);
                    downloadZipFile(address, courseLanguage, [this, courseLanguage, replace](bool downloaded) {
                        if (!downloaded)
                            return fail(courseLanguage);
                        extractZipFile(courseLanguage, [this, courseLanguage, replace](bool extracted) {
                            if (!extracted)
                                return fail(courseLanguage);
                            replace(true);
                        });
                    });
                });
            });
    });
}

// Answers then with the lessons' raw body once it has passed its check, or with nothing. A lost
// connection is first put to the learner, and "Retry" comes back into this function with the same
// then, so the rest of the road does not notice the repeat.
void ContentRefreshController::fetchLessonListFromServer(
    const QString& courseLanguage, std::function<void(std::optional<LessonContentBody>)> then)
{
    publishPhase(&FetchDataFromServerState::isFetchingLessonData);
    FetchLessonDataFromServerUsecase(services_.server)
        .call(courseLanguage, this, [this, courseLanguage, then = std::move(then)](const ContentResponse& response) {
            if (!response.isSuccess() && response.failure().isConnectionError()) {
                // The learner decides: "Retry" fetches again, "Close" gives up.
                if (Dialogs* dialogs = Platform::current().dialogs.get()) {
                    dialogs->showInternetConnectivity(
                        this,
                        [this, then] {
                            // Leaves the fetching phase, which also stops the spoken waiting line,
                            // before the road is told that it got no lessons.
                            publish([] { FetchDataFromServerState s; s.isStarted = true; return s; }());
                            then(std::nullopt);
                        },
                        [this, courseLanguage, then] {
                            publish([] { FetchDataFromServerState s; s.isStarted = true; return s; }());
                            fetchLessonListFromServer(courseLanguage, then);
                        });
                    return;
                }
            }
            // A connection error arrives here too when the platform offers no dialogs, and is then
            // handled like other failed answers.
            if (!response.isSuccess()) {
                Log::write(QStringLiteral("Exception accur in fetching lesson list from server ") + response.failure().message);
                return then(std::nullopt);
            }
            const QByteArray body = response.body();
            whenDone(RemoteIsolateDatasource::checkLessonData(body, stop_), this, [then, body](std::variant<qsizetype, QString> checked) {
                // The check gives a count or an error text. A readable answer with 0 lessons is
                // turned into an error, because accepting it would wipe the course and put nothing
                // in its place.
                if (auto* count = std::get_if<qsizetype>(&checked); count && *count == 0)
                    checked = QStringLiteral("the server gave no lessons");
                if (auto* error = std::get_if<QString>(&checked)) {
                    Log::write(QStringLiteral("Exception accur in fetching lesson list from server ") + *error);
                    return then(std::nullopt);
                }
                then(LessonContentBody {body});
            });
        });
}

// Unlike the lessons request, a lost connection brings up no dialog here: the road fails, and
// retry() starts again from the lessons.
void ContentRefreshController::fetchOtherMasterDataFromServer(
    const QString& courseLanguage, std::function<void(std::optional<OtherMasterContentBody>)> then)
{
    publishPhase(&FetchDataFromServerState::isFetchingOtherMasterData);
    FetchOtherMasterDataUsecase(services_.server)
        .call(courseLanguage, this, [this, then = std::move(then)](const ContentResponse& response) {
            if (!response.isSuccess()) {
                Log::write(QStringLiteral("Exception accur in fetching Other master data from server ") + response.failure().message);
                return then(std::nullopt);
            }
            // The check and the content body both take a list of texts; the server's answer is a
            // list of one.
            const QList<QByteArray> texts {response.body()};
            whenDone(RemoteIsolateDatasource::checkOtherMasterData(texts), this, [then, texts](std::optional<QString> error) {
                if (error) {
                    Log::write(QStringLiteral("Exception accur in fetching Other master data from server ") + *error);
                    return then(std::nullopt);
                }
                then(OtherMasterContentBody {texts});
            });
        });
}

// Exchanges the old content for the new as one unit: recordings moved in if there are any, old
// rows wiped, lessons saved, other master data saved, commit. Each step starts only after the one
// before it succeeded, and a false from one leads to finish(false), which undoes them together.
// Neither road calls this before its content has been checked.
void ContentRefreshController::replaceContent(const QString& courseLanguage, LessonContentBody lessons,
    OtherMasterContentBody otherMaster, bool withStagedFiles, std::function<void(bool)> then)
{
    std::shared_ptr<content_archive::StagedFilesMove> move;
    if (withStagedFiles) {
        const auto paths = pathsOf(courseLanguage);
        if (!paths)
            return then(false);
        // Shared, because the move is needed by the worker that carries it out and again by the
        // transaction's end, long after this function has returned.
        move = std::make_shared<content_archive::StagedFilesMove>(
            content_archive::stagingFolderOf(paths->extractedDataPath), paths->extractedDataPath, paths->archivePath);
    }
    // However it ends, the transaction is over (dropping it rolls back whatever it holds; the
    // move, kept or undone with it, drops what was staged).
    auto finish = [this, then = std::move(then)](bool replaced) {
        transaction_.reset();
        jobs_.reset();
        then(replaced);
    };
    // The two halves are moved out at different steps, lessons first and other master data after
    // them, so the pair has to live across the callbacks. Each half is gone once its save has
    // begun.
    auto content = std::make_shared<std::pair<LessonContentBody, OtherMasterContentBody>>(std::move(lessons), std::move(otherMaster));
    transaction_ = std::make_shared<ContentTransaction>();
    // The wipe and both saves go through jobs_, which ties them to this transaction. It has to be
    // set before the first of them and stays until finish() drops it.
    jobs_ = services_.contentJobs(transaction_);
    const auto writeRows = [this, courseLanguage, content, finish](bool moved) {
        if (!moved)
            return finish(false);
        tts_->setLanguage(CommonFunctionUtil::getForCurrentLanguageTTS(false));
        wipeOldData(courseLanguage, [this, courseLanguage, content, finish](bool wiped) {
            if (!wiped)
                return finish(false);
            saveLessonDataInLocalDb(courseLanguage, std::move(content->first), [this, courseLanguage, content, finish](bool saved) {
                if (!saved)
                    return finish(false);
                saveOtherMasterDataInLocalDb(courseLanguage, std::move(content->second), [this, finish](bool saved) {
                    if (!saved)
                        return finish(false);
                    // Up to here the wipe and the new rows are only held in the transaction. A
                    // commit that fails counts like a failed step, and the old content remains.
                    whenDone(transaction_->commit(), this, [finish](bool committed) {
                        if (!committed)
                            Log::write(QStringLiteral("Error occurred while saving data in local database: the new content could not be committed"));
                        finish(committed);
                    });
                });
            });
        });
    };
    // With no recordings to move the rows can be written at once, and no end action is registered.
    if (!move)
        return writeRows(true);
    // The recordings go in first, so a target that refuses them costs no database work; they
    // stay or go back with the rows, on the transaction's own thread, and the move is marked in
    // the transaction, so a run cut off before the end is settled at the next start.
    transaction_->onEnd([move](bool committed) {
        // Kept only if the rows were committed; otherwise the old recordings come back, so lessons
        // and recordings stay a matching pair.
        if (committed)
            return move->keep();
        if (auto error = move->undo())
            Log::write(QStringLiteral("Exception accur in extracting zip file ") + *error);
    });
    whenDone(transaction_->run([move](HomeRemoteDatasource& database) {
        const auto error = move->moveIn(database);
        if (error)
            Log::write(QStringLiteral("Exception accur in extracting zip file ") + *error);
        // An error text means failure, while writeRows expects true for success, hence the turn.
        return !error;
    }),
        this, writeRows);
}

// Common frame of the three database steps. It shows the phase, sets its fraction to 0, runs the
// job and passes the outcome to then. Progress travels from the worker through the port to
// spokenProgress_, which hands it on to setFraction(), so what is heard and what is shown come
// from the same reports.
void ContentRefreshController::runJobStep(Flag flag, Fraction fraction, const QString& failureLog,
    const std::function<QFuture<bool>(std::shared_ptr<ProgressPort>)>& job, std::function<void(bool)> then)
{
    publishPhase(flag);
    setFraction(fraction, 0.0);
    auto port = ProgressPort::create();
    // With this as the context the reports are handled on the controller's thread, and they end
    // when the controller goes.
    connect(port.get(), &ProgressPort::received, this, [this](double value) { spokenProgress_.report(value); });
    // The closing callback holds the port weakly, so the spoken progress does not keep a port
    // alive after its step is over.
    spokenProgress_.start([this, fraction](double f) { setFraction(fraction, f); },
        [port = std::weak_ptr<ProgressPort>(port)] {
            if (auto open = port.lock())
                open->close();
        });
    // The callback holds the port, which keeps it open for the job's reports until the result has
    // arrived.
    whenDone(job(port), this, [this, port, failureLog, then = std::move(then)](bool done) {
        port->close();
        // The job's last fractions may still be in flight (and are dropped with the port): a
        // finished step is heard as "100 %" once all the same.
        if (done)
            spokenProgress_.report(1.0);
        spokenProgress_.stop();
        if (!done)
            Log::write(failureLog + QStringLiteral("the content was kept as it was"));
        then(done);
    });
}

// Works through jobs_, like the two saves below, so it can be called only from within
// replaceContent(), while the transaction is open. The wiped rows come back if a later step fails.
void ContentRefreshController::wipeOldData(const QString& courseLanguage, std::function<void(bool)> then)
{
    runJobStep(&FetchDataFromServerState::isWipingOldData, &ContentRefreshFractions::wipeProgress,
        QStringLiteral("Error occurred while removing data from local database: "),
        [this, courseLanguage](std::shared_ptr<ProgressPort> port) { return WipeOldDataUsecase(jobs_).call(courseLanguage, std::move(port)); },
        std::move(then));
}

void ContentRefreshController::saveLessonDataInLocalDb(
    const QString& courseLanguage, LessonContentBody lessons, std::function<void(bool)> then)
{
    // The job is a copyable std::function, so the lessons sit in a shared holder and are moved out
    // when runJobStep() calls it. That happens once; a second call would save an empty body.
    auto held = std::make_shared<LessonContentBody>(std::move(lessons));
    runJobStep(&FetchDataFromServerState::isSavingLessonData, &ContentRefreshFractions::saveLessonProgress,
        QStringLiteral("Error occurred while saving data in local database: "),
        [this, courseLanguage, held](std::shared_ptr<ProgressPort> port) {
            return SaveLessonDataUsecase(jobs_).call(courseLanguage, std::move(*held), std::move(port));
        },
        std::move(then));
}

// The last step before the commit. Its true does not yet mean that the content is kept.
void ContentRefreshController::saveOtherMasterDataInLocalDb(
    const QString& courseLanguage, OtherMasterContentBody otherMaster, std::function<void(bool)> then)
{
    auto held = std::make_shared<OtherMasterContentBody>(std::move(otherMaster));
    runJobStep(&FetchDataFromServerState::isSavingOtherMasterData, &ContentRefreshFractions::saveOtherMasterProgress,
        QStringLiteral("Error occurred while saving data in local database: "),
        [this, courseLanguage, held](std::shared_ptr<ProgressPort> port) {
            return SaveOtherMasterDataUsecase(jobs_).call(courseLanguage, std::move(*held), std::move(port));
        },
        std::move(then));
}

// Fetches only the address of the media archive, not the archive. The caller takes an empty one as
// a failure.
void ContentRefreshController::downloadMediaContent(const QString& courseLanguage, std::function<void(const QString&)> then)
{
    publishPhase(&FetchDataFromServerState::isFetchingMediaUrl);
    DownloadMediaContentUsecase(services_.server).call(courseLanguage, this, [then = std::move(then)](const QString& address) {
        then(address);
    });
}

// Saves the archive as the pending one and answers true once it is complete. Unpacking it is left
// to extractZipFile().
void ContentRefreshController::downloadZipFile(const QString& address, const QString& courseLanguage, std::function<void(bool)> then)
{
    const auto paths = pathsOf(courseLanguage);
    if (!paths) {
        Log::write(QStringLiteral("Exception occurred while downloading media from server: no media folder for this course language"));
        return then(false);
    }
    publishPhase(&FetchDataFromServerState::isDownloadingZipFile);
    setFraction(&ContentRefreshFractions::downloadProgress, 0.0);
    tts_->setLanguage(CommonFunctionUtil::getForCurrentLanguageTTS(false));
    // No port is needed here: the downloader's own callback reports to spokenProgress_, which
    // passes the value on to setFraction().
    spokenProgress_.start([this](double f) { setFraction(&ContentRefreshFractions::downloadProgress, f); });
    // Kept as a member so the download outlives this call, and so the destructor can end it by
    // dropping the downloader.
    downloader_ = std::make_unique<MediaArchiveDownloader>();
    // Beside the kept archive, which it replaces only with the lessons that come with it.
    downloader_->download(
        QUrl(address), content_archive::pendingArchiveOf(paths->archivePath), [this](double fraction) { spokenProgress_.report(fraction); },
        [this, then = std::move(then)](MediaArchiveDownloader::Status status, const QString& error) {
            // Stopped before the outcome is looked at, so the progress is silent by the time a
            // failure is announced.
            spokenProgress_.stop();
            if (status != MediaArchiveDownloader::Status::Completed) {
                Log::write(QStringLiteral("Exception occurred while downloading media from server: ") + error);
                return then(false);
            }
            Log::write(QStringLiteral("Zip File Downloaded"));
            then(true);
        },
        // The failure view says when the disk has no room.
        CheckedFileWrite::Options().toldByItsCaller());
}

// Shared by the server road and the import; both have left their archive at the pending path by
// now. On success the staging folder stays filled for replaceContent() to move in, and on failure
// it is removed.
void ContentRefreshController::extractZipFile(const QString& courseLanguage, std::function<void(bool)> then)
{
    const auto paths = pathsOf(courseLanguage);
    if (!paths) {
        Log::write(QStringLiteral("Exception accur in extracting zip file: no media folder for this course language"));
        return then(false);
    }
    publishPhase(&FetchDataFromServerState::isExtractingZipFile);
    // Unpacked beside the content folder first, so a damaged archive leaves the recordings in place.
    const QString staging = content_archive::stagingFolderOf(paths->extractedDataPath);
    // Leftovers from a run that was cut off would otherwise mix with the new files and be moved in
    // with them.
    content_archive::removeFolder(staging);
    // The unpacking is given stop_, so a closing program can end it between steps.
    whenDone(ExtractMediaUsecase(services_.repository).call(staging, content_archive::pendingArchiveOf(paths->archivePath), stop_), this,
        [staging, then = std::move(then)](bool extracted) {
        if (!extracted) {
            Log::write(QStringLiteral("Exception accur in extracting zip file the archive could not be unpacked"));
            content_archive::removeFolder(staging);
        }
        then(extracted);
    });
}

// ---- the end of every road ----

void ContentRefreshController::showLocalContent(const QString& courseLanguage, bool loadLists)
{
    // The last stage of the roads: it reads the lessons back from the database, and the ready
    // state is built from what was really stored, not from what was downloaded.
    publishPhase(&FetchDataFromServerState::isReadingLocalData);
    QList<LessonTableData> rows;
    try {
        rows = FetchLessonDataFromLocalDbUsecase(services_.repository).call(courseLanguage, LessonListCategory::all);
    } catch (...) {
        // Only logged: rows is still empty then, and the next check fails the road just as it does
        // for a course without lessons.
        Log::write(QStringLiteral("Exception accur in fetching lesson list from local db ") + describeError(std::current_exception()));
    }
    if (rows.isEmpty())
        return fail(courseLanguage);
    Constants::listOfLessonTableData = rows;
    // Publishes the rows before end(), so finished() with success comes when the lessons are
    // already in the state.
    const auto showRows = [this, courseLanguage, rows] {
        FetchDataFromServerState ready;
        ready.isStarted = true;
        ready.isDataReady = true;
        ready.lessonList = rows;
        publish(ready);
        end(courseLanguage, true);
    };
    if (!loadLists)
        return showRows();
    // One list per event: each read is a moment even for a large course, all of them together
    // are not, and the window goes on meanwhile (the rows are shown once all are there).
    auto steps = std::make_shared<std::deque<std::function<void()>>>();
    for (auto& load : sharedListLoaders(courseLanguage, rows, isMediaDownloadOn()))
        steps->push_back(std::move(load));
    // Put last, so the lessons are not announced as ready before the shared lists have been
    // loaded.
    steps->push_back(showRows);
    runInTurns(steps, courseLanguage);
}

// Runs the first step in an event of its own, then queues itself for the rest. Keys and painting
// are handled between two steps, and the steps keep their order.
void ContentRefreshController::runInTurns(std::shared_ptr<std::deque<std::function<void()>>> steps, const QString& courseLanguage)
{
    // Reached after showRows, the last step, has ended the road.
    if (steps->empty())
        return;
    // Owned by this controller: gone with it, the steps left never run.
    QMetaObject::invokeMethod(
        this,
        [this, steps, courseLanguage] {
            // Moved out and popped before it runs, so a step that throws is not met again.
            const std::function<void()> step = std::move(steps->front());
            steps->pop_front();
            try {
                step();
            } catch (...) {
                Log::write(QStringLiteral("Exception accur in loading the shared lists ") + describeError(std::current_exception()));
                // The steps left, showRows among them, are not run, so the road ends once, as
                // failed.
                return fail(courseLanguage);
            }
            runInTurns(steps, courseLanguage);
        },
        Qt::QueuedConnection);
}

// Builds the loaders without running them, so the caller can spread them over events or run them
// in one go. They are meant to run in this order: the last one looks through the lesson types,
// which have to be loaded by then.
std::vector<std::function<void()>> ContentRefreshController::sharedListLoaders(
    const QString& courseLanguage, const QList<LessonTableData>& rows, bool withExpectedInputTypes)
{
    const auto repository = services_.repository;
    std::vector<std::function<void()>> loaders;
    loaders.push_back([repository, courseLanguage] {
        Audios::courseLanguage = courseLanguage;
        FetchListOfLessonTypeObjectUsecase(repository).call(courseLanguage);
        FetchAudioFromDatabaseUsecase(repository).call(courseLanguage);
        FetchSideAudioUsecase(repository).call(courseLanguage);
        FetchIdleScenarioDataUsecase(repository).call(courseLanguage);
        FetchEvaluationDataUsecase(repository).call(courseLanguage);
        FetchDubiousKeyDataUsecase(repository).call(courseLanguage);
        const ReinforcementLists reinforcements = LocalSfStorage().loadReinforcementData(courseLanguage);
        Constants::initialText = reinforcements.initialText;
        Constants::initialAudio = reinforcements.initialAudio;
        Constants::finalText = reinforcements.finalText;
        Constants::finalAudio = reinforcements.finalAudio;
    });
    loaders.push_back([this, repository, courseLanguage, withExpectedInputTypes] {
        FetchFeedbackMsgAndReinforcementDataUsecase(repository).call(courseLanguage);
        // One row per sub-task: read on a worker, and added to the shared map when they arrive.
        if (withExpectedInputTypes) {
            // An earlier read has to be over before its future is replaced, because the destructor
            // waits only for the one held here.
            expectedInputTypesRead_.waitForFinished();
            expectedInputTypesRead_ = ReadExpectedInputTypesUsecase(repository).call(courseLanguage, stop_);
            // Nothing waits for this result, so the lessons may be shown before the types arrive.
            // The map is added to, not replaced.
            whenDone(expectedInputTypesRead_, this,
                [](const QHash<QString, QString>& types) { Constants::addExpectedInputTypes(types); });
        }
    });
    loaders.push_back([repository, courseLanguage] { FetchCharactersObjectsFromDatabaseUsecase(repository).call(courseLanguage); });
    loaders.push_back([this, repository, courseLanguage, rows] {
        FetchSoundConfigurationTableDataUsecase(repository).call();
        fetchSublessonOfHelpLesson(courseLanguage);
        // The list is shared by the whole program, so it is emptied first; otherwise a second load
        // would append the same ids again.
        Constants::lessonIdList.clear();
        for (const LessonTableData& row : rows)
            Constants::lessonIdList.append(row.serverId);
    });
    return loaders;
}

// Runs all the loaders in one go on the calling thread and returns when they are through, except
// for the expected input types, which still arrive later. An exception goes to the caller.
void ContentRefreshController::loadSharedLists(
    const QString& courseLanguage, const QList<LessonTableData>& rows, bool withExpectedInputTypes)
{
    for (const auto& load : sharedListLoaders(courseLanguage, rows, withExpectedInputTypes))
        load();
}

// For lessons that are shown without a refresh. An exception is logged and ends the loading: the
// lists loaded before it stay, and no state is published.
void ContentRefreshController::loadSharedListsForLocalLessons(const QString& courseLanguage, const QList<LessonTableData>& rows)
{
    try {
        loadSharedLists(courseLanguage, rows, isMediaDownloadOn());
        Log::write(QStringLiteral("-----[") + Constants::lessonIdList.join(QStringLiteral(", ")) + QStringLiteral(" ]-----"));
    } catch (...) {
        Log::write(QStringLiteral("Exception accur in loading the shared lists ") + describeError(std::current_exception()));
    }
}

void ContentRefreshController::fetchSublessonOfHelpLesson(const QString& courseLanguage)
{
    // The names are compared trimmed and in lower case, so " LessonTypeName.Help " matches. If
    // several types match, the last one is taken.
    std::optional<QString> helpType;
    for (const LessonTypeTableData& type : Constants::listOfLessonType)
        if (type.name.trimmed().toLower() == QLatin1String("lessontypename.help"))
            helpType = type.serverId;
    // With no help type, or no current course language, the list is left as it was.
    if (helpType && CommonFunctionUtil::getCurrentCourseLanguage())
        Constants::listOfAllSublessonOfHelpLesson
            = FetchSubLessonListOfHelpLessonUsecase(services_.repository).call(courseLanguage, *helpType);
}

// ---- the import from an archive file ----

bool ContentRefreshController::syncDataOffline()
{
    // The import takes its language from the current course, and without one nothing begins.
    const auto courseLanguage = CommonFunctionUtil::getCurrentCourseLanguage();
    if (!courseLanguage)
        return false;
    if (!begin("syncDataOffline"))
        return false;
    courseLanguage_ = *courseLanguage;
    roadIsImport_ = true;
    if (storeIsDamaged())
        failWithDamagedStore(*courseLanguage);
    else
        importArchiveContent(*courseLanguage);
    // True says that the import began, even if a damaged store has already ended it.
    return true;
}

// Runs within a road that has begun. The picked file is copied to the pending path, searched for
// entries that would be refused, unpacked and then exchanged for the old content. Until that
// exchange the learner's lessons are untouched, so each way out before it leaves them as they
// were.
void ContentRefreshController::importArchiveContent(const QString& courseLanguage)
{
    publishPhase(&FetchDataFromServerState::isReadingOfflineFile);
    pickAndSaveZipFileChoosenFromFileManager(courseLanguage, [this, courseLanguage](Pick pick) {
        if (pick == Pick::cancelled) {
            // The learner changed their mind: everything stays as it was, the lessons on the list.
            end(courseLanguage, false);
            // Comes after end(), because clear() does nothing while running_ is set. The state is
            // then empty, so giving up the choice is not shown as a failure.
            return clear();
        }
        if (pick == Pick::refusedByDisk) {
            // The learner's archive stays theirs to import once the disk takes it: the failure
            // names the disk's trouble, and no server download takes its place.
            Log::write(QStringLiteral("Error is picking and saving .zip file: the disk refused its copy"));
            return fail(courseLanguage);
        }
        if (pick == Pick::unreadable) {
            Log::write(QStringLiteral("Error is picking and saving .zip file"));
            // The road of the content mode instead; when that is this import, the server refresh.
            if (contentMode.toLower() == offlineMode)
                return syncDataOnlineFromServer(courseLanguage);
            // The mode is not the import here, so this cannot lead back to the file picker.
            return runRoad(courseLanguage);
        }
        // Only a language with a folder gets this far, since the picking step answers unreadable
        // when there is none.
        const QString archivePath = content_archive::pendingArchiveOf(pathsOf(courseLanguage)->archivePath);
        // An archive with an entry that would not be unpacked is not the program's: refused whole.
        whenDone(QtConcurrent::run([archivePath] { return content_archive::refusedEntryOf(archivePath); }), this,
            [this, courseLanguage](std::optional<QString> refused) {
                if (refused) {
                    Log::write(QStringLiteral("Error in zip file extraction: ") + *refused);
                    // This ends the road, and end() removes the pending copy. The learner's own
                    // file is not touched.
                    return failWithZipError(courseLanguage);
                }
                extractArchiveContent(courseLanguage);
            });
    });
}

// The import's counterpart to the two server requests: the lessons and the master data are read
// from the unpacked files. From replaceContent() on it goes the same way as the server road.
void ContentRefreshController::extractArchiveContent(const QString& courseLanguage)
{
    extractZipFile(courseLanguage, [this, courseLanguage](bool extracted) {
        if (!extracted) {
            Log::write(QStringLiteral("Error in zip file extraction"));
            return failWithZipError(courseLanguage);
        }
        const auto paths = pathsOf(courseLanguage);
        const QString staging = content_archive::stagingFolderOf(paths->extractedDataPath);
        // Read on a worker, which holds its own share of the stop request and so can still look at
        // it if the controller has gone.
        whenDone(QtConcurrent::run([staging, stop = stop_] { return content_archive::readArchiveBodies(staging, stop.get()); }), this,
            [this, courseLanguage, staging](std::variant<content_archive::ArchiveBodies, content_archive::ArchiveError> read) {
                if (auto* error = std::get_if<content_archive::ArchiveError>(&read)) {
                    Log::write(error->message);
                    // No StagedFilesMove exists yet to drop the staged files, so they are removed
                    // here by hand.
                    content_archive::removeFolder(staging);
                    return failWithZipError(courseLanguage);
                }
                auto& content = std::get<content_archive::ArchiveBodies>(read);
                // An import brings its recordings in the same archive, so they are moved in
                // whatever the media download setting says.
                replaceContent(courseLanguage, std::move(content.lessons), std::move(content.otherMaster), true,
                    [this, courseLanguage](bool replaced) {
                        if (!replaced)
                            return fail(courseLanguage);
                        Audios::courseLanguage = courseLanguage;
                        showLocalContent(courseLanguage, true);
                    });
            });
    });
}

// Asks for an archive and writes its unscrambled copy to the pending path. The four outcomes are
// kept apart because the import goes on differently after each: it stops quietly, fails, takes
// another road or continues.
void ContentRefreshController::pickAndSaveZipFileChoosenFromFileManager(const QString& courseLanguage, std::function<void(Pick)> then)
{
    const auto paths = pathsOf(courseLanguage);
    if (!paths) {
        Log::write(QStringLiteral("Error saving ZIP file: no content folder for this course language"));
        return then(Pick::unreadable);
    }
    Platform::current().filePicker->pickFile({zipExtension}, this,
        [this, archivePath = content_archive::pendingArchiveOf(paths->archivePath), then = std::move(then)](std::optional<QString> picked) {
            if (!picked) {
                Log::write(QStringLiteral("User cancel file picking"));
                return then(Pick::cancelled);
            }
            Log::write(QStringLiteral("Original Zip file path is ") + *picked);
            Log::write(QStringLiteral("Save zip file in this path ") + archivePath);
            // Read before the work goes to a worker, which gets the value as a copy.
            const quint8 key = ServerSettings::archiveKey();
            // Stopped at its next block when the controller goes (the program's end waits for it).
            whenDone(QtConcurrent::run([source = *picked, archivePath, key, stop = stop_] {
                return content_archive::unscrambleToFile(source, archivePath, key, stop.get());
            }),
                this, [archivePath, then](std::optional<content_archive::UnscrambleFailure> failure) {
                    if (failure) {
                        Log::write(QStringLiteral("Error saving ZIP file: ") + failure->error);
                        using Cause = content_archive::UnscrambleFailure::Cause;
                        // A refusing disk is told apart from a file that cannot be read: the first
                        // ends the import with the disk's reason, the second lets another road
                        // take its place.
                        return then(failure->cause == Cause::diskRefused ? Pick::refusedByDisk : Pick::unreadable);
                    }
                    Log::write(QStringLiteral("Decrypted ZIP file saved to: ") + archivePath);
                    then(Pick::saved);
                });
        });
}
