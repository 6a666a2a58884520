/*
 * Turns trouble with stored lessons, progress and files into spoken alerts. Messages come from
 * check, which looks at the database and at refusals already noted, and from the listeners set by
 * watchForDamage, which put texts in owed_ and post one tellOwed to the event loop. Both ways are
 * meant to meet in show, which drops texts already told and joins the rest into one alert. While
 * an alert is open new texts wait in owed_, and closing it tells them.
 */
#include "home/presentation/logic/other_controller/database_opening_notice.h"

#include "core/database/damaged_files.h"
#include "core/platform/checked_write.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "home/data/datasource/progress_kept_for_run.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/presentation/logic/components/spoken_alert.h"

#include <QFileInfo>

#include <utility>

const QString DatabaseOpeningNotice::newerVersionMessage = QStringLiteral(
    "The lessons and progress on this computer were saved by a newer version of Korumbela, which this version "
    "cannot read. Please install the newer version. Nothing was changed.");
const QString DatabaseOpeningNotice::movedAsideMessage = QStringLiteral(
    "The lessons and progress on this computer were damaged. They were set aside and a new store was made, so "
    "the lessons will be downloaded again.");
const QString DatabaseOpeningNotice::cannotOpenMessage = QStringLiteral(
    "The lessons and progress on this computer cannot be opened, so lessons cannot start. Please restart the "
    "application.");
const QString DatabaseOpeningNotice::damagedInUseMessage = QStringLiteral(
    "The lessons and progress on this computer are damaged. Nothing more is saved to them now. When Korumbela "
    "starts again they will be set aside and a new store made, so the lessons will be downloaded again.");
const QString DatabaseOpeningNotice::progressKeptMessage = QStringLiteral(
    "Progress not yet sent to the server was read from them and kept; it is sent at the next login.");
const QString DatabaseOpeningNotice::cannotSaveMessage = QStringLiteral(
    "Progress cannot be saved on this computer: its store of lessons and progress cannot be written to, as when "
    "the disk is full or the file is read-only. Progress is kept apart and sent to the server at the next login.");
const QString DatabaseOpeningNotice::diskFullMessage = QStringLiteral(
    "The disk is full, so Korumbela could not save a file on this computer; what it had saved before is kept as "
    "it was. Progress not saved is kept while Korumbela runs and sent to the server. Please make room on the disk.");
const QString DatabaseOpeningNotice::fileCannotBeWrittenMessage = QStringLiteral(
    "Korumbela could not save a file on this computer: the file or its folder cannot be written, as when it is "
    "read-only. What it had saved before is kept as it was. Progress not saved is kept while Korumbela runs and "
    "sent to the server.");

QString DatabaseOpeningNotice::progressKeptForRunMessage(int rows)
{
    // One row begins "One record of the progress", three rows "3 records of the progress".
    return QStringLiteral(
        "%1 of the progress of the learner who logged out could not be sent to the server or saved on this "
        "computer. It is kept only while Korumbela runs: please make room on the disk, and log in again before "
        "closing Korumbela to send it.")
        .arg(rows == 1 ? QStringLiteral("One record") : QStringLiteral("%1 records").arg(rows));
}

DatabaseOpeningNotice::DatabaseOpeningNotice(QObject* parent)
    : QObject(parent)
    , alert_(new SpokenAlert(this))
{
}

namespace {

QString messageOf(WriteRefusals::Kind kind)
{
    // Every kind other than a full disk gets the general text.
    return kind == WriteRefusals::Kind::diskFull ? DatabaseOpeningNotice::diskFullMessage
                                                 : DatabaseOpeningNotice::fileCannotBeWrittenMessage;
}

} // namespace

DatabaseOpeningNotice::~DatabaseOpeningNotice()
{
    // The listeners are static, one place for the whole program, so an object that never set them
    // must not clear those of another.
    if (!watching_)
        return;
    // The listeners hold this object's address and must be gone before it is.
    db::DamagedFiles::setListener({});
    WriteRefusals::setListener({});
    progress_kept_for_run::setListener({});
}

void DatabaseOpeningNotice::watchForDamage()
{
    watching_ = true;
    // Never inside the statement or write that failed: the alert waits for the event loop. What
    // arrives before it is told with it: two alerts over each other would each take the keyboard,
    // and a window manager may give it back to no window when both close at once.
    const auto tell = [this](const QString& message) {
        // The mutex guards owed_ and tellPosted_ together, so a reported message is either taken
        // by the posted call or causes a new one.
        const QMutexLocker lock(&owedMutex_);
        if (!owed_.contains(message))
            owed_ << message;
        // exchange returns the old value: the first message finds false and posts the call, and
        // later ones find true and only join the list.
        if (!std::exchange(tellPosted_, true))
            QMetaObject::invokeMethod(this, [this] { tellOwed(); }, Qt::QueuedConnection);
    };
    db::DamagedFiles::setListener([tell](const QString&, db::DamagedFiles::Trouble trouble) {
        // Any trouble other than damage is told as a store that cannot be written.
        tell(trouble == db::DamagedFiles::Trouble::damaged ? damagedInUseMessage : cannotSaveMessage);
    });
    WriteRefusals::setListener([tell](WriteRefusals::Kind kind) { tell(messageOf(kind)); });
    progress_kept_for_run::setListener([tell](int rows) { tell(progressKeptForRunMessage(rows)); });
}

QStringList DatabaseOpeningNotice::check(HomeRemoteDatasource& database)
{
    QStringList messages;
    try {
        // Reading the version makes opening trouble show up here as an exception, which the
        // handlers below turn into a message.
        database.userVersion();
        // A path here means the damaged file was set aside; the sentence on kept progress is added
        // only when at least one row was read from it.
        if (!database.connection().movedAsideTo().isEmpty())
            messages << (database.progressKeptFromDamagedFile() > 0 ? movedAsideMessage + u' ' + progressKeptMessage
                                                                     : movedAsideMessage);
    } catch (const db::NewerSchemaException&) {
        messages << newerVersionMessage;
    } catch (const db::DatabaseException&) {
        // The opening has logged its reason.
        messages << cannotOpenMessage;
    }
    // Told with the rest, not after them.
    if (db::DamagedFiles::cannotWrite(database.connection().filePath()))
        messages << cannotSaveMessage;
    // Looks only at refusals under the database's own folder, noted before a listener could report
    // them.
    for (const WriteRefusals::Kind kind : WriteRefusals::toldKindsUnder(QFileInfo(database.connection().filePath()).absolutePath()))
        messages << messageOf(kind);
    return messages;
}

void DatabaseOpeningNotice::show(const QStringList& messages)
{
    QStringList untold;
    // Skips what an earlier alert of this object has told as well as repeats within the list, so
    // each text is told once.
    for (const QString& message : messages)
        if (!told_.contains(message) && !untold.contains(message))
            untold << message;
    if (untold.isEmpty())
        return;
    // These texts are not yet marked as told, or show would drop them when the open alert closes.
    // No call is posted, since the closing itself runs tellOwed.
    if (alertOpen_) {
        const QMutexLocker lock(&owedMutex_);
        for (const QString& message : untold)
            if (!owed_.contains(message))
                owed_ << message;
        return;
    }
    for (const QString& message : untold)
        told_.insert(message);
    alertOpen_ = true;
    alert_->show(untold.join(u' '), [this] {
        // Must come before tellOwed: with the flag still set, show would put the texts back into
        // owed_ with no alert left to bring them out.
        alertOpen_ = false;
        tellOwed();
    });
}

void DatabaseOpeningNotice::tellOwed()
{
    QStringList owed;
    {
        // The lock ends with this block, before show, which may take the same mutex; holding it
        // there would block the thread on itself.
        const QMutexLocker lock(&owedMutex_);
        // Reset together with emptying the list, so a message arriving from now on posts a call of
        // its own.
        tellPosted_ = false;
        owed = std::exchange(owed_, {});
    }
    // The list may be empty, as after an alert during which nothing came in; show then returns
    // without opening one.
    show(owed);
}
