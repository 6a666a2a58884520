/*
 * Runs the two sign-up pages through their widgets against a loopback server, with time advanced
 * by hand. The first page checks its answers and opens the second, which looks up the user name
 * during typing pauses, registers the account, logs in with the same texts and leads to the lesson
 * list once the success alert is answered. Most tests start on the second page with a ready-made
 * entity, so they do not depend on the first. Replies come through the event loop, so a test
 * registers its answers first, acts, and then waits before it checks.
 */
#include "home/presentation/view/base_screens/sign_up_screen.h"

#include "account_form_support.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/view/base_screens/login_screen.h"
#include "home/presentation/view/components/date_of_birth_dropdown.h"
#include "home/presentation/view/components/gender_dropdown.h"
#include "home/presentation/view/components/pin_field.h"
#include "home/presentation/view/components/state_dropdown.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QToolButton>

using Answer = LoopbackServer::Answer;

namespace {

const QString usersPath = QStringLiteral("/api/v2/users");
const QString loginPath = QStringLiteral("/api/v2/sessions/login");
const QString checkPath = QStringLiteral("/api/v2/user/unique_username");

// Builds the first page's result with the controller's own function. These values come back later:
// the name and email in the user name check, the gender in the registration.
UserDetailsEntity pageOneEntity()
{
    return SignUpScreenController::saveUserSignUpData1(
        QStringLiteral("Asha"), QStringLiteral("9800000001"), QStringLiteral("asha@example.org"), QStringLiteral("Female"));
}

// The name has to be the object name of an existing child, since findChild returns null for an
// unknown one.
void clickButton(QWidget& page, const char* name)
{
    QTest::keyClick(page.findChild<QWidget*>(QString::fromLatin1(name)), Qt::Key_Return);
}

// Holds the harness by reference, so the harness must outlive it. That lets a test destroy the
// page in an inner block while the server and the scheduler carry on.
struct PageTwo {
    ServerHarness& h;
    SignUpScreen2 page;

    explicit PageTwo(ServerHarness& harness)
        : h(harness)
        , page(pageOneEntity(), accountUseCases(harness))
    {
        page.resize(1280, 720);
        page.show();
    }

    // Expects a fresh page, because typing adds to the text already in a field. An empty date,
    // month, year or state leaves that choice untouched, which is how a test leaves one out.
    void fill(const QString& userName, const QString& pin, const QString& confirmation, const QString& date,
        const QString& month, const QString& year, const QString& state)
    {
        typeInto(&page.userNameField(), userName);
        typeInto(&page.pinField().edit(), pin);
        typeInto(&page.confirmPinField().edit(), confirmation);
        if (!date.isEmpty())
            page.dateOfBirthField().date().choose(date);
        if (!month.isEmpty())
            page.dateOfBirthField().month().choose(month);
        if (!year.isEmpty())
            page.dateOfBirthField().year().choose(year);
        if (!state.isEmpty())
            page.stateField().choose(state);
    }
    // Skips entry 0 of the list. If there were no entry 1, value() would give an empty string and
    // fill would leave the state unchosen.
    QString firstState() const { return page.stateField().options().value(1); }
};

} // namespace

TEST(SignUpScreen1, ChecksNameEmailAndGenderInOrderAndFocusesTheFailingField)
{
    struct Case {
        const char* name;
        const char* email;
        const char* gender; // empty: left at "Select"
        const char* message;
        const char* focused;
    };
    // Each row breaks one answer and keeps the others valid. The mobile number stays blank
    // throughout, and the last row still gets as far as the gender message, so a blank number does
    // not stop the checks before it.
    const Case cases[] = {
        {"", "asha@example.org", "Female", "Please enter your name", "name"},
        {"Asha1", "asha@example.org", "Female", "Please enter valid name", "name"},
        {"Asha", "", "Female", "Please enter your email", "email"},
        {"Asha", "asha-at-example", "Female", "Please enter valid email id", "email"},
        {"Asha", "asha@example.org", "", "Please select gender", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        AccountHarness h;
        SignUpScreen1 page(accountUseCases(h));
        page.show();
        typeInto(&page.nameField(), QString::fromUtf8(c.name));
        typeInto(&page.emailField(), QString::fromUtf8(c.email));
        if (*c.gender)
            page.genderField().choose(QString::fromUtf8(c.gender));
        h.fake.transcript.clear();
        clickButton(page, "next");
        EXPECT_EQ(alertMessage(h), QString::fromUtf8(c.message));
        pressOkay(h);
        // A null name stands for the gender row, where the focus goes to the combo box inside the
        // field and is compared by address.
        if (c.focused)
            EXPECT_EQ(page.focusWidget()->objectName(), QString::fromLatin1(c.focused));
        else
            EXPECT_EQ(page.focusWidget(), &page.genderField().comboBox());
        EXPECT_FALSE(h.fake.transcript.contains(QStringLiteral("push SignUpScreen2")));
    }
}

TEST(SignUpScreen1, ValidAnswersOpenPageTwoAndTheMobileTakesTenDigitsOnly)
{
    AccountHarness h;
    SignUpScreen1 page(accountUseCases(h));
    page.show();
    typeInto(&page.nameField(), QStringLiteral("Asha"));
    // The letter is dropped, which leaves the eleven digits 98000000012. The field keeps the first
    // ten, 9800000001, and refuses the final 2.
    typeInto(&page.mobileField(), QStringLiteral("98a000000012"));
    EXPECT_EQ(page.mobileField().text(), QStringLiteral("9800000001"));
    typeInto(&page.emailField(), QStringLiteral("asha@example.org"));
    page.genderField().choose(QStringLiteral("Female"));
    // Cleared so that the list compared below holds only what the button causes.
    h.fake.transcript.clear();
    clickButton(page, "next");
    EXPECT_EQ(h.fake.transcript.lines(), QStringList {QStringLiteral("push SignUpScreen2")});
    EXPECT_FALSE(h.fake.navigator.hasDialog());
}

TEST(SignUpScreen1, ArrowsInTheNameFieldSpeakItsCharacters)
{
    AccountHarness h;
    SignUpScreen1 page(accountUseCases(h));
    page.show();
    typeInto(&page.nameField(), QStringLiteral("Om"));
    h.fake.transcript.clear();
    // The cursor moves from 2 to 1 in "Om", onto the "m"; it is spoken once the settle delay has
    // passed.
    QTest::keyClick(&page.nameField(), Qt::Key_Left);
    h.fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
    EXPECT_EQ(spokenLines(h.fake.transcript), QStringList {QStringLiteral("say en-US 0.5 \"m\"")});
}

TEST(SignUpScreen2, TheUserNameIsCheckedOncePerPauseAndSuggestionsAreShown)
{
    AccountHarness h;
    // "asha" is taken; any other name is free.
    h.server.respond(QStringLiteral("GET"), checkPath, [](const LoopbackServer::Request& r) {
        const bool taken = r.json[QStringLiteral("user")][QStringLiteral("username")].toString() == QStringLiteral("asha");
        return Answer::json(taken ? jsonOf(R"({"data":{"suggestions":["asha1","asha2","asha3"]}})")
                                  : jsonOf(R"({"data":{"suggestions":[]}})"));
    });
    PageTwo p(h);
    // Typing restarts the wait. "as" is followed by 300 ms, then "ha" starts a new one: 499 ms
    // later, 799 ms after the first text, nothing has been sent, and 1 ms more sends a single
    // check for "asha". The numbers are written out here, so a change of the delay has to be made
    // in this test too.
    typeInto(&p.page.userNameField(), QStringLiteral("as"));
    h.fake.scheduler.advance(300);
    typeInto(&p.page.userNameField(), QStringLiteral("ha"));
    h.fake.scheduler.advance(499);
    EXPECT_TRUE(h.fake.http.sent().isEmpty());
    h.fake.scheduler.advance(1);
    EXPECT_EQ(h.fake.http.sent(), QStringList {QStringLiteral("GET ") + checkPath});
    ASSERT_TRUE(waitUntil([&] { return p.page.suggestionsField().isVisibleTo(&p.page); }));
    ASSERT_EQ(h.server.requests().size(), 1);
    const QJsonObject user = h.server.requests().first().json[QStringLiteral("user")].toObject();
    EXPECT_EQ(user[QStringLiteral("username")].toString(), QStringLiteral("asha"));
    // The name and email typed on the first page travel with the check.
    EXPECT_EQ(user[QStringLiteral("name")].toString(), QStringLiteral("Asha"));
    EXPECT_EQ(user[QStringLiteral("email")].toString(), QStringLiteral("asha@example.org"));
    // The suggestions are joined with line breaks, and the accessible name carries the same text
    // as the one announced.
    EXPECT_EQ(p.page.suggestionsField().announcedText(), QStringLiteral("asha1\nasha2\nasha3"));
    EXPECT_EQ(p.page.suggestionsField().accessibleName(), QStringLiteral("asha1\nasha2\nasha3"));

    // A free name shows nothing.
    typeInto(&p.page.userNameField(), QStringLiteral("x"));
    h.fake.scheduler.advance(SignUpScreenController::userNameCheckDelayMs);
    // The request count rises before the page has handled the reply, so the loading flag is
    // awaited as well. Otherwise the visibility could be read too early.
    ASSERT_TRUE(waitUntil([&] { return h.server.requests().size() == 2 && !p.page.controller().userNameCheckState().isLoading; }));
    EXPECT_FALSE(p.page.suggestionsField().isVisibleTo(&p.page));
}

TEST(SignUpScreen2, APendingCheckAndALateAnswerAreDroppedWithThePage)
{
    AccountHarness h;
    h.server.answer(QStringLiteral("GET"), checkPath,
        Answer::held(Answer::json(jsonOf(R"({"data":{"suggestions":["a1"]}})"))));
    {
        // The page lives only in this block. When it ends, one check has been sent and is
        // unanswered, and a second is still waiting for its delay.
        PageTwo p(h);
        typeInto(&p.page.userNameField(), QStringLiteral("a"));
        h.fake.scheduler.advance(SignUpScreenController::userNameCheckDelayMs);
        ASSERT_TRUE(h.server.waitForRequests(1));
        // Starts the second wait, for "ab", which has not run out when the page is destroyed.
        typeInto(&p.page.userNameField(), QStringLiteral("b"));
    }
    // The full delay passes with the page gone. The waiting check must have been dropped with it,
    // so the count of sent requests stays at 1.
    h.fake.scheduler.advance(SignUpScreenController::userNameCheckDelayMs);
    EXPECT_EQ(h.fake.http.sent().size(), 1);
    h.server.releaseHeld();
    // The late answer now arrives with no page to take it. Once nothing is in flight,
    // processEvents runs what is still queued, so a callback into the destroyed page would do its
    // harm inside this test.
    ASSERT_TRUE(waitUntil([&] { return h.fake.http.inFlight() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(h.fake.http.sent().size(), 1);
}

TEST(SignUpScreen2, ChecksTheAnswersInOrder)
{
    struct Case {
        const char* userName;
        const char* pin;
        const char* confirmation;
        bool pickDate;
        const char* message;
    };
    // The rows get further through the checks one by one. "secret123" has nine characters and a
    // number but no uppercase letter, so it fails the rule for the password even though its
    // confirmation matches. In the last row the month and year are chosen and the day alone is
    // missing, which is enough to be stopped.
    const Case cases[] = {
        {"", "Secret123", "Secret123", true, "User name should not be empty"},
        {"asha", "", "", true, "password should not be empty"},
        {"asha", "secret123", "secret123", true,
            "The password must be at least 8 characters long. It should contain at least 1 number and 1 uppercase "
            "letter. Please choose your password accordingly."},
        {"asha", "Secret123", "", true, "Confirm password should not be empty"},
        {"asha", "Secret123", "Secret124", true, "password and confirm password should be same"},
        {"asha", "Secret123", "Secret123", false, "Please select birth date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        AccountHarness h;
        PageTwo p(h);
        p.fill(QString::fromUtf8(c.userName), QString::fromUtf8(c.pin), QString::fromUtf8(c.confirmation),
            c.pickDate ? QStringLiteral("07") : QString(), QStringLiteral("Mar"), QStringLiteral("1990"), p.firstState());
        clickButton(p.page, "signUp");
        EXPECT_EQ(alertMessage(h), QString::fromUtf8(c.message));
        pressOkay(h);
        // Lets the user name check started by the typing run out. Its GET may be among the sent
        // requests, so the test looks only for the registration POST.
        h.fake.scheduler.advance(SignUpScreenController::userNameCheckDelayMs);
        EXPECT_FALSE(h.fake.http.sent().contains(QStringLiteral("POST ") + usersPath));
    }
}

TEST(SignUpScreen2, ASignUpRegistersLogsInWithTheCheckedTextsAndLeadsToTheLessonList)
{
    AccountHarness h;
    // The fallback answers requests that have no answer of their own, here the user name check.
    // Its empty list means no suggestions.
    h.server.setFallback([](const auto&) { return Answer::json(jsonOf(R"({"data":{"suggestions":[]}})")); });
    h.server.answer(QStringLiteral("POST"), usersPath, Answer::json(jsonOf(R"({"data":{"user":{"id":9,"name":"Asha","topics":[]}}})")));
    h.server.answer(QStringLiteral("POST"), loginPath,
        Answer::json(jsonOf(R"({"data":{"token":"tok","user":{"id":9,"name":"Asha","user_type":"Individual"}}})")));
    LogCapture log;
    PageTwo p(h);
    // The PIN has a leading blank and the confirmation has none, so the two match only if they are
    // trimmed before they are compared. The requests below must carry the same trimmed texts.
    p.fill(QStringLiteral(" asha "), QStringLiteral(" Secret123"), QStringLiteral("Secret123"), QStringLiteral("07"),
        QStringLiteral("Mar"), QStringLiteral("1990"), p.firstState());
    clickButton(p.page, "signUp");
    ASSERT_TRUE(waitUntil([&] { return h.fake.navigator.hasDialog(); }));
    EXPECT_EQ(alertTitle(h), QStringLiteral("Success"));
    EXPECT_EQ(alertMessage(h), QStringLiteral("User Registered Successfully"));
    EXPECT_TRUE(p.page.isProgressShown()) << "busy until the alert leads away";

    // value(0) gives an empty request if none was sent, so the checks below fail on empty texts
    // rather than on a bad index.
    const QJsonObject user = h.server.requestsTo(usersPath).value(0).json[QStringLiteral("user")].toObject();
    EXPECT_EQ(user[QStringLiteral("username")].toString(), QStringLiteral("asha"));
    EXPECT_EQ(user[QStringLiteral("password")].toString(), QStringLiteral("Secret123"));
    // The date is sent as the three chosen texts joined by slashes, with the month as a name.
    EXPECT_EQ(user[QStringLiteral("dob")].toString(), QStringLiteral("07/Mar/1990"));
    EXPECT_EQ(user[QStringLiteral("state")].toString(), p.firstState());
    EXPECT_EQ(user[QStringLiteral("gender")].toString(), QStringLiteral("Female"));
    EXPECT_EQ(user[QStringLiteral("user_type")].toString(), QStringLiteral("Individual"));
    const QJsonObject login = h.server.requestsTo(loginPath).value(0).json.toObject();
    EXPECT_EQ(login[QStringLiteral("username")].toString(), QStringLiteral("asha"));
    EXPECT_EQ(login[QStringLiteral("password")].toString(), QStringLiteral("Secret123"));
    // The session is live while the alert is still open, so the login has run before the user
    // presses the button.
    EXPECT_TRUE(LocalSfStorage().isUserSessionLive());

    // Cleared so that the navigation found below must come from answering the alert.
    h.fake.transcript.clear();
    ASSERT_TRUE(pressOkay(h));
    EXPECT_TRUE(h.fake.transcript.contains(QStringLiteral("replaceAll Lesson list screen")));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("Secret123"))) << line.toStdString();
}

TEST(SignUpScreen2, ServerFailuresShowTheirMessageAndAllowAnotherTry)
{
    struct Case {
        const char* what;
        Answer signUp;
        Answer login;
        const char* message;
    };
    // In the first row the registration is refused, the server's text is shown and the login
    // answer stays a plain default. In the second the account is created but the login fails: its
    // text "nope" is not shown, and the general message appears instead.
    const Case cases[] = {
        {"registration refused", Answer::json(jsonOf(R"({"message":"Username already taken"})"), 422), Answer {},
            "Username already taken"},
        {"login refused after registration", Answer::json(jsonOf(R"({"data":{"user":{"id":9,"topics":[]}}})")),
            Answer::json(jsonOf(R"({"message":"nope"})"), 422), "Something went wrong, Try again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AccountHarness h;
        h.server.setFallback([](const auto&) { return Answer::json(jsonOf(R"({"data":{"suggestions":[]}})")); });
        h.server.answer(QStringLiteral("POST"), usersPath, c.signUp);
        h.server.answer(QStringLiteral("POST"), loginPath, c.login);
        PageTwo p(h);
        p.fill(QStringLiteral("asha"), QStringLiteral("Secret123"), QStringLiteral("Secret123"), QStringLiteral("07"),
            QStringLiteral("Mar"), QStringLiteral("1990"), p.firstState());
        clickButton(p.page, "signUp");
        ASSERT_TRUE(waitUntil([&] { return h.fake.navigator.hasDialog(); }));
        EXPECT_EQ(alertTitle(h), QStringLiteral("Alert"));
        EXPECT_EQ(alertMessage(h), QString::fromUtf8(c.message));
        const SignupUserState expected {true, false};
        EXPECT_EQ(p.page.controller().state(), expected);
        // The typed name stays, so the user can try again without filling it in once more.
        EXPECT_EQ(p.page.userNameField().text(), QStringLiteral("asha"));
        EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
    }
}

TEST(SignUpScreen2, PinArrowsSayStarUntilShownAndTheTogglesAreSilent)
{
    AccountHarness h;
    PageTwo p(h);
    QLineEdit& confirm = p.page.confirmPinField().edit();
    typeInto(&confirm, QStringLiteral("Ab"));
    h.fake.transcript.clear();
    // In "Ab" this key moves the cursor from 2 to 1, onto "b", spoken as "star". After the PIN is
    // shown, the next one moves it to 0 and "A" is spoken as it is.
    QTest::keyClick(&confirm, Qt::Key_Left);
    h.fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
    QTest::mouseClick(&p.page.confirmPinField().visibilityButton(), Qt::LeftButton);
    EXPECT_EQ(confirm.echoMode(), QLineEdit::Normal);
    // Each PIN field has its own switch: showing the confirmation leaves the first field hidden.
    EXPECT_EQ(p.page.pinField().edit().echoMode(), QLineEdit::Password);
    QTest::keyClick(&confirm, Qt::Key_Left);
    h.fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
    // The exact list shows that the switch says nothing on this page, unlike the one on the login
    // page, which announces the change.
    EXPECT_EQ(spokenLines(h.fake.transcript),
        (QStringList {QStringLiteral("say en-US 0.5 \"star\""), QStringLiteral("say en-US 0.5 \"A\"")}));
}

TEST(AccountForms, ASignedUpLearnerLogsInWithTheSameUserNameAndPin)
{
    AccountHarness h;
    // A tiny account server: registration remembers the name and PIN, the login accepts only those.
    QHash<QString, QString> accounts;
    h.server.setFallback([](const auto&) { return Answer::json(jsonOf(R"({"data":{"suggestions":[]}})")); });
    h.server.respond(QStringLiteral("POST"), usersPath, [&](const LoopbackServer::Request& r) {
        const QJsonObject user = r.json[QStringLiteral("user")].toObject();
        accounts.insert(user[QStringLiteral("username")].toString(), user[QStringLiteral("password")].toString());
        return Answer::json(jsonOf(R"({"data":{"user":{"id":9,"topics":[]}}})"));
    });
    h.server.respond(QStringLiteral("POST"), loginPath, [&](const LoopbackServer::Request& r) {
        const QJsonObject body = r.json.toObject();
        // The default is a text that is not a PIN anyone types. With an empty default, an unknown
        // user name with an empty password would be accepted.
        if (accounts.value(body[QStringLiteral("username")].toString(), QStringLiteral("\x01"))
            != body[QStringLiteral("password")].toString())
            return Answer::json(jsonOf(R"({"message":"Invalid username or password"})"), 422);
        return Answer::json(jsonOf(R"({"data":{"token":"tok","user":{"id":9}}})"));
    });
    {
        PageTwo p(h);
        // The name and PIN end in a blank here, while the login below types them without it. The
        // login works only if the registration sent the trimmed texts.
        p.fill(QStringLiteral("asha "), QStringLiteral("Secret123 "), QStringLiteral("Secret123"), QStringLiteral("07"),
            QStringLiteral("Mar"), QStringLiteral("1990"), p.firstState());
        clickButton(p.page, "signUp");
        // Waits for the success text and not for just any dialog, so a failure alert ends in a
        // timeout instead of being taken for success.
        ASSERT_TRUE(waitUntil([&] { return alertMessage(h) == QStringLiteral("User Registered Successfully"); }));
        pressOkay(h);
    }
    // The sign-up has already logged the learner in. Ending that session makes the last check
    // prove the second login.
    LocalSfStorage().terminateUserSession();
    LoginScreen login(accountUseCases(h));
    login.show();
    typeInto(&login.userNameField(), QStringLiteral("asha"));
    typeInto(&login.pinField().edit(), QStringLiteral("Secret123"));
    // Answering the sign-up alert has already opened the lesson list. With that line still in the
    // transcript, the wait below could end before the login had run.
    h.fake.transcript.clear();
    QTest::keyClick(&login.pinField().edit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return h.fake.transcript.contains(QStringLiteral("replaceAll Lesson list screen")); }));
    EXPECT_TRUE(LocalSfStorage().isUserSessionLive());
}
