/*
 * Builds the widgets that the lesson lists share and hands them to the caller to wire up. The body
 * is a stack of three pages, switched by index, and the menu is filled afresh each time it opens.
 */
#include "home/presentation/view/lesson_list/lesson_list_parts.h"

#include "home/presentation/view/common/accessibility.h"

#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

namespace LessonListParts {

Body newBody(QWidget* parent, QObject* rowsFilter)
{
    Body body;
    body.pages = new QStackedWidget(parent);
    // Pages are numbered as they are added, so this blank one must come first to match Empty, then
    // Message and Rows.
    body.pages->addWidget(new QWidget(body.pages));
    body.message = new QLabel(body.pages);
    body.message->setAlignment(Qt::AlignCenter);
    body.pages->addWidget(body.message);
    body.rows = new QListWidget(body.pages);
    body.rows->setObjectName(QStringLiteral("lessons"));
    body.rows->installEventFilter(rowsFilter);
    body.pages->addWidget(body.rows);
    return body;
}

QToolButton* newMoreOptionsButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("moreOptions"));
    button->setText(QStringLiteral("\u22EE"));
    button->setAccessibleName(QStringLiteral("More Options"));
    button->setFocusPolicy(Qt::StrongFocus);
    showFocusFrame(*button);
    return button;
}

void popupMoreOptionsMenu(QMenu& menu, const QToolButton& button, const QStringList& entries)
{
    // Without this, reopening a menu of three entries would show six.
    menu.clear();
    for (const QString& entry : entries)
        menu.addAction(entry);
    // Returns at once; the choice arrives later through the menu's signals.
    menu.popup(button.mapToGlobal(button.rect().bottomRight()));
    if (!menu.actions().isEmpty())
        menu.setActiveAction(menu.actions().first());
}

} // namespace LessonListParts
