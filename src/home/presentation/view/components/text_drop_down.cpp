#include "home/presentation/view/components/text_drop_down.h"

#include "core/platform/platform.h"
#include "core/platform/speech_engine.h"
#include "core/util/english_speech.h"
#include "home/presentation/view/common/accessibility.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <utility>

// A combo box that knows whether a choice is made on it while closed: by a key it takes itself (a
// letter, a number, Up, Down) or the wheel. Any other choice comes from its open list, whose Enter
// can reach the list twice (with a screen reader on X11 a key comes once through the shortcut path
// and again as the key itself, the second after the list has closed): a choice from the list is one
// per opening.
class TextDropDown::Options final : public QComboBox {
public:
    using QComboBox::QComboBox;

    bool choosingWhileClosed() const { return choosingWhileClosed_; }
    // Whether the choice from the list is new since the list opened; true once.
    bool takeListChoice() { return !std::exchange(listChoiceTaken_, true); }
    // Runs a choice made on the closed drop-down.
    template <typename Choose>
    void whileClosed(Choose choose)
    {
        const QScopedValueRollback closed(choosingWhileClosed_, true);
        choose();
    }

    void showPopup() override
    {
        listChoiceTaken_ = false;
        QComboBox::showPopup();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        whileClosed([&] { QComboBox::keyPressEvent(event); });
    }
    void wheelEvent(QWheelEvent* event) override
    {
        whileClosed([&] { QComboBox::wheelEvent(event); });
    }

private:
    bool choosingWhileClosed_ = false;
    bool listChoiceTaken_ = false;
};

TextDropDown::TextDropDown(const QString& label, const QStringList& options, const QString& value,
    std::function<void(const QString&)> onChosen, QWidget* parent)
    : QWidget(parent)
    , combo_(new Options(this))
    , onChosen_(std::move(onChosen))
    , optionCount_(int(options.size()))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A screen reader takes the name of a drop-down from the label whose buddy it is (Qt names a
    // drop-down by its value): one without a label shown has one hidden, with its spoken name.
    caption_ = new QLabel(label, this);
    caption_->setObjectName(QStringLiteral("label"));
    QFont f = caption_->font();
    f.setPixelSize(12);
    caption_->setFont(f);
    QPalette p = caption_->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(labelColor));
    caption_->setPalette(p);
    caption_->setBuddy(combo_);
    caption_->setVisible(!label.isEmpty());
    layout->addWidget(caption_);
    combo_->setObjectName(QStringLiteral("options"));
    combo_->addItems(options);
    if (!value.isEmpty() && !options.contains(value))
        combo_->addItem(value);
    combo_->setCurrentText(value);
    combo_->setAccessibleName(label);
    // A combo box of Qt 6.4 tells a screen reader no value as it gets the focus: its description
    // carries the value, which a screen reader says after the name.
    combo_->setAccessibleDescription(combo_->currentText());
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { combo_->setAccessibleDescription(combo_->currentText()); });
    layout->addWidget(combo_);
    setFocusProxy(combo_);
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        // A screen reader reads the items of the open list, but no choice made on the closed
        // drop-down (Qt 6.4 tells it none that it reads): the program says that one itself, and one
        // from the list only while no screen reader runs, once.
        const bool fromList = !combo_->choosingWhileClosed();
        if (fromList && !combo_->takeListChoice())
            return;
        if (!fromList || ScreenVoices::programSays(voicedPartOf(this).value_or(ScreenPart::accountForms)))
            sayChoice(combo_->itemText(index));
        if (onChosen_)
            onChosen_(combo_->itemText(index));
    });
}

TextDropDown::~TextDropDown() = default;

QComboBox& TextDropDown::comboBox() const
{
    return *combo_;
}

void TextDropDown::sayChoice(const QString& choice)
{
    if (!speech_)
        speech_ = ScreenVoices::speechFor(voicedPartOf(this).value_or(ScreenPart::accountForms));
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

void TextDropDown::setValue(const QString& value)
{
    if (combo_->findText(value) < 0)
        combo_->addItem(value);
    combo_->setCurrentText(value);
}

void TextDropDown::setSpokenName(const QString& name)
{
    caption_->setText(name);
    combo_->setAccessibleName(name);
}

void TextDropDown::placeLabelBeside(int labelStretch)
{
    auto* box = static_cast<QBoxLayout*>(layout());
    box->setDirection(QBoxLayout::LeftToRight);
    box->setStretchFactor(caption_, labelStretch);
    box->setStretchFactor(combo_, 1);
}

void TextDropDown::chooseIndex(int index)
{
    if (index < 0 || index >= combo_->count())
        return;
    combo_->whileClosed([this, index] {
        combo_->setCurrentIndex(index);
        emit combo_->activated(index);
    });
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
