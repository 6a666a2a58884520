#include "home/presentation/logic/content_refresh/content_refresh_controller.h"

#include "core/util/error_text.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/resource/audios.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/internet_connectivity_dialog.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/content_archive.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/fetch_audio_from_database_usecase.h"
#include "home/domain/usecase/fetch_characters_objects_from_database_usecase.h"
#include "home/domain/usecase/fetch_dubious_key_data_usecase.h"
#include "home/domain/usecase/fetch_evaluation_data_usecase.h"
#include "home/domain/usecase/fetch_expected_input_type_usecase.h"
#include "home/domain/usecase/fetch_feedback_msg_and_reinforcement_data_usecase.h"
#include "home/domain/usecase/fetch_idle_scenario_data_usecase.h"
#include "home/domain/usecase/fetch_lesson_data_from_local_db_usecase.h"
#include "home/domain/usecase/fetch_list_of_lesson_type_object_usecase.h"
#include "home/domain/usecase/fetch_side_audio_usecase.h"
#include "home/domain/usecase/fetch_sound_configuration_table_data_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_of_help_lesson_usecase.h"
#include "home/domain/usecase/server_usecases.h"

#include <QDir>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

std::optional<MediaContentPaths> pathsOf(const QString& courseLanguage)
{
    return MediaContentPaths::of(Platform::current().folders->applicationSupport(), courseLanguage);
}

// Runs then(result) in the UI thread once the background work has ended, unless context has gone.
template <typename T, typename Then>
void whenDone(QFuture<T> future, QObject* context, Then then)
{
    future.then(context, [then = std::move(then)](T result) mutable { then(std::move(result)); });
}

} // namespace

ContentRefreshServices ContentRefreshServices::standard()
{
    return ContentRefreshServices {
        .server = ServerRepository(RemoteApi::shared()),
        .repository = std::make_shared<HomeRepository>(HomeRemoteDatasource::instance()),
    };
}

ContentRefreshController::ContentRefreshController(ContentRefreshServices services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , tts_(Platform::current().speech->create())
    , spokenProgress_(*tts_)
{
    tts_->setPitch(1.1);
    tts_->setSpeechRate(0.5);
    tts_->setVolume(1.0);
}

ContentRefreshController::~ContentRefreshController()
{
    spokenProgress_.stop();
    downloader_.reset();
}

// ---- state ----

void ContentRefreshController::publish(FetchDataFromServerState next)
{
    state_ = std::move(next);
    emit stateChanged(state_);
}

void ContentRefreshController::publishPhase(Flag flag)
{
    FetchDataFromServerState next;
    next.isStarted = true;
    next.*flag = true;
    publish(next);
}

void ContentRefreshController::setFraction(Fraction which, double value)
{
    if (fractions_.*which == value)
        return;
    fractions_.*which = value;
    emit fractionsChanged(fractions_);
}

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

bool ContentRefreshController::begin(const char* road)
{
    if (running_) {
        Log::write(QLatin1String(road) + QStringLiteral(" refused: the content is already being loaded"));
        return false;
    }
    running_ = true;
    return true;
}

void ContentRefreshController::fail(const QString& courseLanguage)
{
    FetchDataFromServerState failed;
    failed.isStarted = true;
    publish(failed);
    end(courseLanguage, false);
}

void ContentRefreshController::failWithZipError(const QString& courseLanguage)
{
    publishPhase(&FetchDataFromServerState::hasZipFileError);
    end(courseLanguage, false);
}

void ContentRefreshController::end(const QString& courseLanguage, bool success)
{
    spokenProgress_.stop();
    running_ = false;
    emit finished(courseLanguage, success);
}

// ---- choosing the road ----

bool ContentRefreshController::fetchDataEitherOnlineOrOffline(const QString& courseLanguage)
{
    if (!begin("fetchDataEitherOnlineOrOffline"))
        return false;
    runRoad(courseLanguage);
    return true;
}

void ContentRefreshController::runRoad(const QString& courseLanguage)
{
    const QString mode = contentMode.toLower();
    if (mode == offlineMode) {
        importArchiveContent(courseLanguage);
    } else if (mode == closeMode) {
        showLocalContent(courseLanguage, false);
    } else {
        syncDataOnlineFromServer(courseLanguage);
    }
}

// ---- the online refresh ----

void ContentRefreshController::syncDataOnlineFromServer(const QString& courseLanguage)
{
    fetchLessonListFromServer(courseLanguage, [this, courseLanguage](std::optional<LessonModelBaseEntity> lessons) {
        if (!lessons)
            return fail(courseLanguage);
        fetchOtherMasterDataFromServer(courseLanguage,
            [this, courseLanguage, lessons = std::move(*lessons)](std::optional<OtherMasterModelBaseEntity> otherMaster) mutable {
                if (!otherMaster)
                    return fail(courseLanguage);
                saveCourseContent(courseLanguage, std::move(lessons), std::move(*otherMaster), [this, courseLanguage](bool saved) {
                    if (!saved)
                        return fail(courseLanguage);
                    Audios::courseLanguage = courseLanguage;
                    publish(FetchDataFromServerState {});
                    if (!isMediaDownloadOn())
                        return showLocalContent(courseLanguage, true);
                    downloadMediaContent(courseLanguage, [this, courseLanguage](const QString& address) {
                        if (address.isEmpty())
                            return fail(courseLanguage);
                        downloadZipFile(address, courseLanguage, [this, courseLanguage](bool downloaded) {
                            if (!downloaded)
                                return fail(courseLanguage);
                            extractZipFile(courseLanguage, [this, courseLanguage](bool extracted) {
                                if (!extracted)
                                    return fail(courseLanguage);
                                acceptStagedFiles(courseLanguage, [this, courseLanguage](bool moved) {
                                    if (!moved)
                                        return fail(courseLanguage);
                                    showLocalContent(courseLanguage, true);
                                });
                            });
                        });
                    });
                });
            });
    });
}

void ContentRefreshController::fetchLessonListFromServer(
    const QString& courseLanguage, std::function<void(std::optional<LessonModelBaseEntity>)> then)
{
    publishPhase(&FetchDataFromServerState::isFetchingLessonData);
    FetchLessonDataFromServerUsecase(services_.server)
        .call(courseLanguage, this, [this, courseLanguage, then = std::move(then)](const ContentResponse& response) {
            if (!response.isSuccess() && response.failure().isConnectionError()) {
                // The learner decides: "Retry" fetches again, "Close" gives up.
                if (Navigator* navigator = Platform::current().navigator.get()) {
                    InternetConnectivityDialog::show(
                        *navigator, this,
                        [this, then] {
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
            if (!response.isSuccess()) {
                Log::write(QStringLiteral("Exception accur in fetching lesson list from server ") + response.failure().message);
                return then(std::nullopt);
            }
            try {
                LessonModelBaseEntity lessons = lesson_model::LessonModel::fromJson(response.body());
                if (lessons.lessons.isEmpty())
                    throw std::runtime_error("the server gave no lessons");
                then(std::move(lessons));
            } catch (...) {
                Log::write(QStringLiteral("Exception accur in fetching lesson list from server ") + describeError(std::current_exception()));
                then(std::nullopt);
            }
        });
}

void ContentRefreshController::fetchOtherMasterDataFromServer(
    const QString& courseLanguage, std::function<void(std::optional<OtherMasterModelBaseEntity>)> then)
{
    publishPhase(&FetchDataFromServerState::isFetchingOtherMasterData);
    FetchOtherMasterDataUsecase(services_.server)
        .call(courseLanguage, this, [then = std::move(then)](const ContentResponse& response) {
            if (!response.isSuccess()) {
                Log::write(QStringLiteral("Exception accur in fetching Other master data from server ") + response.failure().message);
                return then(std::nullopt);
            }
            try {
                then(OtherMasterModelBaseEntity(other_master_model::OtherMasterModel::fromJson(response.body())));
            } catch (...) {
                Log::write(QStringLiteral("Exception accur in fetching Other master data from server ") + describeError(std::current_exception()));
                then(std::nullopt);
            }
        });
}

void ContentRefreshController::saveCourseContent(const QString& courseLanguage, LessonModelBaseEntity lessons,
    OtherMasterModelBaseEntity otherMaster, std::function<void(bool)> then)
{
    tts_->setLanguage(CommonFunctionUtil::shared().getForCurrentLanguageTTS(false));
    ContentImportPorts ports {ProgressPort::create(), ProgressPort::create(), ProgressPort::create()};
    setFraction(&ContentRefreshFractions::wipeProgress, 0.0);
    setFraction(&ContentRefreshFractions::saveLessonProgress, 0.0);
    setFraction(&ContentRefreshFractions::saveOtherMasterProgress, 0.0);

    // The three phases run in one transaction; each one's first fraction moves the view on.
    struct Phase {
        std::shared_ptr<ProgressPort> port;
        Flag flag;
        Fraction fraction;
    };
    const Phase phases[] = {
        {ports.wipe, &FetchDataFromServerState::isWipingOldData, &ContentRefreshFractions::wipeProgress},
        {ports.lessons, &FetchDataFromServerState::isSavingLessonData, &ContentRefreshFractions::saveLessonProgress},
        {ports.otherMaster, &FetchDataFromServerState::isSavingOtherMasterData, &ContentRefreshFractions::saveOtherMasterProgress},
    };
    for (const Phase& phase : phases) {
        std::weak_ptr<ProgressPort> port = phase.port;
        connect(phase.port.get(), &ProgressPort::received, this, [this, flag = phase.flag, fraction = phase.fraction, port](double value) {
            if (!(state_.*flag)) {
                publishPhase(flag);
                spokenProgress_.start([this, fraction](double f) { setFraction(fraction, f); },
                    [port] {
                        if (auto open = port.lock())
                            open->close();
                    });
            }
            spokenProgress_.report(value);
        });
    }
    publishPhase(&FetchDataFromServerState::isWipingOldData);
    spokenProgress_.start([this](double f) { setFraction(&ContentRefreshFractions::wipeProgress, f); },
        [port = std::weak_ptr<ProgressPort>(ports.wipe)] {
            if (auto open = port.lock())
                open->close();
        });

    whenDone(jobs_.importCourseContent(courseLanguage, std::move(lessons), std::move(otherMaster), ports), this,
        [this, ports, then = std::move(then)](bool saved) {
            ports.wipe->close();
            ports.lessons->close();
            ports.otherMaster->close();
            spokenProgress_.stop();
            if (!saved)
                Log::write(QStringLiteral("Error occurred while saving data in local database: the content was kept as it was"));
            then(saved);
        });
}

void ContentRefreshController::downloadMediaContent(const QString& courseLanguage, std::function<void(const QString&)> then)
{
    publishPhase(&FetchDataFromServerState::isFetchingMediaUrl);
    DownloadMediaContentUsecase(services_.server).call(courseLanguage, this, [then = std::move(then)](const QString& address) {
        then(address);
    });
}

void ContentRefreshController::downloadZipFile(const QString& address, const QString& courseLanguage, std::function<void(bool)> then)
{
    const auto paths = pathsOf(courseLanguage);
    if (!paths) {
        Log::write(QStringLiteral("Exception occurred while downloading media from server: no media folder for this course language"));
        return then(false);
    }
    publishPhase(&FetchDataFromServerState::isDownloadingZipFile);
    setFraction(&ContentRefreshFractions::downloadProgress, 0.0);
    spokenProgress_.start([this](double f) { setFraction(&ContentRefreshFractions::downloadProgress, f); });
    downloader_ = std::make_unique<MediaArchiveDownloader>();
    downloader_->download(
        QUrl(address), paths->archivePath, [this](double fraction) { spokenProgress_.report(fraction); },
        [this, then = std::move(then)](MediaArchiveDownloader::Status status, const QString& error) {
            spokenProgress_.stop();
            if (status != MediaArchiveDownloader::Status::Completed) {
                Log::write(QStringLiteral("Exception occurred while downloading media from server: ") + error);
                return then(false);
            }
            Log::write(QStringLiteral("Zip File Downloaded"));
            then(true);
        });
}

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
    QDir(staging).removeRecursively();
    whenDone(jobs_.extractMediaContent(staging, paths->archivePath), this, [staging, then = std::move(then)](bool extracted) {
        if (!extracted) {
            Log::write(QStringLiteral("Exception accur in extracting zip file the archive could not be unpacked"));
            QDir(staging).removeRecursively();
        }
        then(extracted);
    });
}

void ContentRefreshController::acceptStagedFiles(const QString& courseLanguage, std::function<void(bool)> then)
{
    const auto paths = pathsOf(courseLanguage);
    if (!paths)
        return then(false);
    const QString staging = content_archive::stagingFolderOf(paths->extractedDataPath);
    const QString target = paths->extractedDataPath;
    whenDone(QtConcurrent::run([staging, target] { return content_archive::moveFolderContentInto(staging, target); }), this,
        [then = std::move(then)](std::optional<QString> error) {
            if (error)
                Log::write(QStringLiteral("Exception accur in extracting zip file ") + *error);
            then(!error);
        });
}

// ---- the end of every road ----

void ContentRefreshController::showLocalContent(const QString& courseLanguage, bool loadLists)
{
    publishPhase(&FetchDataFromServerState::isReadingLocalData);
    QList<LessonTableData> rows;
    try {
        rows = FetchLessonDataFromLocalDbUsecase(services_.repository).call(courseLanguage, LessonListCategory::all);
    } catch (...) {
        Log::write(QStringLiteral("Exception accur in fetching lesson list from local db ") + describeError(std::current_exception()));
    }
    if (rows.isEmpty())
        return fail(courseLanguage);
    Constants::listOfLessonTableData = rows;
    if (loadLists) {
        try {
            loadSharedLists(courseLanguage, rows, isMediaDownloadOn());
        } catch (...) {
            Log::write(QStringLiteral("Exception accur in loading the shared lists ") + describeError(std::current_exception()));
            return fail(courseLanguage);
        }
    }
    FetchDataFromServerState ready;
    ready.isStarted = true;
    ready.isDataReady = true;
    ready.lessonList = rows;
    publish(ready);
    end(courseLanguage, true);
}

void ContentRefreshController::loadSharedLists(
    const QString& courseLanguage, const QList<LessonTableData>& rows, bool withExpectedInputTypes)
{
    const auto& repository = services_.repository;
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
    FetchFeedbackMsgAndReinforcementDataUsecase(repository).call(courseLanguage);
    if (withExpectedInputTypes)
        FetchExpectedInputTypeUsecase(repository).call(courseLanguage);
    FetchCharactersObjectsFromDatabaseUsecase(repository).call(courseLanguage);
    FetchSoundConfigurationTableDataUsecase(repository).call();
    fetchSublessonOfHelpLesson(courseLanguage);
    Constants::lessonIdList.clear();
    for (const LessonTableData& row : rows)
        Constants::lessonIdList.append(row.serverId);
}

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
    std::optional<QString> helpType;
    for (const LessonTypeTableData& type : Constants::listOfLessonType)
        if (type.name.trimmed().toLower() == QLatin1String("lessontypename.help"))
            helpType = type.serverId;
    if (helpType && CommonFunctionUtil::shared().getCurrentCourseLanguage())
        Constants::listOfAllSublessonOfHelpLesson
            = FetchSubLessonListOfHelpLessonUsecase(services_.repository).call(courseLanguage, *helpType);
}

// ---- the import from an archive file ----

bool ContentRefreshController::syncDataOffline()
{
    const auto courseLanguage = CommonFunctionUtil::shared().getCurrentCourseLanguage();
    if (!courseLanguage)
        return false;
    if (!begin("syncDataOffline"))
        return false;
    importArchiveContent(*courseLanguage);
    return true;
}

void ContentRefreshController::importArchiveContent(const QString& courseLanguage)
{
    publishPhase(&FetchDataFromServerState::isReadingOfflineFile);
    pickAndSaveZipFileChoosenFromFileManager(courseLanguage, [this, courseLanguage](bool saved) {
        if (!saved) {
            Log::write(QStringLiteral("Error is picking and saving .zip file"));
            // The road of the content mode instead; when that is this import, the server refresh.
            if (contentMode.toLower() == offlineMode)
                return syncDataOnlineFromServer(courseLanguage);
            return runRoad(courseLanguage);
        }
        const QString archivePath = pathsOf(courseLanguage)->archivePath;
        // An archive with an entry that would not be unpacked is not the program's: refused whole.
        whenDone(QtConcurrent::run([archivePath] { return content_archive::refusedEntryOf(archivePath); }), this,
            [this, courseLanguage](std::optional<QString> refused) {
                if (refused) {
                    Log::write(QStringLiteral("Error in zip file extraction: ") + *refused);
                    return failWithZipError(courseLanguage);
                }
                extractArchiveContent(courseLanguage);
            });
    });
}

void ContentRefreshController::extractArchiveContent(const QString& courseLanguage)
{
    extractZipFile(courseLanguage, [this, courseLanguage](bool extracted) {
        if (!extracted) {
            Log::write(QStringLiteral("Error in zip file extraction"));
            return failWithZipError(courseLanguage);
        }
        const auto paths = pathsOf(courseLanguage);
        const QString staging = content_archive::stagingFolderOf(paths->extractedDataPath);
        whenDone(QtConcurrent::run([staging] { return content_archive::readArchiveContent(staging); }), this,
            [this, courseLanguage, staging](std::variant<content_archive::ArchiveContent, content_archive::ArchiveError> read) {
                if (auto* error = std::get_if<content_archive::ArchiveError>(&read)) {
                    Log::write(error->message);
                    QDir(staging).removeRecursively();
                    return failWithZipError(courseLanguage);
                }
                auto& content = std::get<content_archive::ArchiveContent>(read);
                saveCourseContent(courseLanguage, std::move(content.lessons), std::move(content.otherMaster),
                    [this, courseLanguage, staging](bool saved) {
                        if (!saved) {
                            QDir(staging).removeRecursively();
                            return fail(courseLanguage);
                        }
                        acceptStagedFiles(courseLanguage, [this, courseLanguage](bool moved) {
                            if (!moved)
                                return fail(courseLanguage);
                            Audios::courseLanguage = courseLanguage;
                            showLocalContent(courseLanguage, true);
                        });
                    });
            });
    });
}

void ContentRefreshController::pickAndSaveZipFileChoosenFromFileManager(const QString& courseLanguage, std::function<void(bool)> then)
{
    const auto paths = pathsOf(courseLanguage);
    if (!paths) {
        Log::write(QStringLiteral("Error saving ZIP file: no content folder for this course language"));
        return then(false);
    }
    Platform::current().filePicker->pickFile({zipExtension}, this,
        [this, archivePath = paths->archivePath, then = std::move(then)](std::optional<QString> picked) {
            if (!picked) {
                Log::write(QStringLiteral("User cancel file picking"));
                return then(false);
            }
            Log::write(QStringLiteral("Original Zip file path is ") + *picked);
            Log::write(QStringLiteral("Save zip file in this path ") + archivePath);
            const quint8 key = ServerSettings::archiveKey();
            whenDone(QtConcurrent::run([source = *picked, archivePath, key] {
                return content_archive::unscrambleToFile(source, archivePath, key);
            }),
                this, [archivePath, then](std::optional<QString> error) {
                    if (error) {
                        Log::write(QStringLiteral("Error saving ZIP file: ") + *error);
                        return then(false);
                    }
                    Log::write(QStringLiteral("Decrypted ZIP file saved to: ") + archivePath);
                    then(true);
                });
        });
}
