/*
 * Turns the points of a game run into a percentage, a verdict and the sound, message and recording
 * that go with it.
 */
#include "home/data/model/othermaster_data_model/score_model.h"

#include "core/util/constant.h"

void ScoreModel::gameScoreAnalysis()
{
    // 0 of 0 is NaN and n of 0 infinite: neither compares below a slab, so both grade as good.
    percentage = static_cast<double>(score) / static_cast<double>(totalScore) * 100.0;
    // Every branch below sets all three pointers, which the lookups at the end rely on.
    const QStringList* sounds = nullptr;
    const QStringList* messages = nullptr;
    const QStringList* audios = nullptr;
    // A percentage equal to the bad slab is still bad, while one equal to the good slab is already
    // good. This branch sets neither flag.
    if (percentage <= Constants::badScoreSlab) {
        scoreResult = QStringLiteral("Bad Score");
        sounds = &Constants::listOfSoundPlayedAfterPoorAttemptLesson;
        messages = &Constants::listOfEncouragementMsgOfLowScore;
        audios = &Constants::listOfEncouragementAudioOfLowScore;
    } else if (percentage < Constants::goodScoreSlab) {
        isAverageScore = true;
        scoreResult = QStringLiteral("Average Score");
        sounds = &Constants::listOfSoundPlayedAfterAverageAttemptLesson;
        messages = &Constants::listOfEncouragementMsgOfAverageScore;
        audios = &Constants::listOfEncouragementAudioOfAverageScore;
    } else {
        isGoodScore = true;
        scoreResult = QStringLiteral("Good Score");
        sounds = &Constants::listOfSoundPlayedAfterGoodAttemptLesson;
        messages = &Constants::listOfEncouragementMsgOfGoodScore;
        audios = &Constants::listOfEncouragementAudioOfGoodScore;
    }
    resultSound = sounds->value(0);
    // Message and recording are both taken at index 0, so the two lists must keep the same order.
    resultMessage = messages->value(0);
    resultMessageAudio = audios->value(0);
}
