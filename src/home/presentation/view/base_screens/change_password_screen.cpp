/*
 * Builds the form for a new PIN and wires it to its controller, which holds the visibility and
 * loading state. The button hands over both texts as they stand when it is pressed, and the
 * controller answers through signals that unmask a field, show the progress bar or move the focus.
 * The shared form keys are installed last, since they read the finished layout.
 */
#include "home/presentation/view/base_screens/change_password_screen.h"

#include "home/presentation/view/base_screens/account_form.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/escape_goes_back.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/fields_marked_with_star_text_widget.h"
#include "home/presentation/view/components/pin_field.h"

#include <QProgressBar>
#include <QVBoxLayout>

ChangePasswordScreen::ChangePasswordScreen(AccountUseCases useCases, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<ChangePasswordController>(std::move(useCases)))
    , pin_(new PinField(QStringLiteral("*Password with star"), this))
    , confirmPin_(new PinField(QStringLiteral("*Confirm password with star"), this))
    , progress_(new QProgressBar(this))
{
    setObjectName(screenName);
    voiceAs(*this, ScreenPart::accountForms);
    leaveWithEscape(*this);
    confirmPin_->edit().setObjectName(QStringLiteral("confirmPin"));
    progress_->setObjectName(QStringLiteral("progress"));
    // An empty range turns the bar into a busy indicator, as there is no measurable progress to
    // show.
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(120);
    progress_->hide();

    auto* heading = accountFormLine(QStringLiteral("Change Password Screen"), true, this);
    heading->setObjectName(QStringLiteral("heading"));
    // Focus given to the screen as a whole lands on the heading, the first element in the layout.
    setFocusProxy(heading);
    auto* change = new ActionButton(QStringLiteral("Change Password"), [this] {
        controller_->onChangePressed(pin_->edit().text(), confirmPin_->edit().text());
    }, this);
    change->setObjectName(QStringLiteral("changePassword"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(new FieldsMarkedWithStarTextWidget(false, this));
    layout->addWidget(pin_);
    layout->addWidget(confirmPin_);
    layout->addWidget(change, 0, Qt::AlignHCenter);
    layout->addWidget(progress_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The fields do not unmask themselves: a request goes to the controller, and its change signal
    // comes back to setPinVisible.
    connect(pin_, &PinField::visibilityToggleRequested, controller_.get(), &ChangePasswordController::togglePasswordVisibility);
    connect(confirmPin_, &PinField::visibilityToggleRequested, controller_.get(),
        &ChangePasswordController::toggleConfirmPasswordVisibility);
    connect(controller_.get(), &ChangePasswordController::pinVisibilityChanged, pin_, &PinField::setPinVisible);
    connect(controller_.get(), &ChangePasswordController::confirmPinVisibilityChanged, confirmPin_, &PinField::setPinVisible);
    connect(controller_.get(), &ChangePasswordController::stateChanged, this, [this](const ChangePasswordState& state) {
        // Both flags are needed, so a loading state that was not started shows no bar.
        progress_->setVisible(state.isStarted && state.isLoading);
    });
    connect(controller_.get(), &ChangePasswordController::focusRequested, this, [this](FormFields field) {
        (field == FormFields::uniquePin ? pin_->edit() : confirmPin_->edit()).setFocus();
    });
    // The lambdas ask the controller at each arrow press, so speech follows the current visibility
    // of that field and not the one at installation.
    AccountFormKeys::install(*this, controller_->speech(),
        {{&pin_->edit(), [this] { return !controller_->isPinVisible(); }},
            {&confirmPin_->edit(), [this] { return !controller_->isConfirmPinVisible(); }}},
        false);
}

ChangePasswordScreen::~ChangePasswordScreen() = default;

