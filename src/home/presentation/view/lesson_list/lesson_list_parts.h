#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

class QLabel;
class QMenu;
class QObject;
class QStackedWidget;
class QToolButton;
class QWidget;

// The pieces both lesson lists are built of: the more-options button with its menu, and a body
// that shows nothing, a message, or the lesson rows.
namespace LessonListParts {

enum Page { Empty, Message, Rows };

struct Body {
    QStackedWidget* pages = nullptr;
    QLabel* message = nullptr;
    QListWidget* rows = nullptr;
};

// The body's pages in Page order; rowsFilter watches the keys on the rows.
Body newBody(QWidget* parent, QObject* rowsFilter);

QToolButton* newMoreOptionsButton(QWidget* parent);

// Fills the menu with the entries, pops it up under the button and marks the first entry.
void popupMoreOptionsMenu(QMenu& menu, const QToolButton& button, const QStringList& entries);

// One row per lesson, "<number>.  <name>", spoken as its title line.
template <typename Lessons>
void fillRows(QListWidget& rows, const Lessons& lessons)
{
    rows.clear();
    for (const auto& lesson : lessons) {
        auto* item = new QListWidgetItem(QString::number(lesson.number) + QStringLiteral(".  ") + lesson.name, &rows);
        item->setData(Qt::AccessibleTextRole, lesson.titleLine());
    }
}

} // namespace LessonListParts
