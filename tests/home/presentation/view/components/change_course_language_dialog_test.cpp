/*
 * Checks how the learner picks a course language: what is offered, stored, reported to the caller
 * and spoken. The fixture opens the dialog through the dialogs port, the tests choose a row and
 * press a button, and the outcome is read in two places, the stored preference and the result
 * passed to the callback. OK with a language writes both; cancelling reports an empty string and
 * leaves the preference alone. The fake preferences last for a whole test, so what one dialog
 * stores is what the next one opened in that test starts from.
 */
#include "app_services.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/change_course_language_dialog.h"
#include "home/presentation/view/navigator_dialogs.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include "support/busy_machine.h"

#include <QListWidget>
#include <QTest>

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with no language stored
// unless it sets one itself.
class ChangeCourseLanguageDialogTest : public ::testing::Test {
protected:
    // Returns null if no dialog of this type came up. The callback writes to result, so a test
    // that opens a second dialog resets result first to tell the two answers apart.
    ChangeCourseLanguageDialog* open(bool isMandatory)
    {
        // As the lesson list opens it: through the dialogs port.
        dialogs.chooseCourseLanguage(isMandatory, &lessonList, [this](const QString& code) { result = code; });
        return qobject_cast<ChangeCourseLanguageDialog*>(fake.navigator.dialogWidget());
    }
    // Just moves the current row, as the learner would; nothing is stored until OK. A failed
    // ASSERT in here leaves this helper, not the test that called it.
    void choose(ChangeCourseLanguageDialog& dialog, const QString& label)
    {
        QListWidget& list = dialog.languages();
        // The match has to be exact, because "Marathi" is also part of "English Typing Marathi
        // Instructions" and a looser search would find two rows.
        const auto found = list.findItems(label, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << label.toStdString();
        list.setCurrentItem(found.first());
    }
    // Finds the button by its object name. The click is handled before press returns, so the
    // outcome can be checked on the next line.
    void press(ChangeCourseLanguageDialog& dialog, const char* button)
    {
        auto* b = dialog.findChild<ActionButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Reads the preference itself and not the dialog's idea of it. No value means that nothing was
    // written, which is different from an empty code.
    std::optional<QString> stored() const
    {
        return fake.preferences.getString(LocalSfStorage::currentCourseLanguageKey);
    }

    // Has to come before dialogs, which is built from the navigator in it and from the use cases
    // of services.
    FakePlatform fake;
    AppServices services;
    NavigatorDialogs dialogs {fake.navigator, services.useCases(), nullptr};
    QObject lessonList;
    // Unset until the callback runs; a cancelled dialog sets it to an empty string. The tests rely
    // on this difference to see that cancelling was reported.
    std::optional<QString> result;
};

TEST_F(ChangeCourseLanguageDialogTest, OkStoresTheCodeOfTheChosenLanguage)
{
    const struct {
        const char* label;
        const char* code;
    } cases[] = {
        {"Marathi", "MR"},
        {"Hindi", "HI"},
        {"English Typing Marathi Instructions", "EN_MR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one fixture. The stored code of the previous case remains, but the codes
        // all differ, so a value left over cannot pass for the new one.
        result.reset();
        auto* dialog = open(false);
        ASSERT_NE(dialog, nullptr);
        choose(*dialog, QString::fromLatin1(c.label));
        press(*dialog, "ok");
        EXPECT_EQ(stored(), QString::fromLatin1(c.code));
        EXPECT_EQ(result, QString::fromLatin1(c.code));
        EXPECT_FALSE(fake.navigator.hasDialog());
    }
}

TEST_F(ChangeCourseLanguageDialogTest, AMandatoryChoiceCannotBeLeftWithoutALanguage)
{
    auto* dialog = open(true);
    ASSERT_NE(dialog, nullptr);
    // With nothing stored the current row is the prompt and not a language, so pressing OK at once
    // is not a choice.
    EXPECT_EQ(dialog->languages().currentItem()->text(), QStringLiteral("Select Language"));
    EXPECT_EQ(dialog->findChild<ActionButton*>(QStringLiteral("cancel")), nullptr) << "no way out";
    // The prompt and the three languages: Marathi, Hindi and English typing with Marathi
    // instructions.
    EXPECT_EQ(dialog->languages().count(), 4);

    // A release is sent without a press, since the release is what closes a dialog that Escape may
    // leave.
    KeyEvent escape;
    escape.type = KeyEvent::Type::Up;
    escape.logicalKey = LogicalKeys::escape;
    fake.platform.keyboard->dispatch(escape);
    EXPECT_FALSE(dialog->close()) << "the window's close request is refused";
    EXPECT_TRUE(fake.navigator.hasDialog());

    press(*dialog, "ok");
    // Pressed a second time to show that repeating the mistake neither closes the dialog nor
    // removes the message.
    press(*dialog, "ok");
    ASSERT_NE(dialog->validationLine(), nullptr);
    EXPECT_EQ(dialog->validationLine()->toPlainText(), QStringLiteral("Please select a language to continue"));
    // focusWidget() gives the child that would have the focus in this window, so it can be asked
    // even though the dialog is not shown.
    EXPECT_EQ(dialog->focusWidget(), dialog->validationLine()) << "the missing choice is heard";
    EXPECT_TRUE(fake.navigator.hasDialog());
    EXPECT_FALSE(stored().has_value());

    choose(*dialog, QStringLiteral("Marathi"));
    EXPECT_NE(dialog->validationLine(), nullptr) << "the message stays until the next OK";
    press(*dialog, "ok");
    EXPECT_EQ(stored(), QStringLiteral("MR"));
    EXPECT_EQ(result, QStringLiteral("MR"));
    EXPECT_EQ(dialog->validationLine(), nullptr);
    EXPECT_FALSE(fake.navigator.hasDialog());
}

TEST_F(ChangeCourseLanguageDialogTest, FromTheMenuItShowsTheStoredLanguageAndCancelKeepsIt)
{
    // Stored before the dialog opens, because the row it starts on comes from the preference.
    fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("HI"));
    auto* dialog = open(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->languages().currentItem()->text(), QStringLiteral("Hindi"));
    choose(*dialog, QStringLiteral("Marathi"));
    press(*dialog, "cancel");
    // Equal to an empty string, and so not unset: the caller is told that the dialog was left
    // without a choice.
    EXPECT_EQ(result, QString());
    EXPECT_EQ(stored(), QStringLiteral("HI"));

    // Escape leaves a choice that is not mandatory in the same way.
    result.reset();
    open(false);
    KeyEvent escape;
    escape.type = KeyEvent::Type::Up;
    escape.logicalKey = LogicalKeys::escape;
    fake.platform.keyboard->dispatch(escape);
    EXPECT_EQ(result, QString());
    EXPECT_FALSE(fake.navigator.hasDialog());
}

TEST_F(ChangeCourseLanguageDialogTest, AStoredLanguageTheDialogDoesNotOfferIsShownByName)
{
    fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("DE"));
    auto* dialog = open(false);
    ASSERT_NE(dialog, nullptr);
    // The code is kept in the row's UserRole data, apart from the text shown, so a language
    // outside the usual ones can still be matched with what is stored.
    EXPECT_EQ(dialog->languages().currentItem()->data(Qt::UserRole).toString(), QStringLiteral("DE"));
    EXPECT_EQ(dialog->controller().selectedCourseLanguage, QStringLiteral("DE"));
}

TEST_F(ChangeCourseLanguageDialogTest, ItsTitleAndEachOptionTheLearnerReachesAreHeardOnceWithOrWithoutAScreenReader)
{
    // Keeps just the spoken lines of the transcript, so other entries do not disturb the
    // comparison.
    const auto saidOptions = [this] {
        QStringList said;
        for (const QString& line : fake.transcript.lines()) {
            if (line.startsWith(QStringLiteral("say ")))
                said << line;
        }
        return said;
    };
    for (const bool screenReaderRuns : {false, true}) {
        SCOPED_TRACE(screenReaderRuns ? "with a screen reader" : "without a screen reader");
        // Set before the dialog opens, so that its title already follows the setting. Clearing the
        // transcript then drops what the first round said.
        fake.screenReader.running = screenReaderRuns;
        fake.transcript.clear();
        auto* dialog = open(false);
        ASSERT_NE(dialog, nullptr);
        dialog->show();
        // Qt delivers focus to a widget in the active window, and without it arriving on the list
        // would not be noticed.
        QApplication::setActiveWindow(dialog);
        QListWidget& list = dialog->languages();
        // Arriving on the list: the option the learner is on.
        list.setFocus(Qt::TabFocusReason);
        // From the prompt, Down goes to Marathi, Down again to Hindi and Up back to Marathi, so
        // the selected code ends as MR.
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Up);
        EXPECT_EQ(dialog->controller().selectedCourseLanguage, QStringLiteral("MR"));
        if (screenReaderRuns) {
            EXPECT_EQ(saidOptions(), QStringList()) << "the screen reader says them; the program does not double it";
        } else {
            // Five lines in this order: the title, the row the learner arrives on, then one for
            // each of the three key presses. Marathi comes twice because it is reached twice.
            EXPECT_EQ(saidOptions(),
                (QStringList {"say en-US 0.5 \"Course Language Option\"", "say en-US 0.5 \"Select Language\"",
                    "say en-US 0.5 \"Marathi\"",
                    "say en-US 0.5 \"Hindi\"", "say en-US 0.5 \"Marathi\""}));
        }
        // Cancelling stores nothing, so the second round starts on the prompt again and the same
        // keys lead to the same rows.
        press(*dialog, "cancel");
    }
}

} // namespace
