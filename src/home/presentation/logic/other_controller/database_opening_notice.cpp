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
    db::DamagedFiles::setListener([this](const QString&) {
        // Never inside the statement that failed: the alert waits for the event loop.
        QMetaObject::invokeMethod(this, [this] { show(damagedInUseMessage); }, Qt::QueuedConnection);
    });
}

std::optional<QString> DatabaseOpeningNotice::check(HomeRemoteDatasource& database)
{
    try {
        database.userVersion();
    } catch (const db::NewerSchemaException&) {
        return newerVersionMessage;
    } catch (const db::DatabaseException&) {
        // The opening has logged its reason.
        return cannotOpenMessage;
    }
    if (!database.connection().movedAsideTo().isEmpty())
        return movedAsideMessage;
    return std::nullopt;
}

void DatabaseOpeningNotice::show(const QString& message)
{
    if (!tts_)
        tts_ = Platform::current().speech->create();
    FormValidator::showDialogBox(this, false, message, false, [this](bool) { tts_->stop(); });
    // A screen reader reads the alert itself.
    if (!ScreenVoices::programSays(ScreenPart::dialogs))
        return;
    // Without that voice the message is still spoken, in the voice there is.
    if (!tts_->setLanguage(speechLanguage))
        Log::write(QStringLiteral("No voice for ") + speechLanguage + QStringLiteral(": the database notice is spoken in another"));
    tts_->speak(message);
}
