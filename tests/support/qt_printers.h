#pragma once

// How Qt values read in test names and failure messages: as text, not as the bytes of an object.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
