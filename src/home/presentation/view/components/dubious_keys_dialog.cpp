/*
 * Asks for the keyboard rows of two keys and leaves the loading, checking and storing to its
 * controller. A pick in a drop-down goes to the controller in lower case, and Save calls its
 * onSubmit. The controller answers through signals, with a changed validation message or a request
 * to close. The first show event loads the stored rows into the drop-downs under a covering label.
 */
#include "home/presentation/view/components/dubious_keys_dialog.h"

#include "core/platform/navigator.h"
#include "core/util/constant.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/text_drop_down.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString deleteLabel = QStringLiteral("Specify Delete Key Row Position :");
const QString backslashLabel = QStringLiteral("Specify Back Slash Key Row Position :");

} // namespace

DubiousKeysDialog::DubiousKeysDialog(std::unique_ptr<DubiousKeysDialogController> controller, QWidget* parent)
    : DialogFrame(parent)
    , controller_(std::move(controller))
{
    setObjectName(dialogName);
    setSizeFraction(0.4, 0.45);
    // Must follow setSizeFraction, because it looks at the width of that moment. A width of 700 is
    // cut to 500, while 450 stays as it is.
    if (width() > 500)
        setFixedWidth(500);

    // Made in reading order, which is also the order of the focus chain.
    heading_ = new AnnouncedField(QStringLiteral("Dubious Key Row Position"), 1, this);
    heading_->setObjectName(QStringLiteral("heading"));
    heading_->setTextLook(20, QFont::Bold);
    heading_->setStyleSheet(QStringLiteral("AnnouncedField { background-color: #1565C0; color: white; }"));
    deleteDropDown_ = makeDropDown(true, deleteLabel);
    backslashDropDown_ = makeDropDown(false, backslashLabel);
    validationLine_ = new AnnouncedField(controller_->validationMessage(), 1, this);
    validationLine_->setObjectName(QStringLiteral("validation"));
    validationLine_->setTextLook(10, QFont::Normal, QColor(Qt::red));
    // Keeps the line out of the Tab order; after a Save that leaves the dialog open, its text is
    // told through tellValidation.
    validationLine_->setFocusPolicy(Qt::NoFocus);
    connect(controller_.get(), &DubiousKeysDialogController::validationMessageChanged, validationLine_,
        &AnnouncedField::setAnnouncedText);
    saveButton_ = new ActionButton(QStringLiteral("Save"), [this] {
        // A successful submit can close the dialog through closeRequested before onSubmit returns,
        // so the message is told only if the dialog is still open.
        controller_->onSubmit();
        if (isOpen())
            tellValidation(*validationLine_);
    }, this);
    saveButton_->setObjectName(QStringLiteral("save"));
    connect(controller_.get(), &DubiousKeysDialogController::closeRequested, this, [this] { closeSelf(); });
    // Closed without Save, it stores nothing.
    setEscapeAction([this] { closeSelf(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(deleteDropDown_);
    layout->addWidget(backslashDropDown_);
    layout->addWidget(validationLine_);
    layout->addStretch(1);
    layout->addWidget(saveButton_);
    setFocusOnOpen(heading_);

    // Covers the content until the stored rows are loaded.
    loadingLayer_ = new QLabel(QStringLiteral("Loading...."), this);
    // The layer is in no layout, so load() sizes it by hand. The filled background hides the
    // content and raise() puts it above the other children.
    loadingLayer_->setAlignment(Qt::AlignCenter);
    loadingLayer_->setAutoFillBackground(true);
    loadingLayer_->raise();
}

DubiousKeysDialog::~DubiousKeysDialog() = default;

void DubiousKeysDialog::open(Navigator& navigator, SetDubiousKeysOnLocalUseCase setDubiousKeysOnLocalUseCase,
    const QObject* context, std::function<void()> onClosed)
{
    // The use case is moved into the factory, which builds a new controller from it on each run.
    // Inside this non-mutable lambda it is const, so a run cannot move it away from a later one.
    navigator.showDialog(
        dialogName,
        [shownOn = &navigator, useCase = std::move(setDubiousKeysOnLocalUseCase)] {
            return makeFor<DubiousKeysDialog>(*shownOn, std::make_unique<DubiousKeysDialogController>(useCase));
        },
        context, [onClosed = std::move(onClosed)](const QVariant&) {
            // The result is dropped, so onClosed runs alike after Save and after Escape.
            if (onClosed)
                onClosed();
        });
}

TextDropDown* DubiousKeysDialog::makeDropDown(bool isDeleteKeyRow, const QString& label)
{
    // rows.value(0) makes the first row the starting text and gives an empty string, not an
    // assertion, if the list is empty.
    const QStringList rows = Constants().rowPositionList;
    // Only the learner's picks reach the controller, not the loaded texts.
    auto* dropDown = new TextDropDown(label, rows, rows.value(0),
        [this, isDeleteKeyRow](const QString& picked) { controller_->setRowPosition(isDeleteKeyRow, picked.toLower()); }, this);
    QLabel& caption = dropDown->label();
    QFont font = caption.font();
    font.setPixelSize(16);
    caption.setFont(font);
    caption.setPalette(palette());
    caption.setWordWrap(true);
    dropDown->placeLabelBeside(3);
    dropDown->setObjectName(isDeleteKeyRow ? QStringLiteral("deleteKeyRow") : QStringLiteral("backslashKeyRow"));
    return dropDown;
}

QComboBox& DubiousKeysDialog::deleteKeyRowDropDown()
{
    return deleteDropDown_->comboBox();
}

QComboBox& DubiousKeysDialog::backslashKeyRowDropDown()
{
    return backslashDropDown_->comboBox();
}

bool DubiousKeysDialog::isLoading() const
{
    // A child counts as visible only when its window is shown too, so this is also false before
    // the dialog first appears.
    return loadingLayer_->isVisible();
}

void DubiousKeysDialog::showEvent(QShowEvent* event)
{
    DialogFrame::showEvent(event);
    // Show events can come again, for instance after the window was minimised; a second load would
    // overwrite picks not yet saved.
    if (!loaded_)
        load();
}

void DubiousKeysDialog::load()
{
    // Taken here and not in the constructor, so that the layer covers the size the dialog has when
    // shown.
    loadingLayer_->setGeometry(rect());
    loadingLayer_->show();
    // init() has to come before the two texts are read, as they show what it loaded.
    controller_->init();
    deleteDropDown_->setValue(controller_->deleteKeyRowText());
    backslashDropDown_->setValue(controller_->backslashKeyRowText());
    loadingLayer_->hide();
    loaded_ = true;
}
