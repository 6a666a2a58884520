/*
 * Runs a two-character lesson on the fake scheduler and compares the audio player's preload list
 * at each stage. The fixture seeds one task with sub-tasks "a" and "b"; the test then starts the
 * lesson, answers "a" and expects the list to be filled once per sub-task shown.
 */
#include "character_practice_fixture.h"

#include "home/domain/usecase/fetch_characters_objects_from_database_usecase.h"

namespace {

constexpr quint64 keyA = 97;

class LessonPreloadTest : public CharacterPracticeTest {
protected:
    LessonPreloadTest()
    {
        addTask("3201", 1, false, QStringLiteral("1200"));
        addSubTask("4201", "3201", "a", 1);
        addSubTask("4202", "3201", "b", 2);
        // The id matches the one given to the task above, which ties both sub-tasks to the
        // sub-lesson at index 0.
        Constants::subLessonList = {subLesson(QStringLiteral("1200"))};
        Constants::currentSubLessonIndex = 0;
        FetchCharactersObjectsFromDatabaseUsecase(HomeRepository(db())).call(QStringLiteral("MR"));
    }
};

TEST_F(LessonPreloadTest, eachSubTaskShownHasItsCharacterRecordingAndTheFeedbackSoundsDecodedAhead)
{
    const QString characters = Constants::getCharacterAudioFilePath();
    const QString messages = Constants::getRightWrongAudioMessagePath();
    writeFile(characters, QStringLiteral("a.mp3"));
    writeFile(characters, QStringLiteral("b.mp3"));
    writeFile(messages, QStringLiteral("yes.mp3"));
    writeFile(messages, QStringLiteral("no.mp3"));
    // One name per list leaves a single candidate for praise and for warning, so the expected
    // paths can be fixed.
    Constants::listOfAppreciationAudio = {QStringLiteral("yes.mp3")};
    Constants::listOfWarningAudio = {QStringLiteral("no.mp3")};
    // List equality is order-sensitive: the praise sound must come before the warning, and both
    // after the character recording.
    const QStringList feedback {messages + QStringLiteral("yes.mp3"), messages + QStringLiteral("no.mp3")};

    EXPECT_TRUE(fake().audio.preloaded.isEmpty());
    start();
    EXPECT_EQ(fake().audio.preloaded, QStringList {characters + QStringLiteral("a.mp3")} + feedback)
        << "the first sub-task, as soon as it is shown";
    // Emptied so that the later checks see only what was preloaded after this point.
    fake().audio.preloaded.clear();
    runInstructions();
    EXPECT_TRUE(fake().audio.preloaded.isEmpty()) << "nothing more while the sub-task waits for its key";

    release(keyA);
    fake().scheduler.advance(100);
    EXPECT_TRUE(fake().transcript.take().contains(QStringLiteral("play ") + characters + QStringLiteral("a.mp3")));
    // Simulated time, long enough for the lesson to move on from "a" to "b".
    fake().scheduler.advance(20'000);
    EXPECT_EQ(fake().audio.preloaded, QStringList {characters + QStringLiteral("b.mp3")} + feedback)
        << "the next sub-task when it is shown";
}

} // namespace
