/*
 * Builds the two sign-up pages and joins each to a SignUpScreenController of its own. Page 1 hands
 * its field values to the controller for checking; when that passes, they are packed into a
 * UserDetailsEntity and page 2 is pushed with it. Page 2 keeps that entity and passes it along
 * with every username lookup and with the final sign-up. The controllers answer through signals
 * and a callback, and the pages turn those answers into focus moves, suggestions, visible PINs and
 * a progress bar. Dropdown choices are mirrored into strings by callbacks, while text fields are
 * read at the moment they are needed.
 */
#include "home/presentation/view/base_screens/sign_up_screen.h"

#include "core/platform/platform.h"
#include "core/util/constant.h"
#include "home/presentation/view/base_screens/account_form.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/escape_goes_back.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/customized_popup_menu_button.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/date_of_birth_dropdown.h"
#include "home/presentation/view/components/fields_marked_with_star_text_widget.h"
#include "home/presentation/view/components/gender_dropdown.h"
#include "home/presentation/view/components/pin_field.h"
#include "home/presentation/view/components/state_dropdown.h"
#include "home/presentation/view/components/text_drop_down.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Makes the part both pages share: title line with the popup menu at the right, heading, and the
// note about starred fields. The layout is installed on the page and returned so that the
// constructor can append its own fields below.
QVBoxLayout* pageLayout(QWidget& page, const QString& heading)
{
    auto* layout = new QVBoxLayout(&page);
    auto* top = new QHBoxLayout;
    top->addWidget(accountFormLine(QStringLiteral("Korumbela"), true, &page));
    top->addStretch(1);
    top->addWidget(new CustomizedPopupMenuButton(&page));
    layout->addLayout(top);
    auto* headingLine = accountFormLine(heading, true, &page);
    headingLine->setObjectName(QStringLiteral("heading"));
    // With the heading as focus proxy, giving the focus to the page itself lands on the heading,
    // so the learner meets the page's title before its first field.
    page.setFocusProxy(headingLine);
    layout->addWidget(headingLine);
    layout->addWidget(new FieldsMarkedWithStarTextWidget(false, &page));
    return layout;
}

void focusFirstWidget(QWidget* widget)
{
    if (widget)
        widget->setFocus();
}

} // namespace

// ---- page 1

SignUpScreen1::SignUpScreen1(AccountUseCases useCases, QWidget* parent)
    : QWidget(parent)
    , useCases_(useCases)
    , controller_(std::make_unique<SignUpScreenController>(std::move(useCases)))
    , name_(accountFormEdit(QStringLiteral("*Name with star"), QStringLiteral("name"), this))
    , mobile_(accountFormEdit(QStringLiteral("Mobile"), QStringLiteral("mobile"), this))
    , email_(accountFormEdit(QStringLiteral("*Email with star"), QStringLiteral("email"), this))
    , gender_(new GenderDropDown(Screen::signUp, QString(), [this](const QString& g) { selectedGender_ = g; }, this))
    , selectedGender_(QStringLiteral("Select"))
{
    setObjectName(screenName);
    voiceAs(*this, ScreenPart::accountForms);
    leaveWithEscape(*this);
    // The pattern also matches an empty string, so the number may be left out. A letter typed
    // after "98" is refused, and so is an eleventh digit.
    mobile_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), mobile_));
    mobile_->setMaxLength(10);
    gender_->setObjectName(QStringLiteral("gender"));
    auto* next = new ActionButton(QStringLiteral("Next"), [this] { this->next(); }, this);
    next->setObjectName(QStringLiteral("next"));

    QVBoxLayout* layout = pageLayout(*this, QStringLiteral("Sign Up Screen 1"));
    layout->addWidget(name_);
    layout->addWidget(mobile_);
    layout->addWidget(email_);
    layout->addWidget(gender_);
    layout->addWidget(next, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The controller names a field without knowing the widgets; this maps it to one. Gender goes
    // to the inner combo box, since that is the control the learner operates. Fields that belong
    // to page 2 fall through to default and do nothing here.
    connect(controller_.get(), &SignUpScreenController::focusRequested, this, [this](FormFields field) {
        switch (field) {
        case FormFields::name: focusFirstWidget(name_); break;
        case FormFields::mobile: focusFirstWidget(mobile_); break;
        case FormFields::email: focusFirstWidget(email_); break;
        case FormFields::userGender: focusFirstWidget(&gender_->comboBox()); break;
        default: break;
        }
    });
    AccountFormKeys::install(*this, controller_->speech(), {{name_, {}}, {mobile_, {}}, {email_, {}}}, true);
}

SignUpScreen1::~SignUpScreen1() = default;

void SignUpScreen1::next()
{
    // The mobile number is not part of this check. The result arrives through a callback, and a
    // failed one leaves the learner on this page with the entries untouched.
    controller_->validateSignUpScreen1Data(name_->text(), email_->text(), selectedGender_, [this](bool passed) {
        if (!passed)
            return;
        // The fields are read again here, when the check has passed, and not kept from before it.
        // Only the gender is trimmed at this point.
        const UserDetailsEntity entity = SignUpScreenController::saveUserSignUpData1(
            name_->text(), mobile_->text(), email_->text(), selectedGender_.trimmed());
        // The factory holds its own copies of the entity and the use cases and does not capture
        // this page, so it can build page 2 without page 1. Each call makes a new page from the
        // same answers.
        Platform::current().navigator->pushScreen(SignUpScreen2::screenName,
            [entity, useCases = useCases_] { return std::make_unique<SignUpScreen2>(entity, useCases); });
    });
}

// ---- page 2

SignUpScreen2::SignUpScreen2(UserDetailsEntity entity, AccountUseCases useCases, QWidget* parent)
    : QWidget(parent)
    , entity_(std::move(entity))
    , controller_(std::make_unique<SignUpScreenController>(std::move(useCases)))
    , userName_(accountFormEdit(QStringLiteral("*Username with star"), QStringLiteral("userName"), this))
    , pin_(new PinField(QStringLiteral("*Password with star"), this))
    , confirmPin_(new PinField(QStringLiteral("*Confirm password with star"), this))
    , dateOfBirth_(new DateOfBirthDropDown(Screen::signUp, {},
          {[this](const QString& v) { selectedDate_ = v; }, [this](const QString& v) { selectedMonth_ = v; },
              [this](const QString& v) { selectedYear_ = v; }},
          this))
    , state_(new StateDropDown(Screen::signUp, QString(), [this](const QString& v) { selectedState_ = v; }, this))
    , suggestionsHeading_(new AnnouncedField(suggestionsHeading, 1, this))
    , suggestions_(new AnnouncedField(QString(), 3, this))
    , progress_(new QProgressBar(this))
    , selectedDate_(QStringLiteral("Date"))
    , selectedMonth_(QStringLiteral("Month"))
    , selectedYear_(QStringLiteral("Year"))
    , selectedState_(QStringLiteral("Select"))
{
    setObjectName(screenName);
    voiceAs(*this, ScreenPart::accountForms);
    leaveWithEscape(*this);
    confirmPin_->setObjectName(QStringLiteral("confirmPin"));
    // Both PIN fields are of one class, so the second one and its inner edit get a name that tells
    // them from the first.
    confirmPin_->edit().setObjectName(QStringLiteral("confirmPin"));
    suggestionsHeading_->setObjectName(QStringLiteral("suggestionsHeading"));
    suggestionsHeading_->setTextLook(14, QFont::Normal, QColor(Qt::red));
    suggestions_->setObjectName(QStringLiteral("suggestions"));
    // Hidden from the start: showSuggestions treats a change from hidden to shown as the moment to
    // move the focus.
    suggestionsHeading_->hide();
    suggestions_->hide();
    // An equal minimum and maximum of 0 makes Qt draw a busy indicator instead of a percentage, as
    // the length of the wait is not known.
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(120);
    progress_->hide();

    // The answers are collected at each press, so a second try after a correction sends the
    // corrected values.
    auto* signUp = new ActionButton(QStringLiteral("Sign Up"), [this] {
        controller_->onSignUpPressed(entity_, answers());
    }, this);
    signUp->setObjectName(QStringLiteral("signUp"));

    QVBoxLayout* layout = pageLayout(*this, QStringLiteral("Sign Up Screen 2"));
    layout->addWidget(userName_);
    layout->addWidget(suggestionsHeading_);
    layout->addWidget(suggestions_);
    layout->addWidget(pin_);
    layout->addWidget(confirmPin_);
    layout->addWidget(accountFormLine(QStringLiteral("*Date of birth with star"), false, this));
    layout->addWidget(dateOfBirth_);
    layout->addWidget(state_);
    layout->addWidget(signUp, 0, Qt::AlignHCenter);
    layout->addWidget(progress_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Runs on every change of the text, also one made by code. An emptied field starts no lookup.
    connect(userName_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            controller_->getUserName(entity_, text);
    });
    // The toggle goes round through the controller: the field asks, the controller signals the new
    // state, and the field then follows it. The state therefore lives in one place, which the key
    // handling below asks as well.
    connect(pin_, &PinField::visibilityToggleRequested, controller_.get(), &SignUpScreenController::togglePasswordVisibility);
    connect(confirmPin_, &PinField::visibilityToggleRequested, controller_.get(),
        &SignUpScreenController::toggleConfirmPasswordVisibility);
    connect(controller_.get(), &SignUpScreenController::pinVisibilityChanged, pin_, &PinField::setPinVisible);
    connect(controller_.get(), &SignUpScreenController::confirmPinVisibilityChanged, confirmPin_, &PinField::setPinVisible);
    connect(controller_.get(), &SignUpScreenController::userNameCheckStateChanged, this, &SignUpScreen2::showSuggestions);
    // Both flags must be set, so a state that is loading but not started shows no bar.
    connect(controller_.get(), &SignUpScreenController::stateChanged, this, [this](const SignupUserState& state) {
        progress_->setVisible(state.isStarted && state.isLoading);
    });
    // The date of birth has three targets, so the learner is taken to the very part that is meant:
    // day, month or year.
    connect(controller_.get(), &SignUpScreenController::focusRequested, this, [this](FormFields field) {
        switch (field) {
        case FormFields::userName: focusFirstWidget(userName_); break;
        case FormFields::uniquePin: focusFirstWidget(&pin_->edit()); break;
        case FormFields::confirmPin: focusFirstWidget(&confirmPin_->edit()); break;
        case FormFields::date: focusFirstWidget(&dateOfBirth_->date().comboBox()); break;
        case FormFields::month: focusFirstWidget(&dateOfBirth_->month().comboBox()); break;
        case FormFields::year: focusFirstWidget(&dateOfBirth_->year().comboBox()); break;
        case FormFields::state: focusFirstWidget(&state_->comboBox()); break;
        default: break;
        }
    });
    // The two PIN edits come with a function instead of a fixed value, because visibility can
    // change after this call; it gives true while the PIN is hidden. The username has none.
    AccountFormKeys::install(*this, controller_->speech(),
        {{userName_, {}}, {&pin_->edit(), [this] { return !controller_->isPinVisible(); }},
            {&confirmPin_->edit(), [this] { return !controller_->isConfirmPinVisible(); }}},
        true);
}

SignUpScreen2::~SignUpScreen2() = default;

// Asks about visibility relative to this page, so the answer is right even while the page itself
// is not on screen.
bool SignUpScreen2::isProgressShown() const
{
    return progress_->isVisibleTo(this);
}

// The order must match the members of SignUpPage2Answers: neighbours such as date and month are
// both strings, so a swap would still compile. A dropdown left alone yields its starting word, for
// example "Month".
SignUpPage2Answers SignUpScreen2::answers() const
{
    return {userName_->text(), pin_->edit().text(), confirmPin_->edit().text(), selectedDate_, selectedMonth_,
        selectedYear_, selectedState_};
}

void SignUpScreen2::showSuggestions(const UserNameCheckState& state)
{
    const bool shown = !state.suggestions.isEmpty();
    // Has to be worked out before the visibility changes below, or it would be false every time.
    const bool appears = shown && !suggestions_->isVisibleTo(this);
    suggestions_->setAnnouncedText(state.suggestions);
    suggestionsHeading_->setVisible(shown);
    suggestions_->setVisible(shown);
    // Focus moves only when the list goes from hidden to shown. If suggestions are replaced by
    // others while the list is up, the text changes but the learner is not pulled out of the
    // username field again.
    if (appears)
        suggestionsHeading_->setFocus();
}
