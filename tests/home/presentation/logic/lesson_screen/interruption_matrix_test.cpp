// Every lesson family walked through its own sequence; in the middle of each of its waits, each
// interruption a learner makes; after each, what a learner relies on.
//
// The waits are found by the walk itself: whatever the lesson says, plays, shows or opens, and
// each key of the walk, begins one, which lasts until the next. So a new wait in a lesson is
// covered as soon as the walk meets it; a new family is one row of the table below. Each family
// runs twice: its texts spoken, and played from recordings.

#include "core/platform/audio_player.h"
#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/input_flags.h"
#include "core/util/key_code.h"
#include "core/util/shortcut_key_implementation.h"
#include "home/presentation/logic/components/answer_field_model.h"
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_acquaintance_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_editing_acquaintance_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_navigation_acquaintance_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/key_acquaintance_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/navigation_acquaintance_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/word_navigation_acquaintance_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/field_lesson_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/help_type_controller/help_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_editing_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_navigation_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_without_kana_matra_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/line_navigation_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/navigation_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/sentence_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_editing_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_navigation_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_reinforcement_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_with_steps_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_editing_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_navigation_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/line_editing_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/line_navigation_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/sentence_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_editing_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_navigation_test_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_test_controller.h"
#include "home/presentation/logic/lesson_screen/interruption_matrix.h"
#include "support/key_explorer.h"
#include "support/lesson_runner_fixture.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace interruption_matrix;

// ---------------------------------------------------------------- the families

struct SubTaskRows {
    QString expected;
    int startingCursor = 0;
    int expectedCursor = 0;
    QString keystrokes = QStringLiteral("1");
};
struct TaskRows {
    QString preloadedText {};
    bool reinforcement = false;
    std::vector<SubTaskRows> subTasks;
};

// The strokes that answer a sub-task.
using Answer = std::function<std::vector<Stroke>(const SubTaskTableData&, const QString& courseLanguage)>;

// The expected input's own key.
std::vector<Stroke> theKey(const SubTaskTableData& subTask, const QString& courseLanguage)
{
    const std::optional<QString> code = KeyCode::forExpectedInput(subTask.expectedInput, courseLanguage.toLower());
    if (!code)
        return {};
    QString id = *code;
    Stroke stroke;
    while (id.startsWith(u'S') || id.startsWith(u'C')) {
        (id.startsWith(u'S') ? stroke.shift : stroke.control) = true;
        id = id.mid(1);
    }
    stroke.key = id.toULongLong();
    return {stroke};
}

// The expected input typed, then Enter.
std::vector<Stroke> typedThenEnter(const SubTaskTableData& subTask, const QString&)
{
    std::vector<Stroke> strokes;
    for (const QChar c : subTask.expectedInput)
        strokes.push_back(typed(c));
    strokes.push_back({enterKey});
    return strokes;
}

// The text as it stands, confirmed.
std::vector<Stroke> enterOnly(const SubTaskTableData&, const QString&)
{
    return {{enterKey}};
}

// The cursor taken to the expected place one Right at a time, then Enter.
std::vector<Stroke> rightArrowsThenEnter(const SubTaskTableData& subTask, const QString&)
{
    std::vector<Stroke> strokes;
    for (int i = subTask.startingCursorPos; i < subTask.expectedCursorPos; ++i)
        strokes.push_back({LogicalKeys::arrowRight});
    strokes.push_back({enterKey});
    return strokes;
}

std::vector<Stroke> aStrayLetter(const SubTaskTableData&, const QString&)
{
    return {typed(QChar(strayLetter))};
}

std::vector<Stroke> aStrayLetterThenEnter(const SubTaskTableData&, const QString&)
{
    return {typed(QChar(strayLetter)), {enterKey}};
}

struct Family {
    const char* name;
    QString courseLanguage;
    std::vector<TaskRows> tasks;
    std::function<std::unique_ptr<LessonRunner>(const UseCases&)> make;
    Answer right;
    Answer wrong;
    // Every answer is judged once and the lesson moves on, right or wrong (the tests).
    bool answeredOnce = false;
    int reinforcementRounds = 0;
    // A double F4 is the lesson's own key, not the way out.
    bool takesDoubleF4 = false;
};

template <typename Controller>
std::function<std::unique_ptr<LessonRunner>(const UseCases&)> made()
{
    return [](const UseCases& useCases) { return std::make_unique<Controller>(useCases); };
}

// Two tasks of one sub-task each: the walk meets a task's instructions, the next task's, and the end.
std::vector<TaskRows> twoTasks(const QString& first, const QString& second, const QString& preloadedText = {})
{
    return {{preloadedText, false, {{first}}}, {preloadedText, false, {{second}}}};
}

std::vector<TaskRows> cursorTasks(const QString& preloadedText, int from, int to)
{
    return {{preloadedText, false, {{QStringLiteral("x"), from, to}}}, {preloadedText, false, {{QStringLiteral("x"), from, to}}}};
}

const std::vector<Family>& families()
{
    const QString k = QStringLiteral("k");
    const QString l = QStringLiteral("l");
    const QString mr = QStringLiteral("MR");
    const QString enMr = QStringLiteral("EN_MR");
    static const std::vector<Family> all {
        {"CharacterPractice", mr, twoTasks(k, l), made<CharacterPracticeController>(), theKey, aStrayLetter},
        {"CharacterWithoutKanaMatraPractice", mr, twoTasks(k, l), made<CharacterWithoutKanaMatraPracticeController>(),
            theKey, aStrayLetter},
        {"CharacterEditingPractice", mr, twoTasks(k, l), made<CharacterEditingPracticeController>(), theKey, aStrayLetter},
        {"CharacterNavigationPractice", enMr,
            {{QStringLiteral("abc"), false, {{QStringLiteral("RightArrow"), 0}}},
                {QStringLiteral("abc"), false, {{QStringLiteral("RightArrow"), 1}}}},
            made<CharacterNavigationPracticeController>(), theKey, aStrayLetter},
        {"LineNavigationPractice", enMr,
            {{QStringLiteral("ab|cd|ef"), false, {{QStringLiteral("DownArrow")}}}, {{}, false, {{QStringLiteral("DownArrow")}}}},
            made<LineNavigationPracticeController>(), theKey, aStrayLetter},
        {"ListNavigationPractice", mr,
            {{{}, false, {{k}, {QStringLiteral("F4"), 0, 0, QStringLiteral("2")}}}, {{}, false, {{l}}}},
            made<NavigationPracticeController>(),
            [](const SubTaskTableData& subTask, const QString& course) {
                std::vector<Stroke> strokes = theKey(subTask, course);
                if (subTask.keystrokesCount.trimmed() == QLatin1String("2"))
                    strokes.push_back(strokes.front());
                return strokes;
            },
            aStrayLetter},
        {"WordPractice", enMr, twoTasks(QStringLiteral("cat"), QStringLiteral("dog")), made<WordPracticeController>(),
            typedThenEnter, aStrayLetterThenEnter},
        {"WordPracticeReinforcement", enMr,
            {{{}, false, {{QStringLiteral("cat")}}}, {{}, true, {{QStringLiteral("dog")}}}},
            made<WordPracticeReinforcementController>(), typedThenEnter, aStrayLetterThenEnter, false, 1},
        {"WordPracticeWithSteps", enMr, twoTasks(QStringLiteral("Tab"), QStringLiteral("cat")),
            made<WordPracticeWithStepsController>(),
            [](const SubTaskTableData& subTask, const QString& course) {
                return WordPracticeWithStepsController::checkSubtaskIsNonCharacter(subTask) ? theKey(subTask, course)
                                                                                            : typedThenEnter(subTask, course);
            },
            // A key step judges every key: a stray letter is its wrong answer, and Enter after it a second one.
            [](const SubTaskTableData& subTask, const QString& course) {
                return WordPracticeWithStepsController::checkSubtaskIsNonCharacter(subTask) ? aStrayLetter(subTask, course)
                                                                                            : aStrayLetterThenEnter(subTask, course);
            }},
        {"WordEditingPractice", enMr, twoTasks(k, l), made<WordEditingPracticeController>(), theKey, aStrayLetter},
        {"WordNavigationPractice", enMr, twoTasks(QStringLiteral("RightArrow"), QStringLiteral("RightArrow"), QStringLiteral("ab cd ef")),
            made<WordNavigationPracticeController>(),
            [](const SubTaskTableData&, const QString&) {
                return std::vector<Stroke> {{LogicalKeys::arrowRight, {}, false, true}};
            },
            aStrayLetter},
        {"SentencePractice", enMr, twoTasks(QStringLiteral("a cat"), QStringLiteral("a dog")),
            made<SentencePracticeController>(), typedThenEnter, aStrayLetterThenEnter},
        {"CharacterAcquaintance", mr, twoTasks(k, l), made<CharacterAcquaintanceController>(), theKey, aStrayLetter},
        {"KeyAcquaintance", mr, twoTasks(QStringLiteral("Escape"), QStringLiteral("Escape")),
            made<KeyAcquaintanceController>(),
            [](const SubTaskTableData&, const QString&) { return std::vector<Stroke> {{LogicalKeys::escape}}; },
            aStrayLetter},
        {"CharacterEditingAcquaintance", mr, twoTasks(k, l), made<CharacterEditingAcquaintanceController>(), theKey,
            aStrayLetter},
        {"CharacterNavigationAcquaintance", mr, twoTasks(k, l), made<CharacterNavigationAcquaintanceController>(), theKey,
            aStrayLetter},
        {"NavigationAcquaintance", mr, twoTasks(k, l), made<NavigationAcquaintanceController>(), theKey, aStrayLetter,
            false, 0, true},
        {"WordNavigationAcquaintance", mr, twoTasks(k, l), made<WordNavigationAcquaintanceController>(), theKey,
            aStrayLetter},
        {"Help", mr, twoTasks(k, l), made<HelpController>(), theKey, aStrayLetter},
        {"WordTest", enMr, twoTasks(QStringLiteral("cat"), QStringLiteral("dog")), made<WordTestController>(),
            typedThenEnter, aStrayLetterThenEnter, true},
        {"CharacterTest", enMr, twoTasks(k, l), made<CharacterTestController>(), typedThenEnter, aStrayLetterThenEnter,
            true},
        {"SentenceTest", enMr, twoTasks(QStringLiteral("a cat"), QStringLiteral("a dog")), made<SentenceTestController>(),
            typedThenEnter, aStrayLetterThenEnter, true},
        {"CharacterEditingTest", enMr, twoTasks(QStringLiteral("cat"), QStringLiteral("cat"), QStringLiteral("cat")),
            made<CharacterEditingTestController>(), enterOnly, aStrayLetterThenEnter, true},
        {"WordEditingTest", enMr, twoTasks(QStringLiteral("a cat"), QStringLiteral("a cat"), QStringLiteral("a cat")),
            made<WordEditingTestController>(), enterOnly, aStrayLetterThenEnter, true},
        {"LineEditingTest", enMr, twoTasks(QStringLiteral("ab | cd"), QStringLiteral("ab | cd"), QStringLiteral("ab|cd")),
            made<LineEditingTestController>(), enterOnly, aStrayLetterThenEnter, true},
        {"CharacterNavigationTest", enMr, cursorTasks(QStringLiteral("abcd"), 0, 2), made<CharacterNavigationTestController>(),
            rightArrowsThenEnter, enterOnly, true},
        {"WordNavigationTest", enMr, cursorTasks(QStringLiteral("ab cd ef"), 0, 3), made<WordNavigationTestController>(),
            rightArrowsThenEnter, enterOnly, true},
        {"LineNavigationTest", enMr, cursorTasks(QStringLiteral("ab|cd"), 0, 1), made<LineNavigationTestController>(),
            rightArrowsThenEnter, enterOnly, true},
    };
    return all;
}

// ---------------------------------------------------------------- one lesson screen under test

// The lesson screen as the program shows it: its key handler on the keyboard while the lesson
// wants it, the answer field taking its keys after the lesson has seen them go down.
class LessonOnScreen final : public ScreenOnTest {
public:
    LessonOnScreen(FakePlatform& fake, const Family& family, const UseCases& useCases, const QString& lastSubTask,
        std::function<int()> completedRows)
        : ScreenOnTest(fake)
        , family_(family)
        , lastSubTask_(lastSubTask)
        , completedRows_(std::move(completedRows))
    {
        previousSink_ = Log::setSink([this](const QString& line) {
            if (line == QLatin1String("work executed"))
                noteJudged();
            if (previousSink_)
                previousSink_(line);
        });
        controller = family.make(useCases);
        field_ = dynamic_cast<FieldLessonController*>(controller.get());
        KeyboardHub& keyboard = *Platform::current().keyboard;
        controller->startKeyboardListener = [this, &keyboard] {
            keyboard.removeHandler(&keysOwner_);
            keyboard.addHandler(&keysOwner_, [this](const KeyEvent& event) { return onKey(event); });
        };
        controller->stopKeyboardListener = [this, &keyboard] { keyboard.removeHandler(&keysOwner_); };
        controller->startKeyboardListener();
        QObject::connect(controller.get(), &LessonRunner::viewStateChanged, &keysOwner_, [this] { noteSubTask(); });
        noteSubTask();
    }
    ~LessonOnScreen() override
    {
        controller.reset();
        Log::setSink(previousSink_);
    }

    // The strokes that answer the sub-task shown.
    std::vector<Stroke> strokesFor(const Answer& answer) const
    {
        const std::optional<SubTaskTableData>& subTask = controller->viewState().subTask;
        return subTask ? answer(*subTask, family_.courseLanguage) : std::vector<Stroke> {};
    }

    QString currentStep() const override
    {
        const LessonViewState& state = controller->viewState();
        if (!state.subTask)
            return QStringLiteral("none");
        return state.subTask->serverId + u'/' + QString::number(controller->counters().reinforcementRound);
    }
    bool isOnScreen() const override { return Platform::current().keyboard->hasHandler(&keysOwner_); }
    bool hasKeys() const override { return isOnScreen(); }
    bool heardCurrentInFull() const override
    {
        const std::optional<SubTaskTableData>& subTask = controller->viewState().subTask;
        return subTask && !subTask->instruction.isEmpty() && endedSinceWatch(subTask->instruction, subTask->instructionAudio);
    }
    std::vector<Stroke> rightAnswer() const override { return strokesFor(family_.right); }
    std::vector<Stroke> wrongAnswer() const override { return strokesFor(family_.wrong); }
    bool repeatsOnF6() const override
    {
        return controller->traits().shortcutKeys == ShortcutKeys::all && !InputFlags::isKeyboardBlocked();
    }
    bool isInstruction(const QString& line) const override
    {
        static const QRegularExpression instruction(QStringLiteral("^(say .*\"(Task |Type )|play .*/(task|type)\\d+\\.mp3$)"));
        return instruction.match(line).hasMatch();
    }
    bool waitsOnTheLearner() const override { return owesNothing(false); }
    bool owesNothing(bool cutInstructionOwed) const override
    {
        if (isSomethingHeard() || isSomethingUp() || InputFlags::isKeyboardBlocked())
            return false;
        const std::optional<WaitPoint> waiting = controller->continuation().waitingFor();
        if (!waiting)
            return true;
        // Nothing plays: an instruction waited for was cut.
        const bool cutInstruction = *waiting == WaitPoint::taskInstruction || *waiting == WaitPoint::subTaskInstruction
            || *waiting == WaitPoint::reinforcementMessage;
        return cutInstruction && !cutInstructionOwed;
    }
    bool isIdlePrompt(const QString& line) const override
    {
        return std::any_of(Constants::listOfObjectiveMsg.begin(), Constants::listOfObjectiveMsg.end(),
            [&](const QString& prompt) { return line.startsWith(QLatin1String("say ")) && line.endsWith(u'"' + prompt + u'"'); });
    }
    bool reachedTheEnd() const override { return shownSubTasks.contains(lastSubTask_); }
    int completedRows() const override { return completedRows_(); }
    AnswerFieldModel* field() { return field_ ? &field_->textEditingController() : nullptr; }

    std::unique_ptr<LessonRunner> controller;
    // Every sub-task shown so far.
    QSet<QString> shownSubTasks;

private:
    bool onKey(const KeyEvent& event)
    {
        const bool handled = controller->onKeyPressedByUser(event);
        if (event.isDown() && field_)
            field_->textEditingController().applyKeyDown(event);
        return handled;
    }
    void noteSubTask()
    {
        if (controller && controller->viewState().subTask)
            shownSubTasks.insert(controller->viewState().subTask->serverId);
    }

    const Family& family_;
    const QString lastSubTask_;
    const std::function<int()> completedRows_;
    Log::Sink previousSink_;
    QObject keysOwner_;
    FieldLessonController* field_ = nullptr;
};

// ---------------------------------------------------------------- the walk

// What the learner does: listens to the instructions and an idle prompt, presses a lone F12 (its
// judging waits 2 s), answers wrong until the human-help notice comes (and closes it), then
// answers right until the lesson ends. The tests take one answer per sub-task.
std::vector<WalkStep> walk(const LessonOnScreen& run, const Family& family)
{
    const auto right = [&run, &family] { return run.strokesFor(family.right); };
    const auto wrong = [&run, &family] { return run.strokesFor(family.wrong); };
    std::vector<WalkStep> steps {
        {25'000, "a lone F12", [] { return std::vector<Stroke> {function(12)}; }},
    };
    if (family.answeredOnce) {
        steps.push_back({5000, "a right answer", right});
        steps.push_back({9000, "a wrong answer", wrong});
        steps.push_back({9000, "a right answer", right});
        steps.push_back({9000, "the end"});
        return steps;
    }
    steps.push_back({5000, "a wrong answer", wrong});
    steps.push_back({5000, "a wrong answer", wrong});
    steps.push_back({7000, "a wrong answer", wrong});
    steps.push_back({3000, "the notice closed"});
    steps.push_back({3000, "a wrong answer", wrong});
    steps.push_back({3000, "the notice closed"});
    for (int i = 0; i < 3 + family.reinforcementRounds; ++i)
        steps.push_back({5000, "a right answer", right});
    steps.push_back({10'000, "the end"});
    return steps;
}

// The lesson's interruptions over the shared ones: the keys around the help keys' return, a key
// held across a covering screen.
void addLessonInterruptions(std::vector<Interruption>& all, FakePlatform& fake)
{
    // F1, and back from the help keys 1.5 s later; returns whether they opened.
    const auto helpKeysAndBack = [&fake](LessonOnScreen& run) {
        run.press(function(1));
        if (!fake.dialogs.areHelpKeysOpen())
            return false;
        run.advance(1500);
        fake.dialogs.returnFromHelpKeys();
        return true;
    };
    // Enter held across a covering screen and released once the lesson has its keys again: the
    // lesson never saw it go down.
    const auto heldAcross = [](LessonOnScreen& run, const std::function<bool()>& cover, qint64 keysBackMs) {
        run.pressOnly({enterKey});
        const bool covered = cover();
        if (covered)
            run.advance(keysBackMs + 100);
        const size_t judgedBefore = run.judged.size();
        run.releaseOnly({enterKey});
        run.advance(500);
        if (covered && run.judged.size() > judgedBefore)
            run.faults << QStringLiteral("a key pressed before the covering screen is judged at its release after it");
    };
    // A key that judges nothing between the keys' return and the instructions': where the keys
    // come back after the instructions began, Control would silence them as any key does.
    all.push_back({"F1, back, and Control before the instructions again",
        [helpKeysAndBack](ScreenOnTest& screen) {
            auto& run = static_cast<LessonOnScreen&>(screen);
            const LessonRunnerTraits& traits = run.controller->traits();
            if (!helpKeysAndBack(run))
                return;
            run.advance(traits.helpReturnKeyboardMs);
            if (traits.helpReturnKeyboardMs < traits.helpReturnRepeatMs)
                run.press({LogicalKeys::controlLeft});
        },
        1, 1, true});
    all.push_back({"F1, back, and F6 once the keys are back",
        [helpKeysAndBack](ScreenOnTest& screen) {
            auto& run = static_cast<LessonOnScreen&>(screen);
            if (helpKeysAndBack(run))
                run.advance(run.controller->traits().helpReturnKeyboardMs);
            run.press(function(6));
        },
        1, 2, true});
    all.push_back({"Enter held over F1 and back",
        [helpKeysAndBack, heldAcross](ScreenOnTest& screen) {
            auto& run = static_cast<LessonOnScreen&>(screen);
            heldAcross(run, [&] { return helpKeysAndBack(run); }, run.controller->traits().helpReturnKeyboardMs);
        },
        2, 2, true});
    all.push_back({"Enter held over F10 and back from the list",
        [&fake, heldAcross](ScreenOnTest& screen) {
            auto& run = static_cast<LessonOnScreen&>(screen);
            heldAcross(run,
                [&] {
                    run.press(function(10));
                    if (!run.isCovered())
                        return false;
                    run.advance(1500);
                    fake.navigator.pop(QVariant(ShortcutKeyImplementation::exitFromListResult));
                    return true;
                },
                1000);
        },
        2, 2, true});
}

} // namespace

// ---------------------------------------------------------------- the matrix

// How the lesson's own texts reach the learner: spoken from the text, or played from recordings
// (a recording's end, not an utterance's, carries the lesson on, and a key does not cut it short).
enum class Voice { spoken, recorded };

namespace {

// A row of the matrix: a family, spoken or recorded, and, for the keys after asking again, the
// way of asking (an index into waysOfAskingAgain()).
struct FamilyRun {
    size_t family;
    Voice voice;
    std::optional<size_t> askingAgain {};
};

std::vector<FamilyRun> familyRuns()
{
    std::vector<FamilyRun> runs;
    for (size_t i = 0; i < families().size(); ++i)
        for (const Voice voice : {Voice::spoken, Voice::recorded})
            runs.push_back({i, voice});
    return runs;
}

// The lessons have every way of asking again: the two lists, the help keys and F6.
const char* const askingAgainTags[] {"GamesList", "TestsList", "HelpKeys", "F6"};

std::vector<FamilyRun> familyRunsAskingAgain()
{
    std::vector<FamilyRun> runs;
    for (const FamilyRun& run : familyRuns())
        for (size_t way = 0; way < std::size(askingAgainTags); ++way)
            runs.push_back({run.family, run.voice, way});
    return runs;
}

std::string nameOf(const FamilyRun& run)
{
    return std::string(families().at(run.family).name) + (run.voice == Voice::recorded ? "_Recorded" : "_Spoken")
        + (run.askingAgain ? std::string("_") + askingAgainTags[*run.askingAgain] : std::string());
}

void PrintTo(const FamilyRun& run, std::ostream* out)
{
    *out << nameOf(run);
}

} // namespace

class InterruptionMatrix : public LessonRunnerTest<LessonRunner>,
                           public ::testing::WithParamInterface<FamilyRun> {
protected:
    InterruptionMatrix()
    {
        const Family& f = family();
        Constants::reinforcementCount = f.reinforcementRounds;
        Constants::initialText = {QStringLiteral("Once more")};
        Constants::initialAudio = {};
        Constants::finalText = {QStringLiteral("Last time")};
        Constants::finalAudio = {};
        Constants::otherMasterCharactersTableData.clear();
        rowsCourseLanguage = f.courseLanguage;
        local.setCourseLanguage(f.courseLanguage);
        int task = 0;
        int subTask = 0;
        for (const TaskRows& rows : f.tasks) {
            ++task;
            const QString taskId = QString::number(3800 + task);
            insertTask({.id = taskId, .subLessonId = QStringLiteral("1801"), .number = task,
                .preloadedText = rows.preloadedText, .reinforcement = rows.reinforcement,
                .instructionAudio = recording(Constants::getTaskInstructionsFilePath(), QStringLiteral("task") + taskId)});
            for (const SubTaskRows& row : rows.subTasks) {
                ++subTask;
                const QString id = QString::number(4800 + subTask);
                insertSubTask({.id = id, .taskId = taskId, .expected = row.expected,
                    .number = subTask, .startingCursorPos = row.startingCursor,
                    .expectedCursorPos = row.expectedCursor, .keystrokesCount = row.keystrokes,
                    .instructionAudio = recording(Constants::getSubTaskInstructionsFilePath(), QStringLiteral("type") + id),
                    .infoSuccessAudio = recording(Constants::getInfoSuccessAudioFilePath(), QStringLiteral("good") + id)});
                lastSubTask_ = id;
            }
        }
        subLessonSuccessAudio_ = recording(Constants::getPathForInfoSuccessAudioOfSublesson(), QStringLiteral("done"));
    }
    bool recorded() const { return GetParam().voice == Voice::recorded; }
    // The name of a recording written into the folder when the texts are recorded, else "null".
    QString recording(const QString& folder, const QString& name) const
    {
        if (!recorded())
            return QStringLiteral("null");
        writeFile(folder, name + QStringLiteral(".mp3"));
        return name + QStringLiteral(".mp3");
    }
    ~InterruptionMatrix() override { Constants::otherMasterCharactersTableData.clear(); }

    const Family& family() const { return families().at(GetParam().family); }

    // Everything a run begins with: the lesson of sub-lesson 1801, the first of two.
    std::unique_ptr<LessonOnScreen> open()
    {
        fake().transcript.clear();
        InputFlags::reset();
        Constants::subLessonList = {subLesson(QStringLiteral("1801")), subLesson(QStringLiteral("1802"))};
        for (SubLessonTableData& row : Constants::subLessonList)
            row.infoSuccessAudio = subLessonSuccessAudio_;
        Constants::currentSubLessonIndex = 0;
        Constants::navigationState = NavigationState::before_f10_f11;
        Constants::testMarksObtained = 0;
        Constants::testTotalMarks = 0;
        // Each run begins on a sub-lesson nobody has finished.
        db().customStatement(QStringLiteral("DELETE FROM user_progress_table"), {});
        return std::make_unique<LessonOnScreen>(fake(), family(), local.useCases(), lastSubTask_, [this] { return completedRows(); });
    }
    void close()
    {
        // What the lesson left open closes without reaching anybody.
        fake().dialogs.returnFromHelpKeys();
        fake().dialogs.closeHumanHelpNotice(false);
        while (!fake().navigator.routeStack().isEmpty()
            && fake().navigator.routeStack().last() == ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName)
            fake().navigator.pop(QVariant());
        InputFlags::reset();
    }

    // Plays the walk up to `until` ms after the start; returns when the walk last pressed a key.
    qint64 play(LessonOnScreen& run, qint64 until) { return playWalk(fake(), run, walk(run, family()), until); }

    // The rows that say the lesson's sub-lesson is completed.
    int completedRows()
    {
        const auto rows = db().getProgressOfCurrentUser();
        return int(std::count_if(rows.begin(), rows.end(), [](const auto& row) {
            return row.sublesson_id == QLatin1String("1801") && row.status == QLatin1String("completed");
        }));
    }

    // What the lesson allows after the interruption; judgingUnderWay tells the check after it
    // whether a judgement was under way when it came.
    Allowance allowanceFor(LessonOnScreen& run, const Interruption& interruption, qint64 sinceLastWalkKeyMs)
    {
        judgingUnderWay = InputFlags::isEvaluationRunning() || !fake().dialogs.feedbackPicture().isEmpty()
            || fake().dialogs.isHumanHelpNoticeOpen();
        const LessonRunnerTraits& traits = run.controller->traits();
        Allowance allowance;
        // The walk's own last key may still be waiting for its judging (2 s for F12); after asking
        // again, each stroke of the key may be judged, and the request's own key where it was refused.
        allowance.judgings = (interruption.keyAfter ? int(interruption.keyAfter(run).size()) + 1
                                     : interruption.answers ? int(run.strokesFor(family().right).size())
                                     : traits.shortcutKeys == ShortcutKeys::all ? interruption.judgeable
                                                                                : interruption.releases)
            + (sinceLastWalkKeyMs <= 2000 ? 1 : 0);
        // Shift+F2 skips, at once or once a judgement under way has ended.
        allowance.completedRow = interruption.name == shiftF2Name && traits.shiftF2Skips
            && traits.shortcutKeys != ShortcutKeys::none;
        // The lesson's own timings after an interruption: the return's repeat, a judgement under
        // way (its sound, the dialog's delay and sound, the success message), the instructions (a
        // reinforcement message, the task's, the sub-task's), a margin.
        const qint64 soundMs = std::max(fake().speech.speechDurationMs, fake().audio.playDurationMs) + 50;
        allowance.heardWithinMs = std::max(traits.helpReturnRepeatMs, 1000) + traits.rightDialogDelayMs.value_or(0)
            + 1000 + 3 * soundMs + traits.instructionsDelayMs + 3 * soundMs + 1000;
        // The idle prompt's replay 2 s after it, then the instructions.
        allowance.afterIdlePromptMs = 2000 + traits.instructionsDelayMs + 2 * soundMs + 1000;
        return allowance;
    }

    QString lastSubTask_;
    QString subLessonSuccessAudio_;
    bool judgingUnderWay = false;
};

TEST_P(InterruptionMatrix, everyInterruptionInEveryWaitLeavesTheLessonGoingOn)
{
    std::vector<Interruption> all = interruptions(fake());
    all.push_back({"the right answer",
        [this](ScreenOnTest& screen) {
            auto& run = static_cast<LessonOnScreen&>(screen);
            for (const Stroke& stroke : run.strokesFor(family().right)) {
                run.press(stroke);
                run.advance(strokeGapMs);
            }
        },
        0, 0, false, true});
    addLessonInterruptions(all, fake());

    runMatrix<LessonOnScreen>(fake(),
        {QString::fromLatin1(family().name), [this] { return open(); },
            [this](LessonOnScreen& run) { return walk(run, family()); }, [this] { close(); },
            [this](LessonOnScreen& run, const Interruption& interruption, qint64 sinceLastWalkKeyMs) {
                return allowanceFor(run, interruption, sinceLastWalkKeyMs);
            },
            [this](LessonOnScreen& run, const Interruption& interruption, const Watched& watched, const Fail& fail) {
                // A letter typed while a judgement's dialog is open goes with the judged answer: unheard.
                if (run.field() && interruption.name == letterName && judgingUnderWay
                    && !watched.movedOn && watched.lines.contains(QStringLiteral("say en-US 0.3 \"x\""))
                    && !run.field()->text().contains(u'x'))
                    fail(QStringLiteral("the typed letter is heard but is no longer in the field"));
            }},
        all);
}

INSTANTIATE_TEST_SUITE_P(Families, InterruptionMatrix, ::testing::ValuesIn(familyRuns()),
    [](const ::testing::TestParamInfo<FamilyRun>& info) { return nameOf(info.param); });

// The same families and waits; in each wait the learner asks for the instruction again (one way per
// row of the suite) and then presses each class of key at each moment after it, as the family's own
// timings place them.
class KeysAfterAskingAgainMatrix : public InterruptionMatrix {};

TEST_P(KeysAfterAskingAgainMatrix, everyKeyAtEveryMomentLeavesTheInstructionHeard)
{
    const AskingAgain way = waysOfAskingAgain(fake(), true).at(*GetParam().askingAgain);
    runMatrix<LessonOnScreen>(fake(),
        {QString::fromLatin1(family().name), [this] { return open(); },
            [this](LessonOnScreen& run) { return walk(run, family()); }, [this] { close(); },
            [this](LessonOnScreen& run, const Interruption& interruption, qint64 sinceLastWalkKeyMs) {
                return allowanceFor(run, interruption, sinceLastWalkKeyMs);
            }},
        keysAfterAskingAgain(way));
}

INSTANTIATE_TEST_SUITE_P(Families, KeysAfterAskingAgainMatrix, ::testing::ValuesIn(familyRunsAskingAgain()),
    [](const ::testing::TestParamInfo<FamilyRun>& info) { return nameOf(info.param); });

// ---------------------------------------------------------------- exploring

namespace {

// The key id of a judged key's code ("S97" -> 97).
std::optional<quint64> keyIdOf(const QString& code)
{
    QString id = code;
    while (id.startsWith(u'S') || id.startsWith(u'C'))
        id = id.mid(1);
    bool ok = false;
    const quint64 key = id.toULongLong(&ok);
    return ok ? std::optional<quint64>(key) : std::nullopt;
}

// A lesson family under the key explorer, on the matrix's rows and fixture.
class ExploredLesson final : public key_explorer::ExploredScreen {
public:
    ExploredLesson(std::function<std::unique_ptr<LessonOnScreen>()> open, std::function<void()> close,
        std::function<Allowance(LessonOnScreen&)> allowance, bool takesDoubleF4)
        : open_(std::move(open))
        , close_(std::move(close))
        , allowance_(std::move(allowance))
        , takesDoubleF4_(takesDoubleF4)
    {
    }

    std::unique_ptr<ScreenOnTest> open() override { return open_(); }
    void close() override { close_(); }
    // Its keys go under the help keys and while another window has them: it has left once it let
    // its sound go.
    bool hasLeft(ScreenOnTest& screen) const override { return lesson(screen).controller->sound().isReleased(); }
    qint64 silenceBoundMs(ScreenOnTest& screen) const override
    {
        // The idle prompt after the lesson's idle interval, what a judgement and the instructions take.
        return Constants::idleScenarioInterval * 1000 + allowance_(lesson(screen)).heardWithinMs;
    }
    bool mayStayQuiet(ScreenOnTest& screen) const override
    {
        return lesson(screen).controller->counters().idleMessagesPlayed >= Constants::idleScenarioCount;
    }
    bool takesAnswers(ScreenOnTest& screen) const override { return lesson(screen).controller->isTakingAnswers(); }
    std::optional<quint64> lastJudgedKey(ScreenOnTest& screen) const override
    {
        return keyIdOf(lesson(screen).controller->judgedKeyCode());
    }
    key_explorer::Commands commands(ScreenOnTest& screen) const override
    {
        const LessonRunnerTraits& traits = lesson(screen).controller->traits();
        const bool all = traits.shortcutKeys == ShortcutKeys::all;
        // A double F4 is an answer where the lesson asks for two presses.
        const bool f4Leaves = all && !traits.everyDoublePressIsAnswer && !takesDoubleF4_
            && traits.doublePressAnswerKey != QString::number(LogicalKeys::function(4));
        return {all, all, false, f4Leaves};
    }
    qint64 heardWithinMs(ScreenOnTest& screen) const override
    {
        return allowance_(lesson(screen)).heardWithinMs + allowance_(lesson(screen)).afterIdlePromptMs;
    }

private:
    static LessonOnScreen& lesson(ScreenOnTest& screen) { return static_cast<LessonOnScreen&>(screen); }

    std::function<std::unique_ptr<LessonOnScreen>()> open_;
    std::function<void()> close_;
    std::function<Allowance(LessonOnScreen&)> allowance_;
    const bool takesDoubleF4_;
};

} // namespace

// Every family, spoken and recorded, through generated key streams.
class KeyExplorer : public InterruptionMatrix {
protected:
    ExploredLesson explored()
    {
        return ExploredLesson([this] { return open(); }, [this] { close(); },
            [this](LessonOnScreen& run) { return allowanceFor(run, interruptions(fake()).front(), 100'000); },
            family().takesDoubleF4);
    }
};

TEST_P(KeyExplorer, everyKeyStreamKeepsTheKeyRule)
{
    ExploredLesson lesson = explored();
    key_explorer::explore(fake(), lesson, nameOf(GetParam()), 61, key_explorer::streamsPerScreen());
}

namespace {

using key_explorer::Event;
using key_explorer::Key;

// Streams that once broke the key rule on a family, kept as they were shrunk.
struct KeptStream {
    std::string family;
    std::string what;
    key_explorer::Stream stream;
};

// The answer pressed while the instruction is heard again after the help keys, released once the
// keys are back.
const key_explorer::Stream answerOverTheReturn {
    {Event::Kind::press, Key::f1, Key::menu, 126, 1604}, {Event::Kind::press, Key::rightAnswer, Key::escape, 210, 1441}};
// F7 spells the word and Enter is rolled over it (the whole stream: shrunk, it passes alone).
const key_explorer::Stream spellingUnderTheSuccess {{Event::Kind::press, Key::f8, Key::rightAnswer, 59, 1084},
    {Event::Kind::press, Key::f5, Key::rightAnswer, 113, 3487}, {Event::Kind::press, Key::f11, Key::escape, 136, 135},
    {Event::Kind::press, Key::left, Key::wrongAnswer, 166, 9110}, {Event::Kind::roll, Key::f7, Key::rightAnswer, 91, 1464},
    {Event::Kind::press, Key::tab, Key::rightAnswer, 45, 4770}, {Event::Kind::roll, Key::rightAnswer, Key::f10, 48, 246},
    {Event::Kind::wait, Key::wrongAnswer, Key::shift, 489, 69}, {Event::Kind::press, Key::escape, Key::control, 115, 1413},
    {Event::Kind::hold, Key::wrongAnswer, Key::rightAnswer, 1029, 404}, {Event::Kind::press, Key::altRight, Key::f5, 215, 12067},
    {Event::Kind::roll, Key::f9, Key::f11, 140, 4319}};

const std::vector<KeptStream> keptStreams {
    {"CharacterEditingPractice_Spoken", "a right key held after a right key while its sound carries the lesson on: X11's repeats are no time of silence",
        {{Event::Kind::press, Key::rightAnswer, Key::f10, 44, 1465}, {Event::Kind::hold, Key::rightAnswer, Key::tab, 1718, 1017}}},
    {"CharacterPractice_Spoken", "a lone Shift before the instructions, another window while its warning is said: the return says the task",
        {{Event::Kind::press, Key::shift, Key::wrongAnswer, 65, 2255}, {Event::Kind::away, Key::f1, Key::backspace, 5524, 3160}}},
    {"CharacterPractice_Spoken", "the right key pressed before the keys are back from the help keys and released after: no key of the lesson",
        {{Event::Kind::press, Key::down, Key::tab, 166, 368}, {Event::Kind::press, Key::rightAnswer, Key::right, 91, 496},
            {Event::Kind::press, Key::left, Key::right, 186, 251}, {Event::Kind::press, Key::f1, Key::menu, 126, 1604},
            {Event::Kind::press, Key::rightAnswer, Key::escape, 210, 1441}}},
    {"NavigationAcquaintance_Spoken", "a double F4 during the first instruction: the lesson's own key, it stays",
        {{Event::Kind::doublePress, Key::f4, Key::rightAnswer, 167, 671}}},
    {"CharacterTest_Spoken", "the answer pressed while the instruction is heard again after the help keys, released once the keys are back",
        answerOverTheReturn},
    {"CharacterTest_Recorded", "the answer pressed while the instruction is heard again after the help keys, released once the keys are back",
        answerOverTheReturn},
    {"LineNavigationTest_Spoken", "the answer pressed while the instruction is heard again after the help keys, released once the keys are back",
        answerOverTheReturn},
    {"LineNavigationTest_Recorded", "the answer pressed while the instruction is heard again after the help keys, released once the keys are back",
        answerOverTheReturn},
    {"WordTest_Recorded", "F7 spells the word, Enter rolled over it: the success recording cuts the spelling",
        spellingUnderTheSuccess},
    {"SentenceTest_Recorded", "F7 spells the word, Enter rolled over it: the success recording cuts the spelling",
        spellingUnderTheSuccess},
    {"KeyAcquaintance_Spoken", "another window while the success is said, back before it ends: the next key is judged",
        {{Event::Kind::press, Key::escape, Key::f2, 215, 167}, {Event::Kind::doublePress, Key::enter, Key::up, 162, 181},
            {Event::Kind::roll, Key::right, Key::space, 201, 1396}, {Event::Kind::away, Key::altLeft, Key::up, 1494, 1255},
            {Event::Kind::press, Key::wrongAnswer, Key::capsLock, 153, 5730}}},
    {"KeyAcquaintance_Recorded", "another window while the success is said, back before it ends: the next key is judged",
        {{Event::Kind::press, Key::escape, Key::f2, 215, 167}, {Event::Kind::doublePress, Key::enter, Key::up, 162, 181},
            {Event::Kind::roll, Key::right, Key::space, 201, 1396}, {Event::Kind::away, Key::altLeft, Key::up, 1494, 1255},
            {Event::Kind::press, Key::wrongAnswer, Key::capsLock, 153, 5730}}},
    {"WordPracticeWithSteps_Spoken", "the key step's Tab held from its judgement into the word step, which only Enter answers",
        {{Event::Kind::press, Key::rightAnswer, Key::capsLock, 63, 413}, {Event::Kind::press, Key::rightAnswer, Key::rightAnswer, 76, 740},
            {Event::Kind::hold, Key::rightAnswer, Key::escape, 1998, 1412}}},
};

// Streams kept on several families: each on the families and voices it broke the rule on.
struct KeptOnFamilies {
    std::vector<const char*> runs;
    const char* what;
    key_explorer::Stream stream;
};

const std::vector<KeptOnFamilies> keptOnFamilies {
    // The alert's voice takes the place of the judged character, whose end the lesson waited for.
    {{"CharacterPractice_Spoken", "CharacterPractice_Recorded", "CharacterWithoutKanaMatraPractice_Spoken",
         "CharacterWithoutKanaMatraPractice_Recorded", "CharacterAcquaintance_Spoken", "CharacterAcquaintance_Recorded"},
        "an alert of another part while the judged character is said: the keys blocked for good in silence",
        {{Event::Kind::press, Key::super, Key::wrongAnswer, 104, 309}, {Event::Kind::press, Key::rightAnswer, Key::altLeft, 125, 434},
            {Event::Kind::press, Key::rightAnswer, Key::f10, 44, 1465}, {Event::Kind::dialog, Key::enter, Key::enter, 867, 1401}}},
    // F10 while a wrong answer's dialog holds the keys, F4 twice under the human-help notice.
    {{"CharacterPractice_Spoken", "CharacterPractice_Recorded", "CharacterWithoutKanaMatraPractice_Spoken",
         "CharacterWithoutKanaMatraPractice_Recorded", "WordPracticeWithSteps_Spoken", "WordPracticeWithSteps_Recorded",
         "CharacterAcquaintance_Spoken", "CharacterAcquaintance_Recorded", "CharacterEditingAcquaintance_Spoken",
         "CharacterEditingAcquaintance_Recorded", "CharacterNavigationAcquaintance_Spoken", "CharacterNavigationAcquaintance_Recorded"},
        "F10 and then F4 twice waiting for the keys: the games list opened first and the leaving was lost",
        {{Event::Kind::burst, Key::wrongAnswer, Key::insert, 6, 3133}, {Event::Kind::press, Key::f10, Key::f12, 171, 998},
            {Event::Kind::doublePress, Key::f4, Key::rightAnswer, 115, 118}}},
    // F10 while a right answer is judged, F4 twice as the keys come free.
    {{"WordPracticeReinforcement_Spoken", "WordPracticeReinforcement_Recorded"},
        "F10 waiting for the keys, carried out between the two presses of F4",
        {{Event::Kind::press, Key::rightAnswer, Key::altLeft, 125, 434}, {Event::Kind::press, Key::f10, Key::capsLock, 137, 242},
            {Event::Kind::press, Key::rightAnswer, Key::f10, 44, 1465}, {Event::Kind::doublePress, Key::f4, Key::f5, 123, 3746}}},
    // The rows below: an alert after a line the lesson says slower (a character, a short word),
    // said at that rate, not in the dialogs' own voice.
    {{"CharacterEditingPractice_Spoken", "CharacterNavigationPractice_Recorded", "CharacterNavigationPractice_Spoken",
         "LineNavigationPractice_Recorded", "LineNavigationPractice_Spoken"},
        "an alert after a short line is said at its rate",
        {{Event::Kind::press, Key::f10, Key::f12, 171, 998},
            {Event::Kind::press, Key::wrongAnswer, Key::rightAnswer, 239, 1447},
            {Event::Kind::press, Key::rightAnswer, Key::backspace, 159, 4306},
            {Event::Kind::press, Key::backspace, Key::enter, 196, 469},
            {Event::Kind::press, Key::rightAnswer, Key::control, 160, 1291},
            {Event::Kind::dialog, Key::enter, Key::enter, 3195, 1175}}},
    {{"CharacterEditingAcquaintance_Recorded", "CharacterEditingAcquaintance_Spoken", "CharacterEditingPractice_Recorded",
         "CharacterEditingPractice_Spoken", "CharacterNavigationAcquaintance_Recorded",
         "CharacterNavigationAcquaintance_Spoken", "CharacterNavigationPractice_Recorded",
         "CharacterNavigationPractice_Spoken", "Help_Recorded", "Help_Spoken", "LineNavigationPractice_Recorded",
         "LineNavigationPractice_Spoken", "NavigationAcquaintance_Recorded", "NavigationAcquaintance_Spoken",
         "WordNavigationAcquaintance_Recorded", "WordNavigationAcquaintance_Spoken"},
        "an alert after a short line is said at its rate",
        {{Event::Kind::press, Key::rightAnswer, Key::rightAnswer, 90, 399},
            {Event::Kind::dialog, Key::escape, Key::enter, 4750, 1111}}},
    {{"CharacterEditingPractice_Recorded", "Help_Recorded", "WordNavigationAcquaintance_Recorded"},
        "an alert after a short line is said at its rate",
        {{Event::Kind::press, Key::rightAnswer, Key::control, 160, 1291},
            {Event::Kind::dialog, Key::enter, Key::enter, 3195, 1175}}},
    {{"WordNavigationAcquaintance_Recorded", "WordNavigationAcquaintance_Spoken", "WordPracticeReinforcement_Recorded",
         "WordPracticeReinforcement_Spoken", "WordPractice_Recorded", "WordPractice_Spoken"},
        "an alert after a short line is said at its rate",
        {{Event::Kind::press, Key::rightAnswer, Key::f7, 40, 189},
            {Event::Kind::dialog, Key::escape, Key::escape, 4473, 4475}}},
    {{"WordPracticeWithSteps_Recorded"},
        "an alert after a short line is said at its rate",
        {{Event::Kind::doublePress, Key::rightAnswer, Key::altLeft, 166, 1314},
            {Event::Kind::dialog, Key::wrongAnswer, Key::enter, 5056, 2053},
            {Event::Kind::press, Key::rightAnswer, Key::f7, 40, 189},
            {Event::Kind::dialog, Key::escape, Key::escape, 4473, 4475}}},
    {{"SentencePractice_Recorded", "SentencePractice_Spoken"},
        "an alert after a short line is said at its rate",
        {{Event::Kind::hold, Key::wrongAnswer, Key::altRight, 1816, 243},
            {Event::Kind::press, Key::rightAnswer, Key::rightAnswer, 220, 983},
            {Event::Kind::press, Key::space, Key::wrongAnswer, 158, 664},
            {Event::Kind::press, Key::escape, Key::escape, 83, 816},
            {Event::Kind::press, Key::wrongAnswer, Key::menu, 116, 1499},
            {Event::Kind::dialog, Key::wrongAnswer, Key::enter, 5056, 2053}}},
    {{"NavigationAcquaintance_Recorded"},
        "an alert after a short line is said at its rate",
        {{Event::Kind::press, Key::rightAnswer, Key::altLeft, 125, 434},
            {Event::Kind::dialog, Key::enter, Key::enter, 867, 1401}}},
    {{"Help_Spoken", "WordNavigationAcquaintance_Spoken"},
        "an alert after a short line is said at its rate",
        {{Event::Kind::press, Key::rightAnswer, Key::backspace, 159, 4306},
            {Event::Kind::press, Key::backspace, Key::enter, 196, 469},
            {Event::Kind::press, Key::rightAnswer, Key::control, 160, 1291},
            {Event::Kind::dialog, Key::enter, Key::enter, 3195, 1175}}},
    {{"Help_Recorded", "Help_Spoken"},
        "an alert after a short line is said at its rate",
        {{Event::Kind::press, Key::rightAnswer, Key::altLeft, 125, 434},
            {Event::Kind::doublePress, Key::f4, Key::f5, 123, 3746},
            {Event::Kind::hold, Key::rightAnswer, Key::tab, 1718, 1017},
            {Event::Kind::hold, Key::rightAnswer, Key::f12, 1860, 881},
            {Event::Kind::dialog, Key::enter, Key::enter, 867, 1401}}},
    {{"LineEditingTest_Recorded"},
        "an alert after a short line is said at its rate",
        {{Event::Kind::burst, Key::rightAnswer, Key::down, 3, 382},
            {Event::Kind::dialog, Key::escape, Key::enter, 4750, 1111}}},
};

// Every kept stream with the family run it replays on.
const std::vector<KeptStream>& allKeptStreams()
{
    static const std::vector<KeptStream> all = [] {
        std::vector<KeptStream> kept = keptStreams;
        for (const KeptOnFamilies& row : keptOnFamilies)
            for (const char* run : row.runs)
                kept.push_back({run, row.what, row.stream});
        return kept;
    }();
    return all;
}

std::vector<FamilyRun> keptStreamRuns()
{
    std::vector<FamilyRun> runs;
    for (const FamilyRun& run : familyRuns())
        if (std::any_of(allKeptStreams().begin(), allKeptStreams().end(),
                [&](const KeptStream& k) { return nameOf(run) == k.family; }))
            runs.push_back(run);
    return runs;
}

} // namespace

class KeptKeyStreams : public KeyExplorer {};

TEST_P(KeptKeyStreams, theStreamsThatOnceBrokeTheKeyRuleKeepIt)
{
    ExploredLesson lesson = explored();
    for (const KeptStream& kept : allKeptStreams()) {
        if (nameOf(GetParam()) != kept.family)
            continue;
        SCOPED_TRACE(kept.what);
        key_explorer::replay(fake(), lesson, kept.stream);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, KeptKeyStreams, ::testing::ValuesIn(keptStreamRuns()),
    [](const ::testing::TestParamInfo<FamilyRun>& info) { return nameOf(info.param); });

// Back from another window that took the keyboard while a key's warning was said: the learner
// hears the task they are on, however little of it the key had let them hear.
class WindowBackAfterAWarning : public InterruptionMatrix {};

TEST_P(WindowBackAfterAWarning, theReturnSaysTheTaskTheLearnerIsOn)
{
    struct Moment {
        const char* name;
        qint64 atMs;
    };
    // Before the instructions begin, while the task's is said, once both are heard.
    for (const Moment moment : {Moment {"before the instructions", 0}, Moment {"during the task's instruction", 900},
             Moment {"after the instructions", 8000}}) {
        for (const bool shift : {true, false}) {
            SCOPED_TRACE(std::string(moment.name) + (shift ? ", a lone Shift" : ", a wrong answer"));
            std::unique_ptr<LessonOnScreen> run = open();
            run->advance(moment.atMs);
            const std::vector<Stroke> keys = shift ? std::vector<Stroke> {{LogicalKeys::shiftLeft}} : run->wrongAnswer();
            for (const Stroke& key : keys) {
                run->press(key);
                run->advance(strokeGapMs);
            }
            run->advance(2200);
            fake().windowFocus.setActive(false);
            run->advance(5500);
            fake().transcript.clear();
            run->beginWatch();
            fake().windowFocus.setActive(true);
            run->advance(10'000);
            const QStringList heard = fake().transcript.take();
            EXPECT_TRUE(run->heardCurrentInFull()) << heard.join(u'\n').toStdString();
            EXPECT_FALSE(std::any_of(heard.begin(), heard.end(), [&](const QString& line) { return run->isIdlePrompt(line); }))
                << "the idle prompt, not the return, says the task: " << heard.join(u'\n').toStdString();
            run.reset();
            close();
        }
    }
}

namespace {

std::vector<FamilyRun> familyRunsOf(std::initializer_list<const char*> names)
{
    std::vector<FamilyRun> runs;
    for (const FamilyRun& run : familyRuns())
        if (std::any_of(names.begin(), names.end(), [&](const char* name) { return families().at(run.family).name == std::string(name); }))
            runs.push_back(run);
    return runs;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Families, WindowBackAfterAWarning,
    ::testing::ValuesIn(familyRunsOf({"CharacterPractice", "WordPractice", "CharacterAcquaintance", "Help"})),
    [](const ::testing::TestParamInfo<FamilyRun>& info) { return nameOf(info.param); });

INSTANTIATE_TEST_SUITE_P(Families, KeyExplorer, ::testing::ValuesIn(familyRuns()),
    [](const ::testing::TestParamInfo<FamilyRun>& info) { return nameOf(info.param); });

// A fast typist rolls the keys into the answer field, the instructions heard: each key types its
// character once, in the order pressed, and each typed character is heard once, whole, in that
// order (its text spoken, or its recording played).
class RolledKeys : public InterruptionMatrix {
protected:
    RolledKeys()
    {
        if (!recorded())
            return;
        Constants::otherMasterCharactersTableData = recordedLetters();
        for (const OtherMasterCharactersTableData& row : Constants::otherMasterCharactersTableData)
            writeFile(Constants::getCharacterAudioFilePath(), row.translatedAudio);
    }
};

TEST_P(RolledKeys, eachTypedCharacterIsHeardWholeInTheOrderTyped)
{
    for (const Roll& keys : rolls()) {
        SCOPED_TRACE(keys.name);
        std::unique_ptr<LessonOnScreen> run = open();
        run->advance(10'000);
        ASSERT_TRUE(run->waitsOnTheLearner());
        fake().transcript.clear();
        const qsizetype spokenSince = fake().speech.spokenToTheEnd.size();
        const qsizetype playedSince = fake().audio.playedToTheEnd.size();
        roll(*run, keys);
        run->advance(8000);
        const QStringList lines = fake().transcript.take();
        const TypedHearing heard = typedHearing(fake(), lines, keys.letters(), spokenSince, playedSince);
        EXPECT_EQ(run->field()->text(), keys.letters().join(QString()));
        EXPECT_EQ(heard.begun, keys.letters()) << lines.join(u'\n').toStdString();
        EXPECT_EQ(heard.ended, keys.letters()) << lines.join(u'\n').toStdString();
        run.reset();
        close();
    }
}

INSTANTIATE_TEST_SUITE_P(Families, RolledKeys,
    ::testing::ValuesIn(familyRunsOf({"WordPractice", "SentencePractice", "WordTest", "CharacterTest", "SentenceTest"})),
    [](const ::testing::TestParamInfo<FamilyRun>& info) { return nameOf(info.param); });
