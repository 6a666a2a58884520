// The word lesson variants of the sample course in the running program: the Marathi course goes
// through the real import, the learner opens the second lesson from the lesson list, its welcome
// screen opens the variant, and a sub-task is finished with Qt key events through the
// application's key filter. Only the clock, the players and the speech are fakes.

#include "core/platform/keyboard_hub.h"
#include "core/platform/qt_key_adapter.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "home/data/content_test_support.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/remote_isolate_datasource.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/fetch_audio_from_database_usecase.h"
#include "home/domain/usecase/fetch_characters_objects_from_database_usecase.h"
#include "home/domain/usecase/fetch_expected_input_type_usecase.h"
#include "home/domain/usecase/fetch_feedback_msg_and_reinforcement_data_usecase.h"
#include "home/domain/usecase/fetch_idle_scenario_data_usecase.h"
#include "home/domain/usecase/fetch_list_of_lesson_type_object_usecase.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/sentence_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_editing_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_navigation_practice_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_reinforcement_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_with_steps_controller.h"
#include "home/presentation/view/components/answer_field.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/sentence_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_editing_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_practice_reinforcement.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_practice_with_steps.h"
#include "home/presentation/view/welcome/welcome_to_sub_lesson_screen.h"
#include "support/real_screens.h"
#include "support/seeded_course.h"

#include <QApplication>
#include <QDateTime>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace content_test;

// The letters of the course's words, as the answer field holds them. Each is a single QChar, so ka
// + ta has length 2 and a cursor behind it stands at offset 2.
const QString ka = QStringLiteral("\u0915");
const QString ta = QStringLiteral("\u0924");

// Each test plays one sub-lesson: the constructor imports the course and fills the static session
// data, open() walks from the lesson list to the wanted lesson screen, and key() and pass() then
// act as learner and clock. Marks are compared with the value read just after open(), not with a
// fixed number.
class WordLessonVariantsEndToEndTest : public ::testing::Test {
protected:
    WordLessonVariantsEndToEndTest()
    {
        // Constants and InputFlags are static and outlive a test, so they are reset here as well
        // as in the destructor; otherwise one test's marks and flags would reach the next.
        Constants::resetSession();
        InputFlags::reset();
        local.setCourseLanguage(QStringLiteral("MR"));
        const QString folder = QStringLiteral("sample_course/MR/");
        RemoteIsolateDatasource jobs;
        const bool imported = resultOf(jobs.importCourseContent(QStringLiteral("MR"),
            lesson_model::LessonModel::decode(readFixture(folder + QStringLiteral("lessons.json"))),
            other_master_model::OtherMasterModel::decode(readFixture(folder + QStringLiteral("other_master.json"))), {}));
        // A fatal assertion cannot be used in a constructor, so a failed import is only recorded
        // here and the setup goes on.
        EXPECT_TRUE(imported);
        // What the splash screen and the content loading give the lessons.
        const auto repository = std::make_shared<HomeRepository>(local.datasource());
        const QString mr = QStringLiteral("MR");
        FetchListOfLessonTypeObjectUsecase(repository).call(mr);
        FetchCharactersObjectsFromDatabaseUsecase(repository).call(mr);
        FetchIdleScenarioDataUsecase(repository).call(mr);
        FetchFeedbackMsgAndReinforcementDataUsecase(repository).call(mr);
        FetchAudioFromDatabaseUsecase(repository).call(mr);
        FetchExpectedInputTypeUsecase(repository).call(mr);
        // The use cases' return values are dropped, but the reinforcement messages are wanted in
        // Constants, so they are read from the local storage and copied over by hand, after the
        // use cases have run.
        const ReinforcementLists reinforcements = LocalSfStorage().loadReinforcementData(mr);
        Constants::initialText = reinforcements.initialText;
        Constants::initialAudio = reinforcements.initialAudio;
        Constants::finalText = reinforcements.finalText;
        Constants::finalAudio = reinforcements.finalAudio;
        // A filter on the application object sees a key event before the widget it was sent to
        // does, so the hub gets the keys whichever widget has the focus.
        qApp->installEventFilter(&keyFilter);
    }
    ~WordLessonVariantsEndToEndTest() override
    {
        // The filter goes first, so that no event reaches the hub during the teardown. The screens
        // are destroyed next, while the services and the session data they use still exist, and
        // only then is the static state reset.
        qApp->removeEventFilter(&keyFilter);
        screens.reset();
        InputFlags::reset();
        Constants::resetSession();
    }

    // Fake time passes in small steps, with Qt's own events handled in between.
    void pass(qint64 ms)
    {
        // The last step is cut to what remains: pass(250) advances by 100, 100 and 50, never
        // beyond the time asked for. Timers that Qt events start in one step can thus fire in a
        // later one.
        for (qint64 done = 0; done < ms; done += 100) {
            local.platform.scheduler.advance(std::min<qint64>(100, ms - done));
            QCoreApplication::processEvents();
            // Without a running event loop, processEvents() does not deliver deferred deletions,
            // so objects given up with deleteLater() would live on; they are sent explicitly here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The sub-lesson before `subLessonId` was finished: the second lesson resumes at this one. The
    // lesson list opens its welcome screen, and Enter there the lesson of the given screen type.
    template <typename Screen>
    Screen* open(const char* previousSubLessonId, const char* subLessonId)
    {
        UserProgressTableCompanion row;
        const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
        row.lesson_id = QStringLiteral("1002");
        row.lesson_name = QStringLiteral("Practice");
        row.language = QStringLiteral("mr");
        row.status = QStringLiteral("completed");
        row.sublesson_id = QString::fromLatin1(previousSubLessonId);
        // The status "completed" is that of the sub-lesson; the lesson as a whole is still open,
        // which is what makes the list resume it at the sub-lesson that follows.
        row.lesson_completed = 0;
        row.last_update_at_server = earlier;
        row.last_update_at_local = earlier;
        row.speed = 0;
        row.accuracy = 0;
        row.score = 0;
        EXPECT_EQ(local.datasource().fillUserProgressTable(row), ProgressSaving::inTable);

        screens = std::make_unique<RealScreens>(local.platform.platform, local.services());
        // Qt reports a focus widget only while a window is active, and key() relies on it to find
        // the answer field.
        QApplication::setActiveWindow(&screens->window);
        screens->navigator().replaceAll(RouteNames::lessonList);
        auto* lessonList = qobject_cast<LessonListScreen*>(screens->current());
        // This function returns a value, so it cannot use fatal assertions. It records the failure
        // and returns nullptr, and each test stops at its own ASSERT_NE before it touches the
        // lesson.
        EXPECT_NE(lessonList, nullptr);
        if (!lessonList)
            return nullptr;
        pass(500);
        EXPECT_EQ(lessonList->rows().count(), 10);
        // Rows count from 0, so row 1 is the second lesson, the one the progress row above was
        // stored for.
        lessonList->rows().setCurrentRow(1);
        QTest::keyClick(&lessonList->rows(), Qt::Key_Return);
        pass(100);
        auto* welcome = qobject_cast<WelcomeToSubLEssonScreen*>(screens->current());
        EXPECT_NE(welcome, nullptr) << screens->navigator().routeStack().join(u',').toStdString();
        if (!welcome)
            return nullptr;
        // Proves that the resume point was worked out from the stored progress: with 1116
        // finished, for example, the current sub-lesson has to be 1117.
        EXPECT_EQ(Constants::subLessonList.value(Constants::currentSubLessonIndex).serverId, QString::fromLatin1(subLessonId));
        pass(20'000);
        QTest::keyClick(welcome, Qt::Key_Return);
        pass(600);
        auto* lesson = qobject_cast<Screen*>(screens->current());
        EXPECT_NE(lesson, nullptr) << screens->navigator().routeStack().join(u',').toStdString();
        if (!lesson)
            return nullptr;
        EXPECT_TRUE(Platform::current().keyboard->hasHandler(lesson));
        // The instructions run out.
        pass(6000);
        // What was said up to here is dropped, so heard() and warned() judge only what comes after
        // the instructions.
        local.platform.transcript.clear();
        return lesson;
    }

    // A key as the system delivers it: to the focused widget (the answer field), else the screen.
    void key(QWidget* screen, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // As a window manager does, the window is active again once a dialog has closed.
        if (!QApplication::activeModalWidget() && QApplication::activeWindow() != &screens->window)
            QApplication::setActiveWindow(&screens->window);
        // A step without a field may leave nothing focused; the key then goes straight to the
        // lesson screen.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : screen;
        QTest::keyClick(target, key, modifiers);
        pass(300);
    }

    int marks() const { return Constants::practiceMarksObtained; }
    // Compares whole transcript lines, so the caller has to write out the full line, quotes
    // included. warned() is looser and finds a message inside a longer line.
    bool heard(const QString& line) const { return local.platform.transcript.lines().contains(line); }
    // A wrong answer was heard: the course speaks its warning messages.
    bool warned() const
    {
        // Empty messages are skipped because every string contains the empty one; a single blank
        // entry in the list would make each transcript line count as a warning.
        for (const QString& line : local.platform.transcript.lines())
            for (const QString& warning : Constants::listOfWarningMsg)
                if (!warning.isEmpty() && line.contains(warning))
                    return true;
        return false;
    }

    // The order of these members matters: keyFilter is built from the keyboard hub inside local,
    // so local has to come first and is destroyed after it.
    LocalDatabase local;
    LogCapture log;
    QtKeyEventFilter keyFilter {*local.platform.platform.keyboard};
    std::unique_ptr<RealScreens> screens;
};

TEST_F(WordLessonVariantsEndToEndTest, aReinforcedWordIsTypedAndItsFirstRoundIsAnnounced)
{
    auto* lesson = open<WordPracticeReinforcement>("1116", "1117");
    ASSERT_NE(lesson, nullptr);
    const int before = marks();
    // The field receives Devanagari letters, not the Latin ones of the keys: K gives ka and J
    // gives U+0930.
    for (const Qt::Key k : {Qt::Key_K, Qt::Key_J})
        key(lesson, k);
    EXPECT_EQ(lesson->controller().textEditingController().text(), ka + QStringLiteral("\u0930"));
    key(lesson, Qt::Key_Return);
    pass(5000);
    EXPECT_EQ(marks(), before + 1);
    // The course repeats a reinforced task twice: the first round's "Initial" message is shown above
    // the sub-task's instruction, and spoken.
    EXPECT_EQ(Constants::reinforcementCount, 2);
    ASSERT_TRUE(lesson->controller().viewState().showReinforcementText);
    EXPECT_EQ(lesson->bodyTexts().value(0), QString::fromUtf8("पुन्हा एकदा"));
    EXPECT_TRUE(heard(QString::fromUtf8("say hi-IN 0.5 \"पुन्हा एकदा\""))) << local.platform.transcript.lines().join(u'\n').toStdString();
    // One round of the two is done, so the counter stands at 1. It is static in the controller
    // class, which is why it is read without the lesson.
    EXPECT_EQ(WordPracticeReinforcementController::typeCounters().reinforcementRound, 1);
}

TEST_F(WordLessonVariantsEndToEndTest, aKeyStepHasNoFieldAndIsAnsweredByTab)
{
    auto* lesson = open<WordPracticeWithSteps>("1117", "1118");
    ASSERT_NE(lesson, nullptr);
    EXPECT_FALSE(lesson->answerField()->isVisible()) << "a key step has no field";
    const int before = marks();
    // Tab is itself the answer here: no Enter follows, and the mark is given all the same.
    key(lesson, Qt::Key_Tab);
    pass(5000);
    EXPECT_EQ(marks(), before + 1);
    EXPECT_EQ(WordPracticeWithStepsController::typeCounters().subTaskIndex, 1);
    // The word step that follows has its field again.
    EXPECT_TRUE(lesson->answerField()->isVisible());
    EXPECT_FALSE(warned());
}

TEST_F(WordLessonVariantsEndToEndTest, backspaceRemovesTheLastLetterOfThePreloadedWord)
{
    auto* lesson = open<WordEditingPractice>("1118", "1119");
    ASSERT_NE(lesson, nullptr);
    // Held by reference, so each check below reads the field as it is after the latest key. The
    // reference is good as long as the lesson screen stays open.
    const AnswerFieldModel& field = lesson->controller().textEditingController();
    EXPECT_EQ(field.text(), ka + ta);
    EXPECT_EQ(field.cursorOffset(), 2);
    const int before = marks();
    // The edit is judged as soon as the text is right, without Enter; the sub-task after it does
    // need Enter.
    key(lesson, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), ka);
    pass(8000);
    EXPECT_EQ(marks(), before + 1);
    EXPECT_EQ(WordEditingPracticeController::typeCounters().subTaskIndex, 1);
    // The next sub-task goes on from the edited text: the cursor to the start, and Enter.
    key(lesson, Qt::Key_Left);
    key(lesson, Qt::Key_Return);
    pass(8000);
    EXPECT_EQ(marks(), before + 2);
    EXPECT_FALSE(warned());
}

TEST_F(WordLessonVariantsEndToEndTest, controlRightJumpsAWordAndTheJumpToTheEndBeeps)
{
    auto* lesson = open<WordNavigationPractice>("1119", "1120");
    ASSERT_NE(lesson, nullptr);
    EXPECT_TRUE(lesson->answerField()->isVisible());
    const AnswerFieldModel& field = lesson->controller().textEditingController();
    EXPECT_EQ(field.text(), QString::fromUtf8("कत तक"));
    const int before = marks();
    key(lesson, Qt::Key_Right, Qt::ControlModifier);
    // The text is five characters long with the blank at index 2, so the start of the second word
    // is offset 3.
    EXPECT_EQ(field.cursorOffset(), 3);
    pass(6000);
    EXPECT_EQ(marks(), before + 1);
    EXPECT_FALSE(heard(QStringLiteral("play asset sound/beep.mp3")));
    key(lesson, Qt::Key_Right, Qt::ControlModifier);
    pass(1000);
    // There is no third word, so the second jump stops behind the last letter, at offset 5. Only
    // this jump beeps; the check above made sure the first one did not.
    EXPECT_EQ(field.cursorOffset(), 5);
    EXPECT_EQ(marks(), before + 2);
    EXPECT_TRUE(heard(QStringLiteral("play asset sound/beep.mp3")));
}

TEST_F(WordLessonVariantsEndToEndTest, theSentenceTypedExactlyEndsTheLessonAndTheNextOneIsWelcomed)
{
    auto* lesson = open<SentencePractice>("1120", "1121");
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->answerField()->width(), 600);
    const int before = marks();
    const auto typeTheSentence = [&] {
        for (const Qt::Key k : {Qt::Key_K, Qt::Key_L, Qt::Key_Space, Qt::Key_L, Qt::Key_K})
            key(lesson, k);
    };
    // A blank after the sentence makes it wrong; the field is emptied for the next try.
    typeTheSentence();
    key(lesson, Qt::Key_Space);
    EXPECT_EQ(lesson->controller().textEditingController().text(), QString::fromUtf8("कत तक "));
    // Typing alone is not judged in this lesson: the surplus blank brings no warning until Enter
    // is pressed.
    EXPECT_FALSE(warned());
    key(lesson, Qt::Key_Return);
    pass(5000);
    EXPECT_TRUE(warned());
    EXPECT_EQ(marks(), before);
    // The emptied field matters for the second try, since the same keys would otherwise be added
    // to the wrong sentence.
    EXPECT_EQ(lesson->controller().textEditingController().text(), QString());
    typeTheSentence();
    EXPECT_EQ(lesson->controller().textEditingController().text(), QString::fromUtf8("कत तक"));
    key(lesson, Qt::Key_Return);
    pass(1000);
    EXPECT_EQ(marks(), before + 1);
    pass(15'000);
    // The last sub-lesson of the lesson: the lesson is stored as completed, and the next lesson (the
    // acquaintances) opens at its welcome screen.
    EXPECT_NE(qobject_cast<WelcomeToSubLEssonScreen*>(screens->current()), nullptr)
        << screens->navigator().routeStack().join(u',').toStdString();
    EXPECT_EQ(Constants::subLessonList.value(0).serverId, QStringLiteral("1131"));
    // Only rows of sub-lesson 1121 are gathered, which leaves out the one open() stored for 1120.
    // Comparing the whole list also proves that 1121 was saved exactly once, with the lesson
    // marked completed.
    QStringList saved;
    for (const auto& row : local.datasource().getProgressOfCurrentUser())
        if (row.sublesson_id == QStringLiteral("1121"))
            saved << row.status + u' ' + QString::number(row.lesson_completed);
    EXPECT_EQ(saved, QStringList({QStringLiteral("completed 1")}));
}

} // namespace
