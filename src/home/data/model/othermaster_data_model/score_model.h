#pragma once

#include "core/database/tables/other_master_message_categories_message_groups_message_details_table.h"
#include "home/domain/entity/other_master_model_base_entity/score_entity.h"

#include <QList>
#include <QString>

// The score of one game run, graded for the game result screen against the score slabs of the
// course language, with the result sound and the spoken message of its verdict.
struct ScoreModel : ScoreEntity {
    // Handed back to the result screen as it is; nothing fills it.
    QList<OtherMasterMessageCategoriesMessageGroupsMessageDetailsTableData> messageDetails;
    QString resultSound; // a sound configuration file
    QString resultMessage;
    QString resultMessageAudio; // the recording of resultMessage ("null" when it has none)

    // Grades score out of totalScore (in floating point): at most Constants::badScoreSlab is a bad
    // score, below Constants::goodScoreSlab an average one, anything else (a total of 0 included)
    // a good one. Takes the first result sound and encouragement of the verdict from Constants,
    // the empty text where a list is empty. Sets a flag but never clears one.
    void gameScoreAnalysis();

    // The names by which the game engine and the result screen know these fields.
    int& total() { return totalScore; }
    QString& scoreText() { return scoreResult; }
    QString& sideAudio() { return resultSound; }
    QString& message() { return resultMessage; }
    QString& messageAudio() { return resultMessageAudio; }
};
