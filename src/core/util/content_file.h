#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Course-language codes whose content may exist on disk: "MR" "HI" "EN_MR" "EN" "DE" "EN_HI" "EN_KN".
// Compared without regard to case; a code takes part in a path only if it is one of these.
bool isKnownCourseLanguage(const QString& code);
// The seven codes, in lower case.
QStringList knownCourseLanguages();

// The language folder of a known code ("hindi" for "hi"), or the empty text.
QString languageFolderOf(const QString& code);

// The path of a recording named by content: folder (ending with "/") and the file name. Every path
// to a file that content names is made here. Content names a file only by its bare name; an empty
// folder or one with a ".." part, an empty or "null" name, or a name with a separator, "..", a
// drive, an absolute path or a control character names no file (the caller speaks the text instead).
std::optional<QString> contentFilePath(const QString& folder, const QString& fileName);

// Whether content names a recording at all ("null" in any case means it does not).
bool isNullAudioName(const QString& fileName);
