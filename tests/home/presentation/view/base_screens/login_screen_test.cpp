/*
 * Drives the login form with key presses and mouse clicks against a loopback server, then checks
 * what it shows, sends, stores, speaks and logs. Typed text goes through the form's checks first:
 * a failed check raises an alert, a passed one sends a login request. The reply comes back through
 * the event loop, so the tests wait for a transcript line or a dialog before they read the state.
 * Server answers have to be registered before Enter is pressed. Speech runs on a fake scheduler,
 * so a test must advance the time itself before a spoken line appears.
 */
#include "app_services.h"
#include "core/util/route_names.h"
#include "home/presentation/view/base_screens/login_screen.h"

#include "account_form_support.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/view/components/pin_field.h"
#include "home/presentation/view/route_generator.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using Answer = LoopbackServer::Answer;

namespace {

const QString loginPath = QStringLiteral("/api/v2/sessions/login");

// The order of the members matters: the screen is built last, from use cases that come from the
// harness, and is destroyed first. The log capture starts before the screen exists, so it also
// covers what the screen logs while it is built.
struct LoginFixture {
    AccountHarness h;
    LogCapture log;
    LoginScreen screen {accountUseCases(h)};

    LoginFixture()
    {
        screen.resize(1280, 720);
        screen.show();
        QCoreApplication::processEvents();
        // Drops whatever opening the screen recorded, so that tests can compare the transcript as
        // an exact list.
        h.fake.transcript.clear();
    }

    void enter(const QString& userName, const QString& pin)
    {
        typeInto(&screen.userNameField(), userName);
        typeInto(&screen.pinField().edit(), pin);
    }
    void pressEnterInPin() { QTest::keyClick(&screen.pinField().edit(), Qt::Key_Return); }
    // Asks the screen for its own focus child, which Qt keeps even when the window is not the
    // active one.
    QWidget* focused() const { return screen.focusWidget(); }
};

} // namespace

TEST(LoginScreen, TheLoginRouteShowsTheLoginFormWithTheUserNameFocused)
{
    AccountHarness h;
    AppServices services;
    // Declared after the services, so the screen is destroyed before them.
    std::unique_ptr<QWidget> route = RouteGenerator(services).generateRoute(RouteNames::login);
    auto* login = qobject_cast<LoginScreen*>(route.get());
    ASSERT_NE(login, nullptr);
    login->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(login->focusWidget(), &login->userNameField());
    EXPECT_EQ(login->userNameField().accessibleName(), QStringLiteral("*Username with star"));
    EXPECT_EQ(login->pinField().edit().echoMode(), QLineEdit::Password);
    auto* logo = login->findChild<QLabel*>(QStringLiteral("logo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->pixmap().isNull()) << "the program ships the logo it shows";
}

TEST(LoginScreen, FailedChecksShowTheValidatorsMessageSendNothingAndFocusTheField)
{
    struct Case {
        const char* userName;
        const char* pin;
        const char* message;
        bool focusPin;
    };
    // A text of blanks counts as empty in both fields. The rows with a bad user name carry a valid
    // PIN and the other way round, so each message has one cause.
    const Case cases[] = {
        {"", "1234", "User name should not be empty", false},
        {"   ", "1234", "User name should not be empty", false},
        {"asha", "", "password should not be empty", true},
        {"asha", "   ", "password should not be empty", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        LoginFixture f;
        f.enter(QString::fromUtf8(c.userName), QString::fromUtf8(c.pin));
        // The focus starts on the user name, so the two PIN rows pass only if the failed check
        // moves it. The Enter below goes straight to the PIN field whatever has the focus.
        f.screen.userNameField().setFocus();
        f.pressEnterInPin();
        EXPECT_EQ(alertTitle(f.h), QStringLiteral("Alert"));
        EXPECT_EQ(alertMessage(f.h), QString::fromUtf8(c.message));
        // The focus is read only after the alert has been answered.
        ASSERT_TRUE(pressOkay(f.h));
        QWidget* expected = c.focusPin ? static_cast<QWidget*>(&f.screen.pinField().edit()) : &f.screen.userNameField();
        EXPECT_EQ(f.focused(), expected);
        EXPECT_TRUE(f.h.fake.http.sent().isEmpty());
    }
}

TEST(LoginScreen, SuccessSendsTheTrimmedTextsStoresTheSessionAndOpensTheLessonList)
{
    LoginFixture f;
    f.h.server.answer(QStringLiteral("POST"), loginPath,
        Answer::json(jsonOf(R"({"data":{"token":"tok","user":{"id":7,"name":"Asha","user_type":"Individual"}}})")));
    f.enter(QStringLiteral("  asha "), QStringLiteral(" Pin12345 "));
    // This test presses the login button; the failure tests below press Enter in the PIN field, so
    // both ways to send are covered.
    QTest::keyClick(f.screen.findChild<QWidget*>(QStringLiteral("login")), Qt::Key_Return);
    // This line is the sign that the whole chain has run: the reply was read, the session stored
    // and the page replaced. Reading the state earlier would race with the reply.
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.transcript.contains(QStringLiteral("replaceAll Lesson list screen")); }));
    ASSERT_EQ(f.h.server.requests().size(), 1);
    const auto& request = f.h.server.requests().first();
    EXPECT_EQ(request.method, QStringLiteral("POST"));
    // "  asha " arrives as "asha" and " Pin12345 " as "Pin12345", so both texts are trimmed before
    // they are sent.
    EXPECT_EQ(request.json[QStringLiteral("username")].toString(), QStringLiteral("asha"));
    EXPECT_EQ(request.json[QStringLiteral("password")].toString(), QStringLiteral("Pin12345"));
    EXPECT_EQ(request.json[QStringLiteral("device_id")].toString(), QStringLiteral("test-device"));
    // A fresh storage object is asked, so the session must have been written to the store and not
    // just kept by the screen.
    EXPECT_TRUE(LocalSfStorage().isUserSessionLive());
    EXPECT_TRUE(f.screen.controller().state().isSuccess);
    EXPECT_FALSE(f.h.fake.navigator.hasDialog());
    // The PIN must not reach the log, at any step from the building of the screen to the
    // navigation.
    for (const QString& line : f.log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("Pin12345"))) << line.toStdString();
}

TEST(LoginScreen, ARefusedLoginShowsTheServersTextEmptiesBothFieldsAndFocusesTheUserName)
{
    LoginFixture f;
    f.h.server.answer(QStringLiteral("POST"), loginPath,
        Answer::json(jsonOf(R"({"message":"Invalid username or password"})"), 422));
    f.enter(QStringLiteral("asha"), QStringLiteral("Pin12345"));
    f.pressEnterInPin();
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.navigator.hasDialog(); }));
    EXPECT_EQ(alertTitle(f.h), QStringLiteral("Alert"));
    EXPECT_EQ(alertMessage(f.h), QStringLiteral("Invalid username or password"));
    // A refusal empties both fields, so the user starts again from the user name. The answer
    // without a user id, tested further down, keeps them instead.
    EXPECT_EQ(f.screen.userNameField().text(), QString());
    EXPECT_EQ(f.screen.pinField().edit().text(), QString());
    EXPECT_EQ(f.focused(), &f.screen.userNameField());
    const LoginUserState expected {true, false, false};
    EXPECT_EQ(f.screen.controller().state(), expected);
    EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
    EXPECT_FALSE(f.h.fake.transcript.contains(QStringLiteral("replaceAll Lesson list screen")));
}

TEST(LoginScreen, AnUnreachableServerShowsTheTransportMessage)
{
    LoginFixture f;
    f.h.useRefusedServer();
    f.enter(QStringLiteral("asha"), QStringLiteral("Pin12345"));
    f.pressEnterInPin();
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.navigator.hasDialog(); }));
    // Checks only that there is some text, not its wording.
    EXPECT_FALSE(alertMessage(f.h).isEmpty());
    // The loading flag has to fall after a failure too, as a login still marked as running turns
    // the next Enter away.
    EXPECT_FALSE(f.screen.controller().state().isLoading);
}

TEST(LoginScreen, AnAnswerWithoutAUserIdKeepsTheFieldsAndAsksToTryAgain)
{
    LoginFixture f;
    // The answer holds a token but an empty user object. The token alone does not count as a
    // login: the form shows its general message and keeps what was typed.
    f.h.server.answer(QStringLiteral("POST"), loginPath, Answer::json(jsonOf(R"({"data":{"token":"tok","user":{}}})")));
    f.enter(QStringLiteral("asha"), QStringLiteral("Pin12345"));
    f.pressEnterInPin();
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.navigator.hasDialog(); }));
    EXPECT_EQ(alertMessage(f.h), QStringLiteral("Something went wrong, Try again"));
    EXPECT_EQ(f.screen.userNameField().text(), QStringLiteral("asha"));
    EXPECT_FALSE(f.screen.controller().state().isLoading);
}

TEST(LoginScreen, EnterTwiceWhileWaitingSendsOneLogin)
{
    LoginFixture f;
    // The reply is held back until releaseHeld, which keeps the first login running while the
    // second Enter arrives.
    f.h.server.answer(QStringLiteral("POST"), loginPath,
        Answer::held(Answer::json(jsonOf(R"({"data":{"token":"tok","user":{"id":7}}})"))));
    f.enter(QStringLiteral("asha"), QStringLiteral("Pin12345"));
    f.pressEnterInPin();
    // Makes sure the first request has reached the server before Enter is pressed again.
    ASSERT_TRUE(f.h.server.waitForRequests(1));
    // isVisibleTo asks about the widget relative to the screen, so the result does not depend on
    // the window being exposed.
    EXPECT_TRUE(f.screen.findChild<QWidget*>(QStringLiteral("progress"))->isVisibleTo(&f.screen));
    f.pressEnterInPin();
    EXPECT_TRUE(f.log.contains(QStringLiteral("Login screen controller user already busy in logging in user")));
    f.h.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return f.h.fake.transcript.contains(QStringLiteral("replaceAll Lesson list screen")); }));
    // Counted after the first login has finished, so a second request sent while it was waiting
    // would show here.
    EXPECT_EQ(f.h.server.requestsTo(loginPath).size(), 1);
}

TEST(LoginScreen, ClearEmptiesBothFields)
{
    LoginFixture f;
    f.enter(QStringLiteral("asha"), QStringLiteral("1234"));
    QTest::keyClick(f.screen.findChild<QWidget*>(QStringLiteral("clear")), Qt::Key_Return);
    EXPECT_EQ(f.screen.userNameField().text(), QString());
    EXPECT_EQ(f.screen.pinField().edit().text(), QString());
}

TEST(LoginScreen, TheLinksOpenSignUpAndForgotPinAboveTheLogin)
{
    LoginFixture f;
    f.screen.findChild<QWidget*>(QStringLiteral("signUp"))->setFocus();
    QTest::keyClick(f.screen.findChild<QWidget*>(QStringLiteral("signUp")), Qt::Key_Space);
    QTest::keyClick(f.screen.findChild<QWidget*>(QStringLiteral("forgotPin")), Qt::Key_Space);
    // Both links push their page and leave the login beneath, whereas a successful login replaces
    // all pages. The exact list also shows that moving the focus to a link records nothing.
    EXPECT_EQ(f.h.fake.transcript.lines(),
        (QStringList {QStringLiteral("push SignUpScreen1"), QStringLiteral("push ForgotPinScreen")}));
}

TEST(LoginScreen, ArrowsSpeakTheCharacterTheCursorMovesOntoAndAHiddenPinOnlyAsAStar)
{
    LoginFixture f;
    QLineEdit& name = f.screen.userNameField();
    typeInto(&name, QStringLiteral("ab c"));
    f.h.fake.transcript.clear();
    // Speech waits for the settle delay, so each key is followed by that much fake time; without
    // it nothing would be spoken.
    auto press = [&](QWidget* w, Qt::Key key) {
        QTest::keyClick(w, key);
        f.h.fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
    };
    // The character spoken is the one right of the cursor. In "ab c" the cursor goes 4, 3, 2, 1,
    // 2: position 3 gives "c", 2 is the blank and 1 gives "b".
    press(&name, Qt::Key_Left); // end -> before "c"
    press(&name, Qt::Key_Left); // onto the blank: silent
    press(&name, Qt::Key_Left); // onto "b"
    press(&name, Qt::Key_Right); // cursor before the blank
    // At 4, the length of the text, there is no character to the right, and the Right key cannot
    // move the cursor on.
    name.setCursorPosition(4);
    press(&name, Qt::Key_Right); // at the end: silent
    EXPECT_EQ(spokenLines(f.h.fake.transcript),
        (QStringList {QStringLiteral("say en-US 0.5 \"c\""), QStringLiteral("say en-US 0.5 \"b\"")}));
    EXPECT_TRUE(f.log.contains(QStringLiteral("Skipping empty character at position 2")));
    EXPECT_TRUE(f.log.contains(QStringLiteral("Invalid cursor position or empty text: cursorPos=4, textLength=4")));

    QLineEdit& pin = f.screen.pinField().edit();
    typeInto(&pin, QStringLiteral("Zq9"));
    f.h.fake.transcript.clear();
    // In "Zq9" the cursor goes from 3 to 2 and 1, onto "9" and "q". Both are spoken as "star"
    // while the PIN is hidden.
    press(&pin, Qt::Key_Left);
    press(&pin, Qt::Key_Left);
    EXPECT_EQ(spokenLines(f.h.fake.transcript),
        (QStringList {QStringLiteral("say en-US 0.5 \"star\""), QStringLiteral("say en-US 0.5 \"star\"")}));

    QTest::mouseClick(&f.screen.pinField().visibilityButton(), Qt::LeftButton);
    EXPECT_EQ(pin.echoMode(), QLineEdit::Normal);
    EXPECT_EQ(f.screen.pinField().visibilityButton().toolTip(), QStringLiteral("Hide pin"));
    // Showing the PIN left the cursor at 1, so this key lands on 0, before "Z", and the real
    // character is spoken. The list below holds no earlier "star", so reading the spoken lines
    // also empties them.
    press(&pin, Qt::Key_Left);
    EXPECT_EQ(spokenLines(f.h.fake.transcript),
        (QStringList {QStringLiteral("say en-US 0.5 \"Pin is visible on screen\""), QStringLiteral("say en-US 0.5 \"Z\"")}));
    QTest::mouseClick(&f.screen.pinField().visibilityButton(), Qt::LeftButton);
    EXPECT_EQ(pin.echoMode(), QLineEdit::Password);
    EXPECT_EQ(spokenLines(f.h.fake.transcript), QStringList {QStringLiteral("say en-US 0.5 \"Pin is not visible on screen\"")});
    // Any log line with a capital Z or a small q fails this check, even one unrelated to the PIN.
    // Keep that in mind when a message on this path is reworded.
    for (const QString& line : f.log.lines())
        EXPECT_FALSE(line.contains(u'Z') || line.contains(u'q')) << line.toStdString();
}

TEST(LoginScreen, HoldingAnArrowSpeaksOnceAndUpDownMoveTheFocus)
{
    LoginFixture f;
    QLineEdit& name = f.screen.userNameField();
    typeInto(&name, QStringLiteral("xyz"));
    f.h.fake.transcript.clear();
    // The events are built by hand because the last argument marks auto-repeat, which a plain key
    // click does not set.
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), false);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&name, &first);
    QCoreApplication::sendEvent(&name, &repeated);
    f.h.fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
    // The cursor goes from 3 to 2 and then 1 before the delay ends. Only "z", at position 2, is
    // spoken: the repeated key moves the cursor but adds no speech.
    EXPECT_EQ(spokenLines(f.h.fake.transcript), QStringList {QStringLiteral("say en-US 0.5 \"z\"")});
    EXPECT_EQ(name.cursorPosition(), 1) << "the field still moves its cursor";

    QTest::keyClick(&name, Qt::Key_Down);
    EXPECT_EQ(f.focused(), &f.screen.pinField().edit());
    QTest::keyClick(&f.screen.pinField().edit(), Qt::Key_Up);
    EXPECT_EQ(f.focused(), &name);
}
