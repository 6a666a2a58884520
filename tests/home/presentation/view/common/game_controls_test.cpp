// The controls of the game screens and the account screens' menu button.
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/view/common/common_app_bar.h"
#include "home/presentation/view/common/customized_popup_menu_button.h"
#include "home/presentation/view/common/rating_bar.h"
#include "home/presentation/view/common/start_btn_for_games.h"
#include "home/presentation/view/common/ui_constant.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TEST(RatingStar, ShowsTheScoreInHalfStars)
{
    // The score is divided by 20, rounded to the nearest half star and kept within 0 to 5. So 44
    // gives 2.2 and shows 2, 46 gives 2.3 and shows 2.5, 95 gives 4.75 and shows 5, and 130 would
    // give 6.5 but stops at 5.
    const std::pair<double, double> cases[] = {
        {0, 0}, {50, 2.5}, {100, 5}, {95, 5}, {44, 2}, {46, 2.5}, {-10, 0}, {130, 5},
    };
    for (const auto& [score, stars] : cases)
        EXPECT_EQ(RatingStar(score).rating(), stars) << score;
    // Five stars of 48 by 40 in a row, whatever the score.
    EXPECT_EQ(RatingStar(50).sizeHint(), QSize(5 * 48, 40));
}

TEST(StartButtonForGames, TurnsGreenAndCallsOnFocusWhenItGainsTheFocus)
{
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* other = new QLineEdit(&screen);
    int focused = 0;
    int pressed = 0;
    auto* start = new StartButtonForGames([&] { ++focused; }, [&] { ++pressed; }, &screen);
    layout->addWidget(other);
    layout->addWidget(start);
    screen.show();
    QApplication::setActiveWindow(&screen);
    // The focus starts on the other field, so that the start button's gain of it is a change that
    // can be counted.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(start->isFocused());
    EXPECT_EQ(start->frameColor().rgba(), StartButtonForGames::unfocusedColor);

    // The focus goes to the inner button, while the state and the colour are read from the widget
    // around it.
    start->startButton().setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(start->isFocused());
    EXPECT_EQ(start->frameColor().rgba(), StartButtonForGames::focusedColor);
    EXPECT_EQ(focused, 1);

    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(start->isFocused());
    EXPECT_EQ(start->frameColor().rgba(), StartButtonForGames::unfocusedColor);
    EXPECT_EQ(focused, 1) << "losing the focus calls nothing";

    // A click made in code does not move the focus, so this tries the press callback by itself.
    start->startButton().click();
    EXPECT_EQ(pressed, 1);
    screen.hide();
}

TEST(GeneralAppBar, IsFiftySixHighWithTheTitle)
{
    GeneralAppBar bar(QStringLiteral("3. Character Falling"));
    EXPECT_EQ(bar.sizeHint().height(), 56);
    // The bar was never shown or laid out, so the height must already be set when it is made.
    EXPECT_EQ(bar.height(), 56);
    EXPECT_EQ(bar.title(), QStringLiteral("3. Character Falling"));
}

TEST(CustomizedPopupMenuButton, OffersOnlyTheAccessibilityOptions)
{
    FakePlatform fake;
    FontColorThemeController theme;
    FontColorThemeController::setShared(&theme);
    CustomizedPopupMenuButton button;
    EXPECT_EQ(button.entries(), QStringList {QStringLiteral("Accessibility Option")});
    button.select(QStringLiteral("Accessibility Option"));
    // The whole transcript is compared, so choosing the entry must open this one dialog and record
    // nothing else.
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("dialog FontColorThemeDialog")});
    // The controller is a local object; left shared, its pointer would dangle for the tests that
    // follow.
    FontColorThemeController::setShared(nullptr);
}

TEST(UiConstant, TheGapIsTwoPercentOfTheWindowHeight)
{
    QWidget window;
    window.resize(1200, 900);
    // 2% of the height of 900 is 18; taken from the width of 1200 it would be 24.
    EXPECT_EQ(UiConstant::getVerticalGapBetweenText(&window), 18);
    EXPECT_EQ(UiConstant::getTextStyleForText().applyTo(QFont()).weight(), QFont::Medium);
}

TEST(UiConstant, TheWindowIsPortraitUnlessStrictlyWiderThanHigh)
{
    // Without a widget the width is 0 and the orientation counts as portrait.
    EXPECT_EQ(UiConstant::getScreenWidth(nullptr), 0);
    EXPECT_TRUE(UiConstant::isScreenOrientationPortrait(nullptr));
    QWidget window;
    // No layout ties it to the window, so it keeps a size of its own and the 800 below can only be
    // the window's.
    auto* inside = new QWidget(&window);
    window.resize(800, 800);
    EXPECT_EQ(UiConstant::getScreenWidth(inside), 800) << "the window's size, not the widget's";
    EXPECT_TRUE(UiConstant::isScreenOrientationPortrait(inside));
    // One pixel past the square turns it to landscape; at 800 by 800 it was still portrait.
    window.resize(801, 800);
    EXPECT_FALSE(UiConstant::isScreenOrientationPortrait(inside));
}

} // namespace
