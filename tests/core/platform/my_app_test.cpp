/*
 * The window's opening size is turned into a lower limit for later resizes, and the text colour of
 * a theme decides whether it counts as light.
 */
#include "core/platform/qt_system_services.h"
#include "my_app.h"

#include <gtest/gtest.h>

TEST(MyApp, TheOpeningSizeBecomesTheMinimumSize)
{
    MyApp root;
    root.resize(1280, 720);
    root.show();
    QtWindowManager window(root);
    // Called after resize and show, because the size taken is the one the window has now.
    keepOpeningSizeAsMinimum(window);

    EXPECT_EQ(root.minimumSize(), QSize(1280, 720));
    // Both sides are below the minimum, so Qt raises them to 1280 by 720.
    root.resize(1000, 600);
    EXPECT_EQ(root.size(), QSize(1280, 720));
    root.resize(1400, 800);
    EXPECT_EQ(root.size(), QSize(1400, 800));
}

TEST(MyApp, BlackTextChoosesTheLightThemeAndAnyOtherTheDark)
{
    MyApp root;
    EXPECT_TRUE(root.isLightTheme()) << "the defaults are black on white";

    const struct {
        QRgb foreground;
        QRgb background;
        bool light;
    } schemes[] = {
        {0xFF000000, 0xFFFFFFFF, true},
        {0xFF000000, 0xFFFFF3E0, true},
        {0xFFFFFFFF, 0xFF9E9E9E, false},
        {0xFFFFFFFF, 0xFF000000, false},
    };
    // One window takes the schemes in turn, so each must replace the last.
    for (const auto& s : schemes) {
        root.applyTheme(AppTheme {26.0, QColor::fromRgba(s.foreground), QColor::fromRgba(s.background)});
        EXPECT_EQ(root.isLightTheme(), s.light);
        EXPECT_EQ(root.palette().color(QPalette::Window).rgba(), s.background);
        EXPECT_EQ(root.palette().color(QPalette::WindowText).rgba(), s.foreground);
    }
}
