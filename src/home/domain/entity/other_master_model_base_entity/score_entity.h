#pragma once

#include <QString>

// The score of one game run and its verdict.
struct ScoreEntity {
    int score = 0; // right answers; the game engine adds one per right answer
    int totalScore = 0; // the number of steps of the game
    bool isAverageScore = false;
    bool isGoodScore = false;
    double percentage = 0.0;
    QString scoreResult; // "Bad Score", "Average Score" or "Good Score" after the analysis
};
