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

#include <optional>
#include <vector>
#include <variant>

namespace content_archive {

// The reference data files, in the order their members are joined.
const QStringList& otherMasterFileNames();
inline const QString lessonFileName = QStringLiteral("Lesson.txt");

// Byte i of the result is byte i of the input exclusive-or the key, so applying it twice gives
// the input back: the same routine scrambles and unscrambles.
QByteArray logicalOperatorEncrypt(const QByteArray& bytes, quint8 key);

// Writes the unscrambled copy of the picked file to targetPath (its folder is made when missing),
// replacing an earlier file only once the whole copy is written. Works in blocks, so a large
// archive never sits in memory. Gives the failure's text, or nothing on success.
std::optional<QString> unscrambleToFile(const QString& pickedPath, const QString& targetPath, quint8 key);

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
std::variant<ArchiveBodies, ArchiveError> readArchiveBodies(const QString& folder);

// Both bodies of an unpacked archive, parsed.
struct ArchiveContent {
    LessonModelBaseEntity lessons;
    OtherMasterModelBaseEntity otherMaster;
};

// The bodies of readArchiveBodies, parsed.
std::variant<ArchiveContent, ArchiveError> readArchiveContent(const QString& folder);

// The first entry of the zip archive that would not be unpacked (an absolute or climbing name, a
// backslash, a drive, a symbolic link), described; nothing when every entry is acceptable. An
// archive that cannot be opened is described too.
std::optional<QString> refusedEntryOf(const QString& archivePath);

// Where an archive is unpacked before its content is accepted: beside the content folder, so the
// accepted files can be moved over by renaming.
QString stagingFolderOf(const QString& contentFolder);

// Moves the files of a staging folder into the content folder as a whole or not at all, and keeps
// the files it replaced until the caller knows whether the new content stays.
//
// Every target is checked before the first move: the content folder, and every folder and file of
// it that a staged one would go into or replace, must be a plain folder or file of the same kind:
// a symbolic link (or another special entry) on the way, a file where a folder is staged or a
// folder where a file is staged refuses the whole move. Staged files replace their namesakes;
// files that the staging folder does not have stay.
class StagedFilesMove {
public:
    StagedFilesMove(const QString& stagingFolder, const QString& contentFolder);
    ~StagedFilesMove();
    StagedFilesMove(const StagedFilesMove&) = delete;
    StagedFilesMove& operator=(const StagedFilesMove&) = delete;

    // Why the staged files cannot be moved in, or nothing. Changes nothing.
    std::optional<QString> check() const;

    // check(), then moves every staged file in, setting the files it replaces aside beside the
    // content folder. A failure halfway undoes what was done. Gives the failure's text, or nothing.
    std::optional<QString> moveIn();

    // The moved files stay: drops what was set aside and the staging folder.
    void keep();

    // Puts the content folder back as it was before moveIn: removes what was moved in and the
    // folders made for it, and puts back what was set aside. Gives the failure's text, or nothing.
    std::optional<QString> undo();

private:
    struct Done;

    QString staging_;
    QString content_;
    QString setAside_;
    std::vector<Done> done_;
};

} // namespace content_archive
