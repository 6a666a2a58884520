// The four games and the game result walked through their own sequence; in the middle of each of
// their waits, each interruption a learner makes; after each, what a learner relies on. The waits
// and the invariants are those of every lesson screen (interruption_matrix.h).

#include "home/presentation/logic/lesson_screen/interruption_matrix.h"

#include "core/util/route_names.h"
#include "home/presentation/logic/game_controller/game_fixture.h"
#include "home/presentation/logic/game_summary_screen_controller/game_summary_screen_controller.h"

#include <gtest/gtest.h>

using namespace interruption_matrix;

namespace {

// A game: its instructions "Catch the letters" and "Mind the clock", two steps ("k" and "l") of one
// level, the learner's field taking the keys as the screen's does.
class GameOnScreen final : public RouteScreen {
public:
    GameOnScreen(FakePlatform& fake, const UseCases& useCases, GameType type, const QString& gameId,
        AnimationFactory& animations)
        : RouteScreen(fake, RouteNames::gameScreenName(type), RouteNames::gameSummaryScreen)
    {
        controller = std::make_unique<GameController>(
            useCases, type, gameId, QStringLiteral("Game X"), QStringLiteral("4"), animations);
        QObject::connect(controller.get(), &GameController::startButtonFocusRequested, controller.get(),
            [this] { controller->onStartButtonFocus(); });
        setKeysOwner(controller.get());
        controller->fetchGameDetails();
        controller->init();
    }
    ~GameOnScreen() override { controller.reset(); }

    QString currentStep() const override
    {
        const GameViewState& state = controller->viewState();
        return state.instructionPhase ? QStringLiteral("instruction %1").arg(state.instructionIndex)
                                      : QStringLiteral("step %1").arg(state.stepIndex);
    }
    bool heardCurrentInFull() const override
    {
        const GameViewState& state = controller->viewState();
        if (state.instructionPhase) {
            const OtherMasterGamesGameInstructionTableData instruction = controller->instructionList().value(state.instructionIndex);
            // At START the prompt is what is heard last.
            return endedSinceWatch(instruction.instruction, instruction.instructionAudio) || promptEndedSinceWatch();
        }
        const OtherMasterGamesLevelsStepsTableData step = controller->stepList().value(state.stepIndex);
        return endedSinceWatch(step.instruction, step.instructionAudio);
    }
    // In the step phase: the step's text typed, then Enter; a stray letter, then Enter.
    std::vector<Stroke> rightAnswer() const override
    {
        const GameViewState& state = controller->viewState();
        if (state.instructionPhase)
            return {{enterKey}};
        std::vector<Stroke> strokes;
        for (const QChar c : controller->stepList().value(state.stepIndex).expectedInput)
            strokes.push_back(typed(c));
        strokes.push_back({enterKey});
        return strokes;
    }
    std::vector<Stroke> wrongAnswer() const override { return {typed(QChar(strayLetter)), {enterKey}}; }
    // The clock ticks under the step's instruction by design.
    bool isBackgroundSound(const QString& source) const override
    {
        return QFileInfo(source).fileName() == QFileInfo(Audios::clockAudio()).fileName();
    }
    // At START, after the prompt.
    bool waitsOnTheLearner() const override { return controller->isAtStart() && !isSomethingHeard(); }
    bool isInstruction(const QString& line) const override
    {
        static const QRegularExpression instruction(
            QStringLiteral("^(say .*\"(Catch the|Mind the|Step \\d)|play .*/(rule\\d|step)\\.mp3$)"));
        return instruction.match(line).hasMatch();
    }

    std::unique_ptr<GameController> controller;

protected:
    void afterKeyDown(const KeyEvent& down) override
    {
        if (controller)
            controller->answerField().applyKeyDown(down);
    }
    void onLog(const QString& line) override
    {
        // Every Enter the game judges shows its picture, and says so.
        if (line == QLatin1String("success") || line == QLatin1String("failure"))
            noteJudged();
    }
};

// The game result: the score spoken a second after it shows, the verdict's sound, its message.
class GameResultOnScreen final : public ScoreOnScreen {
public:
    // endsOn: where Enter takes the learner from this result.
    GameResultOnScreen(FakePlatform& fake, const UseCases& useCases, int score, int total, const QString& endsOn)
        : ScoreOnScreen(fake, RouteNames::gameSummaryScreen, endsOn)
    {
        ScoreModel model;
        model.score = score;
        model.totalScore = total;
        controller = std::make_unique<GameSummaryScreenController>(GameType::word_input, QStringLiteral("gx"),
            QStringLiteral("Game X"), QStringLiteral("4"), model, useCases);
        setKeysOwner(controller.get());
        controller->init();
        controller->loadSummary();
        controller->playAudios();
    }
    ~GameResultOnScreen() override { controller.reset(); }

    std::unique_ptr<GameSummaryScreenController> controller;
};

// ---------------------------------------------------------------- the rows

enum class Voice { spoken, recorded };
void PrintTo(Voice voice, std::ostream* out)
{
    *out << (voice == Voice::recorded ? "recorded" : "spoken");
}

struct GameRow {
    const char* name;
    GameType type;
};
void PrintTo(const GameRow& row, std::ostream* out)
{
    *out << row.name;
}
const GameRow gameRows[] {
    {"CharacterInput", GameType::character_input},
    {"CharacterFalling", GameType::character_falling},
    {"WordInput", GameType::word_input},
    {"WordPuzzle", GameType::word_puzzle},
};

// Every sound of the matrix plays 3 s: the clock too, which gives a step its 3 s.
constexpr qint64 soundMs = 3000;

// Every interruption, and the game's own keys: F5 (the instructions again, or the game over), F3
// (the step again), a lone Shift (nothing) and Left (a beep, or the character at the cursor).
std::vector<Interruption> gameInterruptions(FakePlatform& fake)
{
    std::vector<Interruption> all = interruptions(fake);
    all.push_back({"F5", [](ScreenOnTest& run) { run.press(function(5)); }, 0, 1, true});
    all.push_back({"F3", [](ScreenOnTest& run) { run.press(function(3)); }, 0, 1, true});
    all.push_back({"a lone Shift", [](ScreenOnTest& run) { run.press({LogicalKeys::shiftLeft}); }, 0, 1, false});
    all.push_back({"Left", [](ScreenOnTest& run) { run.press({LogicalKeys::arrowLeft}); }, 0, 1, false});
    return all;
}

class GameMatrixBase : public GameTest {
protected:
    GameMatrixBase()
    {
        fake().audio.playDurationMs = soundMs;
        usePressEnterPrompt();
        Constants::navigationState = NavigationState::before_f10_f11;
    }

    // A row of the matrix over open and walk; alsoCheck checks what the screen adds.
    template <typename Screen>
    MatrixRow<Screen> row(const char* name, std::function<std::unique_ptr<Screen>()> open,
        std::function<std::vector<WalkStep>(Screen&)> walk,
        std::function<void(Screen&, const Interruption&, const Watched&, const Fail&)> alsoCheck)
    {
        return {QString::fromLatin1(name), std::move(open), std::move(walk), [this] { leaveNothingBehind(fake()); },
            [](Screen& run, const Interruption& interruption, qint64) {
                Allowance allowance;
                // Only Enter is judged, and at once; after asking again, each Enter of the key.
                allowance.judgings = interruption.name == "Enter" ? 1 : 0;
                if (interruption.keyAfter) {
                    const std::vector<Stroke> strokes = interruption.keyAfter(run);
                    allowance.judgings = int(std::count_if(strokes.begin(), strokes.end(),
                        [](const Stroke& stroke) { return stroke.key == enterKey; }));
                }
                return allowance;
            },
            std::move(alsoCheck)};
    }

};

class GameInterruptionMatrix : public GameMatrixBase,
                               public ::testing::WithParamInterface<std::tuple<GameRow, Voice>> {
protected:
    GameInterruptionMatrix()
    {
        const bool recorded = std::get<1>(GetParam()) == Voice::recorded;
        const QString support = Platform::current().folders->applicationSupport();
        if (recorded) {
            for (const char* rule : {"rule1.mp3", "rule2.mp3"})
                writeFile(support + Audios::gameInstructionAudiosPath(), QString::fromLatin1(rule));
            writeFile(support + Audios::gameStepAudiosPath(), QStringLiteral("step.mp3"));
        }
        addGame({QStringLiteral("Catch the letters"), QStringLiteral("Mind the clock")},
            {{QStringLiteral("k"), QStringLiteral("l")}}, recorded ? QStringLiteral("rule%1.mp3") : QStringLiteral("null"),
            recorded ? QStringLiteral("step.mp3") : QStringLiteral("null"));
    }
};

// What the learner does: listens to the instructions and the prompt, starts with Enter, answers
// the first step wrong and lets its time run out, answers the second right.
std::vector<WalkStep> gameWalk(GameType type)
{
    const qint64 timeLimitMs = type == GameType::character_falling ? GameController::fallDurationMs : soundMs;
    const auto answer = [](const char* text) {
        return [text] {
            std::vector<Stroke> strokes;
            for (const QChar c : QString::fromLatin1(text))
                strokes.push_back(typed(c));
            strokes.push_back({enterKey});
            return strokes;
        };
    };
    return {
        {10'000, "Enter starts the game", [] { return std::vector<Stroke> {{enterKey}}; }},
        {600, "a wrong answer", answer("x")},
        {timeLimitMs - 500, "the time runs out"},
        {1500, "a right answer", answer("l")},
        {3000, "the result"},
    };
}

TEST_P(GameInterruptionMatrix, everyInterruptionInEveryWaitLeavesTheGameGoingOn)
{
    const GameRow row = std::get<0>(GetParam());
    runMatrix<GameOnScreen>(fake(),
        this->row<GameOnScreen>(
            row.name,
            [&] { return std::make_unique<GameOnScreen>(fake(), local.useCases(), row.type, gameId, animations); },
            [&](GameOnScreen&) { return gameWalk(row.type); },
            [this](GameOnScreen& run, const Interruption&, const Watched&, const Fail& fail) {
                // A picture is up for its second and no longer.
                if (run.isOnScreen() && !fake().dialogs.feedbackPicture().isEmpty())
                    fail(QStringLiteral("the picture is still up"));
            }),
        gameInterruptions(fake()));
}

INSTANTIATE_TEST_SUITE_P(Games, GameInterruptionMatrix,
    ::testing::Combine(::testing::ValuesIn(gameRows), ::testing::Values(Voice::spoken, Voice::recorded)),
    [](const ::testing::TestParamInfo<std::tuple<GameRow, Voice>>& info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == Voice::recorded ? "_Recorded" : "_Spoken");
    });

// The same games and waits; in each wait the learner opens a list and comes back from it (the
// games' ways of asking again), then presses each class of key at each moment after it.
class GameKeysAfterAskingAgainMatrix : public GameInterruptionMatrix {};

TEST_P(GameKeysAfterAskingAgainMatrix, everyKeyAtEveryMomentLeavesTheInstructionHeard)
{
    const GameRow row = std::get<0>(GetParam());
    std::vector<Interruption> all;
    for (const AskingAgain& way : waysOfAskingAgain(fake(), false))
        for (Interruption& interruption : keysAfterAskingAgain(way))
            all.push_back(std::move(interruption));
    runMatrix<GameOnScreen>(fake(),
        this->row<GameOnScreen>(
            row.name,
            [&] { return std::make_unique<GameOnScreen>(fake(), local.useCases(), row.type, gameId, animations); },
            [&](GameOnScreen&) { return gameWalk(row.type); }, {}),
        all);
}

INSTANTIATE_TEST_SUITE_P(Games, GameKeysAfterAskingAgainMatrix,
    ::testing::Combine(::testing::ValuesIn(gameRows), ::testing::Values(Voice::spoken, Voice::recorded)),
    [](const ::testing::TestParamInfo<std::tuple<GameRow, Voice>>& info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == Voice::recorded ? "_Recorded" : "_Spoken");
    });

// A fast typist rolls the keys of the answer while the letter falls: each key types its character
// once, in the order pressed, and each typed character is heard once, whole, in that order (its
// text spoken, or its recording played).
class GameRolledKeys : public GameMatrixBase, public ::testing::WithParamInterface<Voice> {
protected:
    GameRolledKeys()
    {
        if (GetParam() == Voice::recorded) {
            Constants::otherMasterCharactersTableData = recordedLetters();
            for (const OtherMasterCharactersTableData& row : Constants::otherMasterCharactersTableData)
                writeFile(Platform::current().folders->applicationSupport() + Audios::characterAudioFilePath(),
                    row.translatedAudio);
        }
        addGame({QStringLiteral("Catch the letters")}, {{QStringLiteral("k")}});
    }
    ~GameRolledKeys() override { Constants::otherMasterCharactersTableData.clear(); }
};

TEST_P(GameRolledKeys, eachTypedCharacterIsHeardWholeInTheOrderTyped)
{
    for (const Roll& keys : rolls()) {
        SCOPED_TRACE(keys.name);
        auto run = std::make_unique<GameOnScreen>(fake(), local.useCases(), GameType::character_falling, gameId, animations);
        run->advance(10'000);
        run->press({enterKey});
        run->advance(4000);
        ASSERT_EQ(run->currentStep(), QStringLiteral("step 0"));
        fake().transcript.clear();
        const qsizetype spokenSince = fake().speech.spokenToTheEnd.size();
        const qsizetype playedSince = fake().audio.playedToTheEnd.size();
        roll(*run, keys);
        run->advance(12'000);
        const QStringList lines = fake().transcript.take();
        const TypedHearing heard = typedHearing(fake(), lines, keys.letters(), spokenSince, playedSince);
        EXPECT_EQ(run->controller->answerField().text(), keys.letters().join(QString()));
        EXPECT_EQ(heard.begun, keys.letters()) << lines.join(u'\n').toStdString();
        EXPECT_EQ(heard.ended, keys.letters()) << lines.join(u'\n').toStdString();
        run.reset();
        leaveNothingBehind(fake());
    }
}

INSTANTIATE_TEST_SUITE_P(Games, GameRolledKeys, ::testing::Values(Voice::spoken, Voice::recorded),
    [](const ::testing::TestParamInfo<Voice>& info) {
        return std::string("CharacterFalling") + (info.param == Voice::recorded ? "_Recorded" : "_Spoken");
    });

// ---------------------------------------------------------------- the result

struct ResultRow {
    const char* name;
    int score;
    int total;
    // Enter leads on (to the lesson list, past the last lesson), else to the game again.
    bool goesOn;
};
void PrintTo(const ResultRow& row, std::ostream* out)
{
    *out << row.name;
}

// Every interruption, and F2: the score again (the rest of the result after it, until heard once).
std::vector<Interruption> resultInterruptions(FakePlatform& fake)
{
    std::vector<Interruption> all = interruptions(fake);
    all.push_back({"F2", [](ScreenOnTest& run) { run.press(function(2)); }, 0, 1, true});
    return all;
}

class GameResultInterruptionMatrix : public GameMatrixBase, public ::testing::WithParamInterface<ResultRow> {
protected:
    GameResultInterruptionMatrix()
    {
        Constants::badScoreSlab = 40;
        Constants::goodScoreSlab = 80;
        Constants::listOfSoundPlayedAfterPoorAttemptLesson = {QStringLiteral("poor.mp3")};
        Constants::listOfSoundPlayedAfterGoodAttemptLesson = {QStringLiteral("good.mp3")};
        Constants::listOfEncouragementMsgOfLowScore = {QStringLiteral("Try once more")};
        Constants::listOfEncouragementMsgOfGoodScore = {QStringLiteral("Well played")};
        Constants::listOfEncouragementAudioOfLowScore = {QStringLiteral("null")};
        Constants::listOfEncouragementAudioOfGoodScore = {QStringLiteral("null")};
        for (const char* file : {"poor.mp3", "good.mp3"})
            writeFile(Platform::current().folders->applicationSupport() + Audios::soundConfigurationAudiosPath(),
                QString::fromLatin1(file));
    }
};

TEST_P(GameResultInterruptionMatrix, everyInterruptionInEveryWaitLetsTheScoreBeHeard)
{
    const ResultRow row = GetParam();
    const QString endsOn = row.goesOn ? RouteNames::lessonList : RouteNames::gameScreenName(GameType::word_input);
    runMatrix<GameResultOnScreen>(fake(),
        this->row<GameResultOnScreen>(
            row.name,
            [&] { return std::make_unique<GameResultOnScreen>(
                fake(), local.useCases(), row.score, row.total, endsOn); },
            [](GameResultOnScreen&) {
                return std::vector<WalkStep> {
                    {10'000, "Enter goes on", [] { return std::vector<Stroke> {{enterKey}}; }},
                    {1000, "the next screen"},
                };
            },
            [](GameResultOnScreen& run, const Interruption& interruption, const Watched&, const Fail& fail) {
                // F4 pressed on the game and once here is no double press.
                checkF4PressedElsewhere(run, interruption, fail);
            }),
        resultInterruptions(fake()));
}

INSTANTIATE_TEST_SUITE_P(Results, GameResultInterruptionMatrix,
    ::testing::Values(ResultRow {"Bad", 1, 4, false}, ResultRow {"Good", 4, 4, true}),
    [](const ::testing::TestParamInfo<ResultRow>& info) { return std::string(info.param.name); });

} // namespace
