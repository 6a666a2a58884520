/*
 * Draws the lesson texts around a simulated three-item list. The controller's focusedItem decides
 * both whether the list appears and which item gets the thick border, and framedItem_ records that
 * choice for callers.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/navigation_practice.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The box has no parent until it is added to the body; it owns its layout and label. The object
// name tells the focused item from the others.
QFrame* listItem(const QString& label, bool focused)
{
    auto* box = new QFrame;
    box->setObjectName(focused ? QStringLiteral("focusedItem") : QStringLiteral("item"));
    box->setStyleSheet(focused ? QStringLiteral("QFrame { border: 3px solid #2e7d32; }")
                               : QStringLiteral("QFrame { border: 1px solid rgba(128, 128, 128, 60); }"));
    auto* layout = new QVBoxLayout(box);
    auto* text = new QLabel(label, box);
    text->setAlignment(Qt::AlignCenter);
    // QLabel is itself a QFrame, so the box's style rule would otherwise draw a second border
    // around the text.
    text->setStyleSheet(QStringLiteral("border: none;"));
    layout->addWidget(text);
    return box;
}

} // namespace

NavigationPractice::NavigationPractice(const UseCases& useCases, QWidget* parent)
    : LessonScreen(QStringLiteral("NavigationPractice"), std::make_unique<NavigationPracticeController>(useCases), parent)
{
    attachRunner();
}

void NavigationPractice::drawBody(QVBoxLayout& body)
{
    const NavigationPracticeViewState& state = controller().viewState();
    framedItem_ = 0;
    if (state.task)
        body.addWidget(text(state.task->instruction));
    if (state.subTask)
        body.addWidget(text(state.subTask->instruction));
    body.addSpacing(40);
    // Any value outside 1 to 3 draws no list and leaves framedItem_ at 0.
    if (state.focusedItem >= 1 && state.focusedItem <= 3) {
        const QStringList& labels = controller().itemLabels();
        // Items count from 1 and labels from 0: with focusedItem 2, labels 0 and 2 get thin
        // borders and label 1 the thick one. value() yields an empty string if a label is missing.
        for (int item = 1; item <= 3; ++item)
            body.addWidget(listItem(labels.value(item - 1), item == state.focusedItem));
        framedItem_ = state.focusedItem;
    }
    body.addSpacing(100);
    if (state.subTask && state.showSubTaskInfoSuccess)
        body.addWidget(text(state.subTask->infoSuccess));
    if (state.showSubLessonInfoSuccess)
        body.addWidget(text(state.subLessonInfoSuccessText));
}
