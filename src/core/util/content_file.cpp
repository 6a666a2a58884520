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
    return !languageFolderOf(code).isEmpty();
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

std::optional<QString> contentFilePath(const QString& folder, const QString& fileName)
{
    const QString name = fileName.trimmed();
    if (folder.isEmpty() || isNullAudioName(name))
        return std::nullopt;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':') || name == QLatin1String(".")
        || name.contains(QLatin1String("..")))
        return std::nullopt;
    return folder + name;
}
