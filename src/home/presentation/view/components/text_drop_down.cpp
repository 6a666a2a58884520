#include "home/presentation/view/components/text_drop_down.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

TextDropDown::TextDropDown(const QString& label, const QStringList& options, const QString& value,
    std::function<void(const QString&)> onChosen, QWidget* parent)
    : QWidget(parent)
    , combo_(new QComboBox(this))
    , onChosen_(std::move(onChosen))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, this);
        caption->setObjectName(QStringLiteral("label"));
        QFont f = caption->font();
        f.setPixelSize(12);
        caption->setFont(f);
        QPalette p = caption->palette();
        p.setColor(QPalette::WindowText, QColor::fromRgba(labelColor));
        caption->setPalette(p);
        caption->setBuddy(combo_);
        layout->addWidget(caption);
    }
    combo_->setObjectName(QStringLiteral("options"));
    combo_->addItems(options);
    if (!value.isEmpty() && !options.contains(value))
        combo_->addItem(value);
    combo_->setCurrentText(value);
    combo_->setAccessibleName(label.isEmpty() ? value : label);
    layout->addWidget(combo_);
    setFocusProxy(combo_);
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && onChosen_)
            onChosen_(combo_->itemText(index));
    });
}

QString TextDropDown::value() const
{
    return combo_->currentText();
}

QStringList TextDropDown::options() const
{
    QStringList items;
    for (int i = 0; i < combo_->count(); ++i)
        items << combo_->itemText(i);
    return items;
}

void TextDropDown::choose(const QString& option)
{
    const int index = combo_->findText(option);
    if (index < 0)
        return;
    combo_->setCurrentIndex(index);
    emit combo_->activated(index);
}
