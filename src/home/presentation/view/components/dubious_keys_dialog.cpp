#include "home/presentation/view/components/dubious_keys_dialog.h"

#include "core/platform/navigator.h"
#include "core/util/constant.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/components/action_button.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString deleteLabel = QStringLiteral("Specify Delete Key Row Position :");
const QString backslashLabel = QStringLiteral("Specify Back Slash Key Row Position :");

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace

DubiousKeysDialog::DubiousKeysDialog(std::unique_ptr<DubiousKeysDialogController> controller, QWidget* parent)
    : DialogFrame(parent)
    , controller_(std::move(controller))
{
    setObjectName(dialogName);
    setSizeFraction(0.4, 0.45);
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
    validationLine_->setFocusPolicy(Qt::NoFocus);
    connect(controller_.get(), &DubiousKeysDialogController::validationMessageChanged, validationLine_,
        &AnnouncedField::setAnnouncedText);
    saveButton_ = new ActionButton(QStringLiteral("Save"), [this] { controller_->onSubmit(); }, this);
    saveButton_->setObjectName(QStringLiteral("save"));
    connect(controller_.get(), &DubiousKeysDialogController::closeRequested, this, [this] { closeSelf(); });

    auto* rows = new QGridLayout;
    rows->addWidget(rowLabel(deleteLabel, this), 0, 0);
    rows->addWidget(deleteDropDown_, 0, 1);
    rows->addWidget(rowLabel(backslashLabel, this), 1, 0);
    rows->addWidget(backslashDropDown_, 1, 1);
    rows->setColumnStretch(0, 3);
    rows->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addLayout(rows);
    layout->addWidget(validationLine_);
    layout->addStretch(1);
    layout->addWidget(saveButton_);
    setFocusOnOpen(heading_);

    // Covers the content until the stored rows are loaded.
    loadingLayer_ = new QLabel(QStringLiteral("Loading...."), this);
    loadingLayer_->setAlignment(Qt::AlignCenter);
    loadingLayer_->setAutoFillBackground(true);
    loadingLayer_->raise();
}

DubiousKeysDialog::~DubiousKeysDialog() = default;

void DubiousKeysDialog::open(Navigator& navigator, SetDubiousKeysOnLocalUseCase setDubiousKeysOnLocalUseCase,
    const QObject* context, std::function<void()> onClosed)
{
    navigator.showDialog(
        dialogName,
        [shownOn = &navigator, useCase = std::move(setDubiousKeysOnLocalUseCase)] {
            return makeFor<DubiousKeysDialog>(*shownOn, std::make_unique<DubiousKeysDialogController>(useCase));
        },
        context, [onClosed = std::move(onClosed)](const QVariant&) {
            if (onClosed)
                onClosed();
        });
}

QComboBox* DubiousKeysDialog::makeDropDown(bool isDeleteKeyRow, const QString& label)
{
    auto* dropDown = new QComboBox(this);
    dropDown->setAccessibleName(label);
    dropDown->addItems(Constants().rowPositionList);
    // Only the learner's picks reach the controller, not the loaded texts.
    connect(dropDown, &QComboBox::activated, this, [this, dropDown, isDeleteKeyRow](int index) {
        controller_->setRowPosition(isDeleteKeyRow, dropDown->itemText(index).toLower());
    });
    return dropDown;
}

bool DubiousKeysDialog::isLoading() const
{
    return loadingLayer_->isVisible();
}

void DubiousKeysDialog::showEvent(QShowEvent* event)
{
    DialogFrame::showEvent(event);
    if (!loaded_)
        load();
}

void DubiousKeysDialog::load()
{
    loadingLayer_->setGeometry(rect());
    loadingLayer_->show();
    controller_->init();
    deleteDropDown_->setCurrentText(controller_->deleteKeyRowText());
    backslashDropDown_->setCurrentText(controller_->backslashKeyRowText());
    loadingLayer_->hide();
    loaded_ = true;
}
