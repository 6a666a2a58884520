/*
 * Builds the content folder paths for the current course language and finds the sound files the
 * games play. The path getters go through folder(), which gives the empty text for an unknown
 * language. The sound getters look up a purpose in the sound-configuration table and join the file
 * name found there to its folder. Both the course language and that table must therefore be set
 * before a sound is asked for.
 */
#include "core/resource/audios.h"

#include "core/util/constant.h"
#include "core/util/content_file.h"

QString Audios::langFolderPath()
{
    // Built once, at the first call, because constructing Constants fills all its lists. The
    // lookup is exact: "MR" gives "marathi/", while a code that is not in the map gives just "/".
    static const Constants constants;
    return constants.courseLanguageNameMap.value(courseLanguage).toLower() + u'/';
}

QString Audios::folder(const QString& kind, const QString& sub)
{
    // Only a known course language may name a folder.
    if (!isKnownCourseLanguage(courseLanguage))
        return {};
    // For "MR", "game_steps" and "instructions" the path ends in
    // "(MR)/marathi/game_steps/audios/instructions/".
    QString path = QStringLiteral("/Korumbela/KorumbelaContent/(") + courseLanguage + QStringLiteral(")/Korumbela-Data(")
        + courseLanguage + QStringLiteral(")/") + langFolderPath() + kind + QStringLiteral("/audios/");
    if (!sub.isEmpty())
        path += sub + u'/';
    return path;
}

QString Audios::soundConfigurationAudiosPath() { return folder(QStringLiteral("sound_configurations"), QString()); }
QString Audios::gameStepAudiosPath() { return folder(QStringLiteral("game_steps"), QStringLiteral("instructions")); }
QString Audios::gameInstructionAudiosPath() { return folder(QStringLiteral("game_instructions"), QStringLiteral("instructions")); }
QString Audios::gameGeneralActionAudiosPath() { return folder(QStringLiteral("game_instructions"), QStringLiteral("audios")); }
QString Audios::messageInstructionAudiosPath() { return folder(QStringLiteral("messages"), QStringLiteral("instructions")); }
QString Audios::characterAudioFilePath() { return folder(QStringLiteral("characters"), QStringLiteral("translated")); }

QString Audios::getSoundConfigurationAudioFileName(const QString& intent)
{
    // Case is ignored on both sides, but only the table's text is trimmed, so the intent must come
    // without spaces around it.
    const QString wanted = intent.toLower();
    for (const auto& row : Constants::otherMasterSoundConfigurationTableData)
        if (row.intent.trimmed().toLower() == wanted)
            return row.sound_file.trimmed();
    return {};
}

namespace {
// The empty text when the name is not a bare file name (or there is none), so nothing is read.
QString soundFile(const QString& name)
{
    return contentFilePath(Audios::soundConfigurationAudiosPath(), name).value_or(QString());
}
QString soundOf(const QString& intent)
{
    return soundFile(Audios::getSoundConfigurationAudioFileName(intent));
}
}

QString Audios::clockAudio() { return soundOf(QStringLiteral("fallingtextstart")); }
QString Audios::notSavedFallenTextAudio() { return soundOf(QStringLiteral("fallingtextend")); }
QString Audios::otherHumanSighReliefAudio() { return soundOf(QStringLiteral("fallingtextcorrectinput")); }
QString Audios::otherGameTimeoutAudio() { return soundOf(QStringLiteral("lessonrestart")); }
QString Audios::tesvinCorrectInputAudio() { return soundOf(QStringLiteral("appreciation")); }
// The two Wav getters name their file directly, so they do not depend on the table's rows.
QString Audios::tesvinCorrectInputAudioWav() { return soundFile(QStringLiteral("Tesvin_correct.wav")); }
QString Audios::tesvinWrongInputAudio() { return soundOf(QStringLiteral("warning")); }
QString Audios::tesvinWrongInputAudioWav() { return soundFile(QStringLiteral("Tesvin_wrong_input.wav")); }
