#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class CheckedFileWrite;
class QNetworkReply;

// Less came than the reply announced: the connection closed early, which Qt does not always report
// as an error. (Qt drops the announced length of a body it unpacks itself.)
bool endedBeforeAnnouncedLength(const QNetworkReply& reply, qint64 received);

// A reply's body, read as it arrives, so that the window thread never copies a whole body at once.
//
// A small body is read into memory, into one block reserved from the announced length. A large one
// (announced so, or grown so) goes to a file instead, and is read back into memory on a worker once
// it is complete: the first touch of fresh memory is costly on some machines (a page fault per
// 4 KB), so the window thread only passes the bytes on to the file. Either way the block handed on
// has room after the body for the JSON decoder, which then reads the body where it is.
//
// The file ("korumbela-answer-…") lies in the application-data folder, on the disk that is to take
// the content, and is written through CheckedFileWrite: a disk without room refuses the body (the
// content refresh says so). A run that ends before the body's holder leaves it; the next start
// removes it (sweepSpoolFiles).
class ReplyBody {
public:
    // A body larger than this goes to a file.
    static constexpr qint64 kSpoolAboveBytes = 256 * 1024;
    // What Qt holds of a reply at a time (QNetworkReply::setReadBufferSize): a window thread that
    // falls behind the network gets the data in parts of this size, never all that came meanwhile.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;
    // The largest body held at all, far above any course's lessons (432 lessons are 227 MB): a
    // server that announces or sends more is refused before it fills the disk or the memory.
    static constexpr qint64 kMaxBytes = qint64(1) << 30;

    ReplyBody();
    ~ReplyBody();
    ReplyBody(const ReplyBody&) = delete;
    ReplyBody& operator=(const ReplyBody&) = delete;

    // Takes what has arrived; false when the body is refused (too large, or the file failed).
    bool readFrom(QNetworkReply& reply);
    // Why the body was refused, for the log; empty while it is not.
    const QString& refusal() const { return refusal_; }

    bool isInFile() const { return file_ != nullptr || !path_.isEmpty(); }
    // How many bytes came.
    qint64 size() const { return size_; }
    // The body read into memory (it is no longer held here).
    QByteArray take();
    // The body in the file, read into memory on a worker; nothing when it cannot be read. Call it
    // once the reply has ended, in the thread that read it. The file is removed when the last
    // holder of the body is gone.
    static QFuture<std::optional<QByteArray>> load(std::shared_ptr<ReplyBody> body);

    // Removes the bodies that runs which ended meanwhile left in the folder (their scratch files are
    // CheckedFileWrite's).
    static void sweepSpoolFiles(const QString& folder);

private:
    bool refuse(const QString& why);
    bool moveToFile();
    bool appendInMemory(QNetworkReply& reply, qint64 available);

    QByteArray bytes_;
    // Open while the body is written to it.
    std::unique_ptr<CheckedFileWrite> file_;
    // The file's name once the body is in it.
    QString path_;
    // Where the reply's bytes pass on their way to the file: the same few pages every time.
    std::unique_ptr<std::array<char, 64 * 1024>> passage_;
    qint64 size_ = 0;
    bool started_ = false;
    QString refusal_;
};
