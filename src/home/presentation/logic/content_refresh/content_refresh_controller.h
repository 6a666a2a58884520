#pragma once

#include "home/data/datasource/media_archive_downloader.h"
#include "home/data/datasource/remote_isolate_datasource.h"
#include "home/data/repo/server_repository.h"
#include "home/domain/repo/home_repository_base.h"
#include "home/presentation/logic/content_refresh/spoken_progress.h"
#include "home/presentation/view_state/fetch_data_from_server_state.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ContentTransaction;
class HomeRemoteDatasource;
class SpeechEngine;
class StopRequest;
struct UseCases;

// What the content refresh reaches of the data layer.
struct ContentRefreshServices {
    // The content calls of the server.
    ServerRepository server;
    // Local reads and the loaders of the shared lists.
    std::shared_ptr<HomeRepositoryBase> repository;
    // A repository whose content jobs (wipe, saves) run in the given transaction.
    std::function<std::shared_ptr<HomeRepositoryBase>(std::shared_ptr<ContentTransaction>)> contentJobs;
    // Whether the database file was found damaged in this run: nothing more is saved to it.
    std::function<bool()> storeIsDamaged;

    // Over the program's use cases and its database object.
    static ContentRefreshServices of(const UseCases& useCases, HomeRemoteDatasource& database);
};

// The progress fractions (0.0 to 1.0) shown by the phases that have a bar.
struct ContentRefreshFractions {
    double saveLessonProgress = 0.0;
    double saveOtherMasterProgress = 0.0;
    double wipeProgress = 0.0;
    double downloadProgress = 0.0;

    bool operator==(const ContentRefreshFractions&) const = default;
};

// Keeps the content of a course language current, from the content server or from an archive
// file that the learner picks, and publishes one view state per phase.
//
// Every payload is fetched (or read from the archive) and checked, and the recordings downloaded and
// unpacked into a staging folder, before anything is changed. Then the wipe, both saves and the
// move of the staged recordings into the content folder run in one ContentTransaction and are
// kept together, so a failure anywhere leaves the previous lessons and recordings of the course
// language. One road runs at a time: a second request while one runs is logged and refused. At
// the end the shared lists that the lessons read are loaded.
class ContentRefreshController final : public QObject {
    Q_OBJECT
public:
    static inline const QString onlineMode = QStringLiteral("online");
    static inline const QString offlineMode = QStringLiteral("offline");
    static inline const QString closeMode = QStringLiteral("close");
    static inline const QString zipExtension = QStringLiteral("zip");

    explicit ContentRefreshController(ContentRefreshServices services, QObject* parent = nullptr);
    ~ContentRefreshController() override;

    // Which road a refresh takes ("online", "offline" or "close") and whether it downloads the
    // media archive ("yes" or "no"); both compared lower-cased.
    QString contentMode = onlineMode;
    QString mediaDownloadMode = QStringLiteral("yes");

    const FetchDataFromServerState& state() const { return state_; }
    // The refresh's voice: its waiting lines, its percentages and its views' texts.
    SpeechEngine& voice() const { return *tts_; }
    const ContentRefreshFractions& fractions() const { return fractions_; }
    bool isRunning() const { return running_; }

    // The road that contentMode names, for the course language. False when refused because a
    // refresh or an import is running.
    bool fetchDataEitherOnlineOrOffline(const QString& courseLanguage);
    // The import from an archive file that the learner picks, for the stored course language.
    // False when refused, or when no course language is stored.
    bool syncDataOffline();
    // Back to the empty state, unless a road is running.
    void clear();
    // For lessons that the list found in the database (no refresh was needed): loads the shared
    // lists that the lessons read, as a refresh does at its end.
    void loadSharedListsForLocalLessons(const QString& courseLanguage, const QList<LessonTableData>& rows);

    // Whether the refresh ended in a failure view (failed, or the archive error) that waits for the learner.
    bool hasFailed() const;
    // From a failure view: the road that failed, again, for the same course language. False when
    // nothing failed or a road is running.
    bool retry();
    // Speaks one of the refresh view's texts (a control that took the focus), unless a screen
    // reader reads it.
    void announce(const QString& text);
    // The keys came back to the view from a dialog that was over it (the alert of a damaged file):
    // a failure view that the dialog kept from being heard says itself now, once.
    void keysCameBack();

    // What a failure view says: its texts, then the keys that lead on from it.
    static inline const QString failedText = QStringLiteral("Something went wrong");
    static inline const QString tryAgainText = QStringLiteral(" Please try again");
    static inline const QString zipErrorText = QStringLiteral("Something went wrong with zip file");
    // Either failure, when a file of the refresh did not fit on the disk.
    static inline const QString notEnoughRoomText = QStringLiteral("Not enough room on the disk");
    // Either failure, when the disk refused a file of the refresh otherwise (a read-only folder).
    static inline const QString cannotWriteText = QStringLiteral("The disk cannot be written to");
    // What a failure view says first: the disk's refusal when a write of the road met one, else
    // the view's own text.
    static QString failureTextOf(const FetchDataFromServerState& failed, const QString& otherwise);
    static inline const QString failureKeysText
        = QStringLiteral("Press Enter to try again, or Escape to go back to the lesson list");
    // What the view says when the database file was found damaged: no download could be saved
    // before the next start sets the file aside, so none is tried.
    static inline const QString damagedStoreText
        = QStringLiteral("The lessons cannot be saved: the lessons and progress on this computer are damaged");
    static inline const QString restartText = QStringLiteral(" Please restart Korumbela to download them again");
    static inline const QString damagedStoreKeysText
        = QStringLiteral("Press Enter to close Korumbela, or Escape to go back to the lesson list");
    // Said every few seconds while a request waits for the server's answer, unless the line before
    // is still to be heard.
    static inline const QString waitingText = QStringLiteral("Please wait");
    static constexpr int waitingSpeechMs = SpokenProgress::tickMs;

signals:
    void stateChanged(const FetchDataFromServerState& state);
    void fractionsChanged(const ContentRefreshFractions& fractions);
    // A road has ended; on success the lessons are in state().lessonList and the shared lists
    // are loaded.
    void finished(const QString& courseLanguage, bool success);

private:
    using Flag = bool FetchDataFromServerState::*;
    using Fraction = double ContentRefreshFractions::*;

    bool begin(const char* road);
    void runRoad(const QString& courseLanguage);
    void syncDataOnlineFromServer(const QString& courseLanguage);
    // Each body is checked to read as its content on a worker, and kept as it came.
    void fetchLessonListFromServer(const QString& courseLanguage, std::function<void(std::optional<LessonContentBody>)> then);
    void fetchOtherMasterDataFromServer(
        const QString& courseLanguage, std::function<void(std::optional<OtherMasterContentBody>)> then);
    // The new content replaces the old as a whole: (withStagedFiles) the move of the unpacked
    // recordings, the wipe and both saves, then one commit. False, with nothing changed, on any
    // failure.
    void replaceContent(const QString& courseLanguage, LessonContentBody lessons, OtherMasterContentBody otherMaster,
        bool withStagedFiles, std::function<void(bool)> then);
    void wipeOldData(const QString& courseLanguage, std::function<void(bool)> then);
    void saveLessonDataInLocalDb(const QString& courseLanguage, LessonContentBody lessons, std::function<void(bool)> then);
    void saveOtherMasterDataInLocalDb(
        const QString& courseLanguage, OtherMasterContentBody otherMaster, std::function<void(bool)> then);
    void runJobStep(Flag flag, Fraction fraction, const QString& failureLog,
        const std::function<QFuture<bool>(std::shared_ptr<ProgressPort>)>& job, std::function<void(bool)> then);
    void downloadMediaContent(const QString& courseLanguage, std::function<void(const QString&)> then);
    void downloadZipFile(const QString& address, const QString& courseLanguage, std::function<void(bool)> then);
    void extractZipFile(const QString& courseLanguage, std::function<void(bool)> then);
    void showLocalContent(const QString& courseLanguage, bool loadLists);
    // Runs the steps one per event, in order; a step that throws ends the road in the failed view.
    void runInTurns(std::shared_ptr<std::deque<std::function<void()>>> steps, const QString& courseLanguage);
    // The loaders of the shared lists that the lessons read, in their order, a few reads each.
    std::vector<std::function<void()>> sharedListLoaders(
        const QString& courseLanguage, const QList<LessonTableData>& rows, bool withExpectedInputTypes);
    void loadSharedLists(const QString& courseLanguage, const QList<LessonTableData>& rows, bool withExpectedInputTypes);
    void fetchSublessonOfHelpLesson(const QString& courseLanguage);

    enum class Pick {
        saved,
        cancelled,
        unreadable, // the picked file cannot be read
        refusedByDisk, // its copy did not fit, or could not be written: told as the disk's
    };
    void pickAndSaveZipFileChoosenFromFileManager(const QString& courseLanguage, std::function<void(Pick)> then);
    void importArchiveContent(const QString& courseLanguage);
    void extractArchiveContent(const QString& courseLanguage);

    void publishPhase(Flag flag);
    void publish(FetchDataFromServerState next);
    void setFraction(Fraction which, double value);
    void fail(const QString& courseLanguage);
    void failWithZipError(const QString& courseLanguage);
    // A failure view's state, with what the disk refused since the road began.
    FetchDataFromServerState failedState() const;
    // Ends the road in the damaged-store view: nothing downloaded could be saved in this run.
    void failWithDamagedStore(const QString& courseLanguage);
    bool storeIsDamaged() const;
    // Whether a write of this road was refused for want of room, or otherwise (of the files or
    // the database).
    bool ranOutOfRoom() const;
    bool metReadOnlyDisk() const;
    void end(const QString& courseLanguage, bool success);
    bool isMediaDownloadOn() const;
    void speakFailure(const QString& text, const QString& advice = tryAgainText, const QString& keys = failureKeysText);
    void speakUi(const QString& text);
    void sayWaiting();

    ContentRefreshServices services_;
    // While the new content is being written: its transaction, and the repository whose jobs run in it.
    std::shared_ptr<ContentTransaction> transaction_;
    std::shared_ptr<HomeRepositoryBase> jobs_;
    // Requested as the controller goes: the unpacking and the reads on workers end at their next step.
    const std::shared_ptr<StopRequest> stop_;
    std::unique_ptr<SpeechEngine> tts_;
    SpokenProgress spokenProgress_;
    std::unique_ptr<MediaArchiveDownloader> downloader_;
    // The worker reading the expected input types: waited for when the controller goes, since it
    // works on the database file beside the session's.
    QFuture<QHash<QString, QString>> expectedInputTypesRead_;
    // While a request waits for the server: "Please wait" at every tick.
    std::unique_ptr<Timer> waitingSpeech_;
    // The course language of the road that runs, or of the last one.
    QString courseLanguage_;
    // What the failure view that shows says, when a dialog over it kept it from being heard.
    QString failureOwed_;
    FetchDataFromServerState state_;
    ContentRefreshFractions fractions_;
    bool running_ = false;
    // The disk's refusals in this run when the road began: for want of room, and otherwise.
    int roomRefusalsBefore_ = 0;
    int otherRefusalsBefore_ = 0;
    // Whether the road that runs, or ran last, is the import of a picked archive (what a retry
    // runs again).
    bool roadIsImport_ = false;
};
