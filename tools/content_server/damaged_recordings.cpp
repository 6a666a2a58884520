/*
 * Copies each zip archive of a folder entry by entry, putting a fixed line of text in place of the
 * bytes of the chosen recordings. The names are checked before anything is written, then one set
 * of found names is carried through all the archives, so a name has to occur in at least one of
 * them, not in each. The first error ends the work and leaves the copies already written in the
 * target folder.
 */
#include "content_server/damaged_recordings.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QSet>

namespace {

// Entries are compared by the last part of their path, so a name with a slash in it could never
// match one.
bool isBareFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(u'\\');
}

// Copies one archive, damaging the named entries; adds the names it damaged to `found`.
QString copyDamaging(const QString& from, const QString& to, const QSet<QString>& names, QSet<QString>& found)
{
    QuaZip source(from);
    if (!source.open(QuaZip::mdUnzip))
        return QStringLiteral("Cannot read the archive ") + from;
    QuaZip copy(to);
    if (!copy.open(QuaZip::mdCreate))
        return QStringLiteral("Cannot write the archive ") + to;
    for (bool more = source.goToFirstFile(); more; more = source.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!source.getCurrentFileInfo(&info))
            return QStringLiteral("Cannot read an entry of ") + from;
        QuaZipFile entry(&source);
        if (!entry.open(QIODevice::ReadOnly))
            return QStringLiteral("Cannot read ") + info.name + QStringLiteral(" in ") + from;
        QByteArray bytes = entry.readAll();
        entry.close();
        // An entry "audio/one.mp3" gives "one.mp3". A folder entry "audio/" gives the empty text,
        // which isBareFileName keeps out of the wanted names.
        const QString bareName = info.name.section(u'/', -1);
        if (names.contains(bareName)) {
            // The conversion stops at the closing zero of the array, so that zero is not written.
            bytes = QByteArray(damagedRecordingBytes);
            found.insert(bareName);
        }
        QuaZipFile written(&copy);
        if (!written.open(QIODevice::WriteOnly, QuaZipNewInfo(info.name)) || written.write(bytes) != bytes.size())
            return QStringLiteral("Cannot write ") + info.name + QStringLiteral(" in ") + to;
        written.close();
    }
    // Closing writes the archive's directory, so an error there can be seen only afterwards.
    copy.close();
    return copy.getZipError() == 0 ? QString() : QStringLiteral("Cannot write the archive ") + to;
}

} // namespace

QString writeDamagedArchives(const QString& mediaFolder, const QString& into, const QStringList& names)
{
    for (const QString& name : names)
        if (!isBareFileName(name))
            return QStringLiteral("Not a bare file name: ") + name;
    const QSet<QString> wanted(names.begin(), names.end());
    QSet<QString> found;
    const QDir media(mediaFolder);
    for (const QString& archive : media.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name)) {
        const QString error = copyDamaging(media.filePath(archive), QDir(into).filePath(archive), wanted, found);
        if (!error.isEmpty())
            return error;
    }
    // With a.mp3 and b.mp3 wanted and only a.mp3 found, b.mp3 is left and reported. A set has no
    // fixed order, hence the sort.
    QStringList missing = (wanted - found).values();
    missing.sort();
    return missing.isEmpty() ? QString() : QStringLiteral("No such recording in the media archives: ") + missing.join(u' ');
}
