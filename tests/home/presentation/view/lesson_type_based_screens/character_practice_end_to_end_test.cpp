// The running program from the lesson list to the end of a character practice sub-lesson: real
// screens, real navigation, Qt key events through the application's key filter; only the clock,
// the players and the speech are fakes.

#include "core/util/route_names.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_practice.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/qt_key_adapter.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/fetch_audio_from_database_usecase.h"
#include "home/domain/usecase/fetch_characters_objects_from_database_usecase.h"
#include "home/domain/usecase/fetch_feedback_msg_and_reinforcement_data_usecase.h"
#include "home/domain/usecase/fetch_idle_scenario_data_usecase.h"
#include "home/domain/usecase/fetch_list_of_lesson_type_object_usecase.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"
#include "home/presentation/view/welcome/welcome_to_sub_lesson_screen.h"
#include "support/real_screens.h"
#include "support/seeded_course.h"

#include <QApplication>
#include <QDateTime>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CharacterPracticeEndToEndTest : public SeededCourseTest {
protected:
    CharacterPracticeEndToEndTest()
    {
        // What the splash screen loads for the course.
        const auto repository = std::make_shared<HomeRepository>(db());
        const QString mr = QStringLiteral("MR");
        FetchListOfLessonTypeObjectUsecase(repository).call(mr);
        FetchCharactersObjectsFromDatabaseUsecase(repository).call(mr);
        FetchIdleScenarioDataUsecase(repository).call(mr);
        FetchFeedbackMsgAndReinforcementDataUsecase(repository).call(mr);
        FetchAudioFromDatabaseUsecase(repository).call(mr);
    }
    ~CharacterPracticeEndToEndTest() override
    {
        InputFlags::reset();
    }

    // The first sub-lesson of lesson 101 was finished an hour ago.
    void finishedEarlier(const QString& subLessonId)
    {
        UserProgressTableCompanion row;
        const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
        row.lesson_id = QStringLiteral("101");
        row.lesson_name = QStringLiteral("Keys");
        row.language = QStringLiteral("mr");
        row.status = QStringLiteral("completed");
        row.sublesson_id = subLessonId;
        row.lesson_completed = 0;
        row.last_update_at_server = earlier;
        row.last_update_at_local = earlier;
        row.speed = 0;
        row.accuracy = 0;
        row.score = 0;
        ASSERT_EQ(db().fillUserProgressTable(row), ProgressSaving::inTable);
    }

    // Fake time passes in small steps, with Qt's own events (deferred deletes) handled in between.
    void pass(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 100) {
            local.platform.scheduler.advance(std::min<qint64>(100, ms - done));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    QStringList progressOf(const QString& subLessonId)
    {
        QStringList rows;
        for (const auto& row : db().getProgressOfCurrentUser())
            if (row.sublesson_id == subLessonId)
                rows << row.status + u' ' + QString::number(row.lesson_completed);
        return rows;
    }
};

TEST_F(CharacterPracticeEndToEndTest, aLearnerOpensTheLessonAndFinishesACharacterPracticeByKeyboardAlone)
{
    finishedEarlier(QStringLiteral("1011"));
    RealScreens screens(local.platform.platform, local.services());
    QtKeyEventFilter keyFilter(*Platform::current().keyboard);
    qApp->installEventFilter(&keyFilter);
    QApplication::setActiveWindow(&screens.window);

    // The lesson list: Enter on "1. Keys" resumes the lesson at its second sub-lesson.
    screens.navigator().replaceAll(RouteNames::lessonList);
    auto* lessonList = qobject_cast<LessonListScreen*>(screens.current());
    ASSERT_NE(lessonList, nullptr);
    pass(500);
    ASSERT_GE(lessonList->rows().count(), 1);
    lessonList->rows().setCurrentRow(0);
    QTest::keyClick(&lessonList->rows(), Qt::Key_Return);
    pass(100);
    auto* welcome = qobject_cast<WelcomeToSubLEssonScreen*>(screens.current());
    ASSERT_NE(welcome, nullptr) << screens.navigator().routeStack().join(u',').toStdString();
    EXPECT_EQ(Constants::currentSubLessonIndex, 1);
    EXPECT_EQ(Constants::subLessonList.at(1).serverId, QStringLiteral("1012"));
    EXPECT_EQ(progressOf(QStringLiteral("1012")), QStringList({QStringLiteral("in_progress 0")}));

    // The welcome screen: its sequence runs out, Enter opens the character practice.
    pass(20'000);
    QTest::keyClick(welcome, Qt::Key_Return);
    pass(600);
    auto* lesson = qobject_cast<CharacterPractice*>(screens.current());
    ASSERT_NE(lesson, nullptr) << screens.navigator().routeStack().join(u',').toStdString();
    EXPECT_EQ(lesson->bodyTexts(), QStringList({QStringLiteral("Task 3021"), QStringLiteral("Type k"), QStringLiteral("k")}));
    EXPECT_TRUE(Platform::current().keyboard->hasHandler(lesson));
    const QPointer<CharacterPractice> lessonAlive(lesson);

    // The instructions, then a wrong key and the right one, typed on the lesson screen.
    pass(5000);
    local.platform.transcript.clear();
    QTest::keyClick(lesson, Qt::Key_L);
    pass(4000);
    EXPECT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 1);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    const int marksBefore = Constants::practiceMarksObtained;
    QTest::keyClick(lesson, Qt::Key_K);
    pass(100);
    EXPECT_TRUE(InputFlags::isKeyboardBlocked());
    EXPECT_EQ(Constants::practiceMarksObtained, marksBefore + 1);

    // Character sound, right dialog, success messages; then the next sub-lesson's welcome screen.
    pass(15'000);
    auto* next = qobject_cast<WelcomeToSubLEssonScreen*>(screens.current());
    ASSERT_NE(next, nullptr) << screens.navigator().routeStack().join(u',').toStdString();
    EXPECT_EQ(screens.navigator().routeStack(),
        QStringList({RouteNames::lessonList, QStringLiteral("WelcomeToSubLEssonScreen")}));
    EXPECT_EQ(Constants::currentSubLessonIndex, 2);
    EXPECT_EQ(progressOf(QStringLiteral("1012")), QStringList({QStringLiteral("completed 0")}));
    const QStringList heard = local.platform.transcript.lines();
    EXPECT_TRUE(heard.filter(QStringLiteral("\"Done 1012\"")).size() == 1) << heard.join(u'\n').toStdString();
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    // The lesson screen is gone, and its key handler with it.
    EXPECT_TRUE(lessonAlive.isNull());
}

} // namespace
