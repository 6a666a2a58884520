/*
 * Takes a username and hands it to the controller to have the PIN recovered. The constructor
 * builds the whole form and wires it; after that, Submit passes the text to the controller, and
 * the controller can answer by asking for the focus to return to the field. Close goes back
 * through the navigator without involving the controller.
 */
#include "home/presentation/view/base_screens/forgot_pin_screen.h"

#include "core/platform/platform.h"
#include "home/presentation/view/base_screens/account_form.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/escape_goes_back.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/customized_popup_menu_button.h"
#include "home/presentation/view/components/action_button.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

ForgotPinScreen::ForgotPinScreen(AccountUseCases useCases, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<ForgotPinScreenController>(std::move(useCases)))
    , userName_(accountFormEdit(QStringLiteral("*Username with star"), QStringLiteral("userName"), this))
{
    setObjectName(screenName);
    voiceAs(*this, ScreenPart::accountForms);
    leaveWithEscape(*this);
    auto* menuRow = new QHBoxLayout;
    // The stretch ahead of the menu button takes the spare width and pushes the button to the end
    // of the row.
    menuRow->addStretch(1);
    menuRow->addWidget(new CustomizedPopupMenuButton(this));

    auto* heading = accountFormLine(QStringLiteral("Forgot Password Screen"), true, this);
    heading->setObjectName(QStringLiteral("heading"));
    // The username is read at the press, so the controller receives the text exactly as it stands
    // then, even when it is empty.
    auto* submit = new ActionButton(QStringLiteral("Submit"), [this] { controller_->submit(userName_->text()); }, this);
    submit->setObjectName(QStringLiteral("submit"));
    auto* close = new ActionButton(QStringLiteral("Close"), [] { Platform::current().navigator->pop(); }, this);
    close->setObjectName(QStringLiteral("close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(submit);
    buttons->addWidget(close);
    buttons->addStretch(1);

    // The order on screen comes from this layout and not from creation: userName_ is created
    // first, in the initializer list, yet sits below the four text lines.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(menuRow);
    layout->addWidget(heading);
    layout->addWidget(accountFormLine(QStringLiteral("Forgot password ? Don't worry !"), true, this));
    layout->addWidget(accountFormLine(QStringLiteral("Please answer below values & recover your password"), false, this));
    layout->addWidget(accountFormLine(QStringLiteral("Fields marked with * are compulsory."), false, this));
    layout->addWidget(userName_);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // The requested field is ignored because the form has a single input, so a request for focus
    // can lead nowhere else.
    connect(controller_.get(), &ForgotPinScreenController::focusRequested, this, [this](FormFields) {
        userName_->setFocus();
    });
    AccountFormKeys::install(*this, controller_->speech(), {{userName_, {}}}, false);
    // The heading holds the focus when the screen opens.
    setFocusProxy(heading);
}

ForgotPinScreen::~ForgotPinScreen() = default;
