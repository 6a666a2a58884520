/*
 * Draws instructions beside one large key symbol, rebuilt from the controller's view state on each
 * drawBody() call. drawnKey_ is cleared first and set only when a symbol is drawn, so it matches
 * the right column.
 */
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/key_acquaintance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

KeyAcquaintance::KeyAcquaintance(const UseCases& useCases, QWidget* parent)
    : LessonScreen(QStringLiteral("KeyAcquaintance"), std::make_unique<KeyAcquaintanceController>(useCases), parent)
{
    attachRunner();
}

void KeyAcquaintance::drawBody(QVBoxLayout& body)
{
    const KeyAcquaintanceViewState& state = controller().viewState();
    drawnKey_.clear();
    const auto [left, right] = addColumns(body);

    if (state.task)
        left->addWidget(text(state.task->instruction));
    if (state.subTask)
        left->addWidget(text(state.subTask->instruction));
    left->addSpacing(80);
    if (state.subTask && state.showSubTaskInfoSuccess)
        left->addWidget(text(state.subTask->infoSuccess));
    left->addStretch();

    if (state.keySymbolText) {
        QLabel* key = text(*state.keySymbolText, 160);
        QFont font = key->font();
        // A missing family becomes an empty name, so symbol "a" is then recorded as ": a".
        font.setFamily(state.fontFamily.value_or(QString()));
        key->setFont(font);
        right->addWidget(key);
        drawnKey_ = state.fontFamily.value_or(QString()) + QStringLiteral(": ") + *state.keySymbolText;
    } else {
        // This placeholder has no text, so bodyTexts() leaves it out.
        right->addWidget(text(QString(), 150));
    }
    right->addStretch();
    // Added to the body rather than a column, so the note sits under both.
    if (state.showF10Note)
        body.addWidget(text(controller().f10NoteText()));
}
