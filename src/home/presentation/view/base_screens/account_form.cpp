#include "home/presentation/view/base_screens/account_form.h"

#include "core/util/announced_field.h"
#include "home/presentation/logic/other_controller/account_form_speech.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

AccountFormKeys::AccountFormKeys(
    QWidget& form, AccountFormSpeech& speech, std::vector<SpeakingField> fields, bool moveFocusByUpDown)
    : QObject(&form)
    , form_(form)
    , speech_(speech)
    , fields_(std::move(fields))
    , moveFocusByUpDown_(moveFocusByUpDown)
{
}

AccountFormKeys* AccountFormKeys::install(
    QWidget& form, AccountFormSpeech& speech, std::vector<SpeakingField> fields, bool moveFocusByUpDown)
{
    auto* keys = new AccountFormKeys(form, speech, std::move(fields), moveFocusByUpDown);
    for (QWidget* child : form.findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(keys);
    return keys;
}

void AccountFormKeys::moveFocus(QWidget& from, bool forward)
{
    QWidget* candidate = &from;
    for (;;) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == &from)
            return;
        if ((candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabled() && candidate->isVisibleTo(&form_)
            && form_.isAncestorOf(candidate) && !candidate->focusProxy()) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool AccountFormKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (moveFocusByUpDown_ && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)
        && key->modifiers() == Qt::NoModifier) {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            moveFocus(*widget, key->key() == Qt::Key_Down);
        return true;
    }
    if ((key->key() != Qt::Key_Left && key->key() != Qt::Key_Right) || key->isAutoRepeat())
        return false;
    const ArrowDirection direction = key->key() == Qt::Key_Left ? ArrowDirection::left : ArrowDirection::right;
    for (const SpeakingField& field : fields_) {
        if (watched == field.edit) { // key events go to the focused widget
            speech_.speakCharacter(field.edit->text(), field.edit->cursorPosition(), direction,
                field.isMasked && field.isMasked());
            break;
        }
    }
    return false; // the field moves its cursor as usual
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
    edit->setAccessibleName(label);
    return edit;
}
