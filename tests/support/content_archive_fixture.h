#pragma once

// Content archives made by the tests: the fixture course (tests/fixtures/content) as the files of
// an archive, zip archives in memory, and the scrambling that the program undoes.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace archive_fixture {

// One file of an archive: its entry name and bytes.
using Entry = QPair<QString, QByteArray>;

// The fixture course as an archive holds it: Lesson.txt (the lessons body), the seven reference
// files (each member of the reference body in the file named after it, as its own object) and
// one recording, "marathi/sub_tasks/st1.mp3" holding "new recording".
QList<Entry> courseEntries();

// The entries with the file `name` replaced by `bytes` (added when absent).
QList<Entry> withFile(QList<Entry> entries, const QString& name, const QByteArray& bytes);
// The entries without the file `name`.
QList<Entry> withoutFile(QList<Entry> entries, const QString& name);

// A zip archive of the entries, in their order.
QByteArray zipOf(const QList<Entry>& entries);

// Every byte exclusive-or the key.
QByteArray scrambled(const QByteArray& bytes, quint8 key);

} // namespace archive_fixture
