#include "home/presentation/view/components/dubious_keys_dialog.h"

#include "core/platform/platform.h"
#include "core/util/constant.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* readOnlyLine(const QString& hint, QWidget* parent)
{
    auto* line = new QLineEdit(parent);
    line->setReadOnly(true);
    line->setPlaceholderText(hint);
    line->setAlignment(Qt::AlignCenter);
    return line;
}

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    return label;
}

} // namespace

DubiousKeysDialog::DubiousKeysDialog(std::unique_ptr<DubiousKeysDialogController> controller, QWidget* parent)
    : QWidget(parent)
    , controller_(std::move(controller))
{
    setObjectName(dialogName);
    setWindowTitle(QStringLiteral("Dubious Key Row Position"));
    setMaximumWidth(500);

    auto* layout = new QVBoxLayout(this);
    heading_ = readOnlyLine(QStringLiteral("Dubious Key Row Position"), this);
    QFont headingFont = heading_->font();
    headingFont.setBold(true);
    headingFont.setPixelSize(20);
    heading_->setFont(headingFont);
    heading_->setStyleSheet(QStringLiteral("QLineEdit { background-color: #1565C0; color: white; }"));
    heading_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(heading_);

    auto* rows = new QGridLayout;
    deleteDropDown_ = makeDropDown(true);
    backslashDropDown_ = makeDropDown(false);
    rows->addWidget(rowLabel(QStringLiteral("Specify Delete Key Row Position :"), this), 0, 0);
    rows->addWidget(deleteDropDown_, 0, 1);
    rows->addWidget(rowLabel(QStringLiteral("Specify Back Slash Key Row Position :"), this), 1, 0);
    rows->addWidget(backslashDropDown_, 1, 1);
    rows->setColumnStretch(0, 3);
    rows->setColumnStretch(1, 1);
    layout->addLayout(rows);

    validationLine_ = readOnlyLine(controller_->validationMessage(), this);
    QFont messageFont = validationLine_->font();
    messageFont.setPixelSize(10);
    validationLine_->setFont(messageFont);
    QPalette palette = validationLine_->palette();
    palette.setColor(QPalette::PlaceholderText, Qt::red);
    validationLine_->setPalette(palette);
    validationLine_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(validationLine_);
    connect(controller_.get(), &DubiousKeysDialogController::validationMessageChanged, validationLine_,
        &QLineEdit::setPlaceholderText);

    saveButton_ = new QPushButton(QStringLiteral("Save"), this);
    connect(saveButton_, &QPushButton::clicked, controller_.get(), &DubiousKeysDialogController::onSubmit);
    layout->addWidget(saveButton_);

    // Covers the content until the stored rows are loaded.
    loadingLayer_ = new QLabel(QStringLiteral("Loading...."), this);
    loadingLayer_->setAlignment(Qt::AlignCenter);
    loadingLayer_->setAutoFillBackground(true);
    loadingLayer_->raise();
}

DubiousKeysDialog::~DubiousKeysDialog() = default;

void DubiousKeysDialog::open(const QObject* context, std::function<void()> onClosed)
{
    Platform::current().navigator->showDialog(
        dialogName,
        [] {
            return std::make_unique<DubiousKeysDialog>(
                std::make_unique<DubiousKeysDialogController>(DubiousKeysDialogController::newSetDubiousKeysOnLocalUseCase()));
        },
        context, [onClosed = std::move(onClosed)](const QVariant&) {
            if (onClosed)
                onClosed();
        });
}

QComboBox* DubiousKeysDialog::makeDropDown(bool isDeleteKeyRow)
{
    auto* dropDown = new QComboBox(this);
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
    QWidget::showEvent(event);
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
    heading_->setFocus();
}
