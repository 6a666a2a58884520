/*
 * Lets a learner change a stored profile and reports the sending of it in status dialogs. The
 * controller has to load the stored answers before the form can be built from them. Drop-down
 * choices are kept in chosen_, typed text stays in the line edits, and answers() joins the two
 * when UPDATE is pressed. State changes then come back from the controller as signals and are
 * turned into a dialog that replaces the one before it.
 */
#include "home/presentation/view/base_screens/edit_profile_screen.h"

#include "core/platform/platform.h"
#include "home/presentation/view/base_screens/account_form.h"
#include "home/presentation/view/base_screens/change_password_screen.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/escape_goes_back.h"
#include "home/presentation/view/common/show_progress_dialog.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/date_of_birth_dropdown.h"
#include "home/presentation/view/components/fields_marked_with_star_text_widget.h"
#include "home/presentation/view/components/gender_dropdown.h"
#include "home/presentation/view/components/state_dropdown.h"
#include "home/presentation/view/components/text_drop_down.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// useCases_ is declared ahead of controller_, so it takes its copy before the parameter is moved
// into the controller. Swapping the two members in the class would leave useCases_ copied from a
// moved-from object.
EditProfileScreen::EditProfileScreen(AccountUseCases useCases, std::function<void()> onProfileUpdated, QWidget* parent)
    : QWidget(parent)
    , useCases_(useCases)
    , controller_(std::make_unique<EditProfileScreenController>(std::move(useCases), std::move(onProfileUpdated)))
{
    setObjectName(screenName);
    voiceAs(*this, ScreenPart::accountForms);
    leaveWithEscape(*this);
    auto* layout = new QVBoxLayout(this);
    // Without a user the screen holds just this message. The field pointers stay null, so the
    // accessors that dereference them must not be used in that case, and none of the signals below
    // are connected.
    if (!controller_->init()) {
        auto* failure = accountFormLine(EditProfileScreenController::noUserText, false, this);
        failure->setObjectName(QStringLiteral("noUser"));
        setFocusProxy(failure);
        layout->addWidget(failure);
        layout->addStretch(1);
        return;
    }
    // Starts from the stored answers, so a drop-down the learner never touches still sends its old
    // value.
    chosen_ = controller_->storedAnswers();
    buildForm(*this);
    // The connections follow buildForm because update_ is a receiver here and is null until the
    // form exists.
    connect(controller_.get(), &EditProfileScreenController::updateStateChanged, this, &EditProfileScreen::watchUpdateState);
    connect(controller_.get(), &EditProfileScreenController::updateEnabledChanged, update_, &QWidget::setEnabled);
    connect(controller_.get(), &EditProfileScreenController::focusRequested, this, [this](FormFields field) {
        QWidget* target = nullptr;
        switch (field) {
        case FormFields::name: target = name_; break;
        case FormFields::mobile: target = mobile_; break;
        case FormFields::email: target = email_; break;
        case FormFields::userType: target = userType_; break;
        case FormFields::date: target = &dateOfBirth_->date().comboBox(); break;
        case FormFields::month: target = &dateOfBirth_->month().comboBox(); break;
        case FormFields::year: target = &dateOfBirth_->year().comboBox(); break;
        case FormFields::userGender: target = &gender_->comboBox(); break;
        case FormFields::state: target = &state_->comboBox(); break;
        // A field this form does not have leaves target null, and the focus stays where it was.
        default: break;
        }
        if (target)
            target->setFocus();
    });
}

EditProfileScreen::~EditProfileScreen()
{
    // The dialog is closed with the screen, since it reports on a form that is going away. The
    // pointer is a QPointer, so it is already null if the dialog was destroyed earlier.
    if (statusDialog_)
        Platform::current().navigator->closeThisDialog(statusDialog_);
}

QWidget* EditProfileScreen::updateButton() const
{
    // Defined here and not in the header, because turning an ActionButton pointer into a QWidget
    // pointer needs the full class, which the header just forward-declares.
    return update_;
}

void EditProfileScreen::buildForm(QWidget& form)
{
    const EditProfileAnswers& stored = controller_->storedAnswers();
    // The cast is unchecked: the caller must have given the form a QVBoxLayout first, as the
    // constructor does.
    auto* layout = static_cast<QVBoxLayout*>(form.layout());
    auto* heading = accountFormLine(QStringLiteral("Edit Profile Screen"), true, &form);
    heading->setObjectName(QStringLiteral("heading"));
    // Focus given to the screen as a whole lands on the heading.
    setFocusProxy(heading);

    userType_ = accountFormEdit(QStringLiteral("*User Type with star"), QStringLiteral("userType"), &form);
    userType_->setText(stored.userType);
    userType_->setReadOnly(true);
    userType_->setFrame(false);
    name_ = accountFormEdit(QStringLiteral("*Name with star"), QStringLiteral("name"), &form);
    name_->setText(stored.name);
    mobile_ = accountFormEdit(QStringLiteral("Mobile"), QStringLiteral("mobile"), &form);
    // Typing is limited to ASCII digits, and an empty number is accepted: after "98" a letter is
    // refused and "98" stays. The line edit does not own its validator, so mobile_ is made its
    // parent.
    mobile_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), mobile_));
    mobile_->setMaxLength(10);
    mobile_->setText(stored.mobile);
    email_ = accountFormEdit(QStringLiteral("*Email with star"), QStringLiteral("email"), &form);
    email_->setText(stored.email);
    email_->setReadOnly(true);

    // An empty part is ignored, so the last real choice survives: with date "12" chosen, a report
    // of "" leaves "12". Gender and state below take over whatever is reported, empty included.
    dateOfBirth_ = new DateOfBirthDropDown(Screen::editProfile, {stored.date, stored.month, stored.year},
        {[this](const QString& v) { if (!v.isEmpty()) chosen_.date = v; },
            [this](const QString& v) { if (!v.isEmpty()) chosen_.month = v; },
            [this](const QString& v) { if (!v.isEmpty()) chosen_.year = v; }},
        &form);
    gender_ = new GenderDropDown(Screen::editProfile, stored.gender, [this](const QString& v) { chosen_.gender = v; }, &form);
    state_ = new StateDropDown(Screen::editProfile, stored.state, [this](const QString& v) { chosen_.state = v; }, &form);

    // The answers are gathered inside the lambda, at the press, so they hold the text as it is
    // then and not as it was when the form was built.
    update_ = new ActionButton(QStringLiteral("UPDATE"), [this] { controller_->onUpdate(answers()); }, &form);
    update_->setObjectName(QStringLiteral("update"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(update_);
    if (controller_->isIndividualUser()) {
        auto* change = new ActionButton(QStringLiteral("Change Password"), [this] {
            // The factory carries its own copy of the use cases and does not refer back to this
            // screen.
            Platform::current().navigator->pushScreen(ChangePasswordScreen::screenName,
                [useCases = useCases_] { return std::make_unique<ChangePasswordScreen>(useCases); });
        }, &form);
        change->setObjectName(QStringLiteral("changePassword"));
        changePassword_ = change;
        buttons->addWidget(change);
    }
    buttons->addStretch(1);

    layout->addWidget(heading);
    layout->addWidget(new FieldsMarkedWithStarTextWidget(false, &form));
    layout->addWidget(userType_);
    layout->addWidget(name_);
    layout->addWidget(mobile_);
    layout->addWidget(email_);
    layout->addWidget(accountFormLine(QStringLiteral("*Date of birth with star"), false, &form));
    layout->addWidget(dateOfBirth_);
    layout->addWidget(gender_);
    layout->addWidget(state_);
    layout->addLayout(buttons);
    layout->addStretch(1);

    AccountFormKeys::install(form, controller_->speech(), {{email_, {}}, {mobile_, {}}, {name_, {}}, {userType_, {}}}, true);
}

// Copies chosen_ for the date parts, gender and state, then overwrites the four text answers from
// the line edits. chosen_ itself keeps the stored texts: if mobile was "98" and now reads "987",
// chosen_.mobile is still "98" and the result has "987".
EditProfileAnswers EditProfileScreen::answers() const
{
    EditProfileAnswers a = chosen_;
    a.userType = userType_->text();
    a.name = name_->text();
    a.mobile = mobile_->text();
    a.email = email_->text();
    return a;
}

void EditProfileScreen::watchUpdateState(const EditProfileState& state)
{
    // A state that has not started has nothing to report, so no dialog appears and an open one is
    // left alone.
    if (!state.isStarted)
        return;
    // The old dialog goes first, because opening the next one overwrites statusDialog_, the one
    // handle to it.
    if (statusDialog_)
        Platform::current().navigator->closeThisDialog(statusDialog_);
    openDialog(controller_->statusText(), state);
}

// The three flags shown to the dialog are loading, success and closable. Loading gives true,
// false, false; a failure gives false, false, true. The text and state are captured by value, so
// they outlast the signal that brought them.
void EditProfileScreen::openDialog(const QString& text, const EditProfileState& state)
{
    Navigator& navigator = *Platform::current().navigator;
    // A failure report can be closed too, so it never traps the learner.
    const ShowProgressDialog::State shown {state.isLoading, state.isSuccess, !state.isLoading && !state.isSuccess};
    navigator.showDialog(statusDialogName,
        [this, &navigator, shown, text]() -> std::unique_ptr<QWidget> {
            auto dialog = DialogFrame::makeFor<ShowProgressDialog>(navigator, shown, text);
            // Remembers the dialog without owning it; ownership leaves with the return value, and
            // the QPointer turns null when the dialog is destroyed.
            statusDialog_ = dialog.get();
            return dialog;
        },
        this, [state](const QVariant&) {
            // Judges by the state this dialog was opened for, not by the latest one. After a
            // success the navigator also goes back one step; after a failure the form stays open
            // with its entries.
            if (state.isSuccess)
                Platform::current().navigator->pop();
        });
}

