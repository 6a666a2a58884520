#include "home/presentation/logic/welcome/welcome_to_sublesson_screen_controller.h"
#include "home/presentation/view/welcome/welcome_to_sub_lesson_screen.h"

#include "core/util/constant.h"
#include "core/util/route_generator.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/fetch_list_of_lesson_type_object_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_usecase.h"
#include "support/seeded_course.h"

#include <QDir>
#include <QFile>

namespace {

class WelcomeControllerTest : public SeededCourseTest {
protected:
    WelcomeControllerTest()
    {
        const auto repository = std::make_shared<HomeRepository>(db());
        FetchListOfLessonTypeObjectUsecase(repository).call(QStringLiteral("MR"));
        Constants::subLessonList = FetchSubLessonListUsecase(repository).call(QStringLiteral("MR"), QStringLiteral("105"));
        Constants::currentSubLessonIndex = 0;
        Constants::subLessonStartSound = QStringLiteral("start.mp3");
        tune = writeFile(Constants::getSideAudioFilePath(), QStringLiteral("start.mp3"));
        instruction = writeFile(Constants::getSublessonInstructionsFilePath(),
            Constants::subLessonList.at(0).instructionAudio);
        OtherMasterCharactersTableData prompt;
        prompt.englishCharacter = QStringLiteral("press_enter_to_move_forward");
        prompt.translatedAudio = QStringLiteral("press_enter.mp3");
        Constants::otherMasterCharactersTableData = {prompt};
        promptPath = writeFile(Constants::getCharacterAudioFilePath(), QStringLiteral("press_enter.mp3"));
        fake().navigator.replaceAll(RouteNames::lessonList);
        fake().navigator.push(QStringLiteral("WelcomeToSubLEssonScreen"), nullptr, {});
        fake().transcript.clear();
    }
    ~WelcomeControllerTest() override
    {
        Constants::otherMasterCharactersTableData.clear();
        Constants::subLessonList.clear();
        Constants::subLessonStartSound.clear();
    }

    FakePlatform& fake() { return local.platform; }

    static QString writeFile(const QString& folder, const QString& name)
    {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("sound");
        return path;
    }

    static KeyEvent key(quint64 id, KeyEvent::Type type, bool shift = false)
    {
        KeyEvent event;
        event.type = type;
        event.logicalKey = id;
        event.shift = shift;
        return event;
    }
    static void press(WelcomeToSublessonScreenController& controller, quint64 id)
    {
        controller.onKeyPressedByUser(key(id, KeyEvent::Type::Down));
        controller.onKeyPressedByUser(key(id, KeyEvent::Type::Up));
    }

    int inProgressRows(const QString& sublessonId)
    {
        int count = 0;
        for (const auto& row : db().getProgressOfCurrentUser())
            count += row.sublesson_id == sublessonId && row.status == QLatin1String("in_progress") ? 1 : 0;
        return count;
    }

    QString tune;
    QString instruction;
    QString promptPath;
};

TEST_F(WelcomeControllerTest, TuneThenInstructionThenPromptThenEnterOpensTheLessonScreenOnce)
{
    WelcomeToSublessonScreenController controller(true);
    controller.init();
    EXPECT_EQ(inProgressRows(QStringLiteral("1051")), 1) << "the start is recorded";
    EXPECT_EQ(fake().transcript.take(), QStringList {QStringLiteral("play ") + tune});

    press(controller, LogicalKeys::enter); // ignored while the tune plays
    fake().scheduler.advance(1000 + 299);
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("play")).isEmpty());
    fake().scheduler.advance(1);
    // 0 % done: nothing is spoken, the instruction follows the tune after 300 ms.
    EXPECT_EQ(fake().transcript.take(), QStringList {QStringLiteral("play ") + instruction});
    EXPECT_EQ(controller.state().completionPercentage, 0);
    EXPECT_FALSE(controller.state().showStartButton);
    fake().scheduler.advance(1000);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + promptPath});
    EXPECT_TRUE(controller.state().showStartButton);

    press(controller, LogicalKeys::enter);
    press(controller, LogicalKeys::enter); // the move is pending: ignored
    fake().scheduler.advance(499);
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("replace")).isEmpty());
    fake().scheduler.advance(1);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("replace")),
        QStringList {QStringLiteral("replace LessonTypeName.WORD_PRACTICE")});
    fake().scheduler.advance(5000);
    EXPECT_TRUE(fake().transcript.take().filter(QStringLiteral("replace")).isEmpty());
}

TEST_F(WelcomeControllerTest, AMissingInstructionRecordingIsSpokenAndThePercentageIsSpokenFirst)
{
    // Lesson 101, second sub-lesson: the first counts as done.
    Constants::subLessonList = FetchSubLessonListUsecase(HomeRepository(db())).call(QStringLiteral("MR"), QStringLiteral("101"));
    Constants::currentSubLessonIndex = 1;
    WelcomeToSublessonScreenController controller(false);
    controller.init();
    fake().transcript.clear();
    fake().scheduler.advance(1300);
    const QStringList lines = fake().transcript.take();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("say en-US")));
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("percent completed\"")));
    EXPECT_GT(controller.state().completionPercentage, 0);
    fake().scheduler.advance(1000 + 100);
    const QStringList after = fake().transcript.take();
    ASSERT_FALSE(after.isEmpty());
    EXPECT_TRUE(after.last().contains(Constants::subLessonList.at(1).instruction)) << after.last().toStdString();
}

TEST_F(WelcomeControllerTest, AnIndexOutsideTheListGoesBackToTheLessonList)
{
    Constants::currentSubLessonIndex = 7;
    WelcomeToSublessonScreenController controller(true);
    controller.init();
    EXPECT_EQ(fake().transcript.take(), QStringList {QStringLiteral("popUntil ") + RouteNames::lessonList});
    fake().scheduler.advance(5000);
    EXPECT_TRUE(fake().transcript.lines().isEmpty());
}

TEST_F(WelcomeControllerTest, LeavingReleasesEveryPlayerIncludingTheTune)
{
    {
        WelcomeToSublessonScreenController controller(true);
        controller.init();
        EXPECT_EQ(fake().audio.livePlayers(), 4);
    }
    EXPECT_EQ(fake().audio.livePlayers(), 0);
    fake().transcript.clear();
    fake().scheduler.advance(5000);
    EXPECT_TRUE(fake().transcript.lines().isEmpty());
}

TEST_F(WelcomeControllerTest, AStartingLessonResetsTheScoresAndANextSubLessonKeepsThem)
{
    for (const bool startsNewLesson : {false, true}) {
        Constants::testMarksObtained = 3;
        Constants::practiceTotalMarks = 4;
        WelcomeToSublessonScreenController controller(startsNewLesson);
        controller.init();
        EXPECT_EQ(Constants::testMarksObtained, startsNewLesson ? 0 : 3);
        EXPECT_EQ(Constants::practiceTotalMarks, startsNewLesson ? 0 : 4);
    }
}

TEST_F(WelcomeControllerTest, AKeyAcquaintanceSubLessonMovesOnByItselfAndIgnoresTheKeys)
{
    Constants::subLessonList = FetchSubLessonListUsecase(HomeRepository(db())).call(QStringLiteral("MR"), QStringLiteral("101"));
    Constants::currentSubLessonIndex = 0;
    const QString keyInstruction = writeFile(Constants::getSublessonInstructionsFilePath(),
        Constants::subLessonList.at(0).instructionAudio);
    WelcomeToSublessonScreenController controller(true);
    controller.init();
    EXPECT_TRUE(controller.autoAdvance());
    EXPECT_TRUE(controller.doublePressDisabled());
    fake().scheduler.advance(1300);
    EXPECT_EQ(fake().transcript.take(), (QStringList {QStringLiteral("play ") + tune, QStringLiteral("play ") + keyInstruction}));
    fake().scheduler.advance(1000);
    press(controller, LogicalKeys::enter);
    press(controller, LogicalKeys::f1 + 5); // F6
    fake().scheduler.advance(499);
    EXPECT_TRUE(fake().transcript.lines().isEmpty()) << "no prompt, and the keys do nothing";
    fake().scheduler.advance(1);
    EXPECT_EQ(fake().transcript.take(), QStringList {QStringLiteral("replace LessonTypeName.KEY_ACQUAINTANCE")});
}

TEST_F(WelcomeControllerTest, F6PlaysTheInstructionAgainAndItsPromptFollows)
{
    WelcomeToSublessonScreenController controller(true);
    controller.init();
    fake().scheduler.advance(1300 + 1000 + 1000);
    fake().transcript.clear();
    press(controller, LogicalKeys::f1 + 5);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + instruction});
    fake().scheduler.advance(1000);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("play")), QStringList {QStringLiteral("play ") + promptPath});
}

TEST_F(WelcomeControllerTest, ADoubleF4InsideTheWindowLeavesForTheLessonList)
{
    WelcomeToSublessonScreenController controller(true);
    controller.init();
    fake().scheduler.advance(1300 + 1000 + 1000);
    fake().transcript.clear();
    press(controller, LogicalKeys::f1 + 3);
    fake().scheduler.advance(1500);
    press(controller, LogicalKeys::f1 + 3); // 1500 ms later: no double press
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("popUntil")).isEmpty());
    fake().scheduler.advance(1499);
    press(controller, LogicalKeys::f1 + 3);
    EXPECT_EQ(fake().transcript.take().filter(QStringLiteral("popUntil")),
        QStringList {QStringLiteral("popUntil ") + RouteNames::lessonList});
}

TEST_F(WelcomeControllerTest, TheScreenListensAfter200MsAndOpensTheContactRequestOnce)
{
    const auto page = RouteGenerator::welcomeToSubLessonScreen(true);
    auto* screen = qobject_cast<WelcomeToSubLEssonScreen*>(page.get());
    ASSERT_TRUE(screen);
    KeyboardHub& keyboard = *Platform::current().keyboard;
    EXPECT_FALSE(keyboard.hasHandler(screen));
    fake().scheduler.advance(200);
    EXPECT_TRUE(keyboard.hasHandler(screen));
    fake().transcript.clear();

    EXPECT_TRUE(keyboard.dispatch(key(4294969349ULL, KeyEvent::Type::Down)));
    EXPECT_FALSE(keyboard.hasHandler(screen)) << "the contact screen has the keys";
    fake().navigator.pop(QVariant());
    EXPECT_TRUE(keyboard.hasHandler(screen));
    keyboard.dispatch(key(4294969349ULL, KeyEvent::Type::Up));
    keyboard.dispatch(key(4294969349ULL, KeyEvent::Type::Down));
    EXPECT_EQ(fake().transcript.lines().filter(QStringLiteral("push")),
        QStringList {QStringLiteral("push ") + WelcomeToSublessonScreenController::contactScreenName});
    screen->grab().save(QStringLiteral("/tmp/welcome_screen.png"));
}

} // namespace
