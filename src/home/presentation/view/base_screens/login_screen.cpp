/*
 * Collects a username and PIN and passes them to the controller, which answers with signals that
 * set the busy bar, PIN visibility, field contents and focus. The Login button and Return in the
 * PIN field share one route through login(). Sign-up and PIN recovery are pushed as new screens
 * with their own copies of the use cases. The username gets the focus once, after the screen is
 * first shown.
 */
#include "home/presentation/view/base_screens/login_screen.h"

#include "core/platform/platform.h"
#include "core/util/constant.h"
#include "home/presentation/view/base_screens/account_form.h"
#include "home/presentation/view/base_screens/forgot_pin_screen.h"
#include "home/presentation/view/base_screens/sign_up_screen.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/customized_popup_menu_button.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/pin_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A flat button in bold, underlined type, so it looks like a link but keeps a push button's
// keyboard handling. The font is copied, changed and set back because font() gives read-only
// access.
QPushButton* linkButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    QFont f = button->font();
    f.setBold(true);
    f.setUnderline(true);
    button->setFont(f);
    return button;
}

} // namespace

// The copy in useCases_ is made before the move into the controller, because members are
// initialised in declaration order. The link buttons depend on that copy.
LoginScreen::LoginScreen(AccountUseCases useCases, QWidget* parent)
    : QWidget(parent)
    , useCases_(useCases)
    , controller_(std::make_unique<LoginScreenController>(std::move(useCases)))
    , userName_(accountFormEdit(QStringLiteral("*Username with star"), QStringLiteral("userName"), this))
    , pin_(new PinField(QStringLiteral("*Password with star"), this))
    , progress_(new QProgressBar(this))
{
    setObjectName(QStringLiteral("LoginScreen"));
    voiceAs(*this, ScreenPart::accountForms);
    Constants::changeScreenOrientation(true);

    auto* menuRow = new QHBoxLayout;
    menuRow->addStretch(1);
    menuRow->addWidget(new CustomizedPopupMenuButton(this));

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap picture(QStringLiteral(":/") + logoAsset);
    // If the picture cannot be loaded the label stays blank. Otherwise it is fitted into 320 by
    // 180 with its proportions kept: a 640 by 640 picture becomes 180 by 180.
    if (!picture.isNull())
        logo->setPixmap(picture.scaled(320, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Reached by the focus, heard by a screen reader, not seen.
    auto* description = accountFormLine(logoDescription, false, this);
    description->setObjectName(QStringLiteral("logoDescription"));
    description->setTextLook(12, QFont::Normal, QColor(Qt::transparent));
    auto* productName = accountFormLine(QStringLiteral("Korumbela"), true, this);
    productName->setTextAlignment(Qt::AlignHCenter);

    // Inside the lambda the bare name login means this local button, so the method has to be
    // reached through this.
    auto* login = new ActionButton(QStringLiteral("Login"), [this] { this->login(); }, this);
    login->setObjectName(QStringLiteral("login"));
    // Empties both fields directly, without telling the controller; the fieldsCleared connection
    // below does the same when the controller asks for it.
    auto* clear = new ActionButton(QStringLiteral("Clear"), [this] {
        pin_->edit().clear();
        userName_->clear();
    }, this);
    clear->setObjectName(QStringLiteral("clear"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(login);
    buttons->addWidget(clear);
    buttons->addStretch(1);

    progress_->setObjectName(QStringLiteral("progress"));
    // A range of zero to zero shows a busy bar with no percentage.
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(120);

    auto* signUp = linkButton(QStringLiteral("Signup"), QStringLiteral("signUp"), this);
    auto* forgot = linkButton(QStringLiteral("Forgot Password"), QStringLiteral("forgotPin"), this);
    // The factory captures a copy of the use cases, so it does not rely on this screen when it
    // runs.
    connect(signUp, &QPushButton::clicked, this, [this] {
        Platform::current().navigator->pushScreen(
            SignUpScreen1::screenName, [useCases = useCases_] { return std::make_unique<SignUpScreen1>(useCases); });
    });
    connect(forgot, &QPushButton::clicked, this, [this] {
        Platform::current().navigator->pushScreen(
            ForgotPinScreen::screenName, [useCases = useCases_] { return std::make_unique<ForgotPinScreen>(useCases); });
    });
    auto* links = new QHBoxLayout;
    links->addWidget(signUp);
    links->addStretch(1);
    links->addWidget(forgot);

    auto* fields = new QVBoxLayout;
    fields->addWidget(userName_);
    fields->addWidget(pin_);
    auto* fieldRow = new QHBoxLayout;
    // The stretches 3, 4 and 3 centre the fields on about two fifths of the width: of 1000 pixels
    // roughly 300, 400 and 300, before spacing and minimum sizes.
    fieldRow->addStretch(3);
    fieldRow->addLayout(fields, 4);
    fieldRow->addStretch(3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(menuRow);
    layout->addWidget(logo);
    layout->addWidget(description);
    layout->addWidget(productName);
    layout->addLayout(fieldRow);
    layout->addLayout(buttons);
    layout->addWidget(progress_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addLayout(links);

    connect(&pin_->edit(), &QLineEdit::returnPressed, this, &LoginScreen::login);
    // The toggle makes a round trip: the PIN field only asks, the controller changes its
    // visibility, and its signal tells the field what to show. The controller thus stays the one
    // place that decides.
    connect(pin_, &PinField::visibilityToggleRequested, controller_.get(),
        &LoginScreenController::togglePasswordVisibility);
    connect(controller_.get(), &LoginScreenController::pinVisibilityChanged, pin_, &PinField::setPinVisible);
    connect(controller_.get(), &LoginScreenController::stateChanged, this, &LoginScreen::render);
    connect(controller_.get(), &LoginScreenController::fieldsCleared, this, [this] {
        userName_->clear();
        pin_->edit().clear();
    });
    // A request for a field other than these two leaves the focus alone.
    connect(controller_.get(), &LoginScreenController::focusRequested, this, [this](FormFields field) {
        if (field == FormFields::userName)
            userName_->setFocus();
        else if (field == FormFields::uniquePin)
            pin_->edit().setFocus();
    });

    // The PIN entry's function asks the controller whenever it is called, so it follows later
    // toggles; it gives true while the PIN is hidden.
    AccountFormKeys::install(*this, controller_->speech(),
        {{userName_, {}}, {&pin_->edit(), [this] { return !controller_->isPinVisible(); }}}, true);
    // Applies the starting state, as stateChanged tells of later ones; without this the bar would
    // be visible from the start.
    render(controller_->state());
}

LoginScreen::~LoginScreen() = default;

// A widget can be shown repeatedly, for example after being hidden. focusGiven_ limits the jump to
// the username to the first time, so later shows leave the focus where the learner had it.
void LoginScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (focusGiven_)
        return;
    // Once, after the first frame.
    QTimer::singleShot(0, this, [this] {
        // Checked again because a second show may queue another timer before the first has run.
        // With this screen as the timer's context, the call is dropped if the screen is destroyed
        // first.
        if (focusGiven_)
            return;
        focusGiven_ = true;
        userName_->setFocus();
    });
}

void LoginScreen::render(const LoginUserState& state)
{
    // Both flags are needed: a login that has not begun, or one that has ended, hides the bar.
    progress_->setVisible(state.isStarted && state.isLoading);
}

// Reads both fields at the moment of the call and passes them on as typed; any checking is left to
// the controller.
void LoginScreen::login()
{
    controller_->onLoginPressed(userName_->text(), pin_->edit().text());
}
