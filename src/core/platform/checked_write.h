#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What a write of a file did: the new content is whole on disk under the file's name, or the old
// file (or its absence) is exactly as it was, and why.
struct WriteOutcome {
    enum class Cause {
        none, // the new content is complete
        diskFull, // no room (at a write, the wait for the disk, the close, or the disk kept less)
        readOnlyFile, // the file is there and may not be written
        readOnlyFolder, // no file can be made in its folder (permissions, a read-only mount)
        renameRefused, // the new copy could not take the file's name
        other,
    };
    Cause cause = Cause::none;
    // For the log: the file, the step and the system's words; empty when the new content is complete.
    QString error;

    bool newComplete() const { return cause == Cause::none; }
};

// How every file the program writes itself is written (the database is SQLite's): into a scratch
// file beside it, every byte checked as the system takes it, the scratch file's size checked once
// the disk has it, closed checked, then renamed over the file, and the folder synced. Qt's own
// atomic writes (QSaveFile, QSettings::sync) report success on a full disk and leave the file
// empty; here any failure removes the scratch file and leaves the old file untouched.
//
// A refusal is logged and reported to WriteRefusals, which tells the learner through the notice,
// unless the caller tells it its own way.
class CheckedFileWrite {
public:
    struct Options {
        // The content refresh says "not enough room" in its own failure view.
        bool toldByCaller = false;
        // Waits for the disk (fsync of the file and its folder), for a file that must outlive a
        // crash; not for one read back in the same run, or one of thousands.
        bool synced = true;
        // Where the scratch file is made when not beside the file: a folder of the same disk.
        QString scratchFolder;

        Options& toldByItsCaller()
        {
            toldByCaller = true;
            return *this;
        }
        Options& unsynced()
        {
            synced = false;
            return *this;
        }
        Options& scratchIn(const QString& folder)
        {
            scratchFolder = folder;
            return *this;
        }
    };

    explicit CheckedFileWrite(QString target);
    CheckedFileWrite(QString target, Options options);
    // A write neither committed nor refused is cancelled.
    ~CheckedFileWrite();
    CheckedFileWrite(const CheckedFileWrite&) = delete;
    CheckedFileWrite& operator=(const CheckedFileWrite&) = delete;

    // The whole content in one write.
    static WriteOutcome replace(const QString& target, QByteArrayView content);
    static WriteOutcome replace(const QString& target, QByteArrayView content, Options options);

    // Makes the scratch file. False when refused (see outcome()).
    bool open();
    // Appends to the scratch file. False when refused, or when the write is not open.
    bool write(QByteArrayView bytes);
    // Gives the file its new content, or refuses with the old one kept.
    WriteOutcome commit();
    // Drops what was written; the old file stays. Nothing is reported.
    void cancel();

    const WriteOutcome& outcome() const { return outcome_; }
    qint64 written() const { return written_; }
    const QString& target() const { return target_; }

    // The scratch files that writes cut off with their run (the process killed, the power gone)
    // left in the folder, removed; the names they had.
    static QStringList sweepScratchFiles(const QString& folder);

    // Makes the folder of a file to be written, and the folders above it, when missing. A folder
    // the disk refuses (full, read-only) is reported as a refused write is.
    static WriteOutcome makeFolder(const QString& folder, const Options& options);
    // Renames a file or folder of the program's own into place (over a file of that name); a
    // refusal of the disk is reported as a refused write is.
    static WriteOutcome renameInto(const QString& from, const QString& to, const Options& options);
    // Waits until everything written to the file system that holds the folder is on the disk:
    // one wait for many files written unsynced (files unpacked, then renamed into the folder),
    // before a commit that points at them. A refusal is reported as a refused write is.
    static WriteOutcome syncFileSystemOf(const QString& folder, const Options& options);

private:
    bool refuse(WriteOutcome::Cause cause, const QString& step, int error);
    void dropScratch();

    QString target_;
    Options options_;
    // The file that takes the content: the target, or what a symbolic link there leads to.
    QString path_;
    QString scratch_;
    int fd_ = -1;
    qint64 written_ = 0;
    WriteOutcome outcome_;
};

// What this run knows of the files the disk refused to write. Each refusal is counted; one the
// notice tells is also handed to the listener (on the thread that met it: the listener only passes
// it on), which tells the learner once per kind.
class WriteRefusals {
public:
    enum class Kind { diskFull, cannotWrite };
    using Listener = std::function<void(Kind kind)>;

    static Kind kindOf(WriteOutcome::Cause cause);
    static void report(const QString& target, const WriteOutcome& refused, bool toldByCaller);
    // Every refusal of the kind in this run, told by whoever tells it.
    static int count(Kind kind);
    // The kinds the notice is to tell of files in the folder (or below it) refused so far: those
    // refused before the listener was there, at start.
    static QList<Kind> toldKindsUnder(const QString& folder);
    // Installs the listener and gives the previous one; an empty one removes it.
    static Listener setListener(Listener listener);
};
