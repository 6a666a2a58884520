#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MediaArchiveDownloader;

// Saves a file that the server hands out by address (a certificate) into the user's downloads
// folder. The address is fetched as it is, without the program's credentials: it may point
// anywhere, and a signed address needs none. Only https, or http to this computer, is fetched
// (redirects included), and only a 200 answer is kept. The body goes to a hidden file beside the
// target and takes the file's name only when complete: a failed download leaves no part of it.
// A file that is there already is never replaced: the new one takes the name with " (2)", " (3)"
// and so on before its extension.
//
// Downloads run in the background and outlive whoever started them; destroying the downloader
// cancels the running ones.
class Downloader final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool saved)>;

    explicit Downloader(QObject* parent = nullptr);
    ~Downloader() override;

    // The file of a learner's certificate directly inside the downloads folder, named by the learner
    // and the kind of certificate, so that the two kinds never share a name ("Asha - First Test
    // Certificate.pdf", "Asha - Master Test Certificate.pdf"). In the learner's name every character
    // a Windows file name cannot hold (separators, ':', '*', '?', '"', '<', '>', '|', control
    // characters) becomes '_' and blanks and dots at both ends go; a name that would be a Windows
    // device name (CON, NUL, COM1 …) gets a leading '_'.
    static QString certificateFileName(const QString& learnerName, bool isMasterTest);
    // The user's downloads folder as the platform names it; empty when it names none.
    static QString getDownloadPath();

    // Starts the download of url into fileName inside the downloads folder and returns. It never
    // fails towards the caller: a failure is logged, and done (when given) hears whether the file
    // was saved.
    void downloadFile(const QUrl& url, const QString& fileName, Done done = {});
    int runningDownloads() const { return int(running_.size()); }

private:
    // Gives the finished file the first free one of its name, "<name> (2).<extension>", … ; the
    // path it took, or nothing (the file removed) when none could be had.
    static std::optional<QString> moveToFreeName(const QString& staging, const QString& folder, const QString& fileName);
    void finished(MediaArchiveDownloader* download);

    std::vector<std::unique_ptr<MediaArchiveDownloader>> running_;
};
