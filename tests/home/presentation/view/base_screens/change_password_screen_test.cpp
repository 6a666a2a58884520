/*
 * Fills in and submits the change-PIN form by keyboard, against a loopback server and a fake
 * navigator. The fixture builds the harness, the log capture and the screen, and its submit()
 * types both entries and presses the button. A refused entry must end in an alert and a focused
 * field with nothing sent; an accepted one is followed through the request, the alerts and the
 * change of screen. Server answers are registered before submit() is called. The last test leaves
 * the server out and reads the transcript for what the visibility buttons and arrow keys speak.
 */
#include "home/presentation/view/base_screens/change_password_screen.h"

#include "account_form_support.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/view/components/pin_field.h"

#include <QLineEdit>
#include <QToolButton>

using Answer = LoopbackServer::Answer;

namespace {

const QString changePath = QStringLiteral("/api/v2/user/change_password");
// One text for several reasons: the cases below expect it also for an entry of 21 characters and
// for one with a blank inside.
const char* longPinMessage = "The password must be at least 8 characters long. It should contain at least 1 number and 1 "
                             "uppercase letter. Please choose your password accordingly.";

// The order of the members matters: the screen is built from the harness, and the log capture is
// in place before the screen exists. Destruction runs the other way, so the screen goes first.
struct ChangeFixture {
    AccountHarness h;
    LogCapture log;
    ChangePasswordScreen screen {accountUseCases(h)};

    ChangeFixture()
    {
        screen.show();
        h.fake.transcript.clear();
    }
    void submit(const QString& pin, const QString& confirmation)
    {
        typeInto(&screen.pinField().edit(), pin);
        typeInto(&screen.confirmPinField().edit(), confirmation);
        // The focus is moved off the fields before the button is pressed, so a field that has it
        // afterwards got it from the form and not from the typing.
        screen.findChild<QWidget*>(QStringLiteral("heading"))->setFocus();
        QTest::keyClick(screen.findChild<QWidget*>(QStringLiteral("changePassword")), Qt::Key_Return);
    }
};

} // namespace

TEST(ChangePasswordScreen, RefusedEntriesShowTheirMessageAndFocusTheirField)
{
    struct Case {
        const char* pin;
        const char* confirmation;
        const char* message;
        bool focusConfirmation;
    };
    // The five rows with the long message each break one rule: 7 characters, 21 characters, no
    // uppercase letter, no digit, and a blank inside. The last two rows have a valid PIN, so the
    // confirmation is what gets refused and focused.
    const Case cases[] = {
        {"", "", "password should not be empty", false},
        {"Secret1", "Secret1", longPinMessage, false},
        {"Secret123456789012345", "Secret123456789012345", longPinMessage, false},
        {"secret123", "secret123", longPinMessage, false},
        {"SecretPin", "SecretPin", longPinMessage, false},
        {"Secret 123", "Secret 123", longPinMessage, false},
        {"Secret123", "", "Confirm password should not be empty", true},
        {"Secret123", "Secret124", "password and confirm password should be same", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        ChangeFixture f;
        f.submit(QString::fromUtf8(c.pin), QString::fromUtf8(c.confirmation));
        EXPECT_EQ(alertMessage(f.h), QString::fromUtf8(c.message));
        // The alert is answered first, because the focus is checked as the learner finds it once
        // the alert is gone.
        pressOkay(f.h);
        QWidget* expected = c.focusConfirmation ? &f.screen.confirmPinField().edit() : &f.screen.pinField().edit();
        EXPECT_EQ(f.screen.focusWidget(), expected);
        // These checks run in the form itself: a refused entry must not reach the HTTP client.
        EXPECT_TRUE(f.h.fake.http.sent().isEmpty());
    }
}

TEST(ChangePasswordScreen, ASuccessSendsTheTrimmedPinAndItsOkayLeadsToTheLessonList)
{
    ChangeFixture f;
    LocalSfStorage().createUserSession(jsonOf(R"({"data":{"user":{"id":7}}})"));
    f.h.server.answer(QStringLiteral("PUT"), changePath, Answer::json(jsonOf(R"({"message":"Password updated"})")));
    // The blanks stand at different ends, so the two entries match only once both are trimmed.
    // Unlike a blank inside the PIN, those at the ends are accepted.
    f.submit(QStringLiteral(" Secret123"), QStringLiteral("Secret123 "));
    // Two dialogs open after a success, so the wait is for this message on top and not just for
    // any dialog.
    ASSERT_TRUE(waitUntil([&] { return alertMessage(f.h) == QStringLiteral("Password Changed Successfully"); }));
    EXPECT_EQ(f.h.fake.navigator.dialogStack().size(), 2) << "above the server's own success message";
    const auto& request = f.h.server.requests().first();
    EXPECT_EQ(request.method, QStringLiteral("PUT"));
    EXPECT_EQ(request.json[QStringLiteral("user")][QStringLiteral("password")].toString(), QStringLiteral("Secret123"));
    f.h.fake.transcript.clear();
    pressOkay(f.h);
    EXPECT_TRUE(f.h.fake.transcript.contains(QStringLiteral("replaceAll Lesson list screen")));
    // The PIN must not appear in any line logged since the fixture was built.
    for (const QString& line : f.log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("Secret123"))) << line.toStdString();
}

TEST(ChangePasswordScreen, ARefusalShowsOnlyTheServersTextAndKeepsTheFields)
{
    ChangeFixture f;
    f.h.server.answer(QStringLiteral("PUT"), changePath, Answer::json(jsonOf(R"({"message":"Session expired"})"), 422));
    f.submit(QStringLiteral("Secret123"), QStringLiteral("Secret123"));
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.navigator.hasDialog(); }));
    // Gives a second dialog that may still be queued the chance to open before the stack is
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.h.fake.navigator.dialogStack().size(), 1);
    EXPECT_EQ(alertTitle(f.h), QStringLiteral("Alert"));
    EXPECT_EQ(alertMessage(f.h), QStringLiteral("Session expired"));
    EXPECT_EQ(f.screen.pinField().edit().text(), QStringLiteral("Secret123"));
    const ChangePasswordState expected {true, false};
    EXPECT_EQ(f.screen.controller().state(), expected);
}

TEST(ChangePasswordScreen, EachToggleSpeaksItsOwnFieldsStateAndArrowsFollowIt)
{
    ChangeFixture f;
    QLineEdit& confirm = f.screen.confirmPinField().edit();
    // Typing leaves the cursor behind the 9, so the first Left passes over "9" and the second,
    // further down, over "K".
    typeInto(&confirm, QStringLiteral("K9"));
    f.h.fake.transcript.clear();
    QTest::mouseClick(&f.screen.confirmPinField().visibilityButton(), Qt::LeftButton);
    QTest::keyClick(&confirm, Qt::Key_Left);
    // The speech for an arrow key waits for this delay on the fake scheduler; without advancing it
    // the character would be missing from the transcript.
    f.h.fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
    QTest::mouseClick(&f.screen.pinField().visibilityButton(), Qt::LeftButton);
    EXPECT_EQ(spokenLines(f.h.fake.transcript),
        (QStringList {QStringLiteral("say en-US 0.5 \"Pin is visible on screen\""), QStringLiteral("say en-US 0.5 \"9\""),
            QStringLiteral("say en-US 0.5 \"Pin is visible on screen\"")}));
    // The second click hides the confirmation again while the other field stays visible. The K
    // passed next is spoken as "star", so the speech follows the field's own state.
    QTest::mouseClick(&f.screen.confirmPinField().visibilityButton(), Qt::LeftButton);
    QTest::keyClick(&confirm, Qt::Key_Left);
    f.h.fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
    EXPECT_EQ(spokenLines(f.h.fake.transcript),
        (QStringList {QStringLiteral("say en-US 0.5 \"Pin is not visible on screen\""), QStringLiteral("say en-US 0.5 \"star\"")}));
}
