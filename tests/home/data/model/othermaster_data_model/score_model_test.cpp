/*
 * Grades game scores and checks the verdict, flags, sound and message that gameScoreAnalysis()
 * derives from them. The slabs and text lists it works with live in Constants, which outlives a
 * single test, so the fixture class sets them before each test and resets them after it. scored()
 * covers the usual path of filling in score and total and then analysing once; the last test
 * analyses one model twice to show what carries over.
 */
#include "home/data/model/othermaster_data_model/score_model.h"

#include "core/util/constant.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ScoreModelTest : public ::testing::Test {
protected:
    ScoreModelTest()
    {
        // The reset has to come before the assignments, so that it cannot undo them.
        Constants::resetSession();
        Constants::badScoreSlab = 40;
        Constants::averageScoreSlab = 60; // plays no part in a game's verdict
        Constants::goodScoreSlab = 80;
        // Two entries in the poor lists make the choice visible: the tests expect the first one,
        // "poor.mp3" and "Keep practising".
        Constants::listOfSoundPlayedAfterPoorAttemptLesson = {"poor.mp3", "poor2.mp3"};
        Constants::listOfSoundPlayedAfterAverageAttemptLesson = {"average.mp3"};
        Constants::listOfSoundPlayedAfterGoodAttemptLesson = {"good.mp3"};
        Constants::listOfEncouragementMsgOfLowScore = {"Keep practising", "Again"};
        Constants::listOfEncouragementAudioOfLowScore = {"low.mp3", "again.mp3"};
        Constants::listOfEncouragementMsgOfAverageScore = {"Nearly there"};
        // The word "null" is ordinary text here and is expected back unchanged as the message
        // audio.
        Constants::listOfEncouragementAudioOfAverageScore = {"null"};
        Constants::listOfEncouragementMsgOfGoodScore = {"Excellent"};
        Constants::listOfEncouragementAudioOfGoodScore = {"excellent.mp3"};
    }
    ~ScoreModelTest() override { Constants::resetSession(); }
};

// Score and total must both be set before the analysis, which computes the percentage from them.
ScoreModel scored(int score, int total)
{
    ScoreModel model;
    model.score = score;
    model.totalScore = total;
    model.gameScoreAnalysis();
    return model;
}

} // namespace

// Both slabs belong to the outer verdicts: 4 of 10 is 40 and still bad, 8 of 10 is 80 and already
// good. What lies between is average, even 50, which is below the averageScoreSlab of 60.
TEST_F(ScoreModelTest, GradesAgainstTheBadAndGoodSlabs)
{
    struct Case {
        int score;
        int total;
        double percentage; // NaN: no number at all
        const char* verdict;
        bool average;
        bool good;
        const char* sound;
        const char* message;
        const char* audio;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {0, 10, 0, "Bad Score", false, false, "poor.mp3", "Keep practising", "low.mp3"},
        {4, 10, 40, "Bad Score", false, false, "poor.mp3", "Keep practising", "low.mp3"},
        {5, 10, 50, "Average Score", true, false, "average.mp3", "Nearly there", "null"},
        {7, 9, 700.0 / 9, "Average Score", true, false, "average.mp3", "Nearly there", "null"},
        {8, 10, 80, "Good Score", false, true, "good.mp3", "Excellent", "excellent.mp3"},
        {10, 10, 100, "Good Score", false, true, "good.mp3", "Excellent", "excellent.mp3"},
        // A game without steps: 0 of 0 is no number, 3 of 0 infinite; both grade as good.
        {0, 0, nan, "Good Score", false, true, "good.mp3", "Excellent", "excellent.mp3"},
        {3, 0, INFINITY, "Good Score", false, true, "good.mp3", "Excellent", "excellent.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " of " + std::to_string(c.total));
        const ScoreModel model = scored(c.score, c.total);
        // NaN is unequal even to itself, so an equality check could not pass for 0 of 0. Infinity
        // equals itself and needs no such branch.
        if (std::isnan(c.percentage))
            EXPECT_TRUE(std::isnan(model.percentage));
        else
            EXPECT_DOUBLE_EQ(model.percentage, c.percentage);
        EXPECT_EQ(model.scoreResult, QString::fromLatin1(c.verdict));
        EXPECT_EQ(model.isAverageScore, c.average);
        EXPECT_EQ(model.isGoodScore, c.good);
        EXPECT_EQ(model.resultSound, QString::fromLatin1(c.sound));
        EXPECT_EQ(model.resultMessage, QString::fromLatin1(c.message));
        EXPECT_EQ(model.resultMessageAudio, QString::fromLatin1(c.audio));
        EXPECT_EQ(model.score, c.score);
        EXPECT_TRUE(model.messageDetails.isEmpty());
    }
}

TEST_F(ScoreModelTest, AVerdictWithoutSoundsOrMessagesGivesEmptyTexts)
{
    // 9 of 10 is 90 and stays a good score: the verdict and its flag do not depend on the lists,
    // and an empty list must give an empty text instead of a read of its first entry.
    Constants::listOfSoundPlayedAfterGoodAttemptLesson.clear();
    Constants::listOfEncouragementMsgOfGoodScore.clear();
    Constants::listOfEncouragementAudioOfGoodScore.clear();
    const ScoreModel model = scored(9, 10);
    EXPECT_EQ(model.scoreResult, QStringLiteral("Good Score"));
    EXPECT_TRUE(model.isGoodScore);
    EXPECT_EQ(model.resultSound, QString());
    EXPECT_EQ(model.resultMessage, QString());
    EXPECT_EQ(model.resultMessageAudio, QString());
}

TEST_F(ScoreModelTest, FlagsAreSetButNeverCleared)
{
    ScoreModel model;
    model.total() = 10; // the engine's name for the step count
    model.score = 6;
    // 6 of 10 is 60 and sets the average flag. The second run, at 90, adds the good flag beside
    // it, while the texts are replaced by those of the latest verdict.
    model.gameScoreAnalysis();
    model.score = 9;
    model.gameScoreAnalysis();
    EXPECT_TRUE(model.isAverageScore);
    EXPECT_TRUE(model.isGoodScore);
    EXPECT_EQ(model.scoreText(), QStringLiteral("Good Score"));
    EXPECT_EQ(model.sideAudio(), QStringLiteral("good.mp3"));
    EXPECT_EQ(model.message(), QStringLiteral("Excellent"));
    EXPECT_EQ(model.messageAudio(), QStringLiteral("excellent.mp3"));
}
