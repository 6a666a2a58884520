#include "home/presentation/view/components/answer_field.h"

#include "core/platform/qt_key_adapter.h"
#include "core/platform/log.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTimer>

AnswerField::AnswerField(AnswerFieldModel& model, QWidget* parent)
    : QPlainTextEdit(parent)
    , model_(&model)
{
    setObjectName(QStringLiteral("answerField"));
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(qMax(bold.pointSize(), 14));
    setFont(bold);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: #dcdcdc; color: black; border-radius: 10px; padding: 8px; }"));
    const int rows = model.isMultiLine() ? 6 : 1;
    setFixedWidth(model.isMultiLine() ? 600 : 200);
    setFixedHeight(fontMetrics().lineSpacing() * rows + 32);
    if (!model.isMultiLine()) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    connect(&model, &AnswerFieldModel::changed, this, &AnswerField::redraw);
    connect(&model, &AnswerFieldModel::focusRequested, this, [this] { setFocus(Qt::OtherFocusReason); });
    redraw();
}

void AnswerField::redraw()
{
    if (!model_)
        return;
    if (toPlainText() != model_->text())
        setPlainText(model_->text());
    QTextCursor cursor(document());
    const int length = int(model_->text().size());
    cursor.setPosition(qBound(0, model_->selection().baseOffset, length));
    cursor.setPosition(qBound(0, model_->selection().extentOffset, length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void AnswerField::keyPressEvent(QKeyEvent* event)
{
    if (!model_)
        return;
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // The model is the field: it carries out the editing keys, and nothing else types here.
    model_->applyKeyDown(KeyAdapter::fromQKeyEvent(*event));
    event->accept();
}

void AnswerField::inputMethodEvent(QInputMethodEvent* event)
{
    // Only a platform that ignores the refusal sends text here; it cannot be judged as keys, and
    // the log says why the field stayed as it was.
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty())
        Log::write(QStringLiteral("Input method text left out of the answer field: its keys are read as pressed"));
    event->accept();
}

QVariant AnswerField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return false;
    return QPlainTextEdit::inputMethodQuery(query);
}

void AnswerField::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    // The field takes the focus once it is on screen.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}
