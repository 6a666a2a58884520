#include "game_fixture.h"

#include "core/util/route_names.h"
#include "core/util/shortcut_key_implementation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRegularExpression>

namespace {

using GameControllerTest = GameTest;

TEST_F(GameControllerTest, speaksTheInstructionsInOrderThenPromptsAndEnterStartsTheFirstStep)
{
    usePressEnterPrompt();
    addGame({QStringLiteral("Catch the letters"), QStringLiteral("null"), QStringLiteral("Type fast")},
        {{QStringLiteral("a")}});
    start(GameType::character_input);
    EXPECT_EQ(controller->viewState().instructionText, QStringLiteral("Catch the letters \n "));
    advance(1000);
    // An instruction whose text is the word null shows nothing.
    EXPECT_EQ(controller->viewState().instructionIndex, 1);
    EXPECT_EQ(controller->viewState().instructionText, QString());
    advance(1000 + 1000);
    EXPECT_EQ(events(),
        (QStringList {say(QStringLiteral("Catch the letters")), say(QStringLiteral("null")),
            say(QStringLiteral("Type fast")), QStringLiteral("play press_enter.mp3")}));
    EXPECT_TRUE(controller->viewState().instructionPhase);
    EXPECT_TRUE(keysAttached());

    release(LogicalKeys::enter);
    EXPECT_FALSE(controller->viewState().instructionPhase);
    EXPECT_EQ(controller->viewState().stepText, stepText(1, QStringLiteral("a")));
    EXPECT_EQ(events(), (QStringList {say(stepText(1, QStringLiteral("a"))), QStringLiteral("play clock.mp3")}));
}

TEST_F(GameControllerTest, enterDuringAnInstructionSilencesItAndTheChainDoesNotGoOn)
{
    addGame({QStringLiteral("First rule"), QStringLiteral("Second rule")}, {{QStringLiteral("a")}});
    start(GameType::word_input);
    advance(1000 + 500);
    release(LogicalKeys::enter);
    advance(5000);
    const QStringList seen = events();
    EXPECT_EQ(seen.count(say(QStringLiteral("Second rule"))), 1);
    EXPECT_FALSE(seen.contains(QStringLiteral("play press_enter.mp3")));
    EXPECT_TRUE(seen.contains(say(stepText(1, QStringLiteral("a")))));
    EXPECT_FALSE(controller->viewState().instructionPhase);
}

struct JudgeCase {
    GameType type;
    const char* expected;
    const char* answer;
    bool right;
};

void PrintTo(const JudgeCase& c, std::ostream* out)
{
    *out << "game " << int(c.type) << ": \"" << c.answer << "\" for \"" << c.expected << "\" is "
         << (c.right ? "right" : "wrong");
}

class GameJudgingTest : public GameTest, public ::testing::WithParamInterface<JudgeCase> {};

TEST_P(GameJudgingTest, judgesTheAnswerByTheGamesRule)
{
    const JudgeCase& c = GetParam();
    startSteps(c.type, {{QString::fromUtf8(c.expected), QStringLiteral("zz")}});
    answer(QString::fromUtf8(c.answer));
    const QStringList seen = events();
    EXPECT_TRUE(seen.contains(QStringLiteral("dialog ") + QString::fromLatin1(c.right ? "right" : "wrong"))) << seen.join(u'\n').toStdString();
    EXPECT_EQ(controller->scoreModel().score, c.right ? 1 : 0);
    // The field is emptied either way; answers are taken again with the next step or the same one.
    EXPECT_EQ(controller->answerField().text(), QString());
    EXPECT_FALSE(controller->takesAnswers());
    advance(1000);
    EXPECT_EQ(controller->viewState().stepIndex, c.right ? 1 : 0);
    EXPECT_TRUE(controller->takesAnswers());
}

INSTANTIATE_TEST_SUITE_P(AllGames, GameJudgingTest,
    ::testing::Values(
        // The character games: blanks and "&" of the expected text and blanks of the answer do not count.
        JudgeCase {GameType::character_input, "a & b", "a b", true},
        JudgeCase {GameType::character_input, "a & b", "ab", true},
        JudgeCase {GameType::character_input, "ab", "A b", false},
        JudgeCase {GameType::character_input, "ab", "a", false},
        JudgeCase {GameType::character_falling, "k & l", "k l", true},
        JudgeCase {GameType::character_falling, "kl", "lk", false},
        // The word games: blanks count; letter case counts.
        JudgeCase {GameType::word_input, "cat dog", "cat dog", true},
        JudgeCase {GameType::word_input, "cat dog", "catdog", false},
        JudgeCase {GameType::word_input, "cat dog", "cat", false},
        JudgeCase {GameType::word_input, "cat", "Cat", false},
        // The word puzzle takes any part of the expected text, down to one letter.
        JudgeCase {GameType::word_puzzle, "cat", "at", true},
        JudgeCase {GameType::word_puzzle, "cat", "t", true},
        JudgeCase {GameType::word_puzzle, "cat", "cot", false},
        JudgeCase {GameType::word_puzzle, "cat", "Cat", false}));

TEST_F(GameControllerTest, theReleaseOfAnEnterPressedOnTheStartButtonIsNoAnswer)
{
    addGame({QStringLiteral("Catch the letters")}, {{QStringLiteral("cat")}});
    start(GameType::word_input);
    advance(1000 + 1000);
    // Enter's press went to the START button, which started the game; only its release comes here.
    controller->startGame();
    ASSERT_FALSE(controller->viewState().instructionPhase);
    fake().transcript.clear();
    Platform::current().keyboard->dispatch(KeyEvent {KeyEvent::Type::Up, LogicalKeys::enter, 0, {}, false, false});
    advance(1000);
    EXPECT_FALSE(events().contains(QStringLiteral("dialog wrong")));
    EXPECT_EQ(controller->viewState().stepIndex, 0);
    // The next Enter, pressed and released here, is judged.
    advance(1000);
    answer(QStringLiteral("cat"));
    EXPECT_TRUE(events().contains(QStringLiteral("dialog right")));
}

TEST_F(GameControllerTest, anAnswerOfBlanksIsWrongAndTheStepGoesOn)
{
    startSteps(GameType::word_input, {{QStringLiteral("cat")}});
    // Two blanks, far enough apart not to be a double press (after which Enter is not judged).
    type(QStringLiteral(" "));
    advance(1500);
    answer(QStringLiteral(" "));
    EXPECT_TRUE(events().contains(QStringLiteral("dialog wrong")));
    EXPECT_EQ(controller->answerField().typedCharacters(), QStringList());
    advance(1000);
    EXPECT_EQ(controller->viewState().stepIndex, 0);
    EXPECT_FALSE(controller->viewState().instructionPhase);
}

TEST_F(GameControllerTest, theClockSoundsEndIsTheTimeUpAndTheNextStepFollowsThePicture)
{
    startSteps(GameType::word_input, {{QStringLiteral("cat"), QStringLiteral("dog")}});
    // A wrong answer leaves the clock running from where it was.
    advance(4000);
    answer(QStringLiteral("cow"));
    advance(1000);
    EXPECT_FALSE(events().contains(QStringLiteral("play clock.mp3")));
    EXPECT_EQ(controller->viewState().stepIndex, 0);
    runOutTheClock();
    EXPECT_EQ(events(), (QStringList {QStringLiteral("dialog wrong"), QStringLiteral("play timeout.mp3")}));
    EXPECT_FALSE(controller->takesAnswers());
    advance(1000);
    EXPECT_EQ(controller->viewState().stepIndex, 1);
    const QStringList next = events();
    EXPECT_TRUE(next.contains(QStringLiteral("close dialog wrong")));
    EXPECT_TRUE(next.contains(say(stepText(2, QStringLiteral("dog")))));
    EXPECT_TRUE(next.contains(QStringLiteral("play clock.mp3")));
    EXPECT_EQ(controller->scoreModel().score, 0);
}

TEST_F(GameControllerTest, theFallingTextRunsOutAfter22SecondsAndAWrongAnswerDoesNotRestartIt)
{
    startSteps(GameType::character_falling, {{QStringLiteral("k"), QStringLiteral("l")}});
    ASSERT_NE(controller->animation(), nullptr);
    EXPECT_TRUE(controller->animation()->isAnimating());
    // The clock sound's end is no time limit here.
    advance(10000);
    runOutTheClock();
    EXPECT_FALSE(events().contains(QStringLiteral("dialog wrong")));
    answer(QStringLiteral("x"));
    EXPECT_TRUE(events().contains(QStringLiteral("dialog wrong")));
    advance(GameController::fallDurationMs - 10000 - 100 - 1);
    EXPECT_EQ(controller->viewState().stepIndex, 0);
    EXPECT_FALSE(events().contains(QStringLiteral("animation forward 0")));
    advance(1);
    EXPECT_EQ(events(), (QStringList {QStringLiteral("dialog wrong"), QStringLiteral("play fallen.mp3")}));
    advance(1000);
    EXPECT_EQ(controller->viewState().stepIndex, 1);
    EXPECT_TRUE(events().contains(QStringLiteral("animation forward 0")));
}

TEST_F(GameControllerTest, aRightAnswerStopsTheTimeOfItsStep)
{
    for (const GameType type : {GameType::character_falling, GameType::character_input}) {
        SCOPED_TRACE(int(type));
        controller.reset();
        fake().transcript.clear();
        startSteps(type, {{QStringLiteral("k"), QStringLiteral("l")}});
        answer(QStringLiteral("k"));
        // The clock stopped with the answer; a late end of it ends nothing.
        runOutTheClock();
        advance(500);
        QStringList seen = events();
        EXPECT_TRUE(seen.contains(QStringLiteral("dialog right")));
        EXPECT_FALSE(seen.contains(QStringLiteral("dialog wrong")));
        advance(500 + 300);
        EXPECT_EQ(controller->viewState().stepIndex, 1);
        // The first step's fall would have ended here; the second's runs 1 s longer.
        advance(GameController::fallDurationMs - 1300 + 50);
        seen = events();
        EXPECT_FALSE(seen.contains(QStringLiteral("dialog wrong")));
        EXPECT_FALSE(seen.contains(QStringLiteral("play fallen.mp3")));
        EXPECT_EQ(controller->viewState().stepIndex, 1);
        answer(QStringLiteral("l"));
        advance(1000);
        EXPECT_EQ(controller->scoreModel().score, 2);
        EXPECT_TRUE(events().contains(QStringLiteral("replace ") + RouteNames::gameSummaryScreen));
        gameId += u'2';
    }
}

TEST_F(GameControllerTest, theLastStepOfTheLastLevelOpensTheResultWithTheScore)
{
    startSteps(GameType::word_input, {{QStringLiteral("one")}, {QStringLiteral("two"), QStringLiteral("six")}});
    EXPECT_EQ(controller->scoreModel().totalScore, 3);
    answer(QStringLiteral("one"));
    advance(1000 + 300);
    EXPECT_EQ(controller->viewState().stepText, stepText(2, QStringLiteral("two")));
    answer(QStringLiteral("ten"));
    advance(1000);
    answer(QStringLiteral("two"));
    advance(1000 + 300);
    // The last step runs out of time.
    runOutTheClock();
    events();
    advance(1000);
    EXPECT_TRUE(events().contains(QStringLiteral("replace ") + RouteNames::gameSummaryScreen));
    const QVariantMap arguments = fake().navigator.topArguments();
    EXPECT_EQ(arguments.value(RouteArguments::score).toInt(), 2);
    EXPECT_EQ(arguments.value(RouteArguments::totalScore).toInt(), 3);
    EXPECT_EQ(arguments.value(RouteArguments::gameType).toInt(), int(GameType::word_input));
    EXPECT_EQ(arguments.value(RouteArguments::gameId).toString(), gameId);
    // The engine let everything go.
    EXPECT_FALSE(keysAttached());
    advance(60000);
    EXPECT_EQ(events(), QStringList());
}

TEST_F(GameControllerTest, aGameWithoutStepsGoesFromStartStraightToTheResult)
{
    // Levels without steps, and no level at all.
    for (const QList<QStringList>& levels : {QList<QStringList> {{}}, QList<QStringList> {}}) {
        controller.reset();
        fake().transcript.clear();
        gameId += u'2';
        addGame({QStringLiteral("Nothing here")}, levels);
        start(GameType::word_puzzle);
        advance(1000 + 1000);
        release(LogicalKeys::enter);
        EXPECT_TRUE(events().contains(QStringLiteral("replace ") + RouteNames::gameSummaryScreen));
        const QVariantMap arguments = fake().navigator.topArguments();
        EXPECT_EQ(arguments.value(RouteArguments::score).toInt(), 0);
        EXPECT_EQ(arguments.value(RouteArguments::totalScore).toInt(), 0);
        advance(60000);
        EXPECT_FALSE(events().join(u'\n').contains(QLatin1String("Step")));
    }
}

TEST_F(GameControllerTest, anEngineDestroyedMidFallLeavesNothingBehind)
{
    startSteps(GameType::character_falling, {{QStringLiteral("k")}});
    type(QStringLiteral("k"));
    advance(5000);
    controller.reset();
    events();
    advance(60000);
    EXPECT_EQ(events(), QStringList());
    EXPECT_EQ(fake().scheduler.pendingCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fake().audio.existingPlayers(), 0);
}

TEST_F(GameControllerTest, keysReleasedWhileAPictureIsUpAreNotSeen)
{
    startSteps(GameType::word_input, {{QStringLiteral("cat")}});
    answer(QStringLiteral("cow"));
    type(QStringLiteral("ca"));
    EXPECT_EQ(controller->answerField().text(), QString());
    advance(1000);
    answer(QStringLiteral("cat"));
    EXPECT_TRUE(events().contains(QStringLiteral("dialog right")));
}

TEST_F(GameControllerTest, aQuickRunOfTypedCharactersIsSpokenEachWholeInTurn)
{
    startSteps(GameType::word_input, {{QStringLiteral("cat")}});
    type(QStringLiteral("ca"));
    advance(299 - 200);
    EXPECT_EQ(events(), QStringList());
    advance(1);
    EXPECT_EQ(events(), QStringList {say(QStringLiteral("c"))});
    // The second waits for the first to be said to its end.
    advance(1000 - 1);
    EXPECT_EQ(events(), QStringList());
    advance(1);
    EXPECT_EQ(events(), QStringList {say(QStringLiteral("a"))});
}

TEST_F(GameControllerTest, f3RepeatsTheStepWithoutGivingMoreTime)
{
    startSteps(GameType::word_input, {{QStringLiteral("cat"), QStringLiteral("dog")}});
    advance(6000);
    release(LogicalKeys::function(3));
    // Spoken again; the clock goes on as it was.
    EXPECT_EQ(events(), QStringList {say(stepText(1, QStringLiteral("cat")))});
    runOutTheClock();
    EXPECT_TRUE(events().contains(QStringLiteral("dialog wrong")));
}

TEST_F(GameControllerTest, f9TwiceRestartsFromTheInstructionsWithTheScoreAtZero)
{
    startSteps(GameType::word_input, {{QStringLiteral("cat"), QStringLiteral("dog")}});
    answer(QStringLiteral("cat"));
    advance(1000 + 300);
    ASSERT_EQ(controller->scoreModel().score, 1);
    release(LogicalKeys::function(9));
    advance(200);
    release(LogicalKeys::function(9));
    EXPECT_TRUE(controller->viewState().instructionPhase);
    EXPECT_EQ(controller->scoreModel().score, 0);
    EXPECT_EQ(controller->scoreModel().totalScore, 2);
    EXPECT_TRUE(events().contains(say(QStringLiteral("Catch the letters"))));
    // The old step's clock ends nothing.
    runOutTheClock();
    advance(30000);
    EXPECT_FALSE(events().contains(QStringLiteral("dialog wrong")));
}

TEST_F(GameControllerTest, leftAtTheStartReadsOnceThenBeepsAndRightAtTheEndBeeps)
{
    startSteps(GameType::word_input, {{QStringLiteral("cat")}});
    type(QStringLiteral("ab"));
    advance(300);
    events();
    // The first Left reads "b"; the one that reaches the start reads "a".
    release(LogicalKeys::arrowLeft);
    release(LogicalKeys::arrowLeft);
    advance(300);
    EXPECT_EQ(events(), (QStringList {say(QStringLiteral("b")), say(QStringLiteral("a"))}));
    release(LogicalKeys::arrowLeft);
    advance(300);
    EXPECT_EQ(events(), QStringList {QStringLiteral("play beep.mp3")});
    release(LogicalKeys::end);
    release(LogicalKeys::arrowRight);
    advance(300);
    EXPECT_EQ(events(), QStringList {QStringLiteral("play beep.mp3")});
}

TEST_F(GameControllerTest, backspaceRemovesTheEntryBeforeTheCursorAndSaysIt)
{
    startSteps(GameType::word_input, {{QStringLiteral("cat")}});
    type(QStringLiteral("cot"));
    release(LogicalKeys::arrowLeft);
    release(LogicalKeys::backspace);
    advance(300);
    EXPECT_EQ(controller->answerField().text(), QStringLiteral("ct"));
    EXPECT_EQ(controller->answerField().cursorOffset(), 1);
    EXPECT_TRUE(events().contains(say(QStringLiteral("o"))));
    type(QStringLiteral("a"));
    EXPECT_EQ(controller->answerField().text(), QStringLiteral("cat"));
}

TEST_F(GameControllerTest, returningFromTheGamesListStartsTheStepAgainWithItsFullTime)
{
    startSteps(GameType::character_falling, {{QStringLiteral("k"), QStringLiteral("l")}});
    advance(15000);
    controller->stopCurrentPlayingAudio();
    controller->onResumeAfterGettingFocusAgain();
    EXPECT_EQ(controller->viewState().stepIndex, 0);
    advance(GameController::fallDurationMs - 1);
    events();
    EXPECT_FALSE(events().contains(QStringLiteral("dialog wrong")));
    advance(1);
    EXPECT_TRUE(events().contains(QStringLiteral("dialog wrong")));
}

TEST_F(GameControllerTest, aLateEndOfAStoppedFallEndsNothing)
{
    startSteps(GameType::character_falling, {{QStringLiteral("k"), QStringLiteral("l")}});
    answer(QStringLiteral("k"));
    // The fall of the answered step reports its end late, during the picture and in the next step.
    emit controller->animation()->completed();
    advance(1000 + 300);
    ASSERT_EQ(controller->viewState().stepIndex, 1);
    controller->stopAudios();
    emit controller->animation()->completed();
    advance(100);
    const QStringList seen = events();
    EXPECT_FALSE(seen.contains(QStringLiteral("dialog wrong"))) << seen.join(u'\n').toStdString();
    EXPECT_EQ(controller->viewState().stepIndex, 1);
}

TEST_F(GameControllerTest, aClockSoundThatCannotBePlayedLeavesAnInputOrPuzzleStepWithoutATimeLimit)
{
    fake().audio.unplayable = {QStringLiteral("clock.mp3")};
    for (const GameType type : {GameType::character_input, GameType::word_input, GameType::word_puzzle}) {
        SCOPED_TRACE(int(type));
        controller.reset();
        fake().transcript.clear();
        startSteps(type, {{QStringLiteral("k"), QStringLiteral("l")}});
        advance(60'000);
        runOutTheClock();
        advance(1000);
        const QStringList seen = events();
        EXPECT_FALSE(seen.contains(QStringLiteral("dialog wrong"))) << seen.join(u'\n').toStdString();
        EXPECT_FALSE(seen.contains(QStringLiteral("play timeout.mp3")));
        EXPECT_EQ(controller->viewState().stepIndex, 0);
        EXPECT_TRUE(controller->takesAnswers()) << "the step waits for its answer";
        EXPECT_TRUE(log.contains(QStringLiteral("exception occurred while playing clock audio")));
        answer(QStringLiteral("k"));
        advance(1000 + 300);
        EXPECT_EQ(controller->viewState().stepIndex, 1);
        EXPECT_EQ(controller->scoreModel().score, 1);
        advance(60'000);
        EXPECT_EQ(controller->viewState().stepIndex, 1) << "the next step has no time limit either";
        gameId += u'2';
    }

    // The falling text keeps its own time.
    controller.reset();
    startSteps(GameType::character_falling, {{QStringLiteral("k")}});
    advance(GameController::fallDurationMs + 50);
    EXPECT_TRUE(events().contains(QStringLiteral("dialog wrong")));
}

TEST_F(GameControllerTest, recordingsThatCannotBeDecodedAreSpokenAndAnUnplayableRightSoundGivesWayToItsWav)
{
    usePressEnterPrompt();
    const QString support = Platform::current().folders->applicationSupport();
    writeFile(support + Audios::gameInstructionAudiosPath(), QStringLiteral("rule.mp3"));
    writeFile(support + Audios::gameStepAudiosPath(), QStringLiteral("step.mp3"));
    writeFile(support + Audios::soundConfigurationAudiosPath(), QStringLiteral("Tesvin_correct.wav"));
    fake().audio.unplayable = {QStringLiteral("rule.mp3"), QStringLiteral("step.mp3"), QStringLiteral("right.mp3")};
    addGame({QStringLiteral("First rule"), QStringLiteral("Second rule")}, {{QStringLiteral("a"), QStringLiteral("b")}},
        QStringLiteral("rule.mp3"), QStringLiteral("step.mp3"));
    start(GameType::character_input);
    advance(3000);
    EXPECT_EQ(events(),
        (QStringList {QStringLiteral("play rule.mp3"), say(QStringLiteral("First rule")), QStringLiteral("play rule.mp3"),
            say(QStringLiteral("Second rule")), QStringLiteral("play press_enter.mp3")}));

    release(LogicalKeys::enter);
    advance(100);
    EXPECT_EQ(events(),
        (QStringList {QStringLiteral("play step.mp3"), QStringLiteral("play clock.mp3"), say(stepText(1, QStringLiteral("a")))}));
    answer(QStringLiteral("a"));
    advance(100);
    const QStringList seen = events();
    EXPECT_TRUE(seen.contains(QStringLiteral("play right.mp3")));
    EXPECT_TRUE(seen.contains(QStringLiteral("play Tesvin_correct.wav"))) << seen.join(u'\n').toStdString();
}

TEST_F(GameControllerTest, aGameSoundThePromptAndCharacterRecordingsThatCannotBeDecodedArePassedOrSpoken)
{
    const QString prompt = usePressEnterPrompt();
    const QString support = Platform::current().folders->applicationSupport();
    writeFile(support + Audios::gameGeneralActionAudiosPath(), QStringLiteral("bell.mp3"));
    writeFile(support + Audios::characterAudioFilePath(), QStringLiteral("c.mp3"));
    writeFile(Constants::getCharacterAudioFilePath(), QStringLiteral("c.mp3"));
    fake().audio.unplayable = {QStringLiteral("bell.mp3"), QStringLiteral("c.mp3"), prompt};
    OtherMasterCharactersTableData c {};
    c.englishCharacter = QStringLiteral("c");
    c.symbol = QStringLiteral("c");
    c.translatedCharacter = QString::fromUtf8("सी");
    c.translatedAudio = QStringLiteral("c.mp3");
    Constants::otherMasterCharactersTableData.append(c);
    // A game sound first, then a spoken instruction.
    db().insert(db().otherMasterGamesGameInstructionTable(), OtherMasterGamesGameInstructionTableCompanion {
        .serverId = gameId + QStringLiteral("-i0"), .number = QStringLiteral("1"), .instruction = QString(),
        .instructionAudio = QStringLiteral("null"), .audio = QStringLiteral("bell.mp3"), .gameId = gameId,
        .instructionType = QStringLiteral("DifficultyTypeName.AUDIO"), .courseLanguageId = course,
    });
    addGame({QStringLiteral("Type fast")}, {{QStringLiteral("cat")}});
    start(GameType::word_input);
    advance(20 + 1000 + 20 + 1000);
    EXPECT_EQ(events(),
        (QStringList {QStringLiteral("play bell.mp3"), say(QStringLiteral("Type fast")), QStringLiteral("play press_enter.mp3"),
            say(Constants::pressEnterTextMap.value(course))}));

    release(LogicalKeys::enter);
    advance(2000);
    events();
    type(QStringLiteral("c"));
    advance(300 + 20);
    EXPECT_EQ(events(), (QStringList {QStringLiteral("play c.mp3"), say(QString::fromUtf8("सी"))}));
    advance(1000);
    release(LogicalKeys::backspace);
    advance(300 + 20);
    EXPECT_EQ(events(), (QStringList {QStringLiteral("play c.mp3"), say(QString::fromUtf8("सी"))}));
    Constants::otherMasterCharactersTableData.clear();
}

// ---------------------------------------------------------------- keys and what the game owes

// Two instructions (the first recorded, 3 s), the prompt spoken as in a course without its
// recording, two steps; every recording and the clock play 3 s, speech 1 s.
class GameKeysTest : public GameTest {
protected:
    GameKeysTest()
    {
        fake().audio.playDurationMs = 3000;
        Constants::navigationState = NavigationState::before_f10_f11;
        writeFile(Platform::current().folders->applicationSupport() + Audios::gameInstructionAudiosPath(),
            QStringLiteral("rule.mp3"));
        addGame({QStringLiteral("Catch the letters"), QStringLiteral("Mind the clock")},
            {{QStringLiteral("k"), QStringLiteral("l")}}, QStringLiteral("rule.mp3"));
    }
    static QString prompt() { return say(Constants::pressEnterTextMap.value(course)); }
    // From now on, what is heard and shown, each with the milliseconds since this mark.
    void markTime()
    {
        fake().transcript.clear();
        timeline_.clear();
        const qint64 mark = fake().scheduler.nowMs();
        fake().transcript.setObserver([this, mark](const QString& line) {
            if (const std::optional<QString> event = eventOf(line))
                timeline_ << QStringLiteral("%1 %2").arg(fake().scheduler.nowMs() - mark).arg(*event);
        });
    }
    QStringList timeline() { return std::exchange(timeline_, {}); }
    ~GameKeysTest() override { fake().transcript.setObserver({}); }

private:
    QStringList timeline_;
};

// A key the game gives no meaning cuts nothing and changes nothing: what follows it is what
// follows without it, to the millisecond (F6 and F1 among them: the game has no repeat key of that
// name and no help keys).
TEST_F(GameKeysTest, aKeyWithoutAMeaningChangesNothingInEveryPhase)
{
    struct Moment {
        const char* name;
        qint64 fromStartMs;
        bool steps;
    };
    const Moment moments[] {
        {"during the first instruction", 1500, false},
        {"during the prompt at START", 3000 + 3000 + 500, false}, // rule, rule, then the prompt
        {"waiting at START", 3000 + 3000 + 1000 + 1000, false},
        {"during a step's instruction", 500, true},
        {"waiting for the answer", 1500, true},
    };
    const struct {
        const char* name;
        quint64 key;
    } keys[] {{"F6", LogicalKeys::function(6)}, {"F1", LogicalKeys::function(1)}, {"F2", LogicalKeys::function(2)},
        {"F7", LogicalKeys::function(7)}, {"F12", LogicalKeys::function(12)}, {"Escape", LogicalKeys::escape},
        {"Caps Lock", LogicalKeys::capsLock}, {"a lone Shift", LogicalKeys::shiftLeft},
        {"a lone Control", LogicalKeys::controlLeft}, {"a lone Alt", LogicalKeys::altLeft},
        {"a lone Meta", LogicalKeys::metaLeft}, {"Up", LogicalKeys::arrowUp}, {"Down", LogicalKeys::arrowDown}};
    const auto run = [&](const Moment& moment, std::optional<quint64> key) {
        controller.reset();
        fake().transcript.clear();
        start(GameType::word_input);
        if (moment.steps) {
            advance(3000 + 3000 + 1000 + 500);
            release(LogicalKeys::enter);
        }
        advance(moment.fromStartMs);
        markTime();
        if (key)
            release(*key);
        advance(8000);
        const GameViewState& state = controller->viewState();
        return timeline() << QStringLiteral("on %1 %2, score %3")
                                 .arg(state.instructionPhase ? "instruction" : "step")
                                 .arg(state.instructionPhase ? state.instructionIndex : state.stepIndex)
                                 .arg(controller->scoreModel().score);
    };
    for (const Moment& moment : moments) {
        const QStringList without = run(moment, std::nullopt);
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(key.name) + " " + moment.name);
            EXPECT_EQ(run(moment, key.key), without);
        }
    }
}

// The fault: a lone Shift at START cut the prompt, which was never said again. The prompt is heard
// to its end; then the game waits for Enter, having nothing more to say.
TEST_F(GameKeysTest, aLoneShiftAtStartLeavesThePromptToBeHeardToItsEnd)
{
    const QString text = Constants::pressEnterTextMap.value(course);
    start(GameType::character_input);
    advance(3000 + 3000 + 500);
    ASSERT_TRUE(fake().speech.isSpeaking());
    ASSERT_EQ(fake().speech.lastText(), text);
    fake().transcript.clear();
    release(LogicalKeys::shiftLeft);
    advance(15000);
    EXPECT_EQ(fake().speech.spokenToTheEnd.count(text), 1);
    EXPECT_EQ(fake().transcript.lines().filter(QRegularExpression(QStringLiteral("^(say|play|stop)"))), QStringList());
    EXPECT_TRUE(controller->isAtStart());
}

// A key of the instruction phase whose sound cuts what is said (Left beeps on the empty field)
// has it said again once the beep is over: the instruction then its successors, or the prompt.
TEST_F(GameKeysTest, whatABeepCutsInTheInstructionPhaseIsSaidAgain)
{
    // Every sound of the test, the beep too, plays 3 s.
    start(GameType::word_puzzle);
    advance(1000);
    markTime();
    release(LogicalKeys::arrowLeft);
    // The beep comes 300 ms after the key; a second after it the game looks again, and once the
    // beep is over it says the instruction again, then goes on.
    advance(9800);
    EXPECT_EQ(timeline(),
        (QStringList {QStringLiteral("300 play beep.mp3"), QStringLiteral("3300 play rule.mp3"),
            QStringLiteral("6300 play rule.mp3"), QStringLiteral("9300 ") + prompt()}));

    // During the prompt at START.
    markTime();
    release(LogicalKeys::arrowRight);
    advance(5500);
    EXPECT_EQ(timeline(), (QStringList {QStringLiteral("300 play beep.mp3"), QStringLiteral("3300 ") + prompt()}));
    // Once the prompt has been heard, a beep is all there is: it cut nothing.
    markTime();
    release(LogicalKeys::arrowRight);
    advance(10000);
    EXPECT_EQ(timeline(), QStringList {QStringLiteral("300 play beep.mp3")});
}

// The fault: F5 during a step started the recorded instruction and the spoken prompt at once (the
// step view hides and START takes the focus). The instructions are heard alone, START's focus
// changes nothing, and the prompt comes after the last one.
TEST_F(GameKeysTest, f5DuringAStepPlaysTheInstructionsAloneThenThePrompt)
{
    start(GameType::character_input);
    advance(3000 + 3000 + 1000);
    release(LogicalKeys::enter);
    advance(1200);
    watchForTwoSoundsAtOnce();
    markTime();
    release(LogicalKeys::function(5));
    // As on screen: START takes the focus as the step view hides.
    controller->onStartButtonFocus();
    noteTwoSoundsAtOnce();
    advance(3000 + 3000 + 1500);
    EXPECT_TRUE(controller->viewState().instructionPhase);
    EXPECT_EQ(timeline(),
        (QStringList {QStringLiteral("0 play rule.mp3"), QStringLiteral("3000 play rule.mp3"),
            QStringLiteral("6000 ") + prompt()}));
    EXPECT_EQ(twoSoundsAtOnce, QStringList());
    EXPECT_EQ(controller->scoreModel().score, 0);
}

// The fault: F10, then F4 twice on the games list, during an instruction: the prompt and the
// recording were heard together. Nothing sounds behind the list; back, the instruction is heard
// again alone (START taking the focus back changes nothing), then the prompt.
TEST_F(GameKeysTest, backFromTheGamesListDuringAnInstructionPlaysItAgainAloneThenThePrompt)
{
    start(GameType::word_input);
    advance(3000 + 1000);
    watchForTwoSoundsAtOnce();
    release(LogicalKeys::function(10));
    ASSERT_EQ(fake().navigator.routeStack().value(fake().navigator.routeStack().size() - 1),
        ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName);
    events();
    controller->onStartButtonFocus();
    advance(3000);
    EXPECT_EQ(events(), QStringList()) << "nothing of the game behind the list";
    markTime();
    fake().navigator.pop(QVariant(ShortcutKeyImplementation::exitFromListResult));
    // The focus comes back to the screen at once, the game 1 s later.
    controller->onStartButtonFocus();
    advance(1000 + 3000 + 1500);
    EXPECT_EQ(timeline(), (QStringList {QStringLiteral("1000 play rule.mp3"), QStringLiteral("4000 ") + prompt()}));
    EXPECT_EQ(twoSoundsAtOnce, QStringList());
}

// F3 asks for the step again: owed until heard to its end. A typed character that cuts it has it
// come again a second after the game is quiet; after that, typing cuts nothing that is owed.
TEST_F(GameKeysTest, f3AskedAgainIsOwedUntilTheStepIsHeardToItsEnd)
{
    // No clock: the step has time enough.
    fake().audio.unplayable = {QStringLiteral("clock.mp3")};
    start(GameType::word_input);
    advance(3000 + 3000 + 1000);
    release(LogicalKeys::enter);
    advance(1500);
    markTime();
    release(LogicalKeys::function(3));
    advance(400);
    // Its sound comes 300 ms after the key and cuts the step; a second later the game is still
    // saying it, and a second after that the step comes again.
    type(QStringLiteral("k"));
    advance(3300);
    EXPECT_EQ(timeline(),
        (QStringList {QStringLiteral("0 ") + say(stepText(1, QStringLiteral("k"))), QStringLiteral("700 say \"k\""),
            QStringLiteral("2700 ") + say(stepText(1, QStringLiteral("k")))}));
    markTime();
    type(QStringLiteral("x"));
    advance(1500);
    EXPECT_EQ(timeline(), QStringList {QStringLiteral("300 say \"x\"")});
}

// While a picture is up the answer has been judged: typing and Enter wait for it, the commands act
// (F3 once it has closed). Back from a list opened over a right answer's picture, the next step
// follows; nothing is counted twice.
TEST_F(GameKeysTest, commandsDuringAPictureAreCarriedOutWhileTypingWaitsForIt)
{
    // No clock: no step runs out of time meanwhile.
    fake().audio.unplayable = {QStringLiteral("clock.mp3")};
    const auto toTheSteps = [this] {
        controller.reset();
        fake().transcript.clear();
        start(GameType::word_input);
        advance(3000 + 3000 + 1000);
        release(LogicalKeys::enter);
        advance(1200);
    };

    toTheSteps();
    answer(QStringLiteral("k"));
    type(QStringLiteral("l"));
    release(LogicalKeys::enter);
    EXPECT_EQ(controller->answerField().text(), QString());
    release(LogicalKeys::function(10));
    ASSERT_EQ(fake().navigator.routeStack().value(fake().navigator.routeStack().size() - 1),
        ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName);
    EXPECT_TRUE(fake().dialogs.feedbackPicture().isEmpty()) << "the picture is not left up behind the list";
    advance(5000);
    events();
    fake().navigator.pop(QVariant(ShortcutKeyImplementation::exitFromListResult));
    advance(1000 + 100);
    EXPECT_EQ(controller->viewState().stepIndex, 1);
    EXPECT_EQ(controller->scoreModel().score, 1);
    EXPECT_TRUE(events().contains(say(stepText(2, QStringLiteral("l")))));

    toTheSteps();
    answer(QStringLiteral("k"));
    release(LogicalKeys::function(4));
    advance(300);
    release(LogicalKeys::function(4));
    EXPECT_TRUE(fake().transcript.lines().join(u'\n').contains(RouteNames::lessonList));

    toTheSteps();
    answer(QStringLiteral("k"));
    release(LogicalKeys::function(5));
    EXPECT_TRUE(controller->viewState().instructionPhase);
    EXPECT_EQ(controller->scoreModel().score, 0);
    EXPECT_TRUE(fake().dialogs.feedbackPicture().isEmpty());

    // F3 over the wrong picture: the step again once the picture and the wrong sound (3 s) are over.
    toTheSteps();
    answer(QStringLiteral("x"));
    markTime();
    release(LogicalKeys::function(3));
    advance(4500);
    EXPECT_EQ(timeline(),
        (QStringList {QStringLiteral("1000 close dialog wrong"), QStringLiteral("3000 ") + say(stepText(1, QStringLiteral("k")))}));
}

} // namespace
