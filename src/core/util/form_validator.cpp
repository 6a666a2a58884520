/*
 * Checks what a user types into the login, sign-up, password, profile and contact forms and shows
 * an alert for a value that breaks a rule. The rule functions return the message to show, or
 * nothing when the value passes. The field checks hand that result to report(), which shows the
 * alert and tells the caller whether the field passed. The screen checks build an ordered list of
 * such field checks and run it one at a time through callbacks, because an alert may have to close
 * before the outcome is known. The list stops at the first failure, so the caller gets one field
 * name, or FormFields::none when all pass.
 */
#include "core/util/form_validator.h"

#include "core/platform/platform.h"
#include "core/util/constant.h"
#include "core/util/route_names.h"
#include "home/data/datasource/local_sf_storage.h"

#include <QPointer>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace {

// The whole text must match: \A and \z, so that a trailing line break does not pass as it would
// before a plain $.
QRegularExpression wholeText(const QString& pattern, QRegularExpression::PatternOptions options = {})
{
    // anchoredPattern also puts the pattern in a group, so a top-level alternation stays inside
    // both anchors.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern), options);
}

// Like the other expressions here, it is compiled on the first call and then shared, so repeated
// checks do not pay for compiling again.
const QRegularExpression& pinExpression()
{
    // The two lookaheads demand a capital A-Z and a digit anywhere in the text; the class then
    // limits every character and the length to 8 to 20. "Abcdefg1" passes with exactly 8
    // characters, "abcdefg1" fails for want of a capital, and "Abcd 1234" fails because a blank is
    // not in the class.
    static const QRegularExpression re = wholeText(QStringLiteral(R"re(^(?=.*[A-Z])(?=.*\d)[A-Za-z\d!@#$%&*\-_+=]{8,20}$)re"));
    return re;
}

const QRegularExpression& mobileExpression()
{
    // An optional "+9" or "09" comes before 10 to 12 digits, so the longest accepted text has 14
    // characters. In "+919876543210" the prefix takes "+9" and leaves 11 digits, which passes. A
    // plus sign is accepted only at the start and only before a 9.
    static const QRegularExpression re = wholeText(QStringLiteral(R"re((^(?:[+0]9)?[0-9]{10,12}$))re"));
    return re;
}

const QRegularExpression& forbiddenNameCharacters()
{
    // This one is deliberately not anchored: it is searched for, and a single hit anywhere makes
    // the name invalid. "Ann-Marie" is refused for its hyphen and "Ann2" for its digit, while
    // blanks, apostrophes, full stops and letters of any script pass.
    static const QRegularExpression re(QStringLiteral(R"re([!@#<>?":_`~;[\]\\|=+)(*&^%0-9-])re"));
    return re;
}

const QRegularExpression& emailExpression()
{
    // \s as any white space, not only the ASCII blanks.
    static const QRegularExpression re = wholeText(
        QStringLiteral(R"re(^(([^<>()[\]\\.,;:\s@\"]+(\.[^<>()[\]\\.,;:\s@\"]+)*)|(\".+\"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)re"),
        QRegularExpression::UseUnicodePropertiesOption);
    // The part before the @ is either quoted or made of pieces joined by single dots, so "a.b"
    // fits and "a..b" does not. The part after it is either four groups of one to three digits in
    // square brackets, or dotted labels ending in at least two ASCII letters.
    return re;
}

// Mind the direction: true means the rule is broken and yields the message, and an empty optional
// means the value passed.
std::optional<QString> failure(bool failed, const QString& message)
{
    return failed ? std::optional<QString>(message) : std::nullopt;
}

// A choice fails when nothing is chosen or the placeholder is.
std::optional<QString> selectionFailure(const QString& value, const char* placeholder, const QString& message)
{
    // The comparison is exact, so the placeholder must be spelled as the form's drop-down delivers
    // it; "select" would count as a real choice where "Select" is expected.
    return failure(value.isEmpty() || value == QLatin1String(placeholder), message);
}

// Tells report() when to announce a failure: after the user has closed the alert, or straight
// after asking for it to be shown.
enum class Wait { untilClosed, no };

// Joins a rule's result to the user and the caller. A pass is announced at once and without an
// alert, so done may run before report() returns.
void report(const QObject* context, const std::optional<QString>& message, Wait wait, FormValidator::Done done)
{
    // done is tested before every call because calling an empty std::function throws.
    if (!message) {
        if (done)
            done(true);
        return;
    }
    if (wait == Wait::no) {
        FormValidator::showDialogBox(context, false, *message);
        if (done)
            done(false);
        return;
    }
    // The alert's own callback reports that it was closed, not whether the field was valid, so its
    // argument is ignored and false is passed on.
    FormValidator::showDialogBox(context, false, *message, false, [done = std::move(done)](bool) {
        if (done)
            done(false);
    });
}

// One field check of a screen check and the field it names when it fails.
struct Step {
    // Must call its Done exactly once. The chain moves only from that call: without it the screen
    // check never completes, and a second call would run the following steps again.
    std::function<void(FormValidator::Done)> run;
    FormFields field;
};

// Each step's callback starts the next step, so the chain works whether a step answers at once or
// after an alert. With a valid name and an empty email on the first sign-up screen, step 0 answers
// true, step 1 shows its alert and answers false when it closes, done receives FormFields::email,
// and the gender step is not run.
void runSteps(std::shared_ptr<const std::vector<Step>> steps, std::size_t index, FormValidator::FieldDone done)
{
    // Going past the last step means that nothing failed; an empty list ends here too.
    if (index >= steps->size()) {
        if (done)
            done(FormFields::none);
        return;
    }
    const Step& step = (*steps)[index];
    const FormFields field = step.field;
    // The callback holds its own share of the list, since it may run long after this function has
    // returned and must still find the next step.
    step.run([steps, index, field, done](bool passed) {
        if (!passed) {
            if (done)
                done(field);
            return;
        }
        runSteps(steps, index + 1, done);
    });
}

// Moves the list into shared ownership, so that it lives until the last pending callback has let
// go of it.
void run(std::vector<Step> steps, FormValidator::FieldDone done)
{
    runSteps(std::make_shared<const std::vector<Step>>(std::move(steps)), 0, std::move(done));
}

} // namespace

// ---- rules

std::optional<QString> FormValidator::uniqueNameFailure(const QString& userName)
{
    return failure(userName.isEmpty(), QStringLiteral("User name should not be empty"));
}

std::optional<QString> FormValidator::uniquePinFailure(const QString& pin)
{
    // Tested before the pattern so that an empty field gets its own message instead of the
    // composition rules.
    if (pin.isEmpty())
        return QStringLiteral("password should not be empty");
    return failure(!pinExpression().match(pin).hasMatch(),
        QStringLiteral("The password must be at least 8 characters long. It should contain at least 1 number and 1 "
                       "uppercase letter. Please choose your password accordingly."));
}

std::optional<QString> FormValidator::confirmPinFailure(const QString& confirmation, const QString& pin)
{
    // Without this test an empty confirmation would equal an empty password and pass.
    if (confirmation.isEmpty())
        return QStringLiteral("Confirm password should not be empty");
    return failure(confirmation != pin, QStringLiteral("password and confirm password should be same"));
}

std::optional<QString> FormValidator::nameFailure(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("Please enter your name");
    return failure(forbiddenNameCharacters().match(name).hasMatch(), QStringLiteral("Please enter valid name"));
}

std::optional<QString> FormValidator::emailFailure(const QString& email)
{
    if (email.isEmpty())
        return QStringLiteral("Please enter your email");
    return failure(!emailExpression().match(email).hasMatch(), QStringLiteral("Please enter valid email id"));
}

std::optional<QString> FormValidator::mobileNumberFailure(const QString& mobile)
{
    if (mobile.isEmpty())
        return QStringLiteral("Please enter your mobile number");
    return failure(!mobileExpression().match(mobile).hasMatch(), QStringLiteral("Please enter valid mobile number"));
}

std::optional<QString> FormValidator::genderFailure(const QString& gender)
{
    return selectionFailure(gender, "Select", QStringLiteral("Please select gender"));
}

std::optional<QString> FormValidator::dateFailure(const QString& date)
{
    // The birth date is judged in three separate parts, each against its own placeholder: "Date",
    // "Month" and "Year".
    return selectionFailure(date, "Date", QStringLiteral("Please select birth date"));
}

std::optional<QString> FormValidator::monthFailure(const QString& month)
{
    return selectionFailure(month, "Month", QStringLiteral("Please select birth month"));
}

std::optional<QString> FormValidator::yearFailure(const QString& year)
{
    return selectionFailure(year, "Year", QStringLiteral("Please select birth year"));
}

std::optional<QString> FormValidator::stateFailure(const QString& state)
{
    return selectionFailure(state, "Select", QStringLiteral("Please select state"));
}

std::optional<QString> FormValidator::reasonTypeFailure(const QString& reason)
{
    return selectionFailure(reason, "Select", QStringLiteral("Please select your reason"));
}

std::optional<QString> FormValidator::lessonTypeFailure(const QString& lesson)
{
    return selectionFailure(lesson, "Select", QStringLiteral("Please select lesson"));
}

std::optional<QString> FormValidator::reasonDetailsFailure(const QString& details)
{
    return failure(details.isEmpty(), QStringLiteral("Please enter your complaint details"));
}

std::optional<QString> FormValidator::loginPasswordFailure(const QString& password)
{
    // Only emptiness counts here; the composition rules of uniquePinFailure are not applied to a
    // login, so "abc" passes.
    return failure(password.isEmpty(), QStringLiteral("password should not be empty"));
}

// ---- field checks

void FormValidator::uniqueNameValidator(const QObject* context, const QString& userName, Done done) const
{
    // With untilClosed, the next step of a screen check, or the caller's reaction, waits for the
    // user to dismiss the alert.
    report(context, uniqueNameFailure(userName), Wait::untilClosed, std::move(done));
}

void FormValidator::uniquePinValidator(const QObject* context, const QString& pin, Done done) const
{
    report(context, uniquePinFailure(pin), Wait::untilClosed, std::move(done));
}

void FormValidator::confirmPinValidator(const QObject* context, const QString& confirmation, const QString& pin,
    Done done) const
{
    report(context, confirmPinFailure(confirmation, pin), Wait::untilClosed, std::move(done));
}

void FormValidator::nameValidator(const QObject* context, const QString& name, Done done) const
{
    report(context, nameFailure(name), Wait::untilClosed, std::move(done));
}

void FormValidator::emailValidator(const QObject* context, const QString& email, Done done) const
{
    report(context, emailFailure(email), Wait::untilClosed, std::move(done));
}

void FormValidator::mobileNumberValidator(const QObject* context, const QString& mobile, Done done) const
{
    report(context, mobileNumberFailure(mobile), Wait::untilClosed, std::move(done));
}

void FormValidator::genderValidator(const QObject* context, const QString& gender, Done done) const
{
    // Unlike the text fields, this drop-down does not wait: done(false) follows the request for
    // the alert directly, so the caller may react while the alert is still open. The date, month,
    // year and state checks do the same.
    report(context, genderFailure(gender), Wait::no, std::move(done));
}

void FormValidator::dateValidator(const QObject* context, const QString& date, Done done) const
{
    report(context, dateFailure(date), Wait::no, std::move(done));
}

void FormValidator::monthValidator(const QObject* context, const QString& month, Done done) const
{
    report(context, monthFailure(month), Wait::no, std::move(done));
}

void FormValidator::yearValidator(const QObject* context, const QString& year, Done done) const
{
    report(context, yearFailure(year), Wait::no, std::move(done));
}

void FormValidator::stateValidator(const QObject* context, const QString& state, Done done) const
{
    report(context, stateFailure(state), Wait::no, std::move(done));
}

void FormValidator::reasonTypeValidator(const QObject* context, const QString& reason, Done done) const
{
    report(context, reasonTypeFailure(reason), Wait::untilClosed, std::move(done));
}

void FormValidator::lessonTypeValidator(const QObject* context, const QString& lesson, Done done) const
{
    report(context, lessonTypeFailure(lesson), Wait::untilClosed, std::move(done));
}

void FormValidator::reasonDetailsValidator(const QObject* context, const QString& details, Done done) const
{
    report(context, reasonDetailsFailure(details), Wait::untilClosed, std::move(done));
}

// ---- screen checks

void FormValidator::validateLoginData(const QObject* context, const QString& userName, const QString& password,
    FieldDone done) const
{
    // The steps copy the strings, because a later step can run after an alert has closed, when the
    // caller's references may be gone. They call a temporary FormValidator rather than this
    // object, so the chain does not depend on this object's lifetime.
    run({
            {[=](Done d) { FormValidator().uniqueNameValidator(context, userName, d); }, FormFields::userName},
            {[=](Done d) { report(context, loginPasswordFailure(password), Wait::untilClosed, d); }, FormFields::uniquePin},
        },
        std::move(done));
}

void FormValidator::validateSignUpScreen1Data(const QObject* context, const QString& name, const QString& email,
    const QString& gender, FieldDone done) const
{
    run({
            {[=](Done d) { FormValidator().nameValidator(context, name, d); }, FormFields::name},
            {[=](Done d) { FormValidator().emailValidator(context, email, d); }, FormFields::email},
            {[=](Done d) { FormValidator().genderValidator(context, gender, d); }, FormFields::userGender},
        },
        std::move(done));
}

void FormValidator::validateSignUpScreen2Data(const QObject* context, const QString& userName, const QString& pin,
    const QString& confirmPin, const QString& userType, const QString& date, const QString& month,
    const QString& year, const QString& state, FieldDone done) const
{
    // The confirmation comes after the password step, so it is compared only with a password that
    // already meets the rules.
    std::vector<Step> steps {
        {[=](Done d) { FormValidator().uniqueNameValidator(context, userName, d); }, FormFields::userName},
        {[=](Done d) { FormValidator().uniquePinValidator(context, pin, d); }, FormFields::uniquePin},
        {[=](Done d) { FormValidator().confirmPinValidator(context, confirmPin, pin, d); }, FormFields::confirmPin},
    };
    // An institute gives no date of birth.
    if (userType.trimmed().toLower() != QLatin1String("institute")) {
        // The user type is trimmed and lower-cased before the test, so " Institute " also skips
        // these three steps. Such a user gets four steps, others get seven.
        steps.push_back({[=](Done d) { FormValidator().dateValidator(context, date, d); }, FormFields::date});
        steps.push_back({[=](Done d) { FormValidator().monthValidator(context, month, d); }, FormFields::month});
        steps.push_back({[=](Done d) { FormValidator().yearValidator(context, year, d); }, FormFields::year});
    }
    // Added last for every user type, so a missing state is reported only once the steps before it
    // have passed.
    steps.push_back({[=](Done d) { FormValidator().stateValidator(context, state, d); }, FormFields::state});
    run(std::move(steps), std::move(done));
}

void FormValidator::validateForgotPinScreenData(const QObject* context, const QString& userName, FieldDone done) const
{
    run({{[=](Done d) { FormValidator().uniqueNameValidator(context, userName, d); }, FormFields::userName}}, std::move(done));
}

void FormValidator::validateChangePasswordData(const QObject* context, const QString& pin, const QString& confirmPin,
    FieldDone done) const
{
    run({
            {[=](Done d) { FormValidator().uniquePinValidator(context, pin, d); }, FormFields::uniquePin},
            {[=](Done d) { FormValidator().confirmPinValidator(context, confirmPin, pin, d); }, FormFields::confirmPin},
        },
        std::move(done));
}

void FormValidator::validateEditProfileScreenData(const QObject* context, const QString& name, const QString& mobile,
    const QString& date, const QString& month, const QString& year, const QString& gender, const QString& state,
    FieldDone done) const
{
    // The order of this list decides which field is reported when several are wrong: with both the
    // mobile number and the state missing, the caller gets FormFields::mobile.
    run({
            {[=](Done d) { FormValidator().nameValidator(context, name, d); }, FormFields::name},
            {[=](Done d) { FormValidator().mobileNumberValidator(context, mobile, d); }, FormFields::mobile},
            {[=](Done d) { FormValidator().dateValidator(context, date, d); }, FormFields::date},
            {[=](Done d) { FormValidator().monthValidator(context, month, d); }, FormFields::month},
            {[=](Done d) { FormValidator().yearValidator(context, year, d); }, FormFields::year},
            {[=](Done d) { FormValidator().genderValidator(context, gender, d); }, FormFields::userGender},
            {[=](Done d) { FormValidator().stateValidator(context, state, d); }, FormFields::state},
        },
        std::move(done));
}

void FormValidator::validateContactDolmetData(const QObject* context, const QString& reason, const QString& lessonName,
    const QString& complaintText, FieldDone done) const
{
    // The list is settled here from the reason passed in, before any step runs. The third entry of
    // the reason list gives three steps (reason, lesson, details); another reason gives two.
    std::vector<Step> steps {
        {[=](Done d) { FormValidator().reasonTypeValidator(context, reason, d); }, FormFields::reasonType},
    };
    // Only a lesson-related request names its lesson.
    if (reason == Constants().complaintReasonList.value(2))
        steps.push_back({[=](Done d) { FormValidator().lessonTypeValidator(context, lessonName, d); }, FormFields::lessonType});
    steps.push_back({[=](Done d) { FormValidator().reasonDetailsValidator(context, complaintText, d); }, FormFields::reasonDetailsText});
    run(std::move(steps), std::move(done));
}

// ---- the alert

void FormValidator::showDialogBox(const QObject* context, bool isSuccess, const QString& message,
    bool navigateToLoginPage, Done done)
{
    // done always receives true, meaning only that the alert was closed; isSuccess affects the
    // alert and not this result.
    Platform::current().dialogs->showAlert(isSuccess, message, context, [navigateToLoginPage, done = std::move(done)] {
        // The check completes when the alert has closed, not when the screens are replaced.
        if (done)
            done(true);
        // The session is looked up when the alert closes, not when it opens. Despite the
        // parameter's name, a user with a live session is taken to the lesson list, and only
        // others go to the login page.
        if (navigateToLoginPage)
            Platform::current().navigator->replaceAll(
                LocalSfStorage().isUserSessionLive() ? RouteNames::lessonList : RouteNames::login);
    });
}
