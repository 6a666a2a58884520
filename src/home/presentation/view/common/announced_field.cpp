#include "home/presentation/view/common/announced_field.h"

#include "home/presentation/view/common/screen_reader_roles.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>

#include <algorithm>

AnnouncedField::AnnouncedField(const QString& text, int maxLines, QWidget* parent)
    : QTextEdit(parent)
    , maxLines_(std::max(1, maxLines))
{
    setReadOnly(true);
    // A caret the keyboard can move lets the learner select the text.
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Its text once: as a read-only text field a screen reader would say its name, its role and
    // then the same text again as the line at the caret.
    readAsLabel(*this);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(maxLines_ == 1 ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAnnouncedText(text);
}

void AnnouncedField::setAnnouncedText(const QString& text)
{
    text_ = text;
    setPlainText(text);
    setAccessibleName(text);
    relayout();
}

void AnnouncedField::setTextLook(int pixelSize, QFont::Weight weight, std::optional<QColor> color)
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    setFont(f);
    if (color) {
        QPalette p = palette();
        p.setColor(QPalette::Text, *color);
        setPalette(p);
    }
    relayout();
}

void AnnouncedField::setTextAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    relayout();
}

int AnnouncedField::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    const int margin = int(document()->documentMargin());
    const int textWidth = std::max(1, width - 2 * margin - 2 * frameWidth());
    const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), maxLines_ == 1 ? 0 : int(Qt::TextWordWrap), text_);
    const int lines = std::clamp((bounds.height() + metrics.lineSpacing() - 1) / std::max(1, metrics.lineSpacing()), 1,
        maxLines_);
    return lines * metrics.lineSpacing() + 2 * margin + 2 * frameWidth() + 2;
}

QSize AnnouncedField::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = std::max(this->width(), metrics.horizontalAdvance(text_) / maxLines_ + 24);
    return {width, heightForWidth(width)};
}

QSize AnnouncedField::minimumSizeHint() const
{
    return {40, heightForWidth(std::max(40, width()))};
}

void AnnouncedField::keyPressEvent(QKeyEvent* event)
{
    // Nothing to type here: Enter belongs to the dialog or form around the text.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void AnnouncedField::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    const int wanted = heightForWidth(width());
    if (height() != wanted)
        setFixedHeight(wanted);
}

void AnnouncedField::relayout()
{
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment_);
    // One line is one line: a text too long for it runs on to the right instead of being cut in half.
    option.setWrapMode(maxLines_ == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    // The default option applies to text set afterwards: set it again.
    const QSignalBlocker block(this);
    setPlainText(text_);
    moveCursor(QTextCursor::Start);
    setFixedHeight(heightForWidth(std::max(width(), 40)));
    updateGeometry();
}
