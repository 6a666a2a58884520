// Keys, speech and screens arriving in the middle of the lesson's waits: nothing a lesson waits for
// may be lost, spoken behind another screen, judged twice or left set after the lesson has gone.

#include "home/presentation/logic/lesson_type_based_controller/character_practice_fixture.h"

#include "core/util/input_flags.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

constexpr quint64 keyF1 = 4294969345ULL;
constexpr quint64 keyF8 = 4294969352ULL;

class LessonRacesTest : public CharacterPracticeTest {
protected:
    // A wrong key and its whole wrong dialog ("Try again" spoken): the dialog has closed on return.
    void wrongKeyAndDialog()
    {
        release(keyL);
        fake().scheduler.advance(100 + 1000 + 50 + 1000);
    }
    QStringList spoken(const QStringList& lines) { return lines.filter(QStringLiteral("say ")); }
};

TEST_F(LessonRacesTest, aRightKeyAfterTheSecondWrongOneIsNeverOvertakenByTheGuidance)
{
    // The guidance would be due 4 s after the second wrong dialog; the right key comes before it.
    for (const int afterMs : {300, 3000}) {
        SCOPED_TRACE(afterMs);
        start();
        runInstructions();
        wrongKeyAndDialog();
        wrongKeyAndDialog();
        events();
        fake().scheduler.advance(afterMs);
        release(keyK);
        fake().scheduler.advance(20'000);
        const QStringList seen = events();
        // The character sound of the right key only: no guidance to the key that was already found.
        EXPECT_EQ(seen.count(say(QStringLiteral("k"), QStringLiteral("0.3"))), 1) << seen.join(u'\n').toStdString();
        EXPECT_TRUE(seen.contains(say(QStringLiteral("Type l")))) << seen.join(u'\n').toStdString();
        EXPECT_EQ(CharacterPracticeController::typeCounters().subTaskIndex, 1);
        EXPECT_FALSE(InputFlags::isKeyboardBlocked());
        EXPECT_FALSE(InputFlags::isEvaluationRunning());
        controller.reset();
        InputFlags::reset();
    }
}

TEST_F(LessonRacesTest, speechThatCarriesTheLessonCompletesWhenNewerSpeechOvertakesIt)
{
    start();
    runInstructions();
    release(keyK);
    // Into the spoken character sound of the right key, which moves the lesson on.
    fake().scheduler.advance(100 + 50 + 500);
    events();
    controller->playTextToSpeech({}, nullptr, QStringLiteral("something else"));
    fake().scheduler.advance(20'000);
    const QStringList seen = events();
    EXPECT_TRUE(seen.contains(QStringLiteral("dialog right"))) << seen.join(u'\n').toStdString();
    EXPECT_EQ(CharacterPracticeController::typeCounters().subTaskIndex, 1);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
}

TEST_F(LessonRacesTest, aKeyIsJudgedOnceAndNeverAsTheKeyReleasedAfterIt)
{
    // A short warning, so the first judgement is over before the F8 release's 2 s would end.
    fake().speech.speechDurationMs = 300;
    start();
    runInstructions();
    log.clear();
    release(keyF8);
    fake().scheduler.advance(50);
    release(keyL);
    fake().scheduler.advance(5000);
    EXPECT_EQ(log.lines().count(QStringLiteral("work executed")), 1);
    EXPECT_EQ(CharacterPracticeController::typeCounters().wrongAttemptCount, 1);
    EXPECT_EQ(events().count(QStringLiteral("dialog wrong")), 1);
}

TEST_F(LessonRacesTest, nothingOfTheLessonIsHeardBehindTheHelpKeys)
{
    start();
    runInstructions();
    wrongKeyAndDialog();
    wrongKeyAndDialog();
    // The guidance is due 4 s after the second wrong dialog; the help keys open 1 s into the wait.
    fake().scheduler.advance(1000);
    release(keyF1);
    ASSERT_TRUE(fake().dialogs.areHelpKeysOpen());
    events();
    fake().scheduler.advance(60'000);
    const QStringList behind = events();
    EXPECT_TRUE(spoken(behind).isEmpty()) << behind.join(u'\n').toStdString();
    EXPECT_TRUE(behind.filter(QStringLiteral("play ")).isEmpty());
}

TEST_F(LessonRacesTest, aLessonThatGoesClearsTheInputFlagsItSet)
{
    struct Case {
        const char* name;
        qint64 afterKeyMs;
    };
    // Judged (both set), and inside the right dialog.
    for (const Case& c : {Case {"judged", 200}, Case {"dialog", 100 + 50 + 1000 + 100 + 1000 + 10}}) {
        SCOPED_TRACE(c.name);
        start();
        runInstructions();
        release(keyK);
        fake().scheduler.advance(c.afterKeyMs);
        ASSERT_TRUE(InputFlags::isKeyboardBlocked());
        ASSERT_TRUE(InputFlags::isEvaluationRunning());
        controller.reset();
        EXPECT_FALSE(InputFlags::isKeyboardBlocked());
        EXPECT_FALSE(InputFlags::isEvaluationRunning());
    }
    // A block set by another screen is not this lesson's to clear.
    elsewhere.blockKeyboard();
    start();
    controller.reset();
    EXPECT_TRUE(InputFlags::isKeyboardBlocked());
    InputFlags::reset();
}

TEST_F(LessonRacesTest, playersAndSpeechHandlesDoNotPileUpOverTheLesson)
{
    const auto settle = [&] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    const auto rightKey = [&](quint64 key) {
        release(key);
        fake().scheduler.advance(20'000);
        settle();
    };
    start();
    runInstructions();
    rightKey(keyK);
    const int players = fake().audio.existingPlayers();
    const int handles = fake().platform.speech->handleCount();
    rightKey(keyL);
    rightKey(keyK);
    ASSERT_EQ(CharacterPracticeController::typeCounters().taskIndex, 1);
    EXPECT_EQ(fake().audio.existingPlayers(), players);
    EXPECT_LE(fake().platform.speech->handleCount(), handles);
}

} // namespace
