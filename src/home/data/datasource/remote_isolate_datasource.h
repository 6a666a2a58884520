#pragma once

// The long operations of a content refresh, each run on a background worker: the decoding and
// reading of the server's bodies, and, each with its own connection to the database file, the
// wipe of a course language's content, the saves of the lesson tree and of the reference data,
// and the unpacking of the media archive. Results come back as futures (continue them with
// whenDone, core/util/future_continuation.h, to be called in the UI thread) and progress through ProgressPorts.
//
// Each wipe or save commits as a whole or not at all. Made over a ContentTransaction, the wipe and
// the saves run in that one transaction instead and are kept only when it is committed; the
// content refresh works that way, so a failed or interrupted refresh leaves the course language's
// previous content exactly as it was. importCourseContent runs all three in one transaction of
// its own.
//
// The saves take the parsed entities, or the bodies as they came: a body is read one lesson (one
// element of the reference data) at a time while its rows are written, so its import holds the
// text and little more; a body that turns out not to read fails the save, and its transaction
// keeps nothing of it.

#include "home/data/datasource/content_transaction.h"
#include "home/data/datasource/progress_port.h"
#include "home/domain/entity/content_body.h"
#include "home/domain/entity/lesson_model_base_entity.h"
#include "home/domain/entity/other_master_model_base_entity.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class StopRequest;

struct ContentImportPorts {
    std::shared_ptr<ProgressPort> wipe;
    std::shared_ptr<ProgressPort> lessons;
    std::shared_ptr<ProgressPort> otherMaster;
};

class RemoteIsolateDatasource {
public:
    RemoteIsolateDatasource() = default;
    // The wipe and the saves run in this transaction (the unpacking needs none).
    explicit RemoteIsolateDatasource(std::shared_ptr<ContentTransaction> transaction)
        : transaction_(std::move(transaction))
    {
    }

    // Decode and read a body of the content server (tens of megabytes, so never in the UI
    // thread): the model, or the text of the failure.
    static QFuture<std::variant<LessonModelBaseEntity, QString>> parseLessonData(QByteArray body);
    static QFuture<std::variant<OtherMasterModelBaseEntity, QString>> parseOtherMasterData(QByteArray body);

    // Decode and read a body as parseLessonData does, keeping nothing but the number of lessons
    // (the model would take many times the body's memory): the count, or the text of the failure.
    // Ends after the lesson it reads once the stop (if any) is requested.
    static QFuture<std::variant<qsizetype, QString>> checkLessonData(QByteArray body, std::shared_ptr<StopRequest> stop = {});
    // Likewise for the reference data (one object, or several read as one): the text of the
    // failure, or nothing.
    static QFuture<std::optional<QString>> checkOtherMasterData(QList<QByteArray> texts);

    // SQLite's quick check of every page of the database file, with a connection of its own: true
    // when it found the file damaged (reported as DamagedFiles says). An opening that fails is
    // logged and gives false; so does a check ended by the stop (at once: a closing program
    // does not wait for it), which tells nothing.
    static QFuture<bool> checkDatabaseForDamage(std::shared_ptr<StopRequest> stop = {});

    // True when the 38 deletes ran; a failure is logged and gives false. A null port is allowed.
    QFuture<bool> wipeAllDataFromLocalDatabase(const QString& courseLanguage, std::shared_ptr<ProgressPort> port);

    // False, with nothing written, for an empty lesson list or any failure. On success (in a
    // transaction: once it is committed) the reinforcement lists of the run replace the stored
    // ones of the course language; they are stored in the UI thread, where the preferences live.
    QFuture<bool> saveLessonDataInLocalDb(
        const QString& courseLanguage, LessonModelBaseEntity lessonModel, std::shared_ptr<ProgressPort> port);
    QFuture<bool> saveLessonDataInLocalDb(const QString& courseLanguage, LessonContentBody body, std::shared_ptr<ProgressPort> port);

    QFuture<bool> saveOtherMasterDataInLocalDb(
        const QString& courseLanguage, OtherMasterModelBaseEntity otherMaster, std::shared_ptr<ProgressPort> port);
    QFuture<bool> saveOtherMasterDataInLocalDb(
        const QString& courseLanguage, OtherMasterContentBody body, std::shared_ptr<ProgressPort> port);

    // Wipe, lesson save and reference save in one transaction, each phase reporting on its own port.
    QFuture<bool> importCourseContent(const QString& courseLanguage, LessonModelBaseEntity lessonModel,
        OtherMasterModelBaseEntity otherMaster, ContentImportPorts ports);
    QFuture<bool> importCourseContent(
        const QString& courseLanguage, LessonContentBody lessons, OtherMasterContentBody otherMaster, ContentImportPorts ports);

    // Unpacks the archive into the folder (see MediaArchiveExtractor); ends at its next step once
    // the stop (if any) is requested.
    QFuture<bool> extractMediaContent(
        const QString& extractedDataPath, const QString& zipFilePath, std::shared_ptr<StopRequest> stop = {});

    // The expected input types of a course language (HomeRemoteDatasource::readExpectedInputTypes),
    // on a worker with its own connection; none after a failure, which is logged, or once the stop
    // (if any) is requested.
    static QFuture<QHash<QString, QString>> readExpectedInputTypes(
        const QString& courseLanguage, std::shared_ptr<StopRequest> stop = {});

private:
    template <typename Lessons>
    QFuture<bool> saveLessons(const QString& courseLanguage, Lessons lessons, std::shared_ptr<ProgressPort> port);
    template <typename OtherMaster>
    QFuture<bool> saveOtherMaster(const QString& courseLanguage, OtherMaster otherMaster, std::shared_ptr<ProgressPort> port);
    template <typename LessonContent, typename OtherMasterContent>
    static QFuture<bool> import(
        const QString& courseLanguage, LessonContent lessons, OtherMasterContent otherMaster, ContentImportPorts ports);

    std::shared_ptr<ContentTransaction> transaction_;
};
