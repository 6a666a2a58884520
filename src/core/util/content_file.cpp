/*
 * Decides which language codes and file names may become part of a content path. One table answers
 * all questions about languages, and contentFilePath joins a folder and a name only after both
 * pass their checks. It does not look on the disk, so a returned path may name a file that is
 * absent.
 */
#include "core/util/content_file.h"

#include <array>
#include <utility>

namespace {
const std::array<std::pair<const char*, const char*>, 7> knownLanguages {{
    {"hi", "hindi"},
    {"mr", "marathi"},
    {"en_mr", "english_typing_marathi_instructions"},
    {"en", "english"},
    {"de", "german"},
    {"en_hi", "english_typing_hindi_instructions"},
    {"en_kn", "english_typing_kannada_instructions"},
}};
}

bool isKnownCourseLanguage(const QString& code)
{
    // Rests on each table entry having a folder that is not empty; an entry with an empty one
    // would count as unknown.
    return !languageFolderOf(code).isEmpty();
}

QStringList knownCourseLanguages()
{
    QStringList codes;
    for (const auto& [code, folder] : knownLanguages)
        codes << QString::fromLatin1(code);
    return codes;
}

QString languageFolderOf(const QString& code)
{
    const QString lower = code.toLower();
    for (const auto& [c, folder] : knownLanguages)
        if (lower == QLatin1String(c))
            return QString::fromLatin1(folder);
    return {};
}

bool isNullAudioName(const QString& fileName)
{
    const QString trimmed = fileName.trimmed();
    return trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

namespace {

// A folder that climbs with ".." could have come from a name taken apart again (a replay of a
// path that was refused); the content folders themselves are always built clean.
bool climbs(const QString& folder)
{
    // Split at both kinds of slash, and only a whole part equal to ".." counts: "a/../b" climbs,
    // "a..b" does not.
    for (const QStringView part : QStringView(folder).tokenize(u'/'))
        for (const QStringView piece : part.tokenize(u'\\'))
            if (piece == u"..")
                return true;
    return false;
}

bool isBareName(const QString& name)
{
    // Stricter than for folders: ".." anywhere refuses the name, even in "a..mp3".
    if (name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

} // namespace

std::optional<QString> contentFilePath(const QString& folder, const QString& fileName)
{
    const QString name = fileName.trimmed();
    if (folder.isEmpty() || climbs(folder) || isNullAudioName(name) || !isBareName(name))
        return std::nullopt;
    // No separator is added, so the folder must already end with "/".
    return folder + name;
}
