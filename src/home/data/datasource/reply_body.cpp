#include "home/data/datasource/reply_body.h"

#include "home/data/model/content_json.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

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
        if (size_ + available > kMaxBytes)
            return refuse(QStringLiteral("larger than %1 MB").arg(kMaxBytes >> 20));
        if (!file_ && size_ + available > kSpoolAboveBytes && !moveToFile())
            return false;
        if (!file_)
            return appendInMemory(reply, available);
        const qint64 read = reply.read(passage_->data(), std::min<qint64>(available, qint64(passage_->size())));
        if (read <= 0)
            return true;
        if (file_->write(passage_->data(), read) != read)
            return refuse(QStringLiteral("its file cannot be written: ") + file_->errorString());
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
    bytes_.resize(size + qsizetype(std::max<qint64>(read, 0)));
    size_ = bytes_.size();
    return true;
}

bool ReplyBody::moveToFile()
{
    auto file = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("korumbela-answer-XXXXXX")));
    // Removed by this object, from whichever thread lets go of it last.
    file->setAutoRemove(false);
    if (!file->open())
        return refuse(QStringLiteral("no file for it: ") + file->errorString());
    path_ = file->fileName();
    file_ = std::move(file);
    if (!bytes_.isEmpty() && file_->write(bytes_) != bytes_.size())
        return refuse(QStringLiteral("its file cannot be written: ") + file_->errorString());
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
    // Written whole before the worker reads it; the file object stays in this thread.
    const bool written = body->file_ && body->file_->flush();
    body->file_.reset();
    body->passage_.reset();
    const QString path = body->path_;
    const qint64 size = body->size_;
    return QtConcurrent::run([body = std::move(body), written, path, size]() mutable -> std::optional<QByteArray> {
        std::optional<QByteArray> bytes;
        QFile file(path);
        if (written && file.open(QIODevice::ReadOnly) && file.size() == size) {
            QByteArray read;
            read.reserve(size + kJsonPadding);
            read.resize(size);
            qint64 done = 0;
            while (done < size) {
                const qint64 n = file.read(read.data() + done, size - done);
                if (n <= 0)
                    break;
                done += n;
            }
            if (done == size)
                bytes = std::move(read);
        }
        file.close();
        body.reset();
        return bytes;
    });
}
