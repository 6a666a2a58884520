/*
 * Tests the form rules in two layers. First each rule runs alone on one input and must give back
 * its exact message, or nothing when the input passes. Then the screen checks, which chain several
 * rules, run against fake dialogs: a failure opens one alert, and the field reaches the callback
 * either at once or after the alert is closed. The last test follows the success alert to the
 * screen it opens, which depends on the stored user id. The fake platform's transcript gives the
 * order of those effects.
 */
#include "core/util/form_validator.h"
#include "home/data/datasource/local_sf_storage.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

// One text covers each way a non-empty PIN can fail. An empty PIN has its own message, so the two
// must stay apart in the rows below.
const QString pinMessage = QStringLiteral(
    "The password must be at least 8 characters long. It should contain at least 1 number and 1 uppercase letter. "
    "Please choose your password accordingly.");

using Rule = std::optional<QString> (*)(const QString&);

// One row of the rule table. The rule is a plain function pointer taking a single string, which is
// why confirmPinFailure, with its two arguments, is checked after the loop instead.
struct RuleCase {
    const char* what;
    Rule rule;
    QString input;
    std::optional<QString> message; // nothing: passes
};

TEST(FormValidatorRules, EveryFieldHasItsRuleAndItsExactMessage)
{
    // A default QString is null as well as empty, so the rows using it also cover a null input.
    const QString none;
    // The rows sit on both sides of each limit: a PIN of 8 or 20 characters passes, one of 7 or 21
    // fails. A mobile number of 13 digits fails, yet 14 digits starting with 09 pass, so length
    // alone does not decide. The line break rows matter because `$` in a regular expression can
    // also match just before a final newline. The Devanagari digit counts as a digit in Unicode,
    // but must not serve as the PIN's number.
    const RuleCase cases[] = {
        {"user name", &FormValidator::uniqueNameFailure, QStringLiteral("asha"), std::nullopt},
        {"user name empty", &FormValidator::uniqueNameFailure, none, QStringLiteral("User name should not be empty")},

        {"PIN", &FormValidator::uniquePinFailure, QStringLiteral("Abcdefg1"), std::nullopt},
        {"PIN of 20", &FormValidator::uniquePinFailure, QStringLiteral("Abcdefghij123456789!"), std::nullopt},
        {"PIN with signs", &FormValidator::uniquePinFailure, QStringLiteral("A1!@#$%&*-_+="), std::nullopt},
        {"PIN empty", &FormValidator::uniquePinFailure, none, QStringLiteral("password should not be empty")},
        {"PIN no capital", &FormValidator::uniquePinFailure, QStringLiteral("abcdefg1"), pinMessage},
        {"PIN no digit", &FormValidator::uniquePinFailure, QStringLiteral("Abcdefgh"), pinMessage},
        {"PIN of 7", &FormValidator::uniquePinFailure, QStringLiteral("Abcdef1"), pinMessage},
        {"PIN of 21", &FormValidator::uniquePinFailure, QStringLiteral("Abcdefghij123456789!x"), pinMessage},
        {"PIN full stop", &FormValidator::uniquePinFailure, QStringLiteral("Abcdefg1."), pinMessage},
        {"PIN blank", &FormValidator::uniquePinFailure, QStringLiteral("Abcd efg1"), pinMessage},
        {"PIN line break", &FormValidator::uniquePinFailure, QStringLiteral("Abcdefg1\n"), pinMessage},
        {"PIN Devanagari digit", &FormValidator::uniquePinFailure, QStringLiteral("Abcdefg\u0967"), pinMessage},

        {"name", &FormValidator::nameFailure, QStringLiteral("Asha Patil"), std::nullopt},
        {"name apostrophe, stop", &FormValidator::nameFailure, QStringLiteral("D'Souza Jr."), std::nullopt},
        {"name Devanagari", &FormValidator::nameFailure, QStringLiteral("\u0906\u0936\u093E"), std::nullopt},
        {"name empty", &FormValidator::nameFailure, none, QStringLiteral("Please enter your name")},
        {"name underscore", &FormValidator::nameFailure, QStringLiteral("asha_p"), QStringLiteral("Please enter valid name")},
        {"name digit", &FormValidator::nameFailure, QStringLiteral("asha2"), QStringLiteral("Please enter valid name")},
        {"name hyphen", &FormValidator::nameFailure, QStringLiteral("asha-p"), QStringLiteral("Please enter valid name")},
        {"name bracket", &FormValidator::nameFailure, QStringLiteral("asha]"), QStringLiteral("Please enter valid name")},
        {"name backslash", &FormValidator::nameFailure, QStringLiteral("as\\ha"), QStringLiteral("Please enter valid name")},

        {"mobile 10", &FormValidator::mobileNumberFailure, QStringLiteral("9876543210"), std::nullopt},
        {"mobile 12", &FormValidator::mobileNumberFailure, QStringLiteral("919876543210"), std::nullopt},
        {"mobile +9", &FormValidator::mobileNumberFailure, QStringLiteral("+919876543210"), std::nullopt},
        {"mobile 09", &FormValidator::mobileNumberFailure, QStringLiteral("09123456789012"), std::nullopt},
        {"mobile empty", &FormValidator::mobileNumberFailure, none, QStringLiteral("Please enter your mobile number")},
        {"mobile 5", &FormValidator::mobileNumberFailure, QStringLiteral("98765"), QStringLiteral("Please enter valid mobile number")},
        {"mobile 13", &FormValidator::mobileNumberFailure, QStringLiteral("1234567890123"),
            QStringLiteral("Please enter valid mobile number")},
        {"mobile blank", &FormValidator::mobileNumberFailure, QStringLiteral("98765 43210"),
            QStringLiteral("Please enter valid mobile number")},
        {"mobile line break", &FormValidator::mobileNumberFailure, QStringLiteral("9876543210\n"),
            QStringLiteral("Please enter valid mobile number")},

        {"e-mail", &FormValidator::emailFailure, QStringLiteral("asha.patil@example.co.in"), std::nullopt},
        {"e-mail quoted", &FormValidator::emailFailure, QStringLiteral("\"asha p\"@example.org"), std::nullopt},
        {"e-mail address", &FormValidator::emailFailure, QStringLiteral("asha@[10.0.0.1]"), std::nullopt},
        {"e-mail empty", &FormValidator::emailFailure, none, QStringLiteral("Please enter your email")},
        {"e-mail no dot", &FormValidator::emailFailure, QStringLiteral("asha@localhost"), QStringLiteral("Please enter valid email id")},
        {"e-mail blank", &FormValidator::emailFailure, QStringLiteral("asha patil@example.org"),
            QStringLiteral("Please enter valid email id")},
        {"e-mail no-break space", &FormValidator::emailFailure, QStringLiteral("asha\u00A0p@example.org"),
            QStringLiteral("Please enter valid email id")},
        {"e-mail double dot", &FormValidator::emailFailure, QStringLiteral("asha..p@example.org"),
            QStringLiteral("Please enter valid email id")},
        {"e-mail line break", &FormValidator::emailFailure, QStringLiteral("asha@example.org\n"),
            QStringLiteral("Please enter valid email id")},

        {"gender", &FormValidator::genderFailure, QStringLiteral("Female"), std::nullopt},
        {"gender placeholder", &FormValidator::genderFailure, QStringLiteral("Select"), QStringLiteral("Please select gender")},
        {"gender empty", &FormValidator::genderFailure, none, QStringLiteral("Please select gender")},
        {"date", &FormValidator::dateFailure, QStringLiteral("Date"), QStringLiteral("Please select birth date")},
        {"month", &FormValidator::monthFailure, QStringLiteral("Month"), QStringLiteral("Please select birth month")},
        {"year", &FormValidator::yearFailure, none, QStringLiteral("Please select birth year")},
        {"year chosen", &FormValidator::yearFailure, QStringLiteral("1999"), std::nullopt},
        {"state", &FormValidator::stateFailure, QStringLiteral("Select"), QStringLiteral("Please select state")},
        {"reason", &FormValidator::reasonTypeFailure, QStringLiteral("Select"), QStringLiteral("Please select your reason")},
        {"lesson", &FormValidator::lessonTypeFailure, none, QStringLiteral("Please select lesson")},
        {"details", &FormValidator::reasonDetailsFailure, none, QStringLiteral("Please enter your complaint details")},
    };
    // EXPECT lets the loop go on after a failing row, and the row's name tells which one it was.
    // An empty optional differs from one holding an empty string, so a passing rule must return no
    // message at all.
    for (const auto& c : cases)
        EXPECT_EQ(c.rule(c.input), c.message) << c.what;

    // The empty confirmation also differs from the password, so this pins the order: emptiness is
    // reported before the mismatch.
    EXPECT_EQ(FormValidator::confirmPinFailure(QString(), QStringLiteral("Abcdefg1")),
        QStringLiteral("Confirm password should not be empty"));
    // The two differ only in the case of the first letter, so the comparison must be
    // case-sensitive.
    EXPECT_EQ(FormValidator::confirmPinFailure(QStringLiteral("abcdefg1"), QStringLiteral("Abcdefg1")),
        QStringLiteral("password and confirm password should be same"));
    EXPECT_EQ(FormValidator::confirmPinFailure(QStringLiteral("Abcdefg1"), QStringLiteral("Abcdefg1")), std::nullopt);
}

// Runs a screen check against the fake dialogs and closes each alert with its "Okay".
class ScreenCheck : public ::testing::Test {
protected:
    QString alertMessage() const { return fake.dialogs.topText(); }
    // Comparing the whole list demands exactly one open alert. A failed ASSERT leaves only this
    // helper, so nothing is answered without an alert, but the calling test carries on.
    void pressOkay()
    {
        ASSERT_EQ(fake.dialogs.openDialogs(), QStringList {Dialogs::alertDialogName});
        fake.dialogs.answer();
    }

    // GoogleTest builds a new fixture for each test, so dialogs, preferences and transcript do not
    // carry over between tests. They do carry over between the rows of one test.
    FakePlatform fake;
    // Passed to the checks as the object on whose behalf they call back; it lives as long as the
    // test.
    QObject screen;
};

// Several rows leave later fields bad or empty too, so the expected field proves the order of the
// rules and that the check stops at the first failure.
TEST_F(ScreenCheck, StopsAtTheFirstFailingFieldWithOneAlert)
{
    using Run = std::function<void(const QObject*, FormValidator::FieldDone)>;
    const FormValidator v;
    // Meets the PIN rule with exactly 8 characters, a capital and a digit, so rows using it for
    // both password and confirmation get through to the fields after them.
    const QString pin = QStringLiteral("Abcdefg1");
    const struct {
        const char* what;
        // Holds a check with its inputs fixed; the loop supplies the context and the callback. The
        // lambdas capture the validator and the PIN by reference, so both are declared before the
        // table.
        Run run;
        FormFields field;
        // Empty means the check passes, and the loop picks its branch by this.
        QString message;
        // True when the callback comes only after Okay, false when it has already run while the
        // alert is open. In these rows gender, month and state report at once, while typed fields,
        // the lesson and the reason wait.
        bool waitsForTheAlert;
    } cases[] = {
        {"login, all empty", [&](auto c, auto d) { v.validateLoginData(c, {}, {}, d); }, FormFields::userName,
            QStringLiteral("User name should not be empty"), true},
        {"login, no password", [&](auto c, auto d) { v.validateLoginData(c, QStringLiteral("asha"), {}, d); },
            FormFields::uniquePin, QStringLiteral("password should not be empty"), true},
        {"login", [&](auto c, auto d) { v.validateLoginData(c, QStringLiteral("asha"), QStringLiteral("x"), d); },
            FormFields::none, {}, false},
        {"sign-up 1, bad name",
            [&](auto c, auto d) { v.validateSignUpScreen1Data(c, QStringLiteral("a_b"), QStringLiteral("bad"), {}, d); },
            FormFields::name, QStringLiteral("Please enter valid name"), true},
        {"sign-up 1, bad e-mail",
            [&](auto c, auto d) { v.validateSignUpScreen1Data(c, QStringLiteral("Asha"), QStringLiteral("bad"), {}, d); },
            FormFields::email, QStringLiteral("Please enter valid email id"), true},
        {"sign-up 1, no gender",
            [&](auto c, auto d) {
                v.validateSignUpScreen1Data(c, QStringLiteral("Asha"), QStringLiteral("a@b.in"), QStringLiteral("Select"), d);
            },
            FormFields::userGender, QStringLiteral("Please select gender"), false},
        {"sign-up 2, confirmation differs in case",
            [&](auto c, auto d) {
                // Only the second letter's case differs from the PIN. The empty birth date and
                // state behind it must not add alerts of their own.
                v.validateSignUpScreen2Data(c, QStringLiteral("asha"), pin, QStringLiteral("ABcdefg1"),
                    QStringLiteral("Individual"), {}, {}, {}, {}, d);
            },
            FormFields::confirmPin, QStringLiteral("password and confirm password should be same"), true},
        {"sign-up 2, individual without a month",
            [&](auto c, auto d) {
                // The day, year and state are all filled in, so only the month, still at its
                // placeholder, can stop the check.
                v.validateSignUpScreen2Data(c, QStringLiteral("asha"), pin, pin, QStringLiteral("Individual"),
                    QStringLiteral("01"), QStringLiteral("Month"), QStringLiteral("1999"), QStringLiteral("Goa (GA)"), d);
            },
            FormFields::month, QStringLiteral("Please select birth month"), false},
        {"sign-up 2, an institute gives no birth date",
            [&](auto c, auto d) {
                // Date, Month and Year are placeholders that would stop an individual, yet the
                // state is the first failure. The blanks around the account type must not bring
                // the birth date rules back.
                v.validateSignUpScreen2Data(c, QStringLiteral("asha"), pin, pin, QStringLiteral(" Institute "),
                    QStringLiteral("Date"), QStringLiteral("Month"), QStringLiteral("Year"), QStringLiteral("Select"), d);
            },
            FormFields::state, QStringLiteral("Please select state"), false},
        {"forgot PIN", [&](auto c, auto d) { v.validateForgotPinScreenData(c, {}, d); }, FormFields::userName,
            QStringLiteral("User name should not be empty"), true},
        {"change PIN, too short", [&](auto c, auto d) { v.validateChangePasswordData(c, QStringLiteral("Ab1"), {}, d); },
            FormFields::uniquePin, pinMessage, true},
        {"change PIN, no confirmation", [&](auto c, auto d) { v.validateChangePasswordData(c, pin, {}, d); },
            FormFields::confirmPin, QStringLiteral("Confirm password should not be empty"), true},
        {"profile, bad mobile",
            [&](auto c, auto d) {
                v.validateEditProfileScreenData(c, QStringLiteral("Asha"), QStringLiteral("98765"), {}, {}, {}, {}, {}, d);
            },
            FormFields::mobile, QStringLiteral("Please enter valid mobile number"), true},
        {"profile, the stand-in mobile passes",
            [&](auto c, auto d) {
                // Every field but the gender holds a passing value, so the ten nines must be
                // accepted like other ten-digit numbers for the check to end at the gender.
                v.validateEditProfileScreenData(c, QStringLiteral("Asha"), QStringLiteral("9999999999"),
                    QStringLiteral("05"), QStringLiteral("Jan"), QStringLiteral("2001"), QStringLiteral("Select"),
                    QStringLiteral("Goa (GA)"), d);
            },
            FormFields::userGender, QStringLiteral("Please select gender"), false},
        {"contact, lesson issue without a lesson",
            [&](auto c, auto d) {
                // The details are filled in, so the missing lesson is the only thing that can stop
                // this check.
                v.validateContactDolmetData(c, QStringLiteral("Lesson related issue"), {}, QStringLiteral("text"), d);
            },
            FormFields::lessonType, QStringLiteral("Please select lesson"), true},
        {"contact, app issue needs no lesson",
            [&](auto c, auto d) { v.validateContactDolmetData(c, QStringLiteral("App  related issue"), {}, {}, d); },
            FormFields::reasonDetailsText, QStringLiteral("Please enter your complaint details"), true},
        {"contact, no reason", [&](auto c, auto d) { v.validateContactDolmetData(c, QStringLiteral("Select"), {}, {}, d); },
            FormFields::reasonType, QStringLiteral("Please select your reason"), true},
        {"contact", [&](auto c, auto d) {
             // The lesson is empty and the check still passes: this reason, spelled with two
             // blanks after "App", does not ask for one.
             v.validateContactDolmetData(c, QStringLiteral("App  related issue"), {}, QStringLiteral("text"), d);
         },
            FormFields::none, {}, false},
    };
    for (const auto& c : cases) {
        // Names the row in each failure message below, including those raised inside pressOkay.
        SCOPED_TRACE(c.what);
        fake.transcript.clear();
        // Starts without a value, because FormFields::none is itself an answer, the one for
        // success. This keeps "not called yet" apart from "all fields pass".
        std::optional<FormFields> result;
        c.run(&screen, [&](FormFields f) { result = f; });
        // A passing check must answer before it returns and open nothing, so there is no alert to
        // close.
        if (c.message.isEmpty()) {
            EXPECT_EQ(result, FormFields::none);
            EXPECT_FALSE(fake.dialogs.hasDialog());
            continue;
        }
        EXPECT_EQ(fake.dialogs.openDialogs(), QStringList {Dialogs::alertDialogName}) << "exactly one alert";
        EXPECT_EQ(alertMessage(), c.message);
        EXPECT_EQ(fake.dialogs.topTitle(), QStringLiteral("Alert"));
        // Read while the alert is still open. For "login, all empty" the result must have no value
        // yet; for "individual without a month" it must already have one.
        EXPECT_EQ(result.has_value(), !c.waitsForTheAlert);
        pressOkay();
        // By now both kinds of row must hold the field: closing delivers it for those that wait
        // and must not change it for the others.
        EXPECT_EQ(result, c.field);
        EXPECT_FALSE(fake.dialogs.hasDialog());
    }
}

// The screen is destroyed while its alert is open, then the alert is answered. The result lives
// outside the inner block, so a late callback would be seen here.
TEST_F(ScreenCheck, AScreenThatIsGoneHearsNothing)
{
    std::optional<FormFields> result;
    {
        QObject leaving;
        // The validator is a temporary and is gone at the end of this statement, so the open alert
        // cannot rely on it.
        FormValidator().validateLoginData(&leaving, {}, {}, [&](FormFields f) { result = f; });
    }
    // Also proves that the alert outlives the screen, since pressOkay demands that it is still
    // open.
    pressOkay();
    EXPECT_FALSE(result.has_value());
}

TEST_F(ScreenCheck, TheSuccessAlertLeadsToTheLessonListOrTheLoginScreen)
{
    const struct {
        bool navigate;
        bool sessionLive;
        // The full transcript expected from closing the alert, in order; an extra entry fails the
        // row too.
        QStringList after;
    } cases[] = {
        // The alert's close ends its speech first.
        {true, true, {QStringLiteral("close dialog ShowAlertDialog"), QStringLiteral("stop speech"),
            QStringLiteral("replaceAll Lesson list screen")}},
        {true, false, {QStringLiteral("close dialog ShowAlertDialog"), QStringLiteral("stop speech"),
            QStringLiteral("replaceAll LoginScreen")}},
        {false, true, {QStringLiteral("close dialog ShowAlertDialog"), QStringLiteral("stop speech")}},
    };
    for (const auto& c : cases) {
        // The session is live when a user id is stored. The key has to be removed in the other
        // case, because the row before has just stored one in the same preferences.
        if (c.sessionLive)
            fake.preferences.setInt(LocalSfStorage::userIdKey, 3);
        else
            fake.preferences.remove(LocalSfStorage::userIdKey);
        bool closed = false;
        // The callback's argument is copied into `closed`, so the check below needs the callback
        // to run and to be given true.
        FormValidator::showDialogBox(&screen, true, QStringLiteral("User Registered Successfully"), c.navigate,
            [&](bool r) { closed = r; });
        EXPECT_EQ(fake.dialogs.topTitle(), QStringLiteral("Success"));
        EXPECT_EQ(alertMessage(), QStringLiteral("User Registered Successfully"));
        // Drops what opening the alert recorded, so the comparison covers only what closing it
        // does.
        fake.transcript.clear();
        pressOkay();
        EXPECT_TRUE(closed);
        EXPECT_EQ(fake.transcript.take(), c.after);
    }
}

} // namespace
