/*
 * Fetches an archive over HTTP and streams it to a scratch file that takes the real name only at
 * the end. download refuses early or fills the shared state (reply_, file_, done_, written_); from
 * then on the reply's signals drive the work: redirects are checked, chunks written and counted,
 * and the end of the reply leads to a commit on a worker thread. Failures after the start, and
 * success, go through finish, which clears that state before it reports. The state is touched only
 * on the downloader's own thread; the worker gets just the file.
 */
#include "home/data/datasource/media_archive_downloader.h"

#include "core/platform/platform.h"
#include "core/util/future_continuation.h"
#include "core/util/loggable_address.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/media_archive_extractor.h"
#include "home/data/datasource/reply_body.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

MediaArchiveDownloader::MediaArchiveDownloader(QObject* parent)
    : QObject(parent)
{
}

MediaArchiveDownloader::~MediaArchiveDownloader()
{
    // Disconnecting comes before abort because abort emits finished at once, which would run the
    // handler on an object being destroyed.
    done_ = {};
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void MediaArchiveDownloader::download(
    const QUrl& url, const QString& filePath, Progress progress, Done done, CheckedFileWrite::Options writing)
{
    // A refusal is reported from the event loop, so done does not run before download has
    // returned. It carries its own done, since done_ may belong to the download already running.
    const auto failLater = [this](Done doneNow, QString error) {
        QMetaObject::invokeMethod(
            this, [doneNow = std::move(doneNow), error] { doneNow(Status::Failed, error); }, Qt::QueuedConnection);
    };
    if (reply_)
        return failLater(std::move(done), QStringLiteral("a download is already running"));
    if (!ServerSettings::isAcceptedAddress(url))
        return failLater(std::move(done), QStringLiteral("the address is neither https nor on this computer"));
    if (const WriteOutcome folder = CheckedFileWrite::makeFolder(QFileInfo(filePath).absolutePath(), writing); !folder.newComplete())
        return failLater(std::move(done), folder.error);
    auto file = std::make_unique<CheckedFileWrite>(filePath, std::move(writing));
    if (!file->open())
        return failLater(std::move(done), file->outcome().error);

    // The members change only after every check has passed, so a refused call leaves a running
    // download's state alone.
    file_ = std::move(file);
    done_ = std::move(done);
    written_ = 0;

    QNetworkRequest request(url);
    request.setTransferTimeout(ServerSettings::transferTimeoutMs());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = Platform::current().http->get(request);
    reply->setReadBufferSize(ReplyBody::kReadBufferBytes);
    reply_ = reply;

    // Under this policy the reply waits at each redirect until redirectAllowed is emitted.
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        if (ServerSettings::isAcceptedAddress(target))
            emit reply->redirectAllowed();
        else
            finish(Status::Failed, QStringLiteral("redirected to an address that is neither https nor on this computer"));
    });
    // Progress is counted here from what was written: the reply's own progress signal is held back
    // for the first moments of a transfer.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, progress = std::move(progress)] {
        const QByteArray chunk = reply->readAll();
        written_ += chunk.size();
        // Counted before the write, so the chunk that crosses the limit does not reach the disk.
        if (written_ > MediaArchiveExtractor::kDefaultMaxTotalBytes) {
            finish(Status::Failed, QStringLiteral("the archive is larger than any course's recordings"));
            return;
        }
        // A copy: finish lets go of the file and its outcome.
        if (!file_->write(chunk)) {
            finish(Status::Failed, QString(file_->outcome().error));
            return;
        }
        // A missing length reads as 0 and gives no progress; 300 of 1200 bytes gives 0.25.
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (progress && total > 0 && written_ <= total)
            progress(double(written_) / double(total));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != reply_)
            return;
        // The body of a refused answer was written like any other; these checks before the commit
        // keep it from replacing the old file.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError)
            return finish(Status::Failed, loggableNetworkError(*reply));
        if (status != 200)
            return finish(Status::Failed, QStringLiteral("status %1").arg(status));
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && !file_->write(rest))
            return finish(Status::Failed, QString(file_->outcome().error));
        written_ += rest.size();
        if (endedBeforeAnnouncedLength(*reply, written_))
            return finish(Status::Failed, QStringLiteral("the connection closed before all of it came"));
        // The commit waits for the disk (the file is synced before it takes its name), which may
        // take long on a busy one: a worker does it. Should the downloader go meanwhile, the file
        // is still committed whole, and nobody is told.
        std::shared_ptr<CheckedFileWrite> file(std::move(file_));
        // reply_ stays set until finish runs, so isRunning holds and a second download is refused
        // during the commit.
        whenDone(QtConcurrent::run([file] { return file->commit(); }), this, [this, file](const WriteOutcome& written) {
            if (!written.newComplete())
                return finish(Status::Failed, written.error);
            finish(Status::Completed, QString());
        });
    });
}

void MediaArchiveDownloader::finish(Status status, const QString& error)
{
    if (QNetworkReply* reply = reply_) {
        // Cleared before done runs, so done may start the next download.
        reply_ = nullptr;
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    // An unfinished write goes with its scratch file; the old file stays.
    file_.reset();
    // Taking done_ out first makes a second finish report nothing.
    if (Done done = std::exchange(done_, {}))
        done(status, error);
}
