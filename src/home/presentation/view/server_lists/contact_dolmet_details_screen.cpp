/*
 * Shows one contact request as a scrolling column of read-only parts, with a button that asks the
 * controller to delete it. The constructor builds the fixed widgets once, hides those that depend
 * on the request and then follows the controller. A state that carries details first fills the
 * widgets through showDetails(), then lets the base page choose between progress, message and
 * content, and moves the focus last. In the other direction, a press on the button and focus on
 * the lesson name are passed to the controller.
 */
#include "home/presentation/view/server_lists/contact_dolmet_details_screen.h"

#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/server_lists/status_badge.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    // Server text is shown as it is, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// A text the learner reaches with Tab, named for a screen reader as it reads.
QLabel* reachableLabel(QWidget* parent)
{
    QLabel* label = plainLabel(QString(), parent);
    label->setFocusPolicy(Qt::StrongFocus);
    showFocusFrame(*label);
    return label;
}

QPlainTextEdit* readOnlyText(const QString& label)
{
    auto* field = new QPlainTextEdit;
    field->setReadOnly(true);
    field->setAccessibleName(label);
    field->setTabChangesFocus(true);
    return field;
}

// A field under its label.
QWidget* labelled(const QString& label, QWidget* field)
{
    // The field may arrive without a parent: adding it to the box's layout makes the box its
    // owner. Hiding the returned box therefore hides the label and the field together.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(label, box));
    layout->addWidget(field);
    return box;
}

} // namespace

ContactDolmetDetailsScreen::ContactDolmetDetailsScreen(qint64 requestId, const UseCases& useCases, QWidget* parent)
    : ServerListPage(QStringLiteral("Contact Dolmet Request Details Screen"), QString(), ScreenPart::contactRequestDetails, parent)
    , controller_(std::make_unique<ContactDolmetDetailsController>(requestId, useCases))
{
    auto* scroll = new QScrollArea(content());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The details are the Tab stops; the area that scrolls them into view is none.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);

    number_ = reachableLabel(column);
    number_->setObjectName(QStringLiteral("number"));
    layout->addWidget(number_);

    reason_ = readOnlyText(QStringLiteral("reason"));
    reason_->setObjectName(QStringLiteral("reason"));
    reason_->setMaximumHeight(80);
    layout->addWidget(labelled(QStringLiteral("reason"), reason_));

    lessonName_ = new QLineEdit;
    lessonName_->setObjectName(QStringLiteral("lessonName"));
    lessonName_->setReadOnly(true);
    // QLineEdit has no signal for gaining the focus, so eventFilter() watches its events instead.
    lessonName_->installEventFilter(this);
    lessonNameRow_ = labelled(QStringLiteral("Lesson Name"), lessonName_);
    // The screen speaks the name itself when the field gets the focus.
    voiceAs(*lessonNameRow_, ScreenPart::requestLessonName);
    layout->addWidget(lessonNameRow_);

    description_ = readOnlyText(QStringLiteral("reason description"));
    description_->setObjectName(QStringLiteral("description"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Three tenths of the usable screen height, worked out once here: 1000 pixels give 300, and
    // without a screen the assumed 800 give 240. A longer text scrolls inside the field.
    description_->setFixedHeight(int((screen ? screen->availableGeometry().height() : 800) * 0.3));
    layout->addWidget(labelled(QStringLiteral("reason description"), description_));

    // Holds the label at index 0 and a stretch at index 1 for now. showDetails() inserts the badge
    // between them and relies on these positions, so a widget added here must not shift them.
    badgeLine_ = new QWidget(column);
    auto* statusLine = new QHBoxLayout(badgeLine_);
    statusLine->setContentsMargins(0, 0, 0, 0);
    auto* statusLabel = plainLabel(QStringLiteral("Status: "), badgeLine_);
    statusLabel->setFocusPolicy(Qt::StrongFocus);
    showFocusFrame(*statusLabel);
    statusLine->addWidget(statusLabel);
    statusLine->addStretch(1);
    layout->addWidget(badgeLine_);

    deleteRequest_ = new ActionButton(deleteRequestText, [this] { controller_->onDeleteRequestPressed(); }, column);
    deleteRequest_->setObjectName(QStringLiteral("deleteRequest"));
    layout->addWidget(deleteRequest_, 0, Qt::AlignHCenter);

    resolverRow_ = new QWidget(column);
    auto* resolverLine = new QHBoxLayout(resolverRow_);
    resolverLine->setContentsMargins(0, 0, 0, 0);
    // This heading is no Tab stop. showDetails() puts its words into the accessible name of the
    // comment beside it, so they are still heard.
    auto* resolverHeading = plainLabel(resolverCommentText, resolverRow_);
    QFont bold = resolverHeading->font();
    bold.setBold(true);
    resolverHeading->setFont(bold);
    resolverLine->addWidget(resolverHeading, 0, Qt::AlignTop);
    resolverComment_ = reachableLabel(resolverRow_);
    resolverComment_->setObjectName(QStringLiteral("resolverComment"));
    resolverComment_->setWordWrap(true);
    resolverLine->addWidget(resolverComment_, 1);
    layout->addWidget(resolverRow_);
    layout->addStretch(1);

    // Shown by the request's details, once they are here.
    lessonNameRow_->hide();
    deleteRequest_->hide();
    resolverRow_->hide();

    // The column had no parent until now; the scroll area takes ownership of it and of the widgets
    // in it.
    scroll->setWidget(column);
    contentLayout()->addWidget(scroll, 1);

    // Filling comes before showState(), so the content page never appears with the texts of an
    // earlier state. focusTitle() has to come after it, because changing the page moves the focus
    // too.
    auto follow = [this] {
        const ContactDolmetDetailsState& state = controller_->state();
        if (!state.isInitialised)
            return;
        if (state.isSuccess && state.complaintDetails)
            showDetails();
        showState(state.isLoading, state.isSuccess, state.complaintDetails.has_value());
        // The title first: its fields do not say which screen the learner is on, and the loading line
        // that did is gone before a screen reader reads it when the details come at once.
        if (state.isSuccess && state.complaintDetails)
            focusTitle();
    };
    connect(controller_.get(), &ContactDolmetDetailsController::stateChanged, this, follow);
    // A state reached before the connection was made sends no further signal, so the present one
    // is read once by hand.
    follow();
}

ContactDolmetDetailsScreen::~ContactDolmetDetailsScreen() = default;

// Needs a state whose complaintDetails is set, since the optional is dereferenced without a check;
// the constructor's lambda tests it first. It may run again for each later state, so it must
// replace what an earlier run left.
void ContactDolmetDetailsScreen::showDetails()
{
    const ContactDolmetDetailsModel& details = *controller_->state().complaintDetails;
    number_->setText(u'#' + details.uniqueId);
    reason_->setPlainText(controller_->reasonType());
    lessonName_->setText(controller_->lessonName());
    // Reads the reason back from the field, so the field has to be filled first. The whole row is
    // switched, which keeps the label from standing there without its field.
    lessonNameRow_->setVisible(ContactDolmetDetailsController::concernsALesson(reason_->toPlainText()));
    description_->setPlainText(controller_->reasonDescription());

    // On the first run this is null and the delete does nothing. Later, deleting the old badge
    // also takes it out of the layout, so index 1 is free again and the line stays label, badge,
    // stretch. A pointer obtained from badge() does not outlive the next run.
    delete badge_;
    badge_ = new StatusBadge(details.status, badgeLine_);
    auto* statusLine = static_cast<QHBoxLayout*>(badgeLine_->layout());
    statusLine->insertWidget(1, badge_);
    // Qt puts a new widget at the end of the Tab order, which would place the badge after the
    // controls further down. This brings it back to directly behind its label.
    setTabOrder(statusLine->itemAt(0)->widget(), badge_);

    deleteRequest_->setVisible(ContactDolmetDetailsController::canBeCancelled(details.status));
    resolverComment_->setText(controller_->resolveDescription());
    resolverComment_->setAccessibleName(resolverCommentText + controller_->resolveDescription());
    resolverRow_->setVisible(!controller_->resolveDescription().isEmpty());
}

// Visibility is asked relative to content(), so the answer depends on whether the row itself was
// hidden, not on whether the window is open or another page is in front. Until the first details
// arrive the row is hidden and the result is null.
QLineEdit* ContactDolmetDetailsScreen::lessonName() const
{
    return lessonNameRow_->isVisibleTo(content()) ? lessonName_ : nullptr;
}

ActionButton* ContactDolmetDetailsScreen::deleteRequest() const
{
    return deleteRequest_->isVisibleTo(content()) ? deleteRequest_ : nullptr;
}

QLabel* ContactDolmetDetailsScreen::resolverComment() const
{
    return resolverRow_->isVisibleTo(content()) ? resolverComment_ : nullptr;
}

// Speaks whenever the field gains the focus, then leaves the event to the base class instead of
// consuming it.
bool ContactDolmetDetailsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lessonName_ && event->type() == QEvent::FocusIn)
        controller_->speakLessonName();
    return ServerListPage::eventFilter(watched, event);
}
