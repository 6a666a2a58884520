/*
 * Collects a network reply piece by piece, in memory while it is small and in a spool file once it
 * is large, and hands it on as one block. readFrom is called as data arrives and chooses the
 * place; take then gives the memory block, or load commits the file and reads it back on a worker.
 * size_ counts the bytes in either place and is what load checks the file against. Once refuse has
 * set refusal_, later reads give false.
 */
#include "home/data/datasource/reply_body.h"

#include "core/platform/checked_write.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "home/data/model/content_json.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

// Without an announced length nothing can be missed, so the answer is false. With 1000 bytes
// announced, 600 received give true and 1000 give false.
bool endedBeforeAnnouncedLength(const QNetworkReply& reply, qint64 received)
{
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    return announced.isValid() && received < announced.toLongLong();
}

ReplyBody::ReplyBody() = default;

ReplyBody::~ReplyBody()
{
    file_.reset();
    if (!path_.isEmpty())
        QFile::remove(path_);
}

bool ReplyBody::readFrom(QNetworkReply& reply)
{
    if (!refusal_.isEmpty())
        return false;
    if (!started_) {
        started_ = true;
        const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > kMaxBytes)
            return refuse(QStringLiteral("larger than %1 MB").arg(kMaxBytes >> 20));
        if (announced > kSpoolAboveBytes) {
            if (!moveToFile())
                return false;
        } else if (announced > 0) {
            bytes_.reserve(announced + kJsonPadding);
        }
    }
    for (;;) {
        const qint64 available = reply.bytesAvailable();
        if (available <= 0)
            return true;
        // Tested again on what really came, since a reply may announce no length or send more than
        // it announced.
        if (size_ + available > kMaxBytes)
            return refuse(QStringLiteral("larger than %1 MB").arg(kMaxBytes >> 20));
        // A body can outgrow memory midway: with 200000 bytes held and 100000 more waiting, 300000
        // exceeds 262144, so the held bytes go to the file first and the new ones follow them in
        // order.
        if (!file_ && size_ + available > kSpoolAboveBytes && !moveToFile())
            return false;
        if (!file_)
            return appendInMemory(reply, available);
        const qint64 read = reply.read(passage_->data(), std::min<qint64>(available, qint64(passage_->size())));
        if (read <= 0)
            return true;
        if (!file_->write(QByteArrayView(passage_->data(), read)))
            return refuse(QStringLiteral("its file cannot be written: ") + file_->outcome().error);
        size_ += read;
    }
}

bool ReplyBody::appendInMemory(QNetworkReply& reply, qint64 available)
{
    const qsizetype size = bytes_.size();
    const qsizetype needed = size + qsizetype(available) + kJsonPadding;
    if (bytes_.capacity() < needed)
        bytes_.reserve(std::max(needed, 2 * bytes_.capacity()));
    bytes_.resize(size + qsizetype(available));
    const qint64 read = reply.read(bytes_.data() + size, available);
    // The array was stretched for the read; it is cut back to what was really read, and a result
    // of -1 counts as 0, so no uninitialized bytes are left in the body.
    bytes_.resize(size + qsizetype(std::max<qint64>(read, 0)));
    size_ = bytes_.size();
    return true;
}

namespace {

const QString spoolPrefix = QStringLiteral("korumbela-answer-");

} // namespace

bool ReplyBody::moveToFile()
{
    const QString folder = Platform::current().folders->applicationSupport();
    if (!QDir().mkpath(folder))
        return refuse(QStringLiteral("no folder for its file: ") + folder);
    // Read back in this run, so not synced; told by the content refresh, which fetches the bodies
    // this large.
    auto file = std::make_unique<CheckedFileWrite>(
        QDir(folder).filePath(spoolPrefix + QUuid::createUuid().toString(QUuid::Id128)), CheckedFileWrite::Options().toldByItsCaller().unsynced());
    if (!file->open())
        return refuse(QStringLiteral("no file for it: ") + file->outcome().error);
    file_ = std::move(file);
    if (!bytes_.isEmpty() && !file_->write(bytes_))
        return refuse(QStringLiteral("its file cannot be written: ") + file_->outcome().error);
    bytes_ = QByteArray();
    passage_ = std::make_unique<std::array<char, 64 * 1024>>();
    return true;
}

bool ReplyBody::refuse(const QString& why)
{
    refusal_ = why;
    bytes_ = QByteArray();
    file_.reset();
    passage_.reset();
    if (!path_.isEmpty())
        QFile::remove(path_);
    path_.clear();
    return false;
}

QByteArray ReplyBody::take()
{
    return std::exchange(bytes_, QByteArray());
}

QFuture<std::optional<QByteArray>> ReplyBody::load(std::shared_ptr<ReplyBody> body)
{
    body->passage_.reset();
    // The window thread is done with it: the worker finishes the file (its checks wait for the
    // disk) and reads it back.
    std::shared_ptr<CheckedFileWrite> file(std::move(body->file_));
    const qint64 size = body->size_;
    return QtConcurrent::run([body = std::move(body), file = std::move(file), size]() mutable -> std::optional<QByteArray> {
        const bool written = file && file->commit().newComplete();
        const QString path = file ? file->target() : QString();
        file.reset();
        std::optional<QByteArray> bytes;
        QFile stored(path);
        // Set as soon as the file is complete, whether or not it can be opened: the destructor of
        // ReplyBody removes what path_ names, so the file goes even if reading it back fails.
        if (written)
            body->path_ = path;
        if (written && stored.open(QIODevice::ReadOnly) && stored.size() == size) {
            QByteArray read;
            read.reserve(size + kJsonPadding);
            read.resize(size);
            qint64 done = 0;
            while (done < size) {
                const qint64 n = stored.read(read.data() + done, size - done);
                if (n <= 0)
                    break;
                done += n;
            }
            if (done == size)
                bytes = std::move(read);
        }
        // Closed before the body is released, because releasing the last share deletes the file
        // and some platforms do not delete one that is open.
        stored.close();
        body.reset();
        return bytes;
    });
}

void ReplyBody::sweepSpoolFiles(const QString& folder)
{
    // Matches by prefix alone, so call it before this run has spool files of its own; it would
    // remove those too.
    const QStringList names = QDir(folder).entryList({spoolPrefix + u'*'}, QDir::Files | QDir::System);
    for (const QString& name : names) {
        if (QFile::remove(QDir(folder).filePath(name)))
            Log::write(QStringLiteral("Removed an answer a run that ended left: ") + name);
    }
}
