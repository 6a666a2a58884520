/*
 * Checks that collecting a task's reinforcement messages yields text and audio lists of equal
 * length, where one index means one message. Initial and last messages go to separate pairs of
 * lists.
 */
#include "home/data/datasource/content_jobs.h"

#include <gtest/gtest.h>

namespace {

ReinforcementBaseEntity message(std::optional<QString> text, std::optional<QString> audio)
{
    return ReinforcementBaseEntity {1, std::move(text), std::move(audio)};
}

TEST(ReinforcementLists, TextsAndRecordingsStayPairedAtTheSameIndex)
{
    TaskBaseEntity task {};
    task.reinforcementTypes = {
        ReinforcementTypeBaseEntity {ReinforcementTypeName::INITIAL,
            {message(QStringLiteral("one"), QStringLiteral("one.mp3")), message(QStringLiteral("two"), std::nullopt),
                message(std::nullopt, QStringLiteral("orphan.mp3")), message(QStringLiteral("null"), QStringLiteral("n.mp3")),
                message(QStringLiteral("three"), QStringLiteral("")), message(QStringLiteral("one"), QStringLiteral("dup.mp3")),
                message(QStringLiteral("four"), QStringLiteral("four.mp3"))}},
        ReinforcementTypeBaseEntity {ReinforcementTypeName::LAST, {message(QStringLiteral("last"), QStringLiteral("null"))}},
    };
    ReinforcementLists lists;
    content_jobs::collectReinforcements(task, lists);
    // Of seven messages four remain. The one without text, the one whose text is the word null and
    // the second "one" are dropped together with their recordings. "two" has no recording and
    // "three" an empty one, so both get the word null as a placeholder, which keeps four.mp3 at
    // index 3 beside "four".
    EXPECT_EQ(lists.initialText, (QStringList {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                                     QStringLiteral("four")}));
    EXPECT_EQ(lists.initialAudio, (QStringList {QStringLiteral("one.mp3"), QStringLiteral("null"), QStringLiteral("null"),
                                      QStringLiteral("four.mp3")}));
    EXPECT_EQ(lists.finalText, QStringList {QStringLiteral("last")});
    EXPECT_EQ(lists.finalAudio, QStringList {QStringLiteral("null")});
}

} // namespace
