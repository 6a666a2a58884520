#pragma once

#include <QString>

// The content folders of the games and the game summary, below the application-support folder
// (each getter begins and ends with "/"; the caller puts the support folder in front and the file
// name behind), and the sounds the games play by purpose.
class Audios {
public:
    // The course language as the lesson list last set it.
    static inline QString courseLanguage;

    static QString langFolderPath();
    static QString soundConfigurationAudiosPath();
    static QString gameStepAudiosPath();
    static QString gameInstructionAudiosPath();
    static QString gameGeneralActionAudiosPath();
    static QString messageInstructionAudiosPath();
    static QString characterAudioFilePath();

    // The sound file of the first sound-configuration row of this purpose, or the empty text.
    static QString getSoundConfigurationAudioFileName(const QString& intent);

    static QString clockAudio();
    static QString notSavedFallenTextAudio();
    static QString otherHumanSighReliefAudio();
    static QString otherGameTimeoutAudio();
    static QString tesvinCorrectInputAudio();
    static QString tesvinCorrectInputAudioWav();
    static QString tesvinWrongInputAudio();
    static QString tesvinWrongInputAudioWav();

    // The one sound that ships with the program.
    static inline const QString beepAsset = QStringLiteral("sound/beep.mp3");

private:
    static QString folder(const QString& kind, const QString& sub);
};
