#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_reinforcement_controller.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_lesson_fixture.h"

#include <QDir>
#include <QFile>

namespace {

// Enough for a right word to be judged, praised and followed by what comes next (a message and an
// instruction, or a task's two instructions), every sound spoken.
constexpr qint64 answerRunMs = 10'000;

class WordPracticeReinforcementTest : public WordLessonTest<WordPracticeReinforcementController> {
protected:
    WordPracticeReinforcementTest()
    {
        useCourse(QStringLiteral("EN_MR"));
        Constants::initialText = {QStringLiteral("Once more")};
        Constants::initialAudio = {};
        Constants::finalText = {QStringLiteral("Last time")};
        Constants::finalAudio = {};
    }

    void answer(const QString& word)
    {
        typeWord(word);
        // Only what follows the answer is compared.
        events();
        press(LogicalKeys::enter);
        advance(answerRunMs);
    }
    // A recording in the reinforcement folder.
    static QString recordReinforcement(const QString& name)
    {
        const QString folder = Constants::getReinforcementAudioPath();
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("sound");
        return folder + name;
    }
};

TEST_F(WordPracticeReinforcementTest, aReinforcedTaskRunsAgainOnceForEachRoundAnnouncedByInitialThenLastMessages)
{
    struct Case {
        int rounds;
        // What announces each run of the reinforced task after the first.
        QStringList messages;
    };
    const Case cases[] = {
        {0, {}},
        {1, {QStringLiteral("Last time")}},
        {3, {QStringLiteral("Once more"), QStringLiteral("Once more"), QStringLiteral("Last time")}},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rounds);
        ++made;
        useSubLesson(QByteArray::number(1300 + made).constData());
        const QByteArray reinforced = QByteArray::number(3900 + 2 * made);
        const QByteArray plain = QByteArray::number(3901 + 2 * made);
        addTask(reinforced.constData(), 1, QString(), true);
        addStep(reinforced.constData(), {.expected = QStringLiteral("cat")});
        addTask(plain.constData(), 2, QString(), false);
        addStep(plain.constData(), {.expected = QStringLiteral("dog")});
        const QString catDone = QStringLiteral("Good ") + QString::number(4990 + subTaskCount - 1);
        const QString dogDone = QStringLiteral("Good ") + QString::number(4990 + subTaskCount);
        Constants::reinforcementCount = c.rounds;
        start();
        runInstructions();
        EXPECT_EQ(said(), QStringList({QStringLiteral("Task ") + reinforced, QStringLiteral("Press cat")}));

        for (const QString& message : c.messages) {
            answer(QStringLiteral("cat"));
            // The round: its message, the task's instruction hidden, the sub-task's instruction.
            EXPECT_EQ(said(), QStringList({QStringLiteral("Well done"), catDone, message, QStringLiteral("Press cat")}));
            EXPECT_TRUE(controller->viewState().showReinforcementText);
            EXPECT_EQ(controller->viewState().reinforcementText, message);
            EXPECT_FALSE(controller->viewState().task.has_value());
            EXPECT_EQ(controller->viewState().subTask->expectedInput, QStringLiteral("cat"));
            EXPECT_EQ(field().text(), QString());
        }
        // The last run of the task is followed by the next task with its own instructions.
        answer(QStringLiteral("cat"));
        EXPECT_EQ(said(), QStringList({QStringLiteral("Well done"), catDone, QStringLiteral("Task ") + plain,
                              QStringLiteral("Press dog")}));
        EXPECT_FALSE(controller->viewState().showReinforcementText);
        EXPECT_EQ(WordPracticeReinforcementController::typeCounters().reinforcementRound, 0);
        answer(QStringLiteral("dog"));
        const QStringList end = said();
        EXPECT_EQ(end.mid(0, 2), QStringList({QStringLiteral("Well done"), dogDone}));
        EXPECT_TRUE(end.contains(QStringLiteral("Sub-lesson ") + this->subLessonId + QStringLiteral(" done")));
        controller.reset();
        InputFlags::reset();
    }
}

TEST_F(WordPracticeReinforcementTest, aRoundOfASubTaskWithoutInstructionKeepsTheTaskAndPlaysItAfterARecordedMessage)
{
    const QString recording = recordReinforcement(QStringLiteral("last.mp3"));
    Constants::finalAudio = {QStringLiteral("last.mp3")};
    Constants::reinforcementCount = 1;
    addTask("3981", 1, QString(), true);
    addStep("3981", {.expected = QStringLiteral("cat"), .instruction = QString()});
    start();
    runInstructions();
    EXPECT_EQ(said(), QStringList({QStringLiteral("Task 3981")}));
    typeWord(QStringLiteral("cat"));
    press(LogicalKeys::enter);
    advance(100 + 1000 + 1050 + 1050 + 10);
    // The message is the recording; the task stays on screen under it.
    const QStringList played = fake().transcript.take();
    EXPECT_TRUE(played.contains(QStringLiteral("play ") + recording)) << played.join(u'\n').toStdString();
    ASSERT_TRUE(controller->viewState().showReinforcementText);
    ASSERT_TRUE(controller->viewState().task.has_value());
    EXPECT_EQ(controller->viewState().task->serverId, QStringLiteral("3981"));
    // Once it has ended, the task's instruction.
    advance(1000 + 50 + 1000);
    EXPECT_EQ(said(), QStringList({QStringLiteral("Task 3981")}));
}

TEST_F(WordPracticeReinforcementTest, aSpokenMessageIsFollowedByTheSubTaskStepEvenWithoutAnInstruction)
{
    Constants::reinforcementCount = 1;
    addTask("3981", 1, QString(), true);
    addStep("3981", {.expected = QStringLiteral("cat"), .instruction = QString()});
    start();
    runInstructions();
    said();
    answer(QStringLiteral("cat"));
    // The list of recordings is shorter than the texts: the message is spoken, then nothing more.
    EXPECT_EQ(said(), QStringList({QStringLiteral("Well done"), QStringLiteral("Good 4991"), QStringLiteral("Last time")}));
    EXPECT_TRUE(log.contains(QStringLiteral("Nothing in instruction text of sub task start timer here")));
    EXPECT_TRUE(controller->viewState().task.has_value());
}

TEST_F(WordPracticeReinforcementTest, aMessageWithoutARecordingAtItsPlaceInTheListIsSpoken)
{
    // Two texts, one recording: the first text is played from it, the second has none and is spoken.
    const QString recording = recordReinforcement(QStringLiteral("once.mp3"));
    Constants::initialText = {QStringLiteral("Once more"), QStringLiteral("Again")};
    Constants::initialAudio = {QStringLiteral("once.mp3")};
    Constants::reinforcementCount = 5;
    addTask("3981", 1, QString(), true);
    addStep("3981", {.expected = QStringLiteral("cat")});
    start();
    runInstructions();
    // The message of each round is drawn at random; whichever it is, it is heard one way only.
    for (int round = 1; round < Constants::reinforcementCount; ++round) {
        SCOPED_TRACE(round);
        typeWord(QStringLiteral("cat"));
        fake().transcript.take();
        press(LogicalKeys::enter);
        advance(answerRunMs);
        const QStringList seen = fake().transcript.take();
        QStringList spoken;
        for (const QString& line : seen)
            if (line.startsWith(QLatin1String("say")))
                spoken << line.section(u'"', 1, -2);
        const QString message = controller->viewState().reinforcementText;
        ASSERT_TRUE(message == QLatin1String("Once more") || message == QLatin1String("Again")) << message.toStdString();
        const bool recorded = message == QLatin1String("Once more");
        EXPECT_EQ(seen.contains(QStringLiteral("play ") + recording), recorded) << seen.join(u'\n').toStdString();
        EXPECT_EQ(spoken.contains(message), !recorded) << seen.join(u'\n').toStdString();
        EXPECT_EQ(spoken.last(), QStringLiteral("Press cat"));
    }
}

TEST_F(WordPracticeReinforcementTest, aKeyDuringARecordedMessageSilencesItAndNoInstructionFollows)
{
    const QString recording = recordReinforcement(QStringLiteral("last.mp3"));
    Constants::finalAudio = {QStringLiteral("last.mp3")};
    Constants::reinforcementCount = 1;
    addTask("3981", 1, QString(), true);
    addStep("3981", {.expected = QStringLiteral("cat")});
    start();
    runInstructions();
    typeWord(QStringLiteral("cat"));
    press(LogicalKeys::enter);
    // Into the recorded message.
    advance(100 + 1000 + 1050 + 1050 + 500);
    ASSERT_TRUE(fake().transcript.lines().contains(QStringLiteral("play ") + recording));
    ASSERT_FALSE(InputFlags::isKeyboardBlocked()) << "the learner may type while the message plays";
    events();
    press(LogicalKeys::arrowDown);
    advance(5000);
    EXPECT_TRUE(said().isEmpty()) << "the sub-task's instruction does not follow a silenced message";
    // F3 gives the instructions again: only the sub-task's, the task being hidden in a round.
    press(LogicalKeys::function(3));
    advance(2000);
    EXPECT_EQ(said(), QStringList({QStringLiteral("Press cat")}));
}

} // namespace
