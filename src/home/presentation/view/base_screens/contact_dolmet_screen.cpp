/*
 * Shows the contact form and keeps it in step with its controller, which holds the reason, the
 * search text, the filtered lessons and the chosen lesson. Input is passed to the controller as it
 * is made, and render redraws the lesson part from the controller whenever lessonsChanged arrives.
 * The read-only lesson field works as a button: the event filter turns Enter or a click on it into
 * the picker dialog, which shares this controller. Focus requests from the controller go through
 * focusField, which allows for parts that are hidden at the moment.
 */
#include "home/presentation/view/base_screens/contact_dolmet_screen.h"

#include "core/platform/platform.h"
#include "home/domain/usecase/use_cases.h"
#include "home/presentation/view/base_screens/account_form.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/escape_goes_back.h"
#include "home/presentation/view/common/dialog_frame.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/fields_marked_with_star_text_widget.h"
#include "home/presentation/view/components/lesson_picker_dialog.h"
#include "home/presentation/view/components/reason_dropdown.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

ContactDolmetScreen::ContactDolmetScreen(const UseCases& useCases, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<ContactDolmetController>(useCases.contactDolmet))
{
    setObjectName(QStringLiteral("ContactDolmetScreen"));
    voiceAs(*this, ScreenPart::contactForm);
    leaveWithEscape(*this);
    auto* heading = accountFormLine(title, true, this);
    heading->setObjectName(QStringLiteral("heading"));
    setFocusProxy(heading);

    reason_ = new ReasonDropdown([this](const QString& reason) { controller_->setSelectedReason(reason); }, this);

    lessonSection_ = new QWidget(this);
    lessonSection_->setObjectName(QStringLiteral("lessonSection"));
    search_ = accountFormEdit(QStringLiteral("Search by lesson number"), QStringLiteral("search"), lessonSection_);
    // Zero to three digits pass, so "" and "042" are accepted and "4a" is refused. The empty text
    // has to pass for the learner to be able to clear the search.
    search_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), search_));
    search_->setMaxLength(3);
    // The learner's own changes only: the form empties the field itself when a lesson is picked.
    connect(search_, &QLineEdit::textEdited, controller_.get(), &ContactDolmetController::filterList);

    lessonRow_ = new QWidget(lessonSection_);
    lessonField_ = new QLineEdit(lessonRow_);
    lessonField_->setObjectName(QStringLiteral("lessonField"));
    lessonField_->setReadOnly(true);
    lessonField_->setPlaceholderText(QStringLiteral("Please select a Lesson"));
    // Being read-only, the field has no typing of its own; this screen watches it for focus, Enter
    // and clicks.
    lessonField_->installEventFilter(this);
    lessonArrow_ = new QToolButton(lessonRow_);
    lessonArrow_->setObjectName(QStringLiteral("lessonArrow"));
    lessonArrow_->setArrowType(Qt::DownArrow);
    // The arrow is for the mouse only, which leaves the lesson field as the one keyboard stop of
    // the row.
    lessonArrow_->setFocusPolicy(Qt::NoFocus);
    connect(lessonArrow_, &QToolButton::clicked, this, &ContactDolmetScreen::openLessonPicker);
    // The form speaks the lesson field itself.
    voiceAs(*lessonRow_, ScreenPart::contactFormLesson);
    auto* rowLayout = new QHBoxLayout(lessonRow_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(lessonField_, 1);
    rowLayout->addWidget(lessonArrow_);

    noLessons_ = new AnnouncedField(noLessonsText, 1, lessonSection_);
    noLessons_->setObjectName(QStringLiteral("noLessons"));
    noLessons_->setTextLook(16, QFont::Bold);
    noLessons_->hide();

    auto* sectionLayout = new QVBoxLayout(lessonSection_);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->addWidget(search_);
    sectionLayout->addWidget(lessonRow_);
    sectionLayout->addWidget(noLessons_);
    // render changes the visibility only when the section's state differs from
    // lessonSectionShown_, so this hidden start must agree with that flag's initial value. The
    // same holds for noLessons_ and noLessonsShown_.
    lessonSection_->hide();

    auto* descriptionLabel = new QLabel(QStringLiteral("*reason description with star"), this);
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(QStringLiteral("description"));
    description_->setAccessibleName(descriptionLabel->text());
    descriptionLabel->setBuddy(description_);
    // Enter makes a new line; Tab leaves the field.
    description_->setTabChangesFocus(true);
    const int screenHeight = DialogFrame::screenSize().height();
    // Without a known screen height the field keeps its default size. The multiplication comes
    // first because 3 / 10 alone is 0 in integers: a height of 1080 gives 3240 / 10 = 324.
    if (screenHeight > 0)
        description_->setFixedHeight(screenHeight * 3 / 10);
    connect(description_, &QPlainTextEdit::textChanged, this,
        [this] { controller_->setReasonText(description_->toPlainText()); });

    // Nothing is passed along here, since the reason and the description have already reached the
    // controller as they changed.
    auto* submit = new ActionButton(QStringLiteral("Submit"), [this] { controller_->submit(); }, this);
    submit->setObjectName(QStringLiteral("submit"));
    submit_ = submit;
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(120);
    progress_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(new FieldsMarkedWithStarTextWidget(false, this));
    layout->addWidget(reason_);
    layout->addWidget(lessonSection_);
    layout->addWidget(descriptionLabel);
    layout->addWidget(description_);
    layout->addWidget(submit_, 0, Qt::AlignHCenter);
    layout->addWidget(progress_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Each call places its second widget right after its first, so the pairs run from top to
    // bottom, each starting where the last one ended. Hidden widgets stay in the chain and are
    // passed over by Tab.
    setTabOrder(&reason_->comboBox(), search_);
    setTabOrder(search_, lessonField_);
    setTabOrder(lessonField_, noLessons_);
    setTabOrder(noLessons_, description_);
    setTabOrder(description_, submit_);

    connect(controller_.get(), &ContactDolmetController::lessonsChanged, this, &ContactDolmetScreen::render);
    connect(controller_.get(), &ContactDolmetController::focusRequested, this, &ContactDolmetScreen::focusField);
    connect(controller_.get(), &ContactDolmetController::stateChanged, this, [this](const ContactDolmetState& state) {
        progress_->setVisible(state.isInitialised && state.isLoading);
    });
    // The signals report later changes only, so the first picture has to be drawn by hand, after
    // all the widgets exist.
    render();
}

ContactDolmetScreen::~ContactDolmetScreen() = default;

void ContactDolmetScreen::render()
{
    const ContactDolmetController& c = *controller_;
    const bool section = c.isLessonRelated();
    // The focus stays on the drop-down, where the learner may go on choosing; Tab leads on to the
    // lesson search.
    if (section != lessonSectionShown_) {
        // The flag is kept apart from isVisible(), which is false for every child until the window
        // itself is shown.
        lessonSectionShown_ = section;
        lessonSection_->setVisible(section);
    }
    // Setting the same text again would throw the cursor to the end while the learner edits in the
    // middle of the number. setText does not emit textEdited, so this does not run the filter
    // again.
    if (search_->text() != c.lessonSearchText())
        search_->setText(c.lessonSearchText());
    lessonField_->setText(c.selectedLessonText());
    const bool none = c.filteredLessons().isEmpty();
    if (none != noLessonsShown_) {
        noLessonsShown_ = none;
        // The search field keeps the focus: the learner may still be typing the number.
        lessonRow_->setVisible(!none);
        // The row and the note take turns: with an empty filter result the note stands where the
        // lesson field was.
        noLessons_->setVisible(none);
    }
}

void ContactDolmetScreen::focusField(FormFields field)
{
    switch (field) {
    case FormFields::reasonType:
        reason_->setFocus(Qt::OtherFocusReason);
        break;
    case FormFields::lessonType:
        // With the section hidden there is nothing to focus, so the request is dropped and the
        // focus stays where it is.
        if (!lessonSectionShown_)
            break;
        if (noLessonsShown_) {
            // No lesson field to go to: the number is typed again.
            search_->setFocus(Qt::OtherFocusReason);
        } else if (lessonField_->hasFocus()) {
            // A field that already has the focus gets no new FocusIn event, so the controller is
            // told directly. In the other branch setFocus causes that event and the event filter
            // tells it.
            controller_->onLessonFieldFocused();
        } else {
            lessonField_->setFocus(Qt::OtherFocusReason);
        }
        break;
    case FormFields::reasonDetailsText:
        description_->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

void ContactDolmetScreen::openLessonPicker()
{
    // The controller gets its start index before the dialog is asked for, because the dialog is
    // built on this same controller.
    controller_->openPicker(controller_->pickerStartIndex());
    Navigator& navigator = *Platform::current().navigator;
    navigator.showDialog(LessonPickerDialog::dialogName,
        [this, &navigator] { return DialogFrame::makeFor<LessonPickerDialog>(navigator, *controller_); }, this);
}

bool ContactDolmetScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lessonField_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // The window coming back (a dialog closed) is not the learner reaching the field.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                controller_->onLessonFieldFocused();
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Return is the main key and Enter the one on the keypad. Repeats are left out so that
            // a key held down does not ask for the dialog again and again.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
                openLessonPicker();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            // Opening on the release lets the press reach the field first, with its usual focus
            // change.
            openLessonPicker();
            return true;
        default:
            break;
        }
    }
    // Events not consumed above, FocusIn among them, go on to the field as usual.
    return QWidget::eventFilter(watched, event);
}

