#pragma once

#include "home/presentation/logic/components/answer_field_model.h"

#include <QPlainTextEdit>
#include <QPointer>

// The answer field on a lesson screen: draws its model's text and cursor and hands the editing
// keys to the model when they go down. Typed text never enters here; the lesson writes it into
// the model from the keys pressed, so the field refuses input methods: an InScript engine would
// take those keys and leave the lesson nothing to judge. Tab moves the focus on, and the model's
// focus requests bring it back.
class AnswerField final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit AnswerField(AnswerFieldModel& model, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void showEvent(QShowEvent* event) override;

private:
    void redraw();

    QPointer<AnswerFieldModel> model_;
};
