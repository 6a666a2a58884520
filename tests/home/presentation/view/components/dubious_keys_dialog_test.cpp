/*
 * Tests of the dialog in which the keyboard rows of the delete and backslash keys are set. The
 * fixture opens it through NavigatorDialogs on a fake navigator, and the tests then drive it with
 * key clicks. What was stored is read through a fresh LocalSfStorage, so a passing check shows the
 * value left the dialog. Closing is seen in the transcript.
 */
#include "home/presentation/view/components/dubious_keys_dialog.h"

#include "app_services.h"
#include "home/presentation/view/navigator_dialogs.h"

#include "core/platform/log.h"
#include "home/data/datasource/local_sf_storage.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include "home/presentation/view/common/announced_field.h"
#include <QPushButton>
#include <QTest>

namespace {

class DubiousKeysDialogTest : public ::testing::Test {
protected:
    // Drops the log lines during a test. The former sink is kept because it is global to the
    // process and the destructor must put it back.
    DubiousKeysDialogTest() { previousSink_ = Log::setSink([](const QString&) {}); }
    ~DubiousKeysDialogTest() override { Log::setSink(previousSink_); }

    // Opens the dialog as the lesson lists do and shows it.
    DubiousKeysDialog* shownDialog()
    {
        dialogs.openDubiousKeys(nullptr, [this] { fp.transcript.add(QStringLiteral("closed")); });
        // The cast gives null when no dialog, or one of another type, is open, so the tests assert
        // the pointer before they use it.
        auto* dialog = qobject_cast<DubiousKeysDialog*>(fp.navigator.dialogWidget());
        if (dialog)
            dialog->show();
        return dialog;
    }

    // Declared first because dialogs is built from fp.navigator and services; members are
    // constructed in this order and destroyed in reverse.
    FakePlatform fp;
    AppServices services;
    NavigatorDialogs dialogs {fp.navigator, services.useCases(), nullptr};
    Log::Sink previousSink_;
};

TEST_F(DubiousKeysDialogTest, LoadsTheStoredRowsWhenShown)
{
    // The backslash row comes first, then the delete row. Two different numbers make a swap show
    // up.
    LocalSfStorage().setDubiousKeys(6, 4);
    auto* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isLoading());
    EXPECT_EQ(dialog->deleteKeyRowDropDown().currentText(), QStringLiteral("Row 4"));
    EXPECT_EQ(dialog->backslashKeyRowDropDown().currentText(), QStringLiteral("Row 6"));
    EXPECT_EQ(dialog->deleteKeyRowDropDown().count(), 7);
}

TEST_F(DubiousKeysDialogTest, RowsArePickedAndSavedByKeyboard)
{
    auto* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->deleteKeyRowDropDown().currentText(), QStringLiteral("Select"));

    QTest::keyClick(&dialog->saveButton(), Qt::Key_Space);
    EXPECT_EQ(dialog->validationLine().announcedText(), QStringLiteral("Please select key position for delete"));

    QTest::keyClick(&dialog->deleteKeyRowDropDown(), Qt::Key_Down);
    QTest::keyClick(&dialog->saveButton(), Qt::Key_Space);
    EXPECT_EQ(dialog->validationLine().announcedText(), QStringLiteral("Please select key position for backslash"));
    EXPECT_EQ(dialog->focusWidget(), &dialog->validationLine()) << "the missing row is heard";
    // A refused save stores nothing, not even the delete row that was already picked.
    EXPECT_FALSE(fp.preferences.contains(LocalSfStorage::deleteKeyRowPositionKey));

    // "Select" is entry 0, so five steps down end on Row 5.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&dialog->backslashKeyRowDropDown(), Qt::Key_Down);
    EXPECT_EQ(dialog->backslashKeyRowDropDown().currentText(), QStringLiteral("Row 5"));
    QTest::keyClick(&dialog->saveButton(), Qt::Key_Space);
    EXPECT_EQ(dialog->validationLine().announcedText(), QString());
    EXPECT_EQ(LocalSfStorage().getDeleteKeyRowPosition(), 1);
    EXPECT_EQ(LocalSfStorage().getBackSlashKeyRowPosition(), 5);
    EXPECT_TRUE(fp.transcript.contains(QStringLiteral("close dialog DubiousKeysDialog")));
    EXPECT_TRUE(fp.transcript.contains(QStringLiteral("closed")));
    EXPECT_FALSE(fp.navigator.hasDialog());
}

} // namespace
