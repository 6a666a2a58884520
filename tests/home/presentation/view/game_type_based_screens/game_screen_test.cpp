#include "home/presentation/view/game_type_based_screens/game_screen.h"

#include "home/presentation/logic/game_controller/game_fixture.h"
#include "home/presentation/view/common/start_btn_for_games.h"
#include "home/presentation/view/components/answer_field.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A game's screen alone in a window of the given size, in its step view.
class GameScreenTest : public GameTest {
protected:
    void openSteps(GameType type, QSize windowSize)
    {
        addGame({QStringLiteral("Catch the letters")}, {{QStringLiteral("a"), QStringLiteral("b")}});
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new GameScreen(type, gameId, QStringLiteral("Game X"), QStringLiteral("4"), local.useCases(), &animations);
        layout->addWidget(screen);
        window->resize(windowSize);
        window->show();
        advance(0);
        advance(1000 + 1000);
        screen->controller().startGame();
        settle();
        ASSERT_FALSE(screen->controller().viewState().instructionPhase);
    }
    void resizeWindow(QSize size)
    {
        window->resize(size);
        settle();
    }
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<QWidget> window;
    GameScreen* screen = nullptr;
};

// The three input games: the step's text over a light grey box a third of the screen wide, which
// follows the window's width.
TEST_F(GameScreenTest, TheInputGamesAnswerBoxIsAThirdOfTheScreensWidth)
{
    for (const GameType type : {GameType::character_input, GameType::word_input, GameType::word_puzzle}) {
        SCOPED_TRACE(int(type));
        openSteps(type, {1200, 700});
        EXPECT_EQ(screen->fallingText(), nullptr);
        EXPECT_EQ(screen->waveBand(), nullptr);
        ASSERT_TRUE(screen->answerBox()->isVisible());
        EXPECT_EQ(screen->answerBox()->width(), 400);
        EXPECT_EQ(screen->answerBox()->palette().color(QPalette::Window), QColor(Qt::lightGray));
        EXPECT_EQ(screen->answerField()->parentWidget(), screen->answerBox());
        EXPECT_EQ(screen->answerField()->width(), 400) << "the field fills its box";
        resizeWindow({660, 700});
        EXPECT_EQ(screen->answerBox()->width(), 220) << "a narrow window, a narrow box";
        window.reset();
    }
}

// The falling game: the falling area is as wide as the screen and 0.9 of its height, the text falls
// 0.8 of the screen's height, the box is 200 by 50 near the top right corner, and a wave band
// moves along the bottom of the page.
TEST_F(GameScreenTest, TheFallingGameFallsOverTheScreenWithAWaveBandAndACornerBox)
{
    openSteps(GameType::character_falling, {1000, 800});
    const QWidget* page = screen->answerBox()->parentWidget();
    ASSERT_TRUE(screen->fallingText());
    ASSERT_TRUE(screen->waveBand());
    EXPECT_EQ(screen->fallingText()->geometry(), QRect(0, 0, 1000, 720));
    EXPECT_EQ(screen->answerBox()->geometry(), QRect(page->width() - 20 - 200, 100, 200, 50));
    EXPECT_EQ(screen->waveBand()->geometry(), QRect(0, page->height() - WaveBand::bandHeight, page->width(), WaveBand::bandHeight));
    EXPECT_TRUE(screen->waveBand()->isVisible());

    // On its way down: the fall's share of 0.8 of the screen's 800.
    advance(screen->controller().animation()->durationMs() / 2);
    const double fallen = screen->controller().animation()->value();
    ASSERT_GT(fallen, 0.2);
    EXPECT_EQ(screen->fallingText()->textTop(), int(fallen * 0.8 * 800));

    // The waves move, and on a narrow window the box keeps its size at its corner.
    const double phase = screen->waveBand()->phase();
    advance(WaveBand::cycleMs / 4);
    EXPECT_NE(screen->waveBand()->phase(), phase);
    resizeWindow({600, 500});
    EXPECT_EQ(screen->answerBox()->geometry(), QRect(page->width() - 20 - 200, 100, 200, 50));
    EXPECT_EQ(screen->fallingText()->geometry(), QRect(0, 0, 600, 450));
}

// F5 in a step goes back to the instructions: the step view hides with the field's focus, which
// goes to the instruction, not on to START (which would cut in with the prompt over the first
// instruction). The prompt comes at START once the instructions have been heard.
TEST_F(GameScreenTest, F5InAStepGivesTheFocusToTheInstructionAndThePromptWaitsForStart)
{
    usePressEnterPrompt();
    fake().audio.playDurationMs = 3000;
    openSteps(GameType::word_input, {800, 600});
    QApplication::setActiveWindow(window.get());
    screen->answerField()->setFocus();
    settle();
    ASSERT_TRUE(screen->answerField()->hasFocus());
    events();
    release(LogicalKeys::function(5));
    settle();
    ASSERT_TRUE(screen->controller().viewState().instructionPhase);
    EXPECT_FALSE(screen->startButton()->startButton().hasFocus());
    EXPECT_EQ(events(), QStringList {say(QStringLiteral("Catch the letters"))});
    advance(1000);
    settle();
    EXPECT_TRUE(screen->startButton()->startButton().hasFocus());
    EXPECT_EQ(events(), QStringList {QStringLiteral("play press_enter.mp3")});
    window.reset();
}

} // namespace
