/*
 * Drives the profile form with key presses against a loopback server and checks what is shown,
 * spoken, sent and stored. A ProfileFixture saves a user session before it builds the screen,
 * because the form is filled from that session. A test then sets the server's answer, presses
 * Update and follows the status dialog through statusText(). Dialog closings, route changes and
 * speech are read back as lines of one transcript, and speech is held until the fake scheduler is
 * advanced.
 */
#include "home/presentation/view/base_screens/edit_profile_screen.h"

#include "account_form_support.h"
#include "core/util/key_code.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/view/common/show_progress_dialog.h"
#include "home/presentation/view/components/date_of_birth_dropdown.h"
#include "home/presentation/view/components/gender_dropdown.h"
#include "home/presentation/view/components/state_dropdown.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>

using Answer = LoopbackServer::Answer;

namespace {

const QString userPath = QStringLiteral("/api/v2/user");

// The latitude is a JSON number and the longitude a string, so both forms go through the screen.
// The update test expects 18.5 to leave as the string "18.5".
const char* storedUser = R"json({"data":{"user":{"id":7,"name":"Asha","mobile":"9800000001","email":"asha@example.org",
    "gender":"Female","state":"Goa (GA)","dob":"1990-03-05T00:00:00.000Z","user_type":"Individual",
    "latitude":18.5,"longitude":"73.8","topics":[]}}})json";

// Members are destroyed in reverse order, so the screen goes before the harness it was built on.
// The reload callback captures this, so a fixture must stay where it was constructed.
struct ProfileFixture {
    AccountHarness h;
    LogCapture log;
    int reloads = 0;
    std::unique_ptr<EditProfileScreen> screen;

    explicit ProfileFixture(const char* user = storedUser)
    {
        // Has to come before the screen is built. A null user skips it and leaves the screen
        // without a session to read.
        if (user)
            LocalSfStorage().createUserSession(jsonOf(user));
        screen = std::make_unique<EditProfileScreen>(accountUseCases(h), [this] { ++reloads; });
        screen->show();
        // Drops what opening the screen wrote, so that a test can compare the whole transcript
        // with the lines its own keys caused.
        h.fake.transcript.clear();
    }
    void pressUpdate() { QTest::keyClick(screen->updateButton(), Qt::Key_Return); }
    // Gives an empty string while there is no dialog or no message in it, which lets waitUntil
    // poll it at any moment.
    QString statusText()
    {
        QWidget* dialog = h.fake.navigator.dialogWidget();
        auto* message = dialog ? dialog->findChild<AnnouncedField*>(QStringLiteral("message")) : nullptr;
        return message ? message->announcedText() : QString();
    }
};

} // namespace

TEST(EditProfileScreen, TheFormStartsFromTheStoredUser)
{
    ProfileFixture f;
    EditProfileScreen& s = *f.screen;
    EXPECT_EQ(s.userTypeField().text(), QStringLiteral("Individual"));
    EXPECT_TRUE(s.userTypeField().isReadOnly());
    EXPECT_EQ(s.nameField().text(), QStringLiteral("Asha"));
    EXPECT_EQ(s.mobileField().text(), QStringLiteral("9800000001"));
    EXPECT_EQ(s.emailField().text(), QStringLiteral("asha@example.org"));
    // The stored 1990-03-05T00:00:00.000Z is split over three dropdowns: the day keeps its leading
    // zero and month 03 becomes "Mar".
    EXPECT_EQ(s.dateOfBirthField().date().value(), QStringLiteral("05"));
    EXPECT_EQ(s.dateOfBirthField().month().value(), QStringLiteral("Mar"));
    EXPECT_EQ(s.dateOfBirthField().year().value(), QStringLiteral("1990"));
    EXPECT_EQ(s.genderField().value(), QStringLiteral("Female"));
    EXPECT_NE(s.changePasswordButton(), nullptr);
}

TEST(EditProfileScreen, AnUnchangedProfileIsSentAndOkayClosesTheDialogAndTheScreen)
{
    ProfileFixture f;
    // The answer names the user "Asha Rao" while the form holds "Asha". The different names tell
    // the value that was sent from the one saved out of the reply.
    f.h.server.answer(QStringLiteral("PUT"), userPath,
        Answer::json(jsonOf(R"({"data":{"user":{"id":7,"name":"Asha Rao","topics":[]}}})")));
    f.pressUpdate();
    // Read straight after the key press, before waitUntil: the dialog is already up and the button
    // disabled while the request is under way.
    EXPECT_EQ(f.statusText(), QStringLiteral("Sending data to the server..."));
    EXPECT_FALSE(f.screen->updateButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return f.statusText() == QStringLiteral("Profile updated successfully"); }));
    EXPECT_TRUE(f.screen->updateButton()->isEnabled());
    EXPECT_EQ(f.reloads, 1);
    const QJsonObject user = f.h.server.requests().first().json[QStringLiteral("user")].toObject();
    EXPECT_EQ(user[QStringLiteral("name")].toString(), QStringLiteral("Asha"));
    // The three dropdown values are joined with slashes, so the date does not go back in the ISO
    // form it was stored in.
    EXPECT_EQ(user[QStringLiteral("dob")].toString(), QStringLiteral("05/Mar/1990"));
    EXPECT_EQ(user[QStringLiteral("latitude")].toString(), QStringLiteral("18.5"));
    EXPECT_FALSE(user.contains(QStringLiteral("password")));
    // The local session now carries the name from the server's reply, not the one in the form.
    EXPECT_EQ(LocalSfStorage().getUserObject()->value(QStringLiteral("name")).toString(), QStringLiteral("Asha Rao"));
    f.h.fake.transcript.clear();
    auto* okay = f.h.fake.navigator.dialogWidget()->findChild<QWidget*>(QStringLiteral("okay"));
    ASSERT_NE(okay, nullptr);
    QTest::keyClick(okay, Qt::Key_Return);
    // Comparing the complete list also fixes the order: the dialog closes first, then the screen
    // is popped.
    EXPECT_EQ(f.h.fake.transcript.lines(),
        (QStringList {QStringLiteral("close dialog ShowProgressDialog"), QStringLiteral("pop")}));
}

TEST(EditProfileScreen, AFailedUpdateSaysWhyAndClosesWithOkayOrEscapeLeavingTheScreen)
{
    // Both ways of closing run on a fresh fixture, so the second pass starts with an unanswered
    // update and an empty transcript.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Okay");
        ProfileFixture f;
        f.h.server.answer(QStringLiteral("PUT"), userPath, Answer::json(jsonOf(R"({"message":"no"})"), 500));
        f.pressUpdate();
        // Waits for the ending of the text and compares the whole afterwards, so a different
        // beginning shows up as a readable mismatch instead of a timeout.
        ASSERT_TRUE(waitUntil([&] { return f.statusText().endsWith(QStringLiteral(", now updating profile in the local db...")); }));
        EXPECT_EQ(f.statusText(), QStringLiteral("Something went wrong, error occurred while updating user on the server., now "
                                                 "updating profile in the local db..."));
        EXPECT_EQ(f.reloads, 0);
        QWidget* dialog = f.h.fake.navigator.dialogWidget();
        f.h.fake.transcript.clear();
        if (byEscape) {
            // Escape goes through the fake platform's keyboard as a key release, not as a Qt event
            // to a widget, whereas Okay is pressed on the button itself.
            KeyEvent escape;
            escape.type = KeyEvent::Type::Up;
            escape.logicalKey = LogicalKeys::escape;
            f.h.fake.platform.keyboard->dispatch(escape);
        } else
            QTest::keyClick(dialog->findChild<QWidget*>(QStringLiteral("okay")), Qt::Key_Return);
        // There is no "pop" here, unlike after a successful update: the user stays on the form and
        // can try again.
        EXPECT_EQ(f.h.fake.transcript.lines(), QStringList {QStringLiteral("close dialog ShowProgressDialog")});
        EXPECT_TRUE(f.screen->updateButton()->isEnabled());
    }
}

TEST(EditProfileScreen, RefusedAnswersShowTheirMessageAndSendNothing)
{
    // The first two rows fail on the name with a valid mobile. The third has a name that passes
    // and a mobile of nine digits, one fewer than the stored 9800000001. The last column is the
    // object name of the field that must get the focus.
    struct Case {
        const char* name;
        const char* mobile;
        const char* message;
        const char* focused;
    };
    const Case cases[] = {
        {"", "9800000001", "Please enter your name", "name"},
        {"Asha-Rao", "9800000001", "Please enter valid name", "name"},
        {"Asha", "980000001", "Please enter valid mobile number", "mobile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ProfileFixture f;
        // The field starts with the stored name, so it is emptied first and holds just the text of
        // the case.
        f.screen->nameField().clear();
        typeInto(&f.screen->nameField(), QString::fromUtf8(c.name));
        f.screen->mobileField().clear();
        typeInto(&f.screen->mobileField(), QString::fromUtf8(c.mobile));
        f.pressUpdate();
        EXPECT_EQ(alertMessage(f.h), QString::fromUtf8(c.message));
        pressOkay(f.h);
        // Checked after the alert is closed, since the focus has to end up on the field to
        // correct.
        EXPECT_EQ(f.screen->focusWidget()->objectName(), QString::fromLatin1(c.focused));
        EXPECT_TRUE(f.screen->updateButton()->isEnabled());
        EXPECT_TRUE(f.h.fake.http.sent().isEmpty());
    }
}

TEST(EditProfileScreen, AnEmptyMobilePassesAndIsSentEmpty)
{
    ProfileFixture f;
    f.h.server.answer(QStringLiteral("PUT"), userPath, Answer::json(jsonOf(R"({"data":{"user":{"id":7,"topics":[]}}})")));
    // An empty mobile is accepted, although the nine digits in the test above are refused.
    f.screen->mobileField().clear();
    f.pressUpdate();
    ASSERT_TRUE(f.h.server.waitForRequests(1));
    EXPECT_EQ(f.h.server.requests().first().json[QStringLiteral("user")][QStringLiteral("mobile")].toString(), QString());
}

TEST(EditProfileScreen, WithoutAStoredUserItSaysSoAndAnotherUserTypeHasNoChangePassword)
{
    {
        // The inner block destroys this fixture and its harness before the second one is built.
        ProfileFixture f(nullptr);
        auto* line = f.screen->findChild<AnnouncedField*>(QStringLiteral("noUser"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->accessibleName(), QStringLiteral("Error occurred while fetching the data! "));
    }
    ProfileFixture f(R"({"data":{"user":{"id":7,"name":"School","user_type":"Institute","topics":[]}}})");
    EXPECT_EQ(f.screen->changePasswordButton(), nullptr);
}

// The character said is the one at the cursor after the move, as a screen reader says it: Left on
// the whole text (selected as Tab brings the focus) goes to its start, Right to its end.
TEST(EditProfileScreen, AnArrowSaysTheCharacterTheCursorStandsOnAfterTheMove)
{
    // With "Asha", setSelection(3, -2) selects "sh" and leaves the cursor at 1. Left then drops
    // the selection at its start, 1, and says "s"; it does not step on to 0.
    const struct {
        const char* name;
        std::function<void(QLineEdit&)> before;
        Qt::Key key;
        int cursorAfter;
        const char* said; // nothing at the end of the text
    } cases[] = {
        {"Left on the whole text", [](QLineEdit& f) { f.selectAll(); }, Qt::Key_Left, 0, "A"},
        {"Right on the whole text", [](QLineEdit& f) { f.selectAll(); }, Qt::Key_Right, 4, nullptr},
        {"Right from the start", [](QLineEdit& f) { f.setCursorPosition(0); }, Qt::Key_Right, 1, "s"},
        {"Left from the end", [](QLineEdit& f) { f.end(false); }, Qt::Key_Left, 3, "a"},
        {"Left at the start", [](QLineEdit& f) { f.setCursorPosition(0); }, Qt::Key_Left, 0, "A"},
        {"Left on a part selected backwards", [](QLineEdit& f) { f.setSelection(3, -2); }, Qt::Key_Left, 1, "s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFixture f;
        QLineEdit& name = f.screen->nameField(); // "Asha"
        name.setFocus();
        // Runs after setFocus, so that a selection made on taking the focus cannot replace the
        // starting position of the case.
        c.before(name);
        QTest::keyClick(&name, c.key);
        // The character is spoken after a settle delay, and the fake clock has to be moved past it
        // before the transcript is read.
        f.h.fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
        EXPECT_EQ(name.cursorPosition(), c.cursorAfter);
        EXPECT_FALSE(name.hasSelectedText());
        EXPECT_EQ(spokenLines(f.h.fake.transcript),
            c.said ? QStringList {QStringLiteral("say en-US 0.5 \"%1\"").arg(QLatin1String(c.said))} : QStringList {});
    }
}

TEST(EditProfileScreen, ArrowsSpeakInTheTextFieldsOnly)
{
    ProfileFixture f;
    QLineEdit& email = f.screen->emailField();
    email.setFocus();
    email.setCursorPosition(0);
    QTest::keyClick(&email, Qt::Key_Right);
    f.h.fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
    // The delay is run out again after this key, so a line caused by the dropdown would show up
    // next to the "s" from the email field.
    QTest::keyClick(&f.screen->genderField().comboBox(), Qt::Key_Right);
    f.h.fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
    EXPECT_EQ(spokenLines(f.h.fake.transcript), QStringList {QStringLiteral("say en-US 0.5 \"s\"")});
}
