/*
 * Builds the folders that hold the recordings of the stored course language. The public getters
 * differ only in the kind and sub folder they name; folderFor does the joining and gives the empty
 * text when the code is absent or unknown. File names are added through contentFilePath, as the
 * press-Enter getter does.
 */
#include "core/util/constant.h"

#include "core/platform/platform.h"
#include "core/util/content_file.h"

namespace {

// The folder into which the media archive of a course language is unpacked, below `root`.
QString contentRoot(const QString& root, const QString& code)
{
    // The code is written in upper case in both bracketed parts, whatever case it was stored in,
    // while the language folder after them comes from the table in lower case.
    const QString upper = code.toUpper();
    return root + QStringLiteral("/Korumbela/KorumbelaContent/(") + upper + QStringLiteral(")/Korumbela-Data(") + upper
        + QStringLiteral(")/");
}

QString folderFor(const std::optional<QString>& storedCode, const QString& kind, const QString& sub)
{
    // The code becomes part of a path, so it has to be in the table of known languages first.
    // Blanks around it make it unknown here.
    if (!storedCode || !isKnownCourseLanguage(*storedCode))
        return {};
    // For "hi", "characters" and "translated", the path ends in
    // "Data(HI)/hindi/characters/audios/translated/".
    QString path = contentRoot(Platform::current().folders->applicationSupport(), *storedCode)
        + languageFolderOf(*storedCode) + u'/' + kind + QStringLiteral("/audios/");
    // An empty sub folder adds nothing, so the path ends at "audios/" without a doubled slash. The
    // sound configurations rely on this.
    if (!sub.isEmpty())
        path += sub + u'/';
    return path;
}

QString folderOfStoredLanguage(const QString& kind, const QString& sub)
{
    return folderFor(Constants::getCurrentCourseLanguage(), kind, sub);
}

} // namespace

QString Constants::contentFolderPath(const QString& kindFolder, const QString& subFolder)
{
    return folderOfStoredLanguage(kindFolder, subFolder);
}

QString Constants::getCharacterAudioFilePath() { return folderOfStoredLanguage(QStringLiteral("characters"), QStringLiteral("translated")); }
QString Constants::getCharacterPositionFilePath() { return folderOfStoredLanguage(QStringLiteral("characters"), QStringLiteral("position")); }
QString Constants::getLessonNameAudio() { return folderOfStoredLanguage(QStringLiteral("lessons"), QStringLiteral("names")); }
QString Constants::getSublessonInstructionsFilePath() { return folderOfStoredLanguage(QStringLiteral("sub_lessons"), QStringLiteral("instructions")); }
QString Constants::getTaskInstructionsFilePath() { return folderOfStoredLanguage(QStringLiteral("tasks"), QStringLiteral("instructions")); }
QString Constants::getSubTaskInstructionsFilePath() { return folderOfStoredLanguage(QStringLiteral("sub_tasks"), QStringLiteral("instructions")); }
QString Constants::getInfoSuccessAudioFilePath() { return folderOfStoredLanguage(QStringLiteral("sub_tasks"), QStringLiteral("info_success")); }
QString Constants::getDubiousInsAudioFilePath() { return folderOfStoredLanguage(QStringLiteral("dubious_instruction_types"), QStringLiteral("instructions")); }
QString Constants::getRightWrongAudioMessagePath() { return folderOfStoredLanguage(QStringLiteral("messages"), QStringLiteral("instructions")); }
QString Constants::getReinforcementAudioPath() { return folderOfStoredLanguage(QStringLiteral("reinforcements"), QStringLiteral("instructions")); }
QString Constants::getSideAudioFilePath() { return folderOfStoredLanguage(QStringLiteral("sound_configurations"), QString()); }

QString Constants::getPathForInfoSuccessAudioOfSublesson()
{
    auto code = getCurrentCourseLanguage();
    // Trimmed before the lookup, which ignores case but not blanks: " hi " finds its folder here,
    // whereas the other getters return the empty text for it.
    if (code)
        *code = code->trimmed();
    return folderFor(code, QStringLiteral("sub_lessons"), QStringLiteral("info_success"));
}

QString Constants::getAudioPathPressEnterToMoveForward()
{
    QString fileName;
    // The first matching row wins. Without one the name stays empty, contentFilePath refuses it,
    // and the caller gets the empty text.
    for (const auto& row : otherMasterCharactersTableData) {
        if (row.englishCharacter == QLatin1String("press_enter_to_move_forward")) {
            fileName = row.translatedAudio;
            break;
        }
    }
    return contentFilePath(getCharacterAudioFilePath(), fileName).value_or(QString());
}
