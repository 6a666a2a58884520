/*
 * Runs the slow steps of a content refresh on other threads and turns exceptions of decoding and
 * of database work into plain results: a text, false or an empty hash. A save or wipe is a lambda
 * that works inside database.transaction and catches what comes out of it; it goes to the shared
 * ContentTransaction when there is one, otherwise to a worker with its own HomeRemoteDatasource. A
 * lesson save yields reinforcement lists, which must not reach the preferences before the database
 * commits, so they travel in a LessonSaveOutcome or wait in afterCommit. import makes one
 * transaction of its own.
 */
#include "home/data/datasource/remote_isolate_datasource.h"

#include "core/platform/log.h"
#include "core/platform/stop_request.h"
#include "core/util/future_continuation.h"
#include "home/data/datasource/content_jobs.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_archive_extractor.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Runs body(database) on a worker thread, with a database object of the worker's own (and so its
// own connection to the file), closed when the body ends however it ends; its statements end when
// the stop, if any, is requested.
template <typename Body>
auto onWorkerWithDatabase(Body body, std::shared_ptr<StopRequest> stop = {})
{
    // The database object is built inside the lambda, so it is created, used and destroyed on the
    // worker thread. An exception that left body would travel into the future, which is why the
    // bodies passed in here catch std::exception and return a value instead.
    return QtConcurrent::run([body = std::move(body), stop = std::move(stop)]() mutable {
        HomeRemoteDatasource database;
        if (stop)
            database.connection().stopOn(std::move(stop));
        return body(database);
    });
}

// On a worker of its own, or in the transaction when there is one.
template <typename Body>
QFuture<bool> runJob(const std::shared_ptr<ContentTransaction>& transaction, Body body)
{
    // With a transaction, true says only that the job's own statements succeeded; they are kept
    // when the transaction is committed.
    if (transaction)
        return transaction->run(std::move(body));
    return onWorkerWithDatabase(std::move(body));
}

// The returned sink holds a copy of the shared pointer, so the port lives as long as the job that
// reports to it. A null port gives a sink that drops the fractions, which spares the jobs a test
// of their own.
content_jobs::FractionSink sinkOf(const std::shared_ptr<ProgressPort>& port)
{
    return [port](double fraction) {
        if (port)
            port->send(fraction);
    };
}

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// The outcome of a run that saves the lesson tree: the reinforcement lists go to the preferences
// afterwards, in the UI thread.
struct LessonSaveOutcome {
    // False by default, so LessonSaveOutcome {} is the outcome of a failed run and its empty lists
    // are not stored.
    bool saved = false;
    ReinforcementLists reinforcements;
};

// The future returned is that of the continuation, so it gives true only after
// saveReinforcementData has been called, and false without touching the stored lists. The
// application object is the context because it lives in the UI thread.
QFuture<bool> storeReinforcementsInUiThread(QFuture<LessonSaveOutcome> run, const QString& courseLanguage)
{
    return continueWith(run, QCoreApplication::instance(), [courseLanguage](const LessonSaveOutcome& outcome) {
        if (outcome.saved)
            LocalSfStorage().saveReinforcementData(courseLanguage, outcome.reinforcements);
        return outcome.saved;
    });
}

const QString kLessonSaveStarts = QStringLiteral("Save Lesson Data - Isolate works");
const QString kOtherMasterSaveStarts = QStringLiteral("Save Other-Master Data - Isolate works");

void logWipeFailure(const QString& text)
{
    Log::write(QStringLiteral("Exception accur in wipeAllDataFromLocalDatabase in deletion of local database. + ") + text);
}
void logLessonSaveFailure(const QString& text)
{
    Log::write(QStringLiteral("Save lesson data in local db failed :- ") + text);
}
void logOtherMasterSaveFailure(const QString& text)
{
    Log::write(QStringLiteral("Exception occur in saveOtherMasterDataInLocalDb ") + text);
}
void logNoLessons(const content_jobs::NoLessons& empty)
{
    Log::write(QString::fromUtf8(empty.what()));
}

// Lessons that are known to be none before anything is written: a model's. A body's are counted
// while it is read.
bool knownToBeEmpty(const LessonModelBaseEntity& lessonModel)
{
    return lessonModel.lessons.isEmpty();
}
// Chosen at compile time by the type of the content. False means not known yet: a body without
// lessons gets past this test and ends later in the NoLessons handler, after the wipe, which the
// transaction then undoes.
bool knownToBeEmpty(const LessonContentBody&)
{
    return false;
}

template <typename Model, typename Entity>
QFuture<std::variant<Entity, QString>> decodeOnWorker(QByteArray body)
{
    return QtConcurrent::run([body = std::move(body)]() -> std::variant<Entity, QString> {
        try {
            return Entity(Model::decode(body));
        } catch (const ContentJsonException& error) {
            return error.message();
        } catch (const std::exception& error) {
            return errorText(error);
        }
    });
}

// The text of a failure to read a body, or nothing.
template <typename Read>
std::optional<QString> failureOf(Read&& read)
{
    // read hands its result out through what it captures by reference, because the return value
    // here is taken by the failure: nullopt means that read came to its end.
    try {
        read();
        return std::nullopt;
    } catch (const ContentJsonException& error) {
        return error.message();
    } catch (const std::exception& error) {
        return errorText(error);
    }
}

} // namespace

QFuture<std::variant<LessonModelBaseEntity, QString>> RemoteIsolateDatasource::parseLessonData(QByteArray body)
{
    return decodeOnWorker<lesson_model::LessonModel, LessonModelBaseEntity>(std::move(body));
}

QFuture<std::variant<OtherMasterModelBaseEntity, QString>> RemoteIsolateDatasource::parseOtherMasterData(QByteArray body)
{
    return decodeOnWorker<other_master_model::OtherMasterModel, OtherMasterModelBaseEntity>(std::move(body));
}

QFuture<std::variant<qsizetype, QString>> RemoteIsolateDatasource::checkLessonData(QByteArray body, std::shared_ptr<StopRequest> stop)
{
    return QtConcurrent::run([body = std::move(body), stop = std::move(stop)]() -> std::variant<qsizetype, QString> {
        qsizetype count = 0;
        const auto stopped = [&stop] { return stop && stop->requested(); };
        // count is assigned only when check returns normally. After an exception the if has a text
        // to return, so the zero left in count is not mistaken for a body with no lessons.
        if (const auto failure = failureOf([&] { count = lesson_model::LessonModel::check(body, stopped); }))
            return *failure;
        return count;
    });
}

QFuture<std::optional<QString>> RemoteIsolateDatasource::checkOtherMasterData(QList<QByteArray> texts)
{
    return QtConcurrent::run([texts = std::move(texts)]() {
        return failureOf([&] { other_master_model::OtherMasterModel::check(texts); });
    });
}

QFuture<bool> RemoteIsolateDatasource::wipeAllDataFromLocalDatabase(const QString& courseLanguage, std::shared_ptr<ProgressPort> port)
{
    return runJob(transaction_, [courseLanguage, port](HomeRemoteDatasource& database) {
        try {
            ContentWriters writers(database);
            // The exception has to leave this inner lambda before it is caught: that is how
            // transaction learns that the deletes failed and must not be kept. Caught inside, a
            // half-done wipe would look like a finished one.
            database.transaction([&] { content_jobs::wipeAllData(writers, courseLanguage, sinkOf(port)); });
            return true;
        } catch (const std::exception& error) {
            logWipeFailure(errorText(error));
            return false;
        }
    });
}

template <typename Lessons>
QFuture<bool> RemoteIsolateDatasource::saveLessons(const QString& courseLanguage, Lessons lessons, std::shared_ptr<ProgressPort> port)
{
    // The job is written once for both routes below. It returns the outcome rather than storing
    // the lists itself, because it runs off the UI thread and, in a shared transaction, its rows
    // are not yet committed.
    auto body = [courseLanguage, lessons = std::move(lessons), port](HomeRemoteDatasource& database) {
        Log::write(kLessonSaveStarts);
        try {
            ContentWriters writers(database);
            ReinforcementLists lists = database.transaction(
                [&] { return content_jobs::saveLessonData(writers, courseLanguage, lessons, sinkOf(port)); });
            return LessonSaveOutcome {true, std::move(lists)};
        } catch (const content_jobs::NoLessons& empty) {
            // Caught ahead of the general case, so an empty lesson list is logged in its own words
            // and not as a failed save; both end in the same empty outcome.
            logNoLessons(empty);
        } catch (const std::exception& error) {
            logLessonSaveFailure(errorText(error));
        }
        return LessonSaveOutcome {};
    };
    if (!transaction_)
        return storeReinforcementsInUiThread(onWorkerWithDatabase(std::move(body)), courseLanguage);
    // The job runs on the transaction's thread, so the transaction outlives it.
    ContentTransaction* transaction = transaction_.get();
    return transaction->run([body = std::move(body), courseLanguage, transaction](HomeRemoteDatasource& database) mutable {
        LessonSaveOutcome outcome = body(database);
        // Only queued here. If a later job fails and the transaction is rolled back, the old
        // lessons come back, and the stored lists must still be the ones that belong to them.
        if (outcome.saved)
            transaction->afterCommit([courseLanguage, lists = std::move(outcome.reinforcements)] {
                LocalSfStorage().saveReinforcementData(courseLanguage, lists);
            });
        return outcome.saved;
    });
}

QFuture<bool> RemoteIsolateDatasource::saveLessonDataInLocalDb(
    const QString& courseLanguage, LessonModelBaseEntity lessonModel, std::shared_ptr<ProgressPort> port)
{
    return saveLessons(courseLanguage, std::move(lessonModel), std::move(port));
}

QFuture<bool> RemoteIsolateDatasource::saveLessonDataInLocalDb(
    const QString& courseLanguage, LessonContentBody body, std::shared_ptr<ProgressPort> port)
{
    return saveLessons(courseLanguage, std::move(body), std::move(port));
}

template <typename OtherMaster>
QFuture<bool> RemoteIsolateDatasource::saveOtherMaster(
    const QString& courseLanguage, OtherMaster otherMaster, std::shared_ptr<ProgressPort> port)
{
    return runJob(transaction_, [courseLanguage, otherMaster = std::move(otherMaster), port](HomeRemoteDatasource& database) {
        Log::write(kOtherMasterSaveStarts);
        try {
            ContentWriters writers(database);
            database.transaction([&] { content_jobs::saveOtherMasterData(writers, courseLanguage, otherMaster, sinkOf(port)); });
            return true;
        } catch (const std::exception& error) {
            logOtherMasterSaveFailure(errorText(error));
            return false;
        }
    });
}

QFuture<bool> RemoteIsolateDatasource::saveOtherMasterDataInLocalDb(
    const QString& courseLanguage, OtherMasterModelBaseEntity otherMaster, std::shared_ptr<ProgressPort> port)
{
    return saveOtherMaster(courseLanguage, std::move(otherMaster), std::move(port));
}

QFuture<bool> RemoteIsolateDatasource::saveOtherMasterDataInLocalDb(
    const QString& courseLanguage, OtherMasterContentBody body, std::shared_ptr<ProgressPort> port)
{
    return saveOtherMaster(courseLanguage, std::move(body), std::move(port));
}

template <typename LessonContent, typename OtherMasterContent>
QFuture<bool> RemoteIsolateDatasource::import(
    const QString& courseLanguage, LessonContent lessons, OtherMasterContent otherMaster, ContentImportPorts ports)
{
    // Always a worker and a connection of its own, even when the object holds a transaction: the
    // function is static and commits or rolls back before its future is finished.
    auto run = onWorkerWithDatabase([courseLanguage, lessons = std::move(lessons), otherMaster = std::move(otherMaster),
                                        ports](HomeRemoteDatasource& database) {
        // Checked before anything is wiped: an import without lessons would leave the course empty.
        if (knownToBeEmpty(lessons)) {
            logNoLessons(content_jobs::NoLessons());
            return LessonSaveOutcome {};
        }
        // Declared outside the try so that the handlers can still read it. Each step sets it
        // before its work begins, so it names the step that threw: an exception in
        // saveOtherMasterData finds Phase::OtherMaster and is logged by logOtherMasterSaveFailure,
        // although the wipe and the lessons are undone with it.
        enum class Phase { Wipe, Lessons, OtherMaster } phase = Phase::Wipe;
        try {
            ContentWriters writers(database);
            // One transaction around all three steps, in this order: the wipe has to come first or
            // it would delete the rows just saved. The lists leave the lambda as its result, and
            // so get into a successful outcome only once the commit is through.
            ReinforcementLists lists = database.transaction([&] {
                content_jobs::wipeAllData(writers, courseLanguage, sinkOf(ports.wipe));
                phase = Phase::Lessons;
                Log::write(kLessonSaveStarts);
                ReinforcementLists collected = content_jobs::saveLessonData(writers, courseLanguage, lessons, sinkOf(ports.lessons));
                phase = Phase::OtherMaster;
                Log::write(kOtherMasterSaveStarts);
                content_jobs::saveOtherMasterData(writers, courseLanguage, otherMaster, sinkOf(ports.otherMaster));
                return collected;
            });
            return LessonSaveOutcome {true, std::move(lists)};
        } catch (const content_jobs::NoLessons& empty) {
            // Reached by a body that turns out to hold no lessons. The wipe has already run by
            // then, and the exception leaving the transaction is what brings the old content back.
            logNoLessons(empty);
        } catch (const std::exception& error) {
            const QString text = errorText(error);
            switch (phase) {
            case Phase::Wipe: logWipeFailure(text); break;
            case Phase::Lessons: logLessonSaveFailure(text); break;
            case Phase::OtherMaster: logOtherMasterSaveFailure(text); break;
            }
        }
        Log::write(QStringLiteral("The content of ") + courseLanguage + QStringLiteral(" was not changed: the import was rolled back"));
        return LessonSaveOutcome {};
    });
    return storeReinforcementsInUiThread(std::move(run), courseLanguage);
}

QFuture<bool> RemoteIsolateDatasource::importCourseContent(const QString& courseLanguage, LessonModelBaseEntity lessonModel,
    OtherMasterModelBaseEntity otherMaster, ContentImportPorts ports)
{
    return import(courseLanguage, std::move(lessonModel), std::move(otherMaster), std::move(ports));
}

QFuture<bool> RemoteIsolateDatasource::importCourseContent(
    const QString& courseLanguage, LessonContentBody lessons, OtherMasterContentBody otherMaster, ContentImportPorts ports)
{
    return import(courseLanguage, std::move(lessons), std::move(otherMaster), std::move(ports));
}

QFuture<bool> RemoteIsolateDatasource::extractMediaContent(
    const QString& extractedDataPath, const QString& zipFilePath, std::shared_ptr<StopRequest> stop)
{
    return QtConcurrent::run([extractedDataPath, zipFilePath, stop = std::move(stop)] {
        return MediaArchiveExtractor().extract(zipFilePath, extractedDataPath, stop.get());
    });
}

QFuture<bool> RemoteIsolateDatasource::checkDatabaseForDamage(std::shared_ptr<StopRequest> stop)
{
    return onWorkerWithDatabase(
        [](HomeRemoteDatasource& database) {
            try {
                Log::write(QStringLiteral("The check of every page of the database file begins"));
                // Only damaged gives true. A sound file, a stopped check and one that threw all
                // give false, and are told apart by the log alone, so false must not be read as
                // proof of a sound file.
                switch (database.connection().checkForDamage()) {
                case db::DatabaseConnection::PageCheck::sound:
                    Log::write(QStringLiteral("The check of every page of the database file found nothing damaged"));
                    return false;
                case db::DatabaseConnection::PageCheck::damaged:
                    return true;
                case db::DatabaseConnection::PageCheck::stopped:
                    Log::write(QStringLiteral("The check of every page of the database file was stopped; the next start checks again"));
                    return false;
                }
            } catch (const std::exception& error) {
                Log::write(QStringLiteral("The check of the database file did not run: ") + errorText(error));
            }
            return false;
        },
        std::move(stop));
}

QFuture<QHash<QString, QString>> RemoteIsolateDatasource::readExpectedInputTypes(
    const QString& courseLanguage, std::shared_ptr<StopRequest> stop)
{
    return onWorkerWithDatabase(
        [courseLanguage](HomeRemoteDatasource& database) {
            try {
                return database.readExpectedInputTypes(courseLanguage);
            } catch (const std::exception& error) {
                Log::write(QStringLiteral("Exception occur in readExpectedInputTypes ") + errorText(error));
                return QHash<QString, QString>();
            }
        },
        std::move(stop));
}
