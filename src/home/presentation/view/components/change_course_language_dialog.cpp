/*
 * Shows a list of languages, keeps the controller's choice in step with the current row, and
 * closes with the code the controller reports. The dialog passes row changes and the OK press to
 * the controller, which answers through two signals: one fills the validation line, the other
 * closes the dialog. Cancelling closes with an empty string instead. The order in the constructor
 * matters: init() runs before the stored selection is read, and the first row is set before the
 * row signal is connected.
 */
#include "home/presentation/view/components/change_course_language_dialog.h"

#include "core/platform/navigator.h"
#include "core/util/common_function_util.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/current_row_on_focus.h"
#include "home/presentation/view/components/action_button.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// The value is the code kept in the row's user data and given to the controller; the label is what
// the list shows and what is announced.
struct Option {
    const char* value;
    const char* label;
};

constexpr Option options[] {
    {"SelectLanguage", "Select Language"},
    {"MR", "Marathi"},
    {"HI", "Hindi"},
    {"EN_MR", "English Typing Marathi Instructions"},
};

} // namespace

ChangeCourseLanguageDialog::ChangeCourseLanguageDialog(bool isMandatory,
    std::unique_ptr<ChangeCourseLanguageDialogController> controller, QWidget* parent)
    : DialogFrame(parent)
    , controller_(std::move(controller))
{
    setObjectName(QStringLiteral("ChangeCourseLanguageDialog"));
    setSizeFraction(0.4, 0.32);
    controller_->init();

    // Made in reading order, which is also the order of the focus chain.
    auto* title = new AnnouncedField(QStringLiteral("Course Language Option"), 1, this);
    title->setObjectName(QStringLiteral("title"));
    languages_ = new QListWidget(this);
    validation_ = new AnnouncedField(QString(), 1, this);

    languages_->setObjectName(QStringLiteral("languages"));
    // Named apart from the title, which the learner has just heard.
    languages_->setAccessibleName(QStringLiteral("Languages"));
    languages_->setSelectionMode(QAbstractItemView::SingleSelection);
    languages_->setTextElideMode(Qt::ElideRight);
    const auto addOption = [this](const QString& label, const QString& value) {
        // Giving the list as parent appends the row and makes the list its owner.
        auto* row = new QListWidgetItem(label, languages_);
        row->setData(Qt::UserRole, value);
    };
    for (const auto& option : options)
        addOption(QString::fromLatin1(option.label), QString::fromLatin1(option.value));
    int current = -1;
    for (int i = 0; i < languages_->count(); ++i) {
        if (languages_->item(i)->data(Qt::UserRole).toString() == controller_->selectedCourseLanguage)
            current = i;
    }
    if (current < 0) {
        // A stored language this dialog does not offer is shown by its name, not hidden.
        const QString code = controller_->selectedCourseLanguage;
        const QString name = CommonFunctionUtil::getLanguageFromLanguageCode(code);
        // The row still carries the code, so selecting it again passes the code, not the name, to
        // the controller. After the four fixed options it lands at row 4.
        addOption(name.isEmpty() ? code : name, code);
        current = languages_->count() - 1;
    }
    // Set before currentRowChanged is connected below, so opening the dialog neither calls
    // select() nor announces an option.
    languages_->setCurrentRow(current);
    tellCurrentRowOnFocus(*languages_);
    languages_->installEventFilter(this);
    connect(languages_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item, and item(-1) would give a null pointer
        // to the calls below.
        if (row < 0)
            return;
        controller_->select(languages_->item(row)->data(Qt::UserRole).toString());
        // A row changed while the focus is elsewhere is selected without being announced.
        if (languages_->hasFocus())
            controller_->announceOption(languages_->item(row)->text());
    });

    validation_->setObjectName(QStringLiteral("validation"));
    validation_->setTextLook(10, QFont::Normal, QColor(Qt::red));
    // Kept out of the Tab order; the OK handler has the message told instead.
    validation_->setFocusPolicy(Qt::NoFocus);
    validation_->setVisible(false);
    connect(controller_.get(), &ChangeCourseLanguageDialogController::validationMessageChanged, this,
        &ChangeCourseLanguageDialog::showValidation);
    connect(controller_.get(), &ChangeCourseLanguageDialogController::closeRequested, this,
        [this](const QString& code) { closeSelf(code); });

    auto* buttons = new QHBoxLayout;
    // A mandatory choice gets no CANCEL button, and none is registered with the frame.
    if (!isMandatory) {
        auto* cancel = new ActionButton(QStringLiteral("CANCEL"), [this] { closeSelf(QString()); }, this);
        cancel->setObjectName(QStringLiteral("cancel"));
        buttons->addWidget(cancel);
        setCancelButton(cancel);
    }
    buttons->addStretch(1);
    auto* ok = new ActionButton(QStringLiteral("OK"), [this] {
        controller_->onSubmit();
        // onSubmit() may already have closed the dialog through closeRequested, so that is checked
        // first. The line is told after each OK that leaves it showing, even when its message has
        // not changed.
        if (isOpen() && validationLine())
            tellValidation(*validation_);
    }, this);
    ok->setObjectName(QStringLiteral("ok"));
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(languages_);
    layout->addWidget(validation_);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFocusOnOpen(title);
}

ChangeCourseLanguageDialog::~ChangeCourseLanguageDialog() = default;

void ChangeCourseLanguageDialog::open(Navigator& navigator, bool isMandatory, const QObject* context,
    std::function<void(const QString&)> onResult, ChangeCourseLanguageDialogController::ChangeCourseLanguage changeCourseLanguage)
{
    navigator.showDialog(
        QStringLiteral("ChangeCourseLanguageDialog"),
        [shownOn = &navigator, isMandatory, changeCourseLanguage] {
            // The controller is made inside the factory, so each dialog built owns one of its own.
            return makeFor<ChangeCourseLanguageDialog>(*shownOn, isMandatory,
                std::make_unique<ChangeCourseLanguageDialogController>(changeCourseLanguage));
        },
        context, [onResult = std::move(onResult)](const QVariant& result) {
            // A cancelled dialog reaches the callback too, as an empty string, so the caller has
            // to tell that from a code.
            if (onResult)
                onResult(result.toString());
        });
}

bool ChangeCourseLanguageDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The learner arriving on the list hears the option they are on, as on each move.
    if (watched == languages_ && event->type() == QEvent::FocusIn && languages_->currentItem()) {
        // Only arrival by Tab or Backtab is announced here; focus given by a click or by code is
        // not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            controller_->announceOption(languages_->currentItem()->text());
    }
    return DialogFrame::eventFilter(watched, event);
}

AnnouncedField* ChangeCourseLanguageDialog::validationLine() const
{
    // isHidden() asks about the line's own flag, so the answer does not depend on whether the
    // dialog itself is on screen.
    return validation_->isHidden() ? nullptr : validation_;
}

void ChangeCourseLanguageDialog::showValidation(const QString& message)
{
    // The text is in place before the line appears; an empty message clears the line and hides it.
    validation_->setAnnouncedText(message);
    validation_->setVisible(!message.isEmpty());
}
