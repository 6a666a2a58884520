/*
 * Checks the dialog in which the learner tells on which keyboard row the delete and backslash keys
 * are. Picks go in as texts through setRowPosition, validateFields turns them into a message or an
 * approval, and onSubmit stores both rows and asks for the dialog to be closed. The use case comes
 * from the real services over fake preferences, so a saved row can be read back through local
 * storage. Each controller is initialised before it is used, because init reads the stored rows.
 */
#include "home/presentation/logic/other_controller/dubious_keys_dialog_controller.h"

#include "app_services.h"
#include "core/platform/log.h"
#include "home/data/datasource/local_sf_storage.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

class DubiousKeysDialogControllerTest : public ::testing::Test {
protected:
    DubiousKeysDialogControllerTest()
    {
        // The log sink is shared by the whole process, so the old one is kept and put back by the
        // destructor.
        previousSink_ = Log::setSink([](const QString&) {});
    }
    ~DubiousKeysDialogControllerTest() override { Log::setSink(previousSink_); }

    // A controller that counts the requests to close its dialog.
    std::unique_ptr<DubiousKeysDialogController> controller()
    {
        auto c = std::make_unique<DubiousKeysDialogController>(services.useCases().setDubiousKeysOnLocal);
        // The lambda writes to the fixture. The controller belongs to the test body and is
        // destroyed before the fixture, which ends the connection in time.
        QObject::connect(c.get(), &DubiousKeysDialogController::closeRequested, [this] { ++closeRequests; });
        return c;
    }

    // Declared before the services, so the fake platform is there when they are built and outlives
    // them.
    FakePlatform fp;
    AppServices services;
    int closeRequests = 0;
    Log::Sink previousSink_;
};

TEST_F(DubiousKeysDialogControllerTest, NothingStoredShowsSelectAndRefusesToSave)
{
    auto c = controller();
    c->init();
    EXPECT_EQ(c->deleteKeyRowText(), QStringLiteral("Select"));
    EXPECT_EQ(c->backslashKeyRowText(), QStringLiteral("Select"));
    // Minus one stands for no row chosen.
    EXPECT_EQ(c->deleteKeyRowPosition(), -1);
    QStringList messages;
    // Connected after init, so the list holds what onSubmit reports. Both rows are missing, yet
    // one message is expected: the check stops at the delete key.
    QObject::connect(c.get(), &DubiousKeysDialogController::validationMessageChanged, [&](const QString& m) { messages << m; });
    c->onSubmit();
    EXPECT_EQ(messages, QStringList {QStringLiteral("Please select key position for delete")});
    EXPECT_FALSE(fp.preferences.contains(LocalSfStorage::deleteKeyRowPositionKey));
    EXPECT_FALSE(fp.preferences.contains(LocalSfStorage::backslashKeyRowPositionKey));
    EXPECT_EQ(closeRequests, 0) << "the dialog stays open with its message";
}

TEST_F(DubiousKeysDialogControllerTest, ChecksTheChoicesInOrder)
{
    // The picks are applied from left to right, so a later one replaces an earlier one.
    struct Case {
        const char* name;
        QStringList deletePicks;
        QStringList backslashPicks;
        QString message;
        bool valid;
    };
    // Rows 1 and 6 are accepted and row 7 is not. Picking "row 2" and then "select" takes the
    // choice back, so the delete key counts as missing again.
    const std::vector<Case> cases {
        {"delete missing", {}, {QStringLiteral("row 3")}, QStringLiteral("Please select key position for delete"), false},
        {"backslash missing", {QStringLiteral("row 2")}, {}, QStringLiteral("Please select key position for backslash"), false},
        {"select again resets", {QStringLiteral("row 2"), QStringLiteral("select")}, {QStringLiteral("row 4")},
            QStringLiteral("Please select key position for delete"), false},
        {"an unknown text is no row", {QStringLiteral("row 7")}, {QStringLiteral("row 1")},
            QStringLiteral("Please select key position for delete"), false},
        {"both chosen", {QStringLiteral("row 6")}, {QStringLiteral("row 1")}, QString(), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new controller for each case, so no pick is carried over; validating stores nothing
        // that the next init could read.
        auto c = controller();
        c->init();
        for (const QString& pick : k.deletePicks)
            c->setRowPosition(true, pick);
        for (const QString& pick : k.backslashPicks)
            c->setRowPosition(false, pick);
        EXPECT_EQ(c->validateFields(), k.valid);
        EXPECT_EQ(c->validationMessage(), k.message);
        EXPECT_EQ(c->deleteKeyRowText(), QStringLiteral("Select")) << "the shown texts stay";
    }
}

TEST_F(DubiousKeysDialogControllerTest, SavingStoresBothRowsAndClosesTheDialog)
{
    auto c = controller();
    c->init();
    // True means the delete key and false the backslash key.
    c->setRowPosition(true, QStringLiteral("row 1"));
    c->setRowPosition(false, QStringLiteral("row 5"));
    c->onSubmit();
    // Read through a new storage object, so the rows must have reached the preferences and not
    // just the controller.
    EXPECT_EQ(LocalSfStorage().getDeleteKeyRowPosition(), 1);
    EXPECT_EQ(LocalSfStorage().getBackSlashKeyRowPosition(), 5);
    EXPECT_EQ(closeRequests, 1);
}

TEST_F(DubiousKeysDialogControllerTest, StoredRowsAreShownAndSavedAgainUnchanged)
{
    // The backslash row comes first here: 6 is backslash and 4 is delete. Two different numbers
    // make a swap show.
    LocalSfStorage().setDubiousKeys(6, 4);
    auto c = controller();
    c->init();
    EXPECT_EQ(c->deleteKeyRowText(), QStringLiteral("Row 4"));
    EXPECT_EQ(c->backslashKeyRowText(), QStringLiteral("Row 6"));
    // With the stored rows gone, the values saved below can only be those init read into the
    // controller.
    fp.preferences.remove(LocalSfStorage::deleteKeyRowPositionKey);
    fp.preferences.remove(LocalSfStorage::backslashKeyRowPositionKey);
    c->onSubmit();
    EXPECT_EQ(LocalSfStorage().getDeleteKeyRowPosition(), 4);
    EXPECT_EQ(LocalSfStorage().getBackSlashKeyRowPosition(), 6);
}

} // namespace
