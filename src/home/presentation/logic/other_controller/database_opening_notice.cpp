#include "home/presentation/logic/other_controller/database_opening_notice.h"

#include "core/database/damaged_files.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/speech_engine.h"
#include "core/util/form_validator.h"
#include "core/util/screen_voices.h"
#include "home/data/datasource/remote_datasource.h"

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
const QString DatabaseOpeningNotice::speechLanguage = QStringLiteral("en-US");

DatabaseOpeningNotice::DatabaseOpeningNotice(QObject* parent)
    : QObject(parent)
{
}

DatabaseOpeningNotice::~DatabaseOpeningNotice()
{
    if (watching_)
        db::DamagedFiles::setListener({});
}

void DatabaseOpeningNotice::watchForDamage()
{
    watching_ = true;
    db::DamagedFiles::setListener([this](const QString&, db::DamagedFiles::Trouble trouble) {
        const QString message = trouble == db::DamagedFiles::Trouble::damaged ? damagedInUseMessage : cannotSaveMessage;
        // Never inside the statement that failed: the alert waits for the event loop.
        QMetaObject::invokeMethod(this, [this, message] { show({message}); }, Qt::QueuedConnection);
    });
}

QStringList DatabaseOpeningNotice::check(HomeRemoteDatasource& database)
{
    QStringList messages;
    try {
        database.userVersion();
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
    return messages;
}

void DatabaseOpeningNotice::show(const QStringList& messages)
{
    QStringList untold;
    for (const QString& message : messages)
        if (!told_.contains(message) && !untold.contains(message))
            untold << message;
    if (untold.isEmpty())
        return;
    for (const QString& message : untold)
        told_.insert(message);
    const QString message = untold.join(u' ');
    if (!tts_)
        tts_ = ScreenVoices::speechFor(ScreenPart::dialogs);
    FormValidator::showDialogBox(this, false, message, false, [this](bool) { tts_->stop(); });
    // A screen reader reads the alert itself.
    if (!ScreenVoices::programSays(ScreenPart::dialogs))
        return;
    // Without that voice the message is still spoken, in the voice there is.
    if (!tts_->setLanguage(speechLanguage))
        Log::write(QStringLiteral("No voice for ") + speechLanguage + QStringLiteral(": the database notice is spoken in another"));
    tts_->speak(message);
}
