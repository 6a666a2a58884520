#include "home/presentation/view/components/text_drop_down.h"

#include "core/platform/platform.h"
#include "core/platform/speech_engine.h"
#include "core/util/english_speech.h"
#include "home/presentation/view/common/accessibility.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TextDropDown::TextDropDown(const QString& label, const QStringList& options, const QString& value,
    std::function<void(const QString&)> onChosen, QWidget* parent)
    : QWidget(parent)
    , combo_(new QComboBox(this))
    , onChosen_(std::move(onChosen))
    , optionCount_(int(options.size()))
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
    // A closed combo box of Qt 6.4 tells a screen reader no change of its value that the screen
    // reader reads, nor the value as it gets the focus: its description carries the value, and a
    // screen reader says the new description of the control it is on.
    combo_->setAccessibleDescription(combo_->currentText());
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { combo_->setAccessibleDescription(combo_->currentText()); });
    layout->addWidget(combo_);
    setFocusProxy(combo_);
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        sayChoice(combo_->itemText(index));
        if (onChosen_)
            onChosen_(combo_->itemText(index));
    });
}

TextDropDown::~TextDropDown() = default;

void TextDropDown::sayChoice(const QString& choice)
{
    // Read by a screen reader when one runs (the description above); said by the program otherwise.
    if (!ScreenVoices::programSays(voicedPartOf(this).value_or(ScreenPart::accountForms)))
        return;
    if (!speech_)
        speech_ = Platform::current().speech->create();
    speech_->stop();
    // The options are English, whatever the course language.
    speakEnglish(*speech_, choice);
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
    chooseIndex(combo_->findText(option));
}

void TextDropDown::chooseIndex(int index)
{
    if (index < 0 || index >= combo_->count())
        return;
    combo_->setCurrentIndex(index);
    emit combo_->activated(index);
}

void TextDropDown::choosesByTypedNumber()
{
    if (byTypedNumber_)
        return;
    byTypedNumber_ = true;
    combo_->installEventFilter(this);
}

bool TextDropDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != combo_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        typedDigits_.clear();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    const bool digit = text.size() == 1 && text.front().isDigit() && text.front().unicode() < 128
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!digit) {
        typedDigits_.clear();
        return false;
    }
    // A pause longer than the platform's typing interval starts a new number.
    const quint64 at = key->timestamp();
    if (at - lastDigitAt_ > quint64(QApplication::keyboardInputInterval()))
        typedDigits_.clear();
    lastDigitAt_ = at;
    const int last = optionCount_ - 1; // the placeholder is option 0
    const auto names = [last](const QString& digits) { return digits == u"0" || digits.toInt() <= last; };
    typedDigits_ = names(typedDigits_ + text) ? typedDigits_ + text : text;
    const int number = typedDigits_.toInt();
    if (number >= 1 && number <= last)
        chooseIndex(number);
    return true; // a number never searches the texts
}
