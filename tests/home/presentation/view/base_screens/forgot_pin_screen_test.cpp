/*
 * Submits the forgotten PIN form by keyboard and checks the request, the alert that follows and
 * where its Okay leads. An empty name is stopped on the screen, while other names go to the
 * loopback server, whose answer a test sets beforehand. Because replies arrive through the event
 * loop, tests wait for a dialog or for the request count before they read results.
 */
#include "home/presentation/view/base_screens/forgot_pin_screen.h"

#include "account_form_support.h"

#include <QLineEdit>

using Answer = LoopbackServer::Answer;

namespace {

const QString forgotPath = QStringLiteral("/api/v2/sessions/forgot_password");

// The screen is built from the harness, so h has to stay declared above it: members are
// constructed in that order and destroyed in reverse.
struct ForgotFixture {
    AccountHarness h;
    LogCapture log;
    ForgotPinScreen screen {accountUseCases(h)};

    ForgotFixture()
    {
        screen.show();
        h.fake.transcript.clear();
    }
    void submit(const QString& userName)
    {
        typeInto(&screen.userNameField(), userName);
        QTest::keyClick(screen.findChild<QWidget*>(QStringLiteral("submit")), Qt::Key_Return);
    }
};

} // namespace

TEST(ForgotPinScreen, AnEmptyUserNameIsRefusedAndFocused)
{
    // A name of spaces counts as empty, yet the success test shows that a leading space is sent
    // unchanged. The check ignores blanks without altering the text.
    for (const char* typed : {"", "   "}) {
        ForgotFixture f;
        f.submit(QString::fromUtf8(typed));
        EXPECT_EQ(alertMessage(f.h), QStringLiteral("User name should not be empty"));
        // Moves the focus away while the alert is open. Without this, the field could pass the
        // focus check just by having kept it.
        f.screen.findChild<QWidget*>(QStringLiteral("heading"))->setFocus();
        pressOkay(f.h);
        EXPECT_EQ(f.screen.focusWidget(), &f.screen.userNameField());
        EXPECT_TRUE(f.h.fake.http.sent().isEmpty());
    }
}

TEST(ForgotPinScreen, SuccessSendsTheNameAsTypedAndItsOkayLeadsToAFreshLogin)
{
    ForgotFixture f;
    // The same text stands at the top level and under data, so this test does not tell which of
    // the two is shown.
    f.h.server.answer(QStringLiteral("POST"), forgotPath,
        Answer::json(jsonOf(R"({"message":"A new PIN was sent to your e-mail","data":{"message":"A new PIN was sent to your e-mail"}})")));
    f.submit(QStringLiteral(" asha"));
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.navigator.hasDialog(); }));
    EXPECT_EQ(f.h.server.requests().first().json[QStringLiteral("username")].toString(), QStringLiteral(" asha"));
    EXPECT_EQ(alertTitle(f.h), QStringLiteral("Success"));
    EXPECT_EQ(alertMessage(f.h), QStringLiteral("A new PIN was sent to your e-mail"));
    // Loading has already ended while the dialog is still open, before Okay is pressed.
    EXPECT_FALSE(f.screen.controller().state().isLoading);
    pressOkay(f.h);
    EXPECT_TRUE(f.h.fake.transcript.contains(QStringLiteral("replaceAll LoginScreen")));
}

TEST(ForgotPinScreen, ARefusalShowsTheServersTextAndKeepsTheName)
{
    ForgotFixture f;
    // With status 422 the server's own message is shown under the title "Alert", and closing it
    // must not lead to the login.
    f.h.server.answer(QStringLiteral("POST"), forgotPath, Answer::json(jsonOf(R"({"message":"No such user"})"), 422));
    f.submit(QStringLiteral("nobody"));
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.navigator.hasDialog(); }));
    EXPECT_EQ(alertTitle(f.h), QStringLiteral("Alert"));
    EXPECT_EQ(alertMessage(f.h), QStringLiteral("No such user"));
    EXPECT_EQ(f.screen.userNameField().text(), QStringLiteral("nobody"));
    pressOkay(f.h);
    EXPECT_FALSE(f.h.fake.transcript.contains(QStringLiteral("replaceAll LoginScreen")));
}

TEST(ForgotPinScreen, ASecondSubmitWhileWaitingSendsNothingAndCloseGoesBack)
{
    ForgotFixture f;
    // The held answer keeps the first request in flight until releaseHeld(), so the second submit
    // and the close both happen during the wait.
    f.h.server.answer(QStringLiteral("POST"), forgotPath, Answer::held(Answer::json(jsonOf(R"({"message":"ok"})"))));
    f.submit(QStringLiteral("asha"));
    ASSERT_TRUE(f.h.server.waitForRequests(1));
    QTest::keyClick(f.screen.findChild<QWidget*>(QStringLiteral("submit")), Qt::Key_Return);
    EXPECT_TRUE(f.log.contains(QStringLiteral("Forgot password screen controller user already busy")));
    QTest::keyClick(f.screen.findChild<QWidget*>(QStringLiteral("close")), Qt::Key_Return);
    EXPECT_TRUE(f.h.fake.transcript.contains(QStringLiteral("pop")));
    EXPECT_EQ(f.h.fake.http.sent().size(), 1);
    f.h.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.http.inFlight() == 0; }));
    // Lets events left by the late reply run before the requests are counted a last time.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.h.fake.http.sent().size(), 1);
}

TEST(ForgotPinScreen, ArrowsInTheUserNameSpeak)
{
    ForgotFixture f;
    typeInto(&f.screen.userNameField(), QStringLiteral("ab"));
    f.h.fake.transcript.clear();
    // Home puts the cursor at 0 and Left leaves it there. Both keys fall before the settle delay
    // runs out, and a single "a" is expected.
    QTest::keyClick(&f.screen.userNameField(), Qt::Key_Home);
    QTest::keyClick(&f.screen.userNameField(), Qt::Key_Left);
    f.h.fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
    EXPECT_EQ(spokenLines(f.h.fake.transcript), QStringList {QStringLiteral("say en-US 0.5 \"a\"")});
}
