// The screens around the lessons walked through their own sequence: the welcome before a
// sub-lesson, the walkers of the game difficulty types and the test summary. In the middle of each
// of their waits, each interruption a learner makes; after each, what a learner relies on (the
// waits and the invariants are those of every lesson screen, interruption_matrix.h).

#include "home/presentation/logic/lesson_screen/interruption_matrix.h"

#include "core/util/constant.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/fetch_list_of_lesson_type_object_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_usecase.h"
#include "home/presentation/logic/game_type_walker/game_type_walker_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_summary_controller.h"
#include "home/presentation/logic/welcome/welcome_to_sublesson_screen_controller.h"
#include "support/key_explorer.h"
#include "support/lesson_runner_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace interruption_matrix;

namespace {

// A screen whose keys its view hands to the controller: here a handler on the hub does.
class HandedKeys {
public:
    // The owner's earlier handler is taken off first, so attaching again swaps the handler and one
    // key press is not handed on twice.
    void attach(std::function<bool(const KeyEvent&)> onKey)
    {
        KeyboardHub& keyboard = *Platform::current().keyboard;
        keyboard.removeHandler(&owner_);
        keyboard.addHandler(&owner_, std::move(onKey));
    }
    void detach() { Platform::current().keyboard->removeHandler(&owner_); }
    // The handler calls into the screen that holds this object, so it must leave the hub before
    // that screen is gone.
    ~HandedKeys() { detach(); }
    const QObject* owner() const { return &owner_; }

private:
    // Serves only as an identity: its address is what the hub's handler is added and removed
    // under.
    QObject owner_;
};

// The "completed" rows of a sub-lesson.
int completedRowsOf(HomeRemoteDatasource& db, const QString& subLessonId)
{
    // Rows are counted, not merely looked for: a sub-lesson completed twice gives 2, which a yes
    // or no would hide.
    const auto rows = db.getProgressOfCurrentUser();
    return int(std::count_if(rows.begin(), rows.end(), [&](const auto& row) {
        return row.sublesson_id == subLessonId && row.status == QLatin1String("completed");
    }));
}

// ---------------------------------------------------------------- the welcome

class WelcomeOnScreen final : public RouteScreen {
public:
    // Constants::subLessonList and currentSubLessonIndex must be set before this runs, since the
    // sub-lesson is taken from them here.
    WelcomeOnScreen(FakePlatform& fake, HomeRemoteDatasource& db, const UseCases& useCases)
        : RouteScreen(fake, RouteNames::welcomeToSubLesson, Constants::getNextSublessonScreenName())
        , db_(db)
        , subLesson_(Constants::subLessonList.at(Constants::currentSubLessonIndex))
    {
        controller = std::make_unique<WelcomeToSublessonScreenController>(false, useCases);
        // Both listener callbacks are in place before init(), so the controller can call them from
        // its first moment. They go through keys_, which makes starting twice or stopping twice
        // harmless to the count of handlers.
        controller->startKeyboardListener = [this] {
            keys_.attach([this](const KeyEvent& event) { return controller->onKeyPressedByUser(event); });
        };
        controller->stopKeyboardListener = [this] { keys_.detach(); };
        setKeysOwner(keys_.owner());
        controller->init();
        controller->startKeyboardListener();
    }
    // Members die in reverse order, so keys_ would go before the controller. Resetting the
    // controller here lets it still call stopKeyboardListener on a living keys_ while it is
    // destroyed.
    ~WelcomeOnScreen() override { controller.reset(); }

    QString currentStep() const override { return QStringLiteral("the welcome to ") + subLesson_.serverId; }
    bool heardCurrentInFull() const override
    {
        // At START the prompt is what is heard last.
        return endedSinceWatch(subLesson_.instruction, subLesson_.instructionAudio)
            || (controller->state().showStartButton && promptEndedSinceWatch());
    }
    bool isInstruction(const QString& line) const override
    {
        // A spoken line holds the text, a played one ends in the file name. The slash pins the
        // whole name: for "a1.mp3", a line ending in "/ba1.mp3" does not match.
        return line.contains(subLesson_.instruction) || line.endsWith(u'/' + subLesson_.instructionAudio);
    }
    // After the prompt, START waits for Enter.
    bool waitsOnTheLearner() const override { return controller->state().showStartButton && !isSomethingHeard(); }
    int completedRows() const override { return completedRowsOf(db_, subLesson_.serverId); }

    std::unique_ptr<WelcomeToSublessonScreenController> controller;

private:
    HomeRemoteDatasource& db_;
    // A copy, so the checks keep to the sub-lesson that was opened even when the list or the index
    // in Constants changes during the walk.
    const SubLessonTableData subLesson_;
    HandedKeys keys_;
};

// ---------------------------------------------------------------- the walker

// Enter presses the focused "next" as it goes down, as on screen; the walker has no keys besides.
class WalkerOnScreen final : public RouteScreen {
public:
    WalkerOnScreen(FakePlatform& fake, HomeRemoteDatasource& db, const UseCases& useCases, const QString& lastSubTask)
        : RouteScreen(fake, GameTypeWalkerController::titleOf(GameTypeWalkerController::Kind::wordInput),
              RouteNames::welcomeToSubLesson)
        , db_(db)
        , lastSubTask_(lastSubTask)
    {
        controller = std::make_unique<GameTypeWalkerController>(GameTypeWalkerController::Kind::wordInput, useCases);
        // Connected before init(), so the first sub-task shown is recorded too. The controller is
        // also the context object, so the connection ends with it.
        QObject::connect(controller.get(), &GameTypeWalkerController::viewStateChanged, controller.get(), [this] {
            if (controller->viewState().subTask)
                shown_.insert(controller->viewState().subTask->serverId);
            // Each change that has a task moves both marks to the present length of the lists, and
            // what was heard earlier no longer counts. With three texts spoken so far the mark is
            // 3, and mid(3) begins at the fourth.
            if (controller->viewState().task) {
                spokenAtTask_ = fake_.speech.spokenToTheEnd.size();
                playedAtTask_ = fake_.audio.playedToTheEnd.size();
            }
        });
        keys_.attach([this](const KeyEvent& event) {
            // Only the press counts, not the release, or one Enter would go on twice. Once another
            // screen is in front, Enter no longer reaches the controller, though the handler still
            // reports every key as taken.
            if (event.isDown() && event.logicalKey == enterKey && isOnScreen())
                controller->onClickOfNext();
            return true;
        });
        setKeysOwner(keys_.owner());
        controller->init();
    }
    // The controller goes first, while the sets and marks that its signal handler writes to are
    // still there.
    ~WalkerOnScreen() override { controller.reset(); }

    QString currentStep() const override
    {
        const auto& subTask = controller->viewState().subTask;
        return subTask ? subTask->serverId : QStringLiteral("none");
    }
    bool heardCurrentInFull() const override
    {
        const auto& subTask = controller->viewState().subTask;
        // The two instructions are held to different spans: the sub-task's must end after the
        // watch began, while the task's needs to have ended just once since it was shown. An
        // interruption late in a task therefore does not demand the task's instruction again.
        return subTask && endedSinceWatch(subTask->instruction, subTask->instructionAudio) && taskHeardOnce();
    }
    bool isInstruction(const QString& line) const override
    {
        // Matches the spoken texts that begin with "Task " or "Type " and the recordings named by
        // the fixture, such as task13011.mp3 or type130111.mp3. The names given in
        // WalkerInterruptionMatrix must keep this form, or a recorded instruction is no longer
        // recognised.
        static const QRegularExpression instruction(QStringLiteral("^(say .*\"(Task |Type )|play .*/(task|type)\\d+\\.mp3$)"));
        return instruction.match(line).hasMatch();
    }
    // Every instruction heard, "next" waits.
    bool waitsOnTheLearner() const override { return !isSomethingHeard(); }
    // Arriving at the next screen is not enough: the last sub-task must have been shown on the
    // way, so a walker that jumps over the rest does not pass.
    bool reachedTheEnd() const override { return RouteScreen::reachedTheEnd() && shown_.contains(lastSubTask_); }
    int completedRows() const override
    {
        // The sub-lesson walked is the first of the list, whatever the current index says by now.
        // value() gives an empty record when the list is empty, where at() would not allow the
        // call.
        return completedRowsOf(db_, Constants::subLessonList.value(0).serverId);
    }

    std::unique_ptr<GameTypeWalkerController> controller;

private:
    // The task shown has been heard to its end once, spoken or played, since it was shown.
    bool taskHeardOnce() const
    {
        const auto& task = controller->viewState().task;
        // Without a task there is nothing to hear. The text is looked for among the spoken lines
        // even when a recording is named, because an undecodable recording is spoken in its place.
        if (!task || fake_.speech.spokenToTheEnd.mid(spokenAtTask_).contains(task->instruction))
            return true;
        const QStringList played = fake_.audio.playedToTheEnd.mid(playedAtTask_);
        return std::any_of(
            played.begin(), played.end(), [&](const QString& source) { return source.endsWith(u'/' + task->instructionAudio); });
    }

    HomeRemoteDatasource& db_;
    const QString lastSubTask_;
    // Ids of the sub-tasks shown so far; reachedTheEnd() looks for the last one here.
    QSet<QString> shown_;
    // Lengths of the fake's lists of finished sounds at the last change with a task; 0 until the
    // first one.
    qsizetype spokenAtTask_ = 0;
    qsizetype playedAtTask_ = 0;
    HandedKeys keys_;
};

// ---------------------------------------------------------------- the test summary

// The summary as the end of a test opens it: the test's screen lets go of its sounds only after
// the summary has begun to speak.
class TestSummaryOnScreen final : public ScoreOnScreen {
public:
    // Two made-up routes that differ, so the screen reached tells which of the two callbacks the
    // controller chose.
    static inline const QString nextScreen = QStringLiteral("the next lesson");
    static inline const QString retryScreen = QStringLiteral("the test again");

    TestSummaryOnScreen(FakePlatform& fake, const UseCases& useCases, bool passed)
        : ScoreOnScreen(fake, RouteNames::testSummary, passed ? nextScreen : retryScreen)
    {
        // The controller gets both ways out and must pick one itself; the base class is told above
        // which one is expected. A passed test that opens the retry route is thus noticed.
        controller = std::make_unique<TestSummaryController>(
            useCases, [] { Platform::current().navigator->replace(Route(nextScreen)); },
            [] { Platform::current().navigator->replace(Route(retryScreen)); }, 90, 20);
        controller->startKeyboardListener = [this] {
            keys_.attach([this](const KeyEvent& event) { return controller->onKeyPressedByUser(event); });
        };
        controller->stopKeyboardListener = [this] { keys_.detach(); };
        setKeysOwner(keys_.owner());
        // A second sound desk plays the part of the test's screen. Its line is begun before init()
        // and the desk is destroyed after it, so its letting go falls on a summary that is already
        // under way. Resetting it before init() would lose the case this class is for.
        auto testScreen = std::make_unique<SoundDesk>(ScreenPart::lesson);
        SpeechRequest success;
        success.text = QStringLiteral("Good 4802");
        testScreen->speak(std::move(success));
        controller->startKeyboardListener();
        controller->init();
        testScreen.reset();
    }
    // Reset by hand for the order of destruction: keys_ is declared after the controller and would
    // otherwise be gone when the controller stops its listener.
    ~TestSummaryOnScreen() override { controller.reset(); }

    std::unique_ptr<TestSummaryController> controller;

private:
    HandedKeys keys_;
};

// ---------------------------------------------------------------- the matrix

class ScreenInterruptionMatrix : public LessonRunnerTest<QObject> {
protected:
    ScreenInterruptionMatrix()
    {
        fake().audio.playDurationMs = 1000;
        usePressEnterPrompt();
    }


    // A row over open and walk; a screen that judges nothing allows no judging.
    template <typename Screen>
    void run(const QString& name, std::function<std::unique_ptr<Screen>()> open,
        std::function<std::vector<WalkStep>(Screen&)> walk,
        std::function<void(Screen&, const Interruption&, const Watched&, const Fail&)> alsoCheck = {},
        std::function<bool(const Interruption&)> skips = {})
    {
        // Hands the row to runMatrix together with the clean-up and the list of interruptions that
        // all the fixtures here share, so a test supplies only how its screen opens, how it is
        // walked and what is special to it.
        runMatrix<Screen>(fake(),
            {name, std::move(open), std::move(walk), [this] { leaveNothingBehind(fake()); },
                [skips](Screen&, const Interruption& interruption, qint64) {
                    Allowance allowance;
                    // An empty skips must not be called, as an empty std::function throws, so it
                    // is tested first. Without it no interruption may leave a completed row; with
                    // it only those it names may.
                    allowance.completedRow = skips && skips(interruption);
                    return allowance;
                },
                std::move(alsoCheck)},
            interruptions(fake()));
    }
    static std::vector<Stroke> enter() { return {{enterKey}}; }
};

// Lesson 105's first sub-lesson (a practice: the learner starts it with Enter), the second of
// lesson 101 (the percentage done is said first) and the first of lesson 101 (a key acquaintance
// of row 3: the Delete key's hint follows, and the lesson opens by itself).
struct WelcomeRow {
    const char* name;
    const char* lessonId;
    // Position in the list of the lesson's sub-lessons, counted from 0.
    int index;
    bool rowHint;
};
// GoogleTest finds this by its name and prints the row with it in messages; otherwise it would
// show the raw bytes of the struct, pointers included.
void PrintTo(const WelcomeRow& row, std::ostream* out)
{
    *out << row.name;
}

class WelcomeInterruptionMatrix : public ScreenInterruptionMatrix, public ::testing::WithParamInterface<WelcomeRow> {
protected:
    WelcomeInterruptionMatrix()
    {
        const WelcomeRow& row = GetParam();
        const auto repository = std::make_shared<HomeRepository>(db());
        FetchListOfLessonTypeObjectUsecase(repository).call(QStringLiteral("MR"));
        // Kept in the fixture and not only in Constants, because each opening of the screen puts
        // this list back.
        subLessons_ = FetchSubLessonListUsecase(repository).call(QStringLiteral("MR"), QString::fromLatin1(row.lessonId));
        Constants::subLessonStartSound = QStringLiteral("start.mp3");
        // The recordings have to exist as files for the player to find them: the start sound, the
        // instruction of this sub-lesson and, with a row hint, the hint.
        writeFile(Constants::getSideAudioFilePath(), QStringLiteral("start.mp3"));
        writeFile(Constants::getSublessonInstructionsFilePath(), subLessons_.at(row.index).instructionAudio);
        if (row.rowHint) {
            Constants::dubiousKeyDeleteInstructionText = {QStringLiteral("Delete is here")};
            Constants::dubiousKeyDeleteInstructionAudio = {QStringLiteral("del1.mp3")};
            writeFile(Constants::getDubiousInsAudioFilePath(), QStringLiteral("del1.mp3"));
            // The stored position of the Delete key and the title set below both name row 3.
            // Change them together, as the hint belongs to the row that is being learnt.
            Platform::current().preferences->setInt(LocalSfStorage::deleteKeyRowPositionKey, 3);
            subLessons_[row.index].title = QStringLiteral("Keys of row 3");
        }
    }
    // These are static and outlive the fixture; left filled, the hint of one row would still be
    // there for the next test.
    ~WelcomeInterruptionMatrix() override
    {
        Constants::dubiousKeyDeleteInstructionText.clear();
        Constants::dubiousKeyDeleteInstructionAudio.clear();
        Constants::subLessonList.clear();
        Constants::subLessonStartSound.clear();
    }

    QList<SubLessonTableData> subLessons_;
};

TEST_P(WelcomeInterruptionMatrix, everyInterruptionInEveryWaitLeadsIntoTheSubLesson)
{
    const WelcomeRow& row = GetParam();
    run<WelcomeOnScreen>(QString::fromLatin1(row.name),
        [&] {
            // The state a walk may have changed is put back before each opening. The list and the
            // index come first because the screen's constructor reads them; the progress rows are
            // deleted so that completedRows() counts from 0.
            Constants::subLessonList = subLessons_;
            Constants::currentSubLessonIndex = row.index;
            db().customStatement(QStringLiteral("DELETE FROM user_progress_table"), {});
            return std::make_unique<WelcomeOnScreen>(fake(), db(), local.useCases());
        },
        [](WelcomeOnScreen&) {
            // The last step has no strokes: after Enter the screen has to find its way into the
            // lesson without further keys.
            return std::vector<WalkStep> {{8000, "Enter", enter}, {2000, "the lesson"}};
        },
        {},
        // Shift+F2 skips a practice, an acquaintance or the help lesson from here.
        [](const Interruption& interruption) { return interruption.name == shiftF2Name; });
}

// The generated names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Welcomes, WelcomeInterruptionMatrix,
    ::testing::Values(WelcomeRow {"BeforeAPractice", "105", 0, false}, WelcomeRow {"WithThePercentageDone", "101", 1, false},
        WelcomeRow {"WithARowHint", "101", 0, true}),
    [](const ::testing::TestParamInfo<WelcomeRow>& info) { return std::string(info.param.name); });

// Sub-lesson 1301 of two tasks (two sub-tasks, then one), then sub-lesson 1302; the instructions
// spoken, played from recordings, or named recordings that cannot be decoded (spoken in their place).
enum class WalkerVoice { spoken, recorded, undecodable };
void PrintTo(WalkerVoice voice, std::ostream* out)
{
    *out << (voice == WalkerVoice::spoken ? "spoken" : voice == WalkerVoice::recorded ? "recorded" : "undecodable");
}

class WalkerInterruptionMatrix : public ScreenInterruptionMatrix, public ::testing::WithParamInterface<WalkerVoice> {
protected:
    WalkerInterruptionMatrix()
    {
        // The fifth character of the id is the task's number: '2' - '0' makes "13012" the second
        // task.
        for (const char* id : {"13011", "13012"})
            insertTask({.id = QString::fromLatin1(id), .subLessonId = QStringLiteral("1301"), .number = id[4] - '0',
                .instructionAudio = recording(Constants::getTaskInstructionsFilePath(), QStringLiteral("task") + QString::fromLatin1(id))});
        // Each id is the task's id with the number appended, and the numbers begin again at 1 in
        // each task: 130111 and 130112 belong to 13011, 130121 to 13012. The last one is what the
        // test passes on as the end of the walk.
        const struct {
            const char* id;
            const char* task;
            const char* expected;
            int number;
        } subTasks[] {{"130111", "13011", "a", 1}, {"130112", "13011", "b", 2}, {"130121", "13012", "c", 1}};
        for (const auto& row : subTasks)
            insertSubTask({.id = QString::fromLatin1(row.id), .taskId = QString::fromLatin1(row.task),
                .expected = QString::fromLatin1(row.expected), .number = row.number,
                .instructionAudio = recording(Constants::getSubTaskInstructionsFilePath(), QStringLiteral("type") + QString::fromLatin1(row.id))});
    }
    // The name of a recording written into the folder when the instructions are recorded, else "null".
    QString recording(const QString& folder, const QString& name)
    {
        if (GetParam() == WalkerVoice::spoken)
            return QStringLiteral("null");
        // Written for the undecodable case as well: the file must be found and then fail to play,
        // which is a different path from a recording that does not exist.
        writeFile(folder, name + QStringLiteral(".mp3"));
        if (GetParam() == WalkerVoice::undecodable)
            fake().audio.unplayable << name + QStringLiteral(".mp3");
        return name + QStringLiteral(".mp3");
    }
};

TEST_P(WalkerInterruptionMatrix, everyInterruptionInEveryWaitLeavesTheWalkerGoingOn)
{
    std::ostringstream name;
    PrintTo(GetParam(), &name);
    run<WalkerOnScreen>(QStringLiteral("Walker ") + QString::fromStdString(name.str()),
        [this] {
            // The second sub-lesson gives the walker somewhere to go; WalkerOnScreen expects the
            // welcome screen after the last sub-task.
            Constants::subLessonList = {subLesson(QStringLiteral("1301")), subLesson(QStringLiteral("1302"))};
            Constants::currentSubLessonIndex = 0;
            db().customStatement(QStringLiteral("DELETE FROM user_progress_table"), {});
            return std::make_unique<WalkerOnScreen>(fake(), db(), local.useCases(), QStringLiteral("130121"));
        },
        [](WalkerOnScreen&) {
            // One "next" for each of the three sub-tasks. The first and the third step get 4000
            // because a new task opens there and its instruction is heard as well as the
            // sub-task's; the second stays within task 13011 and gets 3000.
            return std::vector<WalkStep> {
                {4000, "next", enter}, {3000, "next", enter}, {4000, "next", enter}, {2000, "the next sub-lesson"}};
        });
}

INSTANTIATE_TEST_SUITE_P(Walkers, WalkerInterruptionMatrix,
    ::testing::Values(WalkerVoice::spoken, WalkerVoice::recorded, WalkerVoice::undecodable),
    [](const ::testing::TestParamInfo<WalkerVoice>& info) {
        return std::string(info.param == WalkerVoice::spoken ? "Spoken"
                : info.param == WalkerVoice::recorded       ? "Recorded"
                                                            : "Undecodable");
    });

// The summary of lesson 105 (neither the first nor the master test), passed or failed.
class TestSummaryInterruptionMatrix : public ScreenInterruptionMatrix, public ::testing::WithParamInterface<bool> {
protected:
    TestSummaryInterruptionMatrix()
    {
        // Read as percentages, nine marks of ten give 90, above the good slab of 80, and two of
        // ten give 20, below the average slab of 60. Neither result sits on a boundary.
        Constants::averageScoreSlab = 60;
        Constants::goodScoreSlab = 80;
        Constants::hasScoreSlabs = true;
        Constants::listOfEncouragementMsgOfGoodScore = {QStringLiteral("Excellent work")};
        Constants::listOfEncouragementAudioOfGoodScore = {QStringLiteral("good.mp3")};
        Constants::listOfEncouragementMsgOfLowScore = {QStringLiteral("Keep practising")};
        // The low score has no recording while the good one has good.mp3, so the two parameters
        // cover a spoken and a played message.
        Constants::listOfEncouragementAudioOfLowScore = {QStringLiteral("null")};
        Constants::listOfSoundPlayedAfterGoodAttemptLesson = {QStringLiteral("cheer.mp3")};
        Constants::listOfSoundPlayedAfterPoorAttemptLesson = {QStringLiteral("sigh.mp3")};
        writeFile(Constants::getSideAudioFilePath(), QStringLiteral("cheer.mp3"));
        writeFile(Constants::getSideAudioFilePath(), QStringLiteral("sigh.mp3"));
        writeFile(Constants::getRightWrongAudioMessagePath(), QStringLiteral("good.mp3"));
        Constants::listOfLessonTableData = db().fetchLessonDataFromLocalDb(QStringLiteral("MR"), LessonListCategory::all);
        // The current lesson is held as a position in the list just fetched, so the id has to be
        // searched for; a fixed number would depend on the order of the seeded lessons.
        for (int i = 0; i < Constants::listOfLessonTableData.size(); ++i)
            if (Constants::listOfLessonTableData.at(i).serverId == QLatin1String("105"))
                Constants::currentLessonIndex = i;
    }
    ~TestSummaryInterruptionMatrix() override { Constants::subLessonList.clear(); }

    // The summary of a test of ten marks, passed with nine or failed with two.
    std::unique_ptr<TestSummaryOnScreen> summaryOnScreen(bool passed)
    {
        SubLessonTableData subLesson;
        subLesson.serverId = QStringLiteral("1022");
        Constants::subLessonList = {subLesson};
        Constants::currentSubLessonIndex = 0;
        // The marks and the sub-lesson are set before the screen is made, because its constructor
        // already runs the controller's init().
        Constants::testMarksObtained = passed ? 9 : 2;
        Constants::testTotalMarks = 10;
        return std::make_unique<TestSummaryOnScreen>(fake(), local.useCases(), passed);
    }
};

TEST_P(TestSummaryInterruptionMatrix, everyInterruptionInEveryWaitLetsTheGradeBeHeard)
{
    const bool passed = GetParam();
    // No skips function is given, so no interruption is allowed to leave a completed row.
    run<TestSummaryOnScreen>(passed ? QStringLiteral("Passed") : QStringLiteral("Failed"),
        [&] { return summaryOnScreen(passed); },
        [](TestSummaryOnScreen&) { return std::vector<WalkStep> {{8000, "Enter", enter}, {1000, "the next screen"}}; },
        [](TestSummaryOnScreen& run, const Interruption& interruption, const Watched&, const Fail& fail) {
            // F4 pressed on the test and once here is no double press.
            checkF4PressedElsewhere(run, interruption, fail);
        });
}

INSTANTIATE_TEST_SUITE_P(Summaries, TestSummaryInterruptionMatrix, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Passed" : "Failed"); });

// ---------------------------------------------------------------- exploring

// A screen without idle timing of its own (the welcome, the summary): a key with no meaning there
// says where the learner is; F6 says its line again; a double F4 leaves.
template <typename Screen>
class ExploredWaitingScreen final : public key_explorer::ExploredScreen {
public:
    // The four functions hold all that differs between the screens; opening, said-all and commands
    // get the concrete screen, so that they can read its controller.
    ExploredWaitingScreen(std::function<std::unique_ptr<Screen>()> open, std::function<void()> close,
        std::function<bool(Screen&)> saidAll, std::function<key_explorer::Commands(Screen&)> commands)
        : open_(std::move(open))
        , close_(std::move(close))
        , saidAll_(std::move(saidAll))
        , commands_(std::move(commands))
    {
    }
    std::unique_ptr<ScreenOnTest> open() override { return open_(); }
    void close() override { close_(); }
    // Its own sequence goes on by itself until all is said.
    qint64 silenceBoundMs(ScreenOnTest&) const override { return 10'000; }
    // The cast holds because open() makes nothing but a Screen. Quiet is allowed only once
    // saidAll_ agrees; until then the bound on silence above applies.
    bool mayStayQuiet(ScreenOnTest& screen) const override { return saidAll_(static_cast<Screen&>(screen)); }
    key_explorer::Commands commands(ScreenOnTest& screen) const override { return commands_(static_cast<Screen&>(screen)); }
    qint64 heardWithinMs(ScreenOnTest&) const override { return 15'000; }
    std::optional<qint64> keyHeardWithinMs(ScreenOnTest&) const override { return 3000; }

private:
    std::function<std::unique_ptr<Screen>()> open_;
    std::function<void()> close_;
    std::function<bool(Screen&)> saidAll_;
    std::function<key_explorer::Commands(Screen&)> commands_;
};

// A class of its own gives the same set-up a second suite name, so the exploring can be
// instantiated with its own rows and does not run the matrix tests again.
class WelcomeKeyExplorer : public WelcomeInterruptionMatrix {};

TEST_P(WelcomeKeyExplorer, everyKeyStreamKeepsTheKeyRule)
{
    const WelcomeRow& row = GetParam();
    ExploredWaitingScreen<WelcomeOnScreen> welcome(
        [&] {
            Constants::subLessonList = subLessons_;
            Constants::currentSubLessonIndex = row.index;
            db().customStatement(QStringLiteral("DELETE FROM user_progress_table"), {});
            return std::make_unique<WelcomeOnScreen>(fake(), db(), local.useCases());
        },
        [this] { leaveNothingBehind(fake()); },
        [](WelcomeOnScreen& run) { return run.controller->state().showStartButton; },
        [](WelcomeOnScreen& run) {
            // A welcome that goes on by itself takes none of the commands: all four are false. One
            // started by the learner has the first two, and the fourth only while double presses
            // are not disabled.
            const bool byKeys = !run.controller->autoAdvance();
            return key_explorer::Commands {byKeys, byKeys, false, byKeys && !run.controller->doublePressDisabled()};
        });
    key_explorer::explore(fake(), welcome, row.name, 61, key_explorer::streamsPerScreen());
}

// One welcome that waits for the learner and one that opens the lesson by itself, so both outcomes
// of autoAdvance() are explored.
INSTANTIATE_TEST_SUITE_P(Welcomes, WelcomeKeyExplorer,
    ::testing::Values(WelcomeRow {"BeforeAPractice", "105", 0, false}, WelcomeRow {"WithARowHint", "101", 0, true}),
    [](const ::testing::TestParamInfo<WelcomeRow>& info) { return std::string(info.param.name); });

class TestSummaryKeyExplorer : public TestSummaryInterruptionMatrix {};

TEST_P(TestSummaryKeyExplorer, everyKeyStreamKeepsTheKeyRule)
{
    const bool passed = GetParam();
    // The summary has no START state to ask about, so it may stay quiet as soon as nothing is
    // being heard. Of the commands only the fourth is open to it.
    ExploredWaitingScreen<TestSummaryOnScreen> summary(
        [&] { return summaryOnScreen(passed); },
        [this] { leaveNothingBehind(fake()); },
        [](TestSummaryOnScreen& run) { return !run.isSomethingHeard(); },
        [](TestSummaryOnScreen&) { return key_explorer::Commands {false, false, false, true}; });
    key_explorer::explore(fake(), summary, passed ? "Passed" : "Failed", 61, key_explorer::streamsPerScreen());
}

INSTANTIATE_TEST_SUITE_P(Summaries, TestSummaryKeyExplorer, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Passed" : "Failed"); });

} // namespace
