/*
 * Tests of the font size and colour dialog together with the controller behind it and the root
 * view that wears the theme. A click on an option goes to the controller, which stores the choice
 * and emits changed; the fixture's connection then applies the theme to the root, and the dialog
 * closes. Speech, stopped speech and closing are read from the fake platform's transcript, and
 * stored values from its preferences.
 */
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/components/font_color_theme_dialog.h"
#include "my_app.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>

namespace {

class FontColorThemeDialogTest : public ::testing::Test {
protected:
    FontColorThemeDialogTest()
    {
        // Applied once by hand, as the signal connected below tells of later changes only.
        root.applyTheme(theme.theme());
        QObject::connect(&theme, &FontColorThemeController::changed, &root, [this] { root.applyTheme(theme.theme()); });
        FontColorThemeDialog::open(fake.navigator, theme);
        dialog = qobject_cast<FontColorThemeDialog*>(fake.navigator.dialogWidget());
        // Drops what the opening recorded, so the tests count only lines that they cause
        // themselves.
        fake.transcript.clear();
    }

    void focus(QWidget* item)
    {
        // A widget that already has the focus gets no new focus event, so a test must move to a
        // different item to hear a line.
        item->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // Declared first so that it is in place before the controller and the root view are built, and
    // outlives both.
    FakePlatform fake;
    FontColorThemeController theme;
    MyApp root;
    FontColorThemeDialog* dialog = nullptr;
};

TEST_F(FontColorThemeDialogTest, SpeaksEachItemThatGainsTheFocus)
{
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    // Qt sends focus events only inside the active window; without this the moves below would be
    // silent.
    QApplication::setActiveWindow(dialog);
    // Item 0 is the heading, 1 to 3 are the font sizes and 4 to 7 the colour schemes.
    focus(dialog->item(0));
    focus(dialog->item(1));
    focus(dialog->item(3));
    focus(dialog->item(4));
    focus(dialog->item(6));
    const QStringList said = fake.transcript.lines().filter(QStringLiteral("say "));
    EXPECT_EQ(said, (QStringList {
                        QStringLiteral("say en-US 0.5 \"Showing accessibility options\""),
                        QStringLiteral("say en-US 0.5 \"Font size small , not selected\""),
                        QStringLiteral("say en-US 0.5 \"Font size large , selected\""),
                        QStringLiteral("say en-US 0.5 \"Theme selection , black on white, selected\""),
                        QStringLiteral("say en-US 0.5 \"Theme selection , white on grey, not selected\""),
                    }));
    // Five moves make four stops, since the first finds no earlier line to end.
    EXPECT_EQ(fake.transcript.lines().filter(QStringLiteral("stop speech")).size(), 4)
        << "each move stops the line of the move before";
    dialog->hide();
}

TEST_F(FontColorThemeDialogTest, KeepsOutOfTheAccessibilityTree)
{
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    for (int i = 0; i < 8; ++i) {
        // The program speaks these items itself, so in the tree a screen reader could say them a
        // second time.
        EXPECT_TRUE(isKeptOutOfAccessibilityTree(dialog->item(i)));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(dialog->item(i));
        ASSERT_NE(accessible, nullptr);
        EXPECT_TRUE(accessible->state().invisible) << i;
        EXPECT_EQ(accessible->role(), QAccessible::NoRole) << i;
        EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty()) << i;
    }
    // A dialog that does not speak for itself stays in the tree.
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(&root);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->role(), QAccessible::NoRole);
    dialog->hide();
}

TEST_F(FontColorThemeDialogTest, AChosenSchemeIsStoredAppliedAndClosesTheDialog)
{
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(root.isLightTheme());
    EXPECT_TRUE(dialog->schemeOption(0)->isChecked());
    // The last of the four schemes, white on black. The first, black on white, is ticked at the
    // start.
    dialog->schemeOption(3)->click();
    // The whole transcript is compared, so the choice must close the dialog without speaking.
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("close dialog FontColorThemeDialog")});
    EXPECT_FALSE(root.isLightTheme()) << "white text switches the root view to the dark theme";
    // Opaque black, with the alpha in the top byte.
    EXPECT_EQ(root.palette().color(QPalette::Window).rgba(), 0xFF000000);
    EXPECT_EQ(fake.preferences.getString(LocalSfStorage::foregroundColorKey), QStringLiteral("white"));
    EXPECT_EQ(fake.preferences.getString(LocalSfStorage::backgroundColorKey), QStringLiteral("black"));
}

TEST_F(FontColorThemeDialogTest, AChosenFontSizeIsStoredAndTheOptionsFollowTheController)
{
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->fontOption(2)->isChecked());
    dialog->fontOption(0)->click();
    EXPECT_EQ(fake.preferences.getDouble(LocalSfStorage::fontSizeKey), 18.0);
    // The stored size is scaled for the root font: 18 * 0.75 gives 13.5 points.
    EXPECT_DOUBLE_EQ(root.font().pointSizeF(), 18.0 * 0.75);
    EXPECT_FALSE(fake.navigator.hasDialog());

    // A size none of the options names ticks none of them.
    FontColorThemeDialog other(theme);
    // The second dialog is built before this change, so its ticks can be right only if it follows
    // the controller.
    theme.setFontSize(20);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(other.fontOption(i)->isChecked());
    // Counts as item() does, with the heading at 0: 1 is small, 2 medium and 3 large.
    EXPECT_EQ(other.spokenLine(2), QStringLiteral("Font size medium ,not selected"));
}

TEST_F(FontColorThemeDialogTest, EscapeClosesItUnchanged)
{
    ASSERT_NE(dialog, nullptr);
    KeyEvent escape;
    // The key's release alone closes the dialog; no press is sent before it. It goes through the
    // platform keyboard, not to a focused widget.
    escape.type = KeyEvent::Type::Up;
    escape.logicalKey = LogicalKeys::escape;
    fake.platform.keyboard->dispatch(escape);
    EXPECT_FALSE(fake.navigator.hasDialog());
    // The size the controller started with, which ticks the large option.
    EXPECT_EQ(theme.fontSize, 26.0);
}

} // namespace
