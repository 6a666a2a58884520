#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class MediaArchiveDownloader;

// Saves a file that the server hands out by address (a certificate) into the user's downloads
// folder. The address is fetched as it is, without the program's credentials: it may point
// anywhere, and a signed address needs none. Only https, or http to this computer, is fetched
// (redirects included), and only a 200 answer is kept. The body goes to a temporary file beside the
// target and replaces it only when complete: a failed download leaves an earlier file as it was
// and no part of the new one.
//
// Downloads run in the background and outlive whoever started them; destroying the downloader
// cancels the running ones.
class Downloader final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool saved)>;

    explicit Downloader(QObject* parent = nullptr);
    ~Downloader() override;

    // A learner's name as the name of a PDF file directly inside the downloads folder: every
    // character a Windows file name cannot hold (separators, ':', '*', '?', '"', '<', '>', '|',
    // control characters) becomes '_', blanks and dots at both ends go, a Windows device name
    // (CON, NUL, COM1 …) gets a leading '_', and ".pdf" is appended.
    static QString certificateFileName(const QString& learnerName);
    // The user's downloads folder as the platform names it; empty when it names none.
    static QString getDownloadPath();

    // Starts the download of url into fileName inside the downloads folder and returns. It never
    // fails towards the caller: a failure is logged, and done (when given) hears whether the file
    // was saved.
    void downloadFile(const QUrl& url, const QString& fileName, Done done = {});
    int runningDownloads() const { return int(running_.size()); }

private:
    void finished(MediaArchiveDownloader* download);

    std::vector<std::unique_ptr<MediaArchiveDownloader>> running_;
};
