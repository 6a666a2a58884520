#pragma once

#include <QString>
#include <QStringList>

// Copies of the media archives in which some recordings cannot be decoded, to try how the program
// meets a damaged recording (a truncated download, a text file named .mp3): every entry whose bare
// file name is one of `names` holds a line of text instead of its sound; every other entry is
// copied as it is. Writes <into>/<CODE>.zip for each <CODE>.zip of `mediaFolder`. Returns what
// went wrong, or the empty text: a name that is not a bare file name, a name found in no archive,
// an archive that cannot be read or written.
QString writeDamagedArchives(const QString& mediaFolder, const QString& into, const QStringList& names);

// What a damaged recording holds.
inline constexpr char damagedRecordingBytes[] = "Not a sound: the content server was asked to damage this recording.\n";
