/*
 * Shows the accessibility options as check-box rows painted from the palette and speaks the
 * focused one itself. A click or Enter reaches chooseFontSize or chooseScheme, which hands the
 * value to the controller and closes the dialog. The controller's changed signal runs refresh,
 * which works out the ticks and the flags that spokenLine reads. One index ties it together: 0 is
 * the heading, 1 to 3 are the font sizes and 4 to 7 the schemes, and the constructor and
 * spokenLine must agree on it.
 */
#include "home/presentation/view/components/font_color_theme_dialog.h"

#include "core/platform/log.h"
#include "core/platform/speech_engine.h"
#include "core/util/constant.h"
#include "core/util/screen_voices.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/announced_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The position here is also the position in fonts_, fontSelected_ and fontLines, so all of them
// must be reordered together.
constexpr std::array<double, 3> fontSizes {
    FontColorThemeController::smallFontSize,
    FontColorThemeController::mediumFontSize,
    FontColorThemeController::largeFontSize,
};

struct SpokenPair {
    const char* selected;
    const char* notSelected;
};

// Word for word as the learner has always heard them, blanks before the commas included.
constexpr std::array<SpokenPair, 3> fontLines {{
    {"Font size small , selected", "Font size small , not selected"},
    {"Font size medium , selected", "Font size medium ,not selected"},
    {"Font size large , selected", "Font size large , not selected"},
}};
// Must keep the order of themeNameList and of themeColorPairs(), since one index picks the
// caption, the colours and the spoken line.
constexpr std::array<SpokenPair, 4> schemeLines {{
    {"Theme selection , black on white, selected", "Theme selection , black on white, not selected"},
    {"Theme selection , black on orange, selected", "Theme selection , black on orange, not selected"},
    {"Theme selection , white on grey, selected", "Theme selection , white on grey, not selected"},
    {"Theme selection , white on black, selected", "Theme selection , white on black, not selected"},
}};

QFrame* divider(QWidget* parent)
{
    // The parent owns the line. It is not put in items_, so it is never spoken.
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

OptionCheckBox::OptionCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
}

QSize OptionCheckBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    // paintEvent starts the text at the box size plus 19 pixels, so the 24 leaves 5 pixels free
    // after it. A change to the offsets there needs a change here.
    return {indicatorSize() + 24 + metrics.horizontalAdvance(text()), metrics.height() + 12};
}

bool OptionCheckBox::hitButton(const QPoint& pos) const
{
    // The whole row takes the click. The base class asks the style for the clickable area, which
    // knows nothing of the box and text drawn here.
    return rect().contains(pos);
}

int OptionCheckBox::indicatorSize() const
{
    // Two thirds of the font height, but at least 14 pixels: a height of 30 gives 20, while 18
    // would give 12 and is raised to 14.
    return std::max(14, fontMetrics().height() * 2 / 3);
}

// Drawn from the palette in force: a box in the text colour (filled when ticked) that shows in
// every colour scheme, and a frame in the highlight colour around the focused row.
void OptionCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor ink = palette().color(QPalette::WindowText);
    const int box = indicatorSize();
    const QRect indicator(8, (height() - box) / 2, box, box);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(isChecked() ? QBrush(ink) : QBrush(Qt::NoBrush));
    painter.drawRect(indicator);
    painter.setPen(ink);
    painter.drawText(rect().adjusted(indicator.right() + 12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        painter.setBrush(Qt::NoBrush);
        // The 3-pixel pen reaches one pixel to each side of its line, and drawRect ends one pixel
        // beyond the given width. In a row 100 pixels wide the line runs from 1 to 98 and the
        // stroke fills 0 to 99, so nothing is cut off.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void OptionCheckBox::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        // click() toggles the box and emits clicked, just as the mouse does. Repeats from a held
        // key go to the base class and do not choose again.
        click();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

FontColorThemeDialog::FontColorThemeDialog(FontColorThemeController& controller, QWidget* parent)
    : DialogFrame(parent)
    , controller_(controller)
    , tts_(ScreenVoices::speechFor(ScreenPart::accessibilityOptions))
    , heading_(new AnnouncedField(heading, 2, this))
{
    setObjectName(QStringLiteral("FontColorThemeDialog"));
    setSizeFraction(0.2, 0.7);
    setAnchor(Anchor::TopRight);
    voiceAs(*this, ScreenPart::accessibilityOptions);

    heading_->setObjectName(QStringLiteral("heading"));
    heading_->setTextLook(19);
    heading_->setTextInteractionFlags(Qt::NoTextInteraction);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(divider(this));
    items_[0] = heading_;
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        auto* box = new OptionCheckBox(QStringLiteral("AA"), this);
        box->setObjectName(QStringLiteral("font%1").arg(i));
        QFont f = box->font();
        f.setPixelSize(int(fontSizes[i]));
        box->setFont(f);
        // Uses clicked and not toggled: setChecked in refresh emits no clicked, so updating the
        // ticks can neither apply an option nor close the dialog.
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) { chooseFontSize(int(i), checked); });
        layout->addWidget(box);
        fonts_[i] = box;
        items_[1 + i] = box;
    }
    layout->addWidget(divider(this));
    const QStringList names = Constants().themeNameList;
    for (std::size_t i = 0; i < schemes_.size(); ++i) {
        // names.value gives an empty caption, not an assertion, if there are fewer names than
        // schemes.
        auto* box = new OptionCheckBox(names.value(int(i)), this);
        box->setObjectName(QStringLiteral("scheme%1").arg(i));
        QFont f = box->font();
        f.setPixelSize(19);
        box->setFont(f);
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) { chooseScheme(int(i), checked); });
        layout->addWidget(box);
        schemes_[i] = box;
        // The schemes follow the heading and the three sizes, so scheme 0 is item 4 and scheme 3
        // is item 7.
        items_[4 + i] = box;
    }
    layout->addStretch(1);
    setFocusOnOpen(heading_);
    setEscapeAction([this] { closeSelf(); });

    connect(&controller_, &FontColorThemeController::changed, this, &FontColorThemeDialog::refresh);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The signal covers the whole application and passes null when the focus comes from or
        // goes to another program. items_ is full by now, so null matches no entry.
        const auto ours = [this](QWidget* w) { return std::find(items_.begin(), items_.end(), w) != items_.end(); };
        // Once closed, the focus going back to the screen below is none of the dialog's business.
        if (isOpen() && (ours(old) || ours(now)))
            onFocusChange();
    });
    // Sets the ticks and flags from the controller's present state, without waiting for its first
    // change.
    refresh();
}

// Speech under way goes on after the dialog has closed.
FontColorThemeDialog::~FontColorThemeDialog() = default;

void FontColorThemeDialog::open(Navigator& navigator, FontColorThemeController& controller)
{
    // Should the controller be destroyed before the factory runs, the factory returns null and
    // does not build a dialog on a dangling reference. Once built, the dialog holds a plain
    // reference, so the controller must outlive it.
    QPointer<FontColorThemeController> alive(&controller);
    Navigator* shownOn = &navigator;
    navigator.showDialog(QStringLiteral("FontColorThemeDialog"), [alive, shownOn]() -> std::unique_ptr<QWidget> {
        if (!alive)
            return nullptr;
        return makeFor<FontColorThemeDialog>(*shownOn, *alive);
    });
}

QString FontColorThemeDialog::spokenLine(int index) const
{
    // Index 5, for example, falls in the second range and reads schemeLines[1], black on orange.
    // An index outside 0 to 7 gives an empty string.
    if (index == 0)
        return QStringLiteral("Showing accessibility options");
    if (index >= 1 && index <= 3) {
        const auto& line = fontLines[std::size_t(index - 1)];
        return QString::fromLatin1(fontSelected_[std::size_t(index - 1)] ? line.selected : line.notSelected);
    }
    if (index >= 4 && index <= 7) {
        const auto& line = schemeLines[std::size_t(index - 4)];
        return QString::fromLatin1(schemeSelected_[std::size_t(index - 4)] ? line.selected : line.notSelected);
    }
    return {};
}

void FontColorThemeDialog::refresh()
{
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        // An exact comparison: a size equal to none of the three leaves all font boxes unticked.
        fontSelected_[i] = controller_.fontSize == fontSizes[i];
        fonts_[i]->setChecked(fontSelected_[i]);
    }
    const auto& pairs = FontColorThemeController::themeColorPairs();
    for (std::size_t i = 0; i < schemes_.size(); ++i) {
        const auto& pair = pairs.at(int(i));
        // Both colours must match, so a scheme that shares only its text colour with the current
        // one stays unticked.
        schemeSelected_[i] = FontColorThemeController::sameColor(controller_.foregroundColor, pair.foreground)
            && FontColorThemeController::sameColor(controller_.backgroundColor, pair.background);
        schemes_[i]->setChecked(schemeSelected_[i]);
    }
}

void FontColorThemeDialog::onFocusChange()
{
    // One move of the focus speaks the item reached; speech of an earlier move stops first.
    tts_->stop();
    tts_->setLanguage(QStringLiteral("en-US"));
    // If the focus has left the items, nothing matches below and the dialog only falls silent.
    const QWidget* focused = QApplication::focusWidget();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == focused)
            tts_->speak(spokenLine(int(i)));
}

void FontColorThemeDialog::chooseFontSize(int index, bool checked)
{
    // checked is the state after the click, so picking the ticked size again gives false; the
    // controller is still handed that size.
    fontSelected_[std::size_t(index)] = checked;
    controller_.setFontSize(fontSizes[std::size_t(index)]);
    closeSelf();
}

void FontColorThemeDialog::chooseScheme(int index, bool checked)
{
    schemeSelected_[std::size_t(index)] = checked;
    Log::write(checked ? QStringLiteral("true") : QStringLiteral("false"));
    const auto& pair = FontColorThemeController::themeColorPairs().at(index);
    // The background goes first here.
    controller_.setColors(pair.background, pair.foreground);
    closeSelf();
}
