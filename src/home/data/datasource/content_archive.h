#pragma once

// The content archive that a learner picks: a zip archive whose every byte is combined by
// exclusive or with one key byte. Unscrambled it holds "Lesson.txt" (the lessons body) and seven
// files whose JSON objects together make the reference data body, beside the recordings.

#include "home/domain/entity/content_body.h"
#include "home/domain/entity/lesson_model_base_entity.h"
#include "home/domain/entity/other_master_model_base_entity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>
#include <variant>

class HomeRemoteDatasource;
class StopRequest;

namespace content_archive {

// The reference data files, in the order their members are joined.
const QStringList& otherMasterFileNames();
inline const QString lessonFileName = QStringLiteral("Lesson.txt");

// Byte i of the result is byte i of the input exclusive-or the key, so applying it twice gives
// the input back: the same routine scrambles and unscrambles.
QByteArray logicalOperatorEncrypt(const QByteArray& bytes, quint8 key);

// Why an unscrambled copy was not made; `error` is for the log.
struct UnscrambleFailure {
    enum class Cause {
        pickedUnreadable, // the picked file cannot be read
        diskRefused, // the disk refused the copy or its folder (reported to WriteRefusals)
        stopped, // asked to stop
    };
    Cause cause;
    QString error;
};

// Writes the unscrambled copy of the picked file to targetPath (its folder is made when missing),
// replacing an earlier file only once the whole copy is written. Works in blocks, so a large
// archive never sits in memory, and ends at the next block once stop is requested (the target
// as it was). Nothing on success.
std::optional<UnscrambleFailure> unscrambleToFile(
    const QString& pickedPath, const QString& targetPath, quint8 key, const StopRequest* stop = nullptr);

// Why an unpacked archive cannot be imported; `message` is for the log.
struct ArchiveError {
    QString message;
};

// Both bodies of an unpacked archive, checked to read but kept as text.
struct ArchiveBodies {
    LessonContentBody lessons;
    OtherMasterContentBody otherMaster;
};

// Reads Lesson.txt and the seven reference files of the folder and checks that they read as the
// content. Each file must be UTF-8; each reference file holds one JSON object, or only white
// space (it then adds nothing); their members are read as one body. Nothing is written anywhere.
// The check of the lessons ends after the lesson it is on once stop is requested (an error).
std::variant<ArchiveBodies, ArchiveError> readArchiveBodies(const QString& folder, const StopRequest* stop = nullptr);

// Both bodies of an unpacked archive, parsed.
struct ArchiveContent {
    LessonModelBaseEntity lessons;
    OtherMasterModelBaseEntity otherMaster;
};

// The bodies of readArchiveBodies, parsed.
std::variant<ArchiveContent, ArchiveError> readArchiveContent(const QString& folder);

// The first entry of the zip archive that would not be unpacked (an absolute or climbing name, a
// backslash, a drive, a symbolic link) or that names a file another entry names too (also in
// another spelling or letter case, or as a folder), described; nothing when every entry is
// acceptable. An archive that cannot be opened is described too.
std::optional<QString> refusedEntryOf(const QString& archivePath);

// Where an archive is unpacked before its content is accepted: beside the content folder, so the
// accepted files can be moved over by renaming.
QString stagingFolderOf(const QString& contentFolder);

// Where a new archive of the course (downloaded, or picked and unscrambled) waits beside the kept
// one until the lessons unpacked from it are committed: the kept archive and the lessons stay of
// one version.
QString pendingArchiveOf(const QString& archivePath);

// Removes a folder and what it holds; a link in its place is removed, never followed. True when
// nothing is left there.
bool removeFolder(const QString& folder);

// The record of a move into the content folder, beside it (see StagedFilesMove).
QString moveRecordOf(const QString& contentFolder);

struct MoveRecord;

// Moves the files of a staging folder into the content folder as a whole or not at all, and keeps
// the files it replaced until the caller knows whether the new content stays. A new archive of the
// course waiting beside the kept one (pendingArchiveOf) goes with it: it replaces the kept archive
// when the move is kept, and is removed when the move is undone.
//
// Every target is checked before the first move: the content folder, and every folder and file of
// it that a staged one would go into or replace, must be a plain folder or file of the same kind:
// a symbolic link (or another special entry) on the way, a file where a folder is staged or a
// folder where a file is staged refuses the whole move. Staged files replace their namesakes;
// files that the staging folder does not have stay.
//
// A run can be cut off anywhere (killed, or the power fails), so before its first step the move
// writes its record beside the content folder: what it will move in, set aside and make. The
// record holds a mark that the move also writes into the database, in the transaction of the rows
// that go with the recordings. A later run that finds the record (settleContentFolders) knows from
// the database's mark whether those rows were committed: if so it finishes the move, else it puts
// the content folder back as the record says it was.
class StagedFilesMove {
public:
    // archivePath: the kept archive of the course language whose content folder this is.
    StagedFilesMove(const QString& stagingFolder, const QString& contentFolder, const QString& archivePath);
    ~StagedFilesMove();
    StagedFilesMove(const StagedFilesMove&) = delete;
    StagedFilesMove& operator=(const StagedFilesMove&) = delete;

    // Why the staged files cannot be moved in, or nothing. Changes nothing.
    std::optional<QString> check() const;

    // Run in the transaction, on its database object, that writes the rows going with the
    // recordings. First settles a move into the content folder that an earlier run left unfinished
    // (and refuses when it cannot), then check(), then writes the record and marks the transaction
    // with it, then moves every staged file in, setting the files it replaces aside beside the
    // content folder. A failure halfway undoes what was done. Gives the failure's text, or nothing.
    std::optional<QString> moveIn(HomeRemoteDatasource& database);

    // The transaction was committed and the moved files stay: drops what was set aside, the record
    // and the staging folder.
    void keep();

    // Puts the content folder back as it was before moveIn: removes what was moved in and the
    // folders made for it, and puts back what was set aside; drops the record and the staging
    // folder. Gives the failure's text, or nothing; what could not be put back stays set aside,
    // with the record, for the next start to try again.
    std::optional<QString> undo();

private:
    QString staging_;
    QString content_;
    QString archive_;
    // From the record's writing until the move is kept or undone.
    std::unique_ptr<MoveRecord> record_;
};

// Run at the start, before anything reads the content folders (the database open): settles what
// runs that were cut off left beside the content folder of every course language. An unfinished
// move is finished when the database holds its mark and undone when it does not (left as it is,
// and logged, when the database cannot be read); recordings set aside without a record are put
// back; staged recordings, a new archive that no committed move took, unpacking work folders and the
// scratch files of a record or archive that never took its name are removed. A record that cannot be read (or
// anything but a regular file in its place) is moved aside ("….moving.damaged-<date>-<time>") and
// the move settled as one without a record; the paths of the records moved aside.
QStringList settleContentFolders(const QString& supportFolder, HomeRemoteDatasource& database);

} // namespace content_archive
