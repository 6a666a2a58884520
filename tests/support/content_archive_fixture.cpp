/*
 * Builds content archives in memory from the fixture files, so that a test can alter one file and
 * pack the result. The course is a list of name and bytes pairs; the functions that replace or
 * remove a file take such a list and return a changed copy, and packing turns the list into zip
 * bytes. Scrambling is a separate last step on those bytes. Failures throw, which stops a test
 * before it runs on incomplete data.
 */
#include "support/content_archive_fixture.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QDateTime>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace archive_fixture {

namespace {

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(KORUMBELA_FIXTURES_DIR "/content/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return file.readAll();
}

} // namespace

QList<Entry> courseEntries()
{
    const QJsonObject otherMaster = QJsonDocument::fromJson(fixture(QStringLiteral("other_master.json"))).object();
    const QList<QPair<QString, QString>> files {{QStringLiteral("Character.txt"), QStringLiteral("characters")},
        {QStringLiteral("Keystroke.txt"), QStringLiteral("keystrokes")}, {QStringLiteral("Game.txt"), QStringLiteral("games")},
        {QStringLiteral("DubiousKey.txt"), QStringLiteral("dubious_key")},
        {QStringLiteral("MessageCategory.txt"), QStringLiteral("message_categories")},
        {QStringLiteral("SoundConfiguration.txt"), QStringLiteral("sound_configurations")},
        {QStringLiteral("Configuration.txt"), QStringLiteral("configuration")}};
    // The lessons body goes in as it was read, while the reference files below are cut out of one
    // shared object.
    QList<Entry> entries {{QStringLiteral("Lesson.txt"), fixture(QStringLiteral("lessons.json"))}};
    for (const auto& [file, member] : files) {
        // Without this check a missing member would give an undefined value and a file that
        // silently lacks its data.
        if (!otherMaster.contains(member))
            throw std::runtime_error("the reference fixture lacks " + member.toStdString());
        // The member keeps its name inside its own file: Game.txt holds an object whose single key
        // is "games".
        entries.append({file, QJsonDocument(QJsonObject {{member, otherMaster.value(member)}}).toJson()});
    }
    entries.append({QStringLiteral("marathi/sub_tasks/st1.mp3"), QByteArray("new recording")});
    return entries;
}

QList<Entry> withFile(QList<Entry> entries, const QString& name, const QByteArray& bytes)
{
    // The list was passed by value, so the caller's entries stay as they were. A replaced file
    // keeps its place in the archive order.
    for (Entry& entry : entries)
        if (entry.first == name) {
            entry.second = bytes;
            return entries;
        }
    entries.append({name, bytes});
    return entries;
}

QList<Entry> withoutFile(QList<Entry> entries, const QString& name)
{
    // Removes each entry of that name; a name that is not there leaves the list unchanged.
    entries.removeIf([&](const Entry& entry) { return entry.first == name; });
    return entries;
}

QByteArray zipOf(const QList<Entry>& entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        // The inner block ends the archive object's life before the buffer is read.
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            throw std::runtime_error("cannot create a zip archive");
        for (const auto& [name, bytes] : entries) {
            QuaZipFile file(&zip);
            // A fixed time keeps the same entries the same bytes, whenever they are packed.
            QuaZipNewInfo info(name);
            info.dateTime = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
            if (!file.open(QIODevice::WriteOnly, info))
                throw std::runtime_error("cannot add " + name.toStdString());
            file.write(bytes);
            file.close();
        }
        // Closing writes the zip's central directory, without which the bytes in the buffer are no
        // complete archive.
        zip.close();
    }
    return buffer.data();
}

QByteArray scrambled(const QByteArray& bytes, quint8 key)
{
    QByteArray out = bytes;
    for (char& byte : out)
        byte = char(quint8(byte) ^ key);
    return out;
}

} // namespace archive_fixture
