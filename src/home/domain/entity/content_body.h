#pragma once

// A content body as it came from the server or from a picked archive: JSON text, checked to read
// as its entities but not kept as them. Storing it reads it again one piece at a time while the
// rows are written, so a large course is never held as a whole tree of entities.

#include <QByteArray>
#include <QList>

// The lessons body.
struct LessonContentBody {
    QByteArray text;
};

// The reference data body: one JSON object, or several (the files of an archive) whose members
// read as one object.
struct OtherMasterContentBody {
    QList<QByteArray> texts;
};
