/*
 * Gives an account form its keyboard behaviour and builds its plain lines and text fields. One
 * event filter sits on the form's focusable descendants and sorts key presses into Tab moves,
 * optional Up and Down moves, and Left and Right moves whose result is spoken. Tab follows the
 * reading order taken from the form's layout in the constructor, so the layout must be filled
 * before install runs. A widget outside that order keeps Qt's own Tab handling, while Up and Down
 * fall back to Qt's focus chain.
 */
#include "home/presentation/view/base_screens/account_form.h"

#include "home/presentation/logic/other_controller/account_form_speech.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/reading_order.h"

#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>


AccountFormKeys::AccountFormKeys(
    QWidget& form, AccountFormSpeech& speech, std::vector<SpeakingField> fields, bool moveFocusByUpDown)
    : QObject(&form)
    , form_(form)
    , speech_(speech)
    , fields_(std::move(fields))
    , moveFocusByUpDown_(moveFocusByUpDown)
{
    // The widgets are made in whatever order their owners need; the learner meets them as laid out.
    if (const QLayout* layout = form.layout())
        readingOrder_ = tabStopsInReadingOrder(*layout);
}

AccountFormKeys* AccountFormKeys::install(
    QWidget& form, AccountFormSpeech& speech, std::vector<SpeakingField> fields, bool moveFocusByUpDown)
{
    auto* keys = new AccountFormKeys(form, speech, std::move(fields), moveFocusByUpDown);
    // The search covers nested widgets too, but only as they are now: one added later, or with no
    // focus policy yet, gets no filter.
    for (QWidget* child : form.findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(keys);
    return keys;
}

void AccountFormKeys::moveFocus(QWidget& from, bool forward)
{
    // Qt's focus chain is a ring, so coming back to the starting widget means nothing else
    // qualifies and the focus stays put.
    QWidget* candidate = &from;
    for (;;) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == &from)
            return;
        // The ring runs through the whole window, hence the ancestor test that keeps the focus
        // inside the form. A widget with a focus proxy is passed over because the focus would land
        // on the proxy instead.
        if ((candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabled() && candidate->isVisibleTo(&form_)
            && form_.isAncestorOf(candidate) && !candidate->focusProxy()) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool AccountFormKeys::tabFrom(QWidget& from, bool forward)
{
    const auto at = std::find(readingOrder_.begin(), readingOrder_.end(), &from);
    // False tells the caller that this widget has no place in the reading order, so another way of
    // moving applies.
    if (at == readingOrder_.end())
        return false;
    const auto count = std::ptrdiff_t(readingOrder_.size());
    const std::ptrdiff_t start = at - readingOrder_.begin();
    for (std::ptrdiff_t step = 1; step < count; ++step) {
        // The remainder of a negative number is negative in C++, so count is added before the
        // second remainder. With 4 stops, one step back from index 0 gives (-1 + 4) % 4 = 3, and
        // one step forward from 3 gives 0.
        const std::ptrdiff_t index = ((start + (forward ? step : -step)) % count + count) % count;
        QWidget* candidate = readingOrder_[std::size_t(index)];
        // The pointer is null once its widget has been deleted, and whether a stop can be used is
        // asked at each press because fields are shown and hidden.
        if (candidate && isTabStopNow(*candidate, form_)) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true; // the only element keeps the focus
}

bool AccountFormKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Shift+Tab can arrive as Backtab, with or without the Shift modifier, or as Tab with Shift;
    // all of these go backwards.
    if ((key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
        || (key->key() == Qt::Key_Backtab && (modifiers == Qt::ShiftModifier || modifiers == Qt::NoModifier))
        || (key->key() == Qt::Key_Tab && modifiers == Qt::ShiftModifier)) {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            return tabFrom(*widget, key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier);
        return false;
    }
    if (moveFocusByUpDown_ && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)
        && key->modifiers() == Qt::NoModifier) {
        // Down and Up go the way Tab and Shift+Tab go.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && !tabFrom(*widget, key->key() == Qt::Key_Down))
            moveFocus(*widget, key->key() == Qt::Key_Down);
        // The press is consumed even if the focus found nowhere to go, so the widget itself does
        // not act on it.
        return true;
    }
    // A held arrow key goes on to the field, which moves its cursor without a word for each
    // repeat.
    if ((key->key() != Qt::Key_Left && key->key() != Qt::Key_Right) || key->isAutoRepeat())
        return false;
    for (const SpeakingField& field : fields_) {
        if (watched != field.edit) // key events go to the focused widget
            continue;
        // The cursor moves first; the character it then stands on is said, as a screen reader says
        // it. Left on a selection (the whole text, as Tab selects it) goes to its start and Right to
        // its end, as on a Linux desktop, whatever the platform's own keys do.
        QLineEdit& edit = *field.edit;
        // With "1234" wholly selected, Left puts the cursor at 0 and Right at 4. Otherwise the
        // event is handed straight to the field, past this filter, so that the cursor has moved
        // before the character is read.
        if (edit.hasSelectedText())
            edit.setCursorPosition(key->key() == Qt::Key_Left ? edit.selectionStart() : edit.selectionEnd());
        else
            static_cast<QObject*>(&edit)->event(event);
        // An empty isMasked counts as not masked; testing it first matters because calling an
        // empty std::function throws.
        speech_.speakCharacter(edit.text(), edit.cursorPosition(), field.isMasked && field.isMasked());
        return true;
    }
    return false;
}

AnnouncedField* accountFormLine(const QString& text, bool bold, QWidget* parent)
{
    auto* line = new AnnouncedField(text, 1, parent);
    if (bold) {
        QFont f = line->font();
        f.setBold(true);
        line->setFont(f);
    }
    return line;
}

QLineEdit* accountFormEdit(const QString& label, const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(label);
    // The placeholder disappears once something is typed; the accessible name keeps the label for
    // a screen reader.
    edit->setAccessibleName(label);
    return edit;
}
