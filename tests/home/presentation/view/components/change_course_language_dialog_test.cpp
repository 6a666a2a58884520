#include "app_services.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/change_course_language_dialog.h"
#include "home/presentation/view/navigator_dialogs.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

class ChangeCourseLanguageDialogTest : public ::testing::Test {
protected:
    ChangeCourseLanguageDialog* open(bool isMandatory)
    {
        // As the lesson list opens it: through the dialogs port.
        dialogs.chooseCourseLanguage(isMandatory, &lessonList, [this](const QString& code) { result = code; });
        return qobject_cast<ChangeCourseLanguageDialog*>(fake.navigator.dialogWidget());
    }
    void choose(ChangeCourseLanguageDialog& dialog, const QString& label)
    {
        QComboBox& box = dialog.languages();
        const int index = box.findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        box.setCurrentIndex(index);
        emit box.activated(index);
    }
    void press(ChangeCourseLanguageDialog& dialog, const char* button)
    {
        auto* b = dialog.findChild<ActionButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    std::optional<QString> stored() const
    {
        return fake.preferences.getString(LocalSfStorage::currentCourseLanguageKey);
    }

    FakePlatform fake;
    AppServices services;
    NavigatorDialogs dialogs {fake.navigator, services.useCases(), nullptr};
    QObject lessonList;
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
    EXPECT_EQ(dialog->languages().currentText(), QStringLiteral("Select Language"));
    EXPECT_EQ(dialog->findChild<ActionButton*>(QStringLiteral("cancel")), nullptr) << "no way out";
    EXPECT_EQ(dialog->languages().count(), 4);

    KeyEvent escape;
    escape.type = KeyEvent::Type::Up;
    escape.logicalKey = LogicalKeys::escape;
    fake.platform.keyboard->dispatch(escape);
    EXPECT_FALSE(dialog->close()) << "the window's close request is refused";
    EXPECT_TRUE(fake.navigator.hasDialog());

    press(*dialog, "ok");
    press(*dialog, "ok");
    ASSERT_NE(dialog->validationLine(), nullptr);
    EXPECT_EQ(dialog->validationLine()->toPlainText(), QStringLiteral("Please select a language to continue"));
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
    fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("HI"));
    auto* dialog = open(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->languages().currentText(), QStringLiteral("Hindi"));
    choose(*dialog, QStringLiteral("Marathi"));
    press(*dialog, "cancel");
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
    EXPECT_EQ(dialog->languages().currentData().toString(), QStringLiteral("DE"));
    EXPECT_EQ(dialog->controller().selectedCourseLanguage, QStringLiteral("DE"));
}

} // namespace
