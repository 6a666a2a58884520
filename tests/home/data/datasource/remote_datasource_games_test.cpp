/*
 * Checks the game queries of the datasource against a seeded course: a table of cases pairs a
 * query and a key with the server ids expected back, in order. The queries take no language
 * argument and depend on the one stored through local, so a test must set or clear it before it
 * runs a case. The same table serves several languages, with the language column of the rows
 * checked on the way. Further tests compare one row field by field and require an exception when
 * no language is stored.
 */
#include "home/data/datasource/remote_datasource.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using GameQueryTest = SeededCourseTest;

// One query by its key, as the server ids of its rows.
using Query = std::function<QStringList(HomeRemoteDatasource&, const QString&)>;

struct GameCase {
    const char* name;
    Query query;
    const char* key;
    QStringList ids;
};

template <typename Rows>
QStringList idsOfLanguage(const Rows& rows, const QString& code)
{
    // The ids are equal for all the seeded languages, so only this check shows rows of the wrong
    // one. It has to be EXPECT_EQ, as the fatal ASSERT form cannot be used in a function that
    // returns a value.
    for (const auto& row : rows)
        EXPECT_EQ(row.courseLanguageId, code) << row.toString().toStdString();
    return serverIdsOf(rows);
}

std::vector<GameCase> gameCases(const QString& code)
{
    // The code is captured by value because the lambdas live on in the returned vector, after a
    // temporary passed as the argument may be gone.
    const Query games = [code](HomeRemoteDatasource& db, const QString& key) { return idsOfLanguage(db.fetchGamesDetails(key), code); };
    const Query difficulties = [code](HomeRemoteDatasource& db, const QString& key) {
        return idsOfLanguage(db.fetchGameDifficultyDetails(key), code);
    };
    const Query instructions = [code](HomeRemoteDatasource& db, const QString& key) {
        return idsOfLanguage(db.fetchGameInstructionsById(key), code);
    };
    const Query levels = [code](HomeRemoteDatasource& db, const QString& key) { return idsOfLanguage(db.fetchGameLevelData(key), code); };
    const Query steps = [code](HomeRemoteDatasource& db, const QString& key) {
        return idsOfLanguage(db.fetchGameLevelStepsById(key), code);
    };
    return {
        {"games of lesson 3", games, "3", {"851", "852"}},
        {"games numbered x", games, "x", {"853"}},
        {"no game: not a game lesson", games, "4", {}},
        {"difficulty of g1", difficulties, "g1", {"861"}},
        {"difficulty of g3", difficulties, "g3", {}},
        // Numbers "2", "10", "1" sort as text: 1, 10, 2.
        {"instructions of g1", instructions, "g1", {"873", "872", "871"}},
        {"instructions of g2", instructions, "g2", {"874"}},
        {"levels of g1", levels, "g1", {"881", "882"}},
        {"levels of g9", levels, "g9", {}},
        // Numbers 10, 1, 2 sort as numbers: 1, 2, 10.
        {"steps of 881", steps, "881", {"892", "893", "891"}},
        {"steps of 882", steps, "882", {"894"}},
    };
}

} // namespace

TEST_F(GameQueryTest, TheRowsOfTheStoredLanguageInTheirOrder)
{
    for (const char* language : {"MR", "HI", "mr"}) {
        const QString code = QString::fromLatin1(language);
        local.setCourseLanguage(code);
        for (const GameCase& c : gameCases(code)) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            EXPECT_EQ(c.query(db(), QString::fromLatin1(c.key)), c.ids);
        }
    }
    // A stored language without rows gives empty lists and no exception, unlike a language that is
    // not stored at all.
    local.setCourseLanguage(QStringLiteral("EN"));
    for (const GameCase& c : gameCases(QStringLiteral("EN"))) {
        SCOPED_TRACE(std::string("EN: ") + c.name);
        EXPECT_TRUE(c.query(db(), QString::fromLatin1(c.key)).isEmpty());
    }
}

TEST_F(GameQueryTest, AGameRowReadsBackWhole)
{
    const QList<OtherMasterGamesLevelsStepsTableData> steps = db().fetchGameLevelStepsById(QStringLiteral("882"));
    // Fatal, because first() below needs a row.
    ASSERT_EQ(steps.size(), 1);
    const OtherMasterGamesLevelsStepsTableData expected {
        .serverId = QStringLiteral("894"),
        .number = 1,
        .instruction = QStringLiteral("Step 894"),
        .instructionAudio = QStringLiteral("null"),
        .expectedInput = QStringLiteral("k"),
        .image = QStringLiteral("null"),
        .gameId = QStringLiteral("g1"),
        .levelId = QStringLiteral("882"),
        .courseLanguageId = QStringLiteral("MR"),
    };
    EXPECT_EQ(steps.first(), expected) << steps.first().toString().toStdString();
    EXPECT_EQ(db().fetchGameDifficultyDetails(QStringLiteral("g2")).first().name, QStringLiteral("DifficultyTypeName.WORD_PUZZLE"));
}

TEST_F(GameQueryTest, NoStoredLanguageFailsEveryQuery)
{
    local.clearCourseLanguage();
    // The code passed here does not matter: the query throws before idsOfLanguage sees a row.
    for (const GameCase& c : gameCases(QStringLiteral("MR"))) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.query(db(), QString::fromLatin1(c.key)), db::DatabaseException);
    }
}
