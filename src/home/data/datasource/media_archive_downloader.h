#pragma once

#include "core/platform/checked_write.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include <QNetworkReply>

// Downloads a media archive into a file, in the background of the UI thread's event loop. The
// body goes to disk as it arrives (CheckedFileWrite) and replaces an earlier file only when it is
// complete; a disk that refuses it fails the download with the old file kept. Only
// https, or http to this computer, is fetched, redirects included, and no credentials are sent:
// the address comes from the server's answer and may be anywhere.
class MediaArchiveDownloader final : public QObject {
    Q_OBJECT
public:
    enum class Status { Completed, Failed };
    // Fractions from 0.0 to 1.0, when the size is known.
    using Progress = std::function<void(double fraction)>;
    using Done = std::function<void(Status status, const QString& error)>;

    explicit MediaArchiveDownloader(QObject* parent = nullptr);
    ~MediaArchiveDownloader() override;

    // One download at a time; done runs once. Destroying the downloader cancels a running one
    // without calling done.
    // writing.toldByCaller: the caller tells the learner of a disk that refuses the file.
    void download(const QUrl& url, const QString& filePath, Progress progress, Done done,
        CheckedFileWrite::Options writing = {});
    bool isRunning() const { return reply_ != nullptr; }

private:
    void finish(Status status, const QString& error);

    QPointer<QNetworkReply> reply_;
    std::unique_ptr<CheckedFileWrite> file_;
    Done done_;
    qint64 written_ = 0;
};
