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
#include "support/lesson_runner_fixture.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr quint64 enterKey = LogicalKeys::enter;
constexpr char16_t strayLetter = u'x';

// One key as the learner presses it: down, then up.
struct Stroke {
    quint64 key = 0;
    QString label {};
    bool shift = false;
    bool control = false;
    // The key comes up this much later.
    int heldMs = 0;
};

Stroke typed(QChar character)
{
    const quint64 key = character.isLetter() ? quint64(character.toLower().unicode()) : quint64(character.unicode());
    return {key, QString(character), character.isUpper(), false};
}

Stroke function(int n, bool shift = false)
{
    return {LogicalKeys::function(n), {}, shift, false};
}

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
            aStrayLetterThenEnter},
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
        {"NavigationAcquaintance", mr, twoTasks(k, l), made<NavigationAcquaintanceController>(), theKey, aStrayLetter},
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

// ---------------------------------------------------------------- the interruptions

class LessonOnScreen;
struct Interruption {
    const char* name;
    std::function<void(LessonOnScreen&)> make;
    // Its keys that may be judged as answers where the shortcut keys are shortcuts.
    int judgeable;
    // Its keys, all answers where the shortcut keys are none.
    int releases;
    // It asks for the last instruction again.
    bool repeats;
    // It is the answer to the sub-task shown, given early or late: each of its keys may be judged.
    bool answers = false;
};

// ---------------------------------------------------------------- one lesson screen under test

// The lesson screen as the program shows it: its key handler on the keyboard while the lesson
// wants it, the answer field taking its keys after the lesson has seen them go down.
class LessonOnScreen {
public:
    LessonOnScreen(FakePlatform& fake, const Family& family, const UseCases& useCases)
        : fake_(fake)
        , family_(family)
        , startMs_(fake.scheduler.nowMs())
    {
        previousSink_ = Log::setSink([this](const QString& line) {
            if (line == QLatin1String("work executed"))
                judged.push_back({subTaskAtLastRelease_, currentSubTask()});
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
    ~LessonOnScreen()
    {
        controller.reset();
        Log::setSink(previousSink_);
    }

    qint64 elapsedMs() const { return fake_.scheduler.nowMs() - startMs_; }
    void advance(qint64 ms) { fake_.scheduler.advance(ms); }
    void advanceTo(qint64 elapsed)
    {
        if (elapsed > elapsedMs())
            advance(elapsed - elapsedMs());
    }

    void press(const Stroke& stroke)
    {
        KeyboardHub& keyboard = *Platform::current().keyboard;
        keyboard.dispatch(KeyEvent {KeyEvent::Type::Down, stroke.key, 0, stroke.label, stroke.shift, stroke.control});
        if (stroke.heldMs > 0)
            advance(stroke.heldMs);
        keyboard.dispatch(KeyEvent {KeyEvent::Type::Up, stroke.key, 0, stroke.label, stroke.shift, stroke.control});
    }
    void releaseOnly(const Stroke& stroke)
    {
        Platform::current().keyboard->dispatch(
            KeyEvent {KeyEvent::Type::Up, stroke.key, 0, stroke.label, stroke.shift, stroke.control});
    }
    void pressOnly(const Stroke& stroke)
    {
        Platform::current().keyboard->dispatch(
            KeyEvent {KeyEvent::Type::Down, stroke.key, 0, stroke.label, stroke.shift, stroke.control});
    }
    // The strokes that answer the sub-task shown.
    std::vector<Stroke> strokesFor(const Answer& answer) const
    {
        const std::optional<SubTaskTableData>& subTask = controller->viewState().subTask;
        return subTask ? answer(*subTask, family_.courseLanguage) : std::vector<Stroke> {};
    }

    QString currentSubTask() const
    {
        const LessonViewState& state = controller->viewState();
        if (!state.subTask)
            return QStringLiteral("none");
        return state.subTask->serverId + u'/' + QString::number(controller->counters().reinforcementRound);
    }
    bool isOnScreen() const { return Platform::current().keyboard->hasHandler(&keysOwner_); }
    AnswerFieldModel* field() { return field_ ? &field_->textEditingController() : nullptr; }

    bool isCovered() const
    {
        const QStringList screens = fake_.navigator.routeStack();
        return fake_.dialogs.areHelpKeysOpen()
            || (!screens.isEmpty() && screens.last() == ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName);
    }
    bool isSomethingUp() const
    {
        return isCovered() || !fake_.dialogs.feedbackPicture().isEmpty() || fake_.dialogs.isHumanHelpNoticeOpen();
    }
    bool isSomethingHeard() const { return fake_.speech.isSpeaking() || fake_.audio.playingPlayers() > 0; }

    std::unique_ptr<LessonRunner> controller;
    // The sub-task on the screen at each "work executed", in order.
    struct Judging {
        // A release's judging runs after a delay and a newer release cancels it: what is judged is
        // the last key released.
        QString releasedOn;
        QString judgedAgainst;
    };
    std::vector<Judging> judged;
    // Every sub-task shown so far.
    QSet<QString> shownSubTasks;

private:
    bool onKey(const KeyEvent& event)
    {
        if (event.isUp())
            subTaskAtLastRelease_ = currentSubTask();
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

    FakePlatform& fake_;
    const Family& family_;
    const qint64 startMs_;
    Log::Sink previousSink_;
    QObject keysOwner_;
    FieldLessonController* field_ = nullptr;
    QString subTaskAtLastRelease_;
};

// ---------------------------------------------------------------- the walk

struct Step {
    qint64 afterMs;
    const char* name;
    // The keys of the step, pressed 150 ms apart from its moment; none for a step that only waits.
    std::function<std::vector<Stroke>(const LessonOnScreen&, const Family&)> keys;
};
constexpr qint64 strokeGapMs = 150;

// What the learner does: listens to the instructions and an idle prompt, presses a lone F12 (its
// judging waits 2 s), answers wrong until the human-help notice comes (and closes it), then
// answers right until the lesson ends. The tests take one answer per sub-task.
std::vector<Step> walk(const Family& family)
{
    const auto right = [](const LessonOnScreen& run, const Family& f) { return run.strokesFor(f.right); };
    const auto wrong = [](const LessonOnScreen& run, const Family& f) { return run.strokesFor(f.wrong); };
    std::vector<Step> steps {
        {25'000, "a lone F12", [](const LessonOnScreen&, const Family&) { return std::vector<Stroke> {function(12)}; }},
    };
    if (family.answeredOnce) {
        steps.push_back({5000, "a right answer", right});
        steps.push_back({9000, "a wrong answer", wrong});
        steps.push_back({9000, "a right answer", right});
        steps.push_back({9000, "the end", {}});
        return steps;
    }
    steps.push_back({5000, "a wrong answer", wrong});
    steps.push_back({5000, "a wrong answer", wrong});
    steps.push_back({7000, "a wrong answer", wrong});
    steps.push_back({3000, "the notice closed", {}});
    steps.push_back({3000, "a wrong answer", wrong});
    steps.push_back({3000, "the notice closed", {}});
    for (int i = 0; i < 3 + family.reinforcementRounds; ++i)
        steps.push_back({5000, "a right answer", right});
    steps.push_back({10'000, "the end", {}});
    return steps;
}

} // namespace

// ---------------------------------------------------------------- the matrix

// How the lesson's own texts reach the learner: spoken from the text, or played from recordings
// (a recording's end, not an utterance's, carries the lesson on, and a key does not cut it short).
enum class Voice { spoken, recorded };

class InterruptionMatrix : public LessonRunnerTest<LessonRunner>,
                           public ::testing::WithParamInterface<std::tuple<size_t, Voice>> {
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
    bool recorded() const { return std::get<1>(GetParam()) == Voice::recorded; }
    // The name of a recording written into the folder when the texts are recorded, else "null".
    QString recording(const QString& folder, const QString& name) const
    {
        if (!recorded())
            return QStringLiteral("null");
        writeFile(folder, name + QStringLiteral(".mp3"));
        return name + QStringLiteral(".mp3");
    }
    ~InterruptionMatrix() override { Constants::otherMasterCharactersTableData.clear(); }

    const Family& family() const { return families().at(std::get<0>(GetParam())); }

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
        return std::make_unique<LessonOnScreen>(fake(), family(), local.useCases());
    }
    void close(std::unique_ptr<LessonOnScreen>& run)
    {
        run.reset();
        // What the lesson left open closes without reaching anybody.
        fake().dialogs.returnFromHelpKeys();
        fake().dialogs.closeHumanHelpNotice(false);
        while (!fake().navigator.routeStack().isEmpty()
            && fake().navigator.routeStack().last() == ShortcutKeyImplementation::gameAndTestTypeLessonListScreenName)
            fake().navigator.pop(QVariant());
        InputFlags::reset();
    }

    // Plays the walk up to `until` ms after the start; returns when the walk last pressed a key.
    // `note`, when given, sees every 10 ms of it, and what the learner does, with its moment.
    qint64 play(LessonOnScreen& run, qint64 until, const std::function<void(qint64, const QString&)>& note = {})
    {
        const auto goTo = [&](qint64 moment) {
            if (!note) {
                run.advanceTo(moment);
                return;
            }
            while (run.elapsedMs() < moment) {
                run.advanceTo(std::min(moment, run.elapsedMs() + 10));
                note(run.elapsedMs(), {});
            }
        };
        qint64 at = 0;
        qint64 lastKeyAt = -100'000;
        for (const Step& step : walk(family())) {
            at += step.afterMs;
            if (at > until)
                break;
            goTo(at);
            if (fake().dialogs.isHumanHelpNoticeOpen()) {
                fake().dialogs.closeHumanHelpNotice(true);
                if (note)
                    note(at, QStringLiteral("the learner closes the notice"));
            }
            if (!step.keys || !run.isOnScreen())
                continue;
            qint64 strokeAt = at;
            for (const Stroke& stroke : step.keys(run, family())) {
                if (strokeAt > until)
                    break;
                goTo(strokeAt);
                run.press(stroke);
                lastKeyAt = strokeAt;
                if (note)
                    note(strokeAt, QStringLiteral("%1: key %2").arg(QString::fromLatin1(step.name)).arg(stroke.key));
                strokeAt += strokeGapMs;
            }
        }
        goTo(until);
        return lastKeyAt;
    }

    // The rows that say the lesson's sub-lesson is completed.
    int completedRows()
    {
        const auto rows = db().getProgressOfCurrentUser();
        return int(std::count_if(rows.begin(), rows.end(), [](const auto& row) {
            return row.sublesson_id == QLatin1String("1801") && row.status == QLatin1String("completed");
        }));
    }

    QString lastSubTask_;
    QString subLessonSuccessAudio_;
};

namespace {

// A wait of the walk: it begins with what the lesson did at `startMs` and lasts until `endMs`.
struct Wait {
    QString name;
    qint64 startMs;
    qint64 endMs;
};

QString shortLine(const QString& line)
{
    // The content paths say nothing here; the file name does.
    if (line.startsWith(QLatin1String("play ")) && line.contains(u'/'))
        return QStringLiteral("play ") + line.mid(line.lastIndexOf(u'/') + 1);
    return line;
}

} // namespace

TEST_P(InterruptionMatrix, everyInterruptionInEveryWaitLeavesTheLessonGoingOn)
{
    // The walk, timed to 10 ms: each moment something happens begins a wait.
    std::vector<Wait> waits;
    bool leftByItsEnd = false;
    {
        std::unique_ptr<LessonOnScreen> run = open();
        std::map<qint64, QStringList> moments;
        moments[0] << QStringLiteral("the start");
        qint64 end = 0;
        for (const Step& step : walk(family()))
            end += step.afterMs;
        bool left = false;
        play(*run, end, [&](qint64 at, const QString& done) {
            if (left)
                return;
            if (!done.isEmpty())
                moments[at] << done;
            for (const QString& line : fake().transcript.take())
                if (!line.startsWith(QLatin1String("stop")))
                    moments[at] << shortLine(line);
            if (!run->isOnScreen()) {
                left = true;
                leftByItsEnd = run->shownSubTasks.contains(lastSubTask_);
            }
        });
        for (const auto& [time, lines] : moments) {
            if (!waits.empty())
                waits.back().endMs = time;
            waits.push_back({lines.join(QStringLiteral(", ")), time, time});
        }
        close(run);
    }
    ASSERT_TRUE(leftByItsEnd) << "the walk does not reach the end of the sub-lesson: the family's answers are wrong";

    // Each kind of wait once, in its place among the others.
    std::vector<std::pair<Wait, qint64>> points;
    QSet<QString> seen;
    QString before = QStringLiteral("-");
    for (const Wait& wait : waits) {
        const QString key = before + QStringLiteral(" | ") + wait.name;
        before = wait.name;
        const qint64 length = wait.endMs - wait.startMs;
        if (length <= 0 || seen.contains(key))
            continue;
        seen.insert(key);
        points.push_back({wait, wait.startMs + std::min<qint64>(500, length / 2)});
        if (length > 150)
            points.push_back({wait, wait.endMs - 50});
    }

    const std::vector<Interruption> interruptions {
        {"F6", [](LessonOnScreen& run) { run.press(function(6)); }, 0, 1, true},
        {"F1 and back",
            [this](LessonOnScreen& run) {
                run.press(function(1));
                if (fake().dialogs.areHelpKeysOpen()) {
                    run.advance(3000);
                    fake().dialogs.returnFromHelpKeys();
                }
            },
            1, 1, true},
        {"F10 twice and back from the list",
            [this](LessonOnScreen& run) {
                run.press(function(10));
                run.advance(200);
                if (!run.isCovered())
                    run.press(function(10));
                if (run.isCovered()) {
                    run.advance(3000);
                    fake().navigator.pop(QVariant(ShortcutKeyImplementation::exitFromListResult));
                }
            },
            1, 2, true},
        {"F11 twice and back from the list",
            [this](LessonOnScreen& run) {
                run.press(function(11));
                run.advance(200);
                run.press(function(11));
                if (run.isCovered()) {
                    run.advance(3000);
                    fake().navigator.pop(QVariant(ShortcutKeyImplementation::exitFromListResult));
                }
            },
            1, 2, true},
        {"Shift+F2", [](LessonOnScreen& run) { run.press(function(2, true)); }, 0, 1, false},
        {"a letter", [](LessonOnScreen& run) { run.press({strayLetter, QStringLiteral("x"), false, false, 120}); }, 1, 1,
            false},
        {"Enter", [](LessonOnScreen& run) { run.press({enterKey}); }, 1, 1, false},
        {"Enter pressed on the screen before", [](LessonOnScreen& run) { run.releaseOnly({enterKey}); }, 0, 0, false},
        {"Enter pressed here, released on the next screen", [](LessonOnScreen& run) { run.pressOnly({enterKey}); }, 0, 0,
            false},
        {"the right answer",
            [this](LessonOnScreen& run) {
                for (const Stroke& stroke : run.strokesFor(family().right)) {
                    run.press(stroke);
                    run.advance(strokeGapMs);
                }
            },
            0, 0, false, true},
        {"F4 twice",
            [](LessonOnScreen& run) {
                run.press(function(4));
                run.advance(300);
                run.press(function(4));
            },
            0, 2, false},
    };

    constexpr qint64 watchMs = 40'000;
    constexpr qint64 sampleMs = 100;
    // The longest a lesson keeps the keys while nothing plays: a right key's rest and the dialog's
    // second after it, when the key's sound was cut short.
    constexpr qint64 longestSilentBlockMs = 3500;
    int failures = 0;
    const auto fail = [&](const QString& where, const QString& what) {
        ++failures;
        if (failures <= 4000)
            ADD_FAILURE() << where.toStdString() << ": " << what.toStdString();
    };
    const QRegularExpression instruction(QStringLiteral("^(say .*\"(Task |Type )|play .*/(task|type)\\d+\\.mp3$)"));

    for (const auto& [wait, injectAtMs] : points) {
        for (const Interruption& interruption : interruptions) {
            const QString where = QString::fromLatin1(family().name) + QStringLiteral(" / ") + QString::fromLatin1(interruption.name)
                + QStringLiteral(" at %1 ms into the wait that began with: ").arg(injectAtMs - wait.startMs) + wait.name;
            std::unique_ptr<LessonOnScreen> run = open();
            const qint64 lastWalkKeyAt = play(*run, injectAtMs);
            if (!run->isOnScreen()) {
                close(run);
                continue;
            }
            fake().transcript.clear();
            const int rowsBefore = completedRows();
            const QString subTaskAtKey = run->currentSubTask();
            const int answerStrokes = int(run->strokesFor(family().right).size());
            const bool judgingUnderWay = InputFlags::isEvaluationRunning() || !fake().dialogs.feedbackPicture().isEmpty()
                || fake().dialogs.isHumanHelpNoticeOpen();
            run->judged.clear();

            // The fake help keys and lists say nothing of their own: whatever is heard while they
            // cover the lesson is the lesson's.
            QStringList heardBehind;
            fake().transcript.setObserver([&](const QString& line) {
                if ((line.startsWith(QLatin1String("say ")) || line.startsWith(QLatin1String("play "))) && run->isCovered())
                    heardBehind << line;
            });
            interruption.make(*run);
            QStringList afterInterruption = fake().transcript.take();

            // The learner waits; the notice is closed as a learner closes it.
            QStringList lines = afterInterruption;
            qint64 silentBlockedMs = 0;
            qint64 longestSilentBlocked = 0;
            qint64 noticeOpenMs = 0;
            for (qint64 spent = 0; spent < watchMs; spent += sampleMs) {
                run->advance(sampleMs);
                lines << fake().transcript.take();
                if (fake().dialogs.isHumanHelpNoticeOpen()) {
                    noticeOpenMs += sampleMs;
                    if (noticeOpenMs >= 2000) {
                        fake().dialogs.closeHumanHelpNotice(true);
                        noticeOpenMs = 0;
                    }
                }
                if (InputFlags::isKeyboardBlocked() && !run->isSomethingHeard() && !run->isSomethingUp()) {
                    silentBlockedMs += sampleMs;
                    longestSilentBlocked = std::max(longestSilentBlocked, silentBlockedMs);
                } else {
                    silentBlockedMs = 0;
                }
            }
            const bool stillHere = run->isOnScreen();
            const bool movedOn = !stillHere || run->currentSubTask() != subTaskAtKey
                || !lines.filter(QRegularExpression(QStringLiteral("^(replace|popUntil) "))).isEmpty();
            const QString instructionNow = run->controller->viewState().subTask
                ? run->controller->viewState().subTask->instruction
                : QString();
            const QString recordingNow = run->controller->viewState().subTask
                ? u'/' + run->controller->viewState().subTask->instructionAudio
                : QString();
            const bool heardInstruction = !instructionNow.isEmpty()
                && std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                       return (line.startsWith(QLatin1String("say ")) && line.endsWith(u'"' + instructionNow + u'"'))
                           || (recorded() && line.startsWith(QLatin1String("play ")) && line.endsWith(recordingNow));
                   });

            if (!movedOn && !heardInstruction)
                fail(where, QStringLiteral("within %1 s the learner neither hears \"%2\" nor does the lesson move on; heard: %3")
                        .arg(watchMs / 1000)
                        .arg(instructionNow, lines.filter(QStringLiteral("say ")).join(QStringLiteral(" / "))));
            if (longestSilentBlocked > longestSilentBlockMs)
                fail(where, QStringLiteral("the keyboard stays blocked for %1 ms while nothing plays").arg(longestSilentBlocked));
            if (stillHere && InputFlags::isKeyboardBlocked() && !run->isSomethingHeard() && !run->isSomethingUp())
                fail(where, QStringLiteral("the keyboard is blocked at the end while nothing plays"));
            if (!heardBehind.isEmpty())
                fail(where, QStringLiteral("heard behind a covering screen: ") + heardBehind.join(QStringLiteral(" / ")));
            // The walk's own last key may still be waiting for its judging (2 s for F12).
            const LessonRunnerTraits& traits = run->controller->traits();
            const int mayBeJudged = (interruption.answers ? answerStrokes
                                            : traits.shortcutKeys == ShortcutKeys::all ? interruption.judgeable
                                                                                       : interruption.releases)
                + (injectAtMs - lastWalkKeyAt <= 2000 ? 1 : 0);
            if (int(run->judged.size()) > mayBeJudged)
                fail(where, QStringLiteral("%1 keys judged").arg(run->judged.size()));
            for (const LessonOnScreen::Judging& judging : run->judged)
                if (judging.releasedOn != judging.judgedAgainst)
                    fail(where, QStringLiteral("a key released on sub-task %1 is judged against %2")
                                    .arg(judging.releasedOn, judging.judgedAgainst));
            const bool skipAllowed = QLatin1String(interruption.name) == QLatin1String("Shift+F2") && !judgingUnderWay
                && traits.shiftF2Skips && traits.shortcutKeys != ShortcutKeys::none;
            if (completedRows() > rowsBefore && !skipAllowed && !run->shownSubTasks.contains(lastSubTask_))
                fail(where, QStringLiteral("a progress row was saved for the unfinished sub-lesson"));
            if (!interruption.repeats) {
                QString last;
                for (const QString& line : lines) {
                    if (!line.startsWith(QLatin1String("say ")) && !line.startsWith(QLatin1String("play ")))
                        continue;
                    if (line == last && instruction.match(line).hasMatch())
                        fail(where, QStringLiteral("heard twice in a row: ") + line);
                    last = line;
                }
            }
            // A letter typed while a judgement's dialog is open goes with the judged answer: unheard.
            if (run->field() && QLatin1String(interruption.name) == QLatin1String("a letter") && judgingUnderWay
                && !movedOn && lines.contains(QStringLiteral("say en-US 0.3 \"x\"")) && !run->field()->text().contains(u'x'))
                fail(where, QStringLiteral("the typed letter is heard but is no longer in the field"));
            fake().transcript.setObserver({});
            close(run);
        }
    }
    if (failures > 40)
        ADD_FAILURE() << failures - 40 << " more failures";
}

INSTANTIATE_TEST_SUITE_P(Families, InterruptionMatrix,
    ::testing::Combine(::testing::Range<size_t>(0, families().size()), ::testing::Values(Voice::spoken, Voice::recorded)),
    [](const ::testing::TestParamInfo<std::tuple<size_t, Voice>>& info) {
        return std::string(families().at(std::get<0>(info.param)).name)
            + (std::get<1>(info.param) == Voice::recorded ? "_Recorded" : "_Spoken");
    });
