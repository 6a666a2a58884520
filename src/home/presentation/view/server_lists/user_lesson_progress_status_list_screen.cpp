/*
 * Shows the learner's lesson records in a table that can be searched and grows page by page. Row 0
 * holds the headings, the records start at row 1, and a loading row ends the table while more
 * pages remain, so a table row less one is the record's index. The paged list's state chooses the
 * page body, while the controller's filtered list fills the table. Moving through the cells makes
 * the controller speak, and reaching the loading row or the end of the scroll bar asks the list
 * for another page.
 */
#include "home/presentation/view/server_lists/user_lesson_progress_status_list_screen.h"

#include "core/platform/log.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/current_row_on_focus.h"
#include "home/presentation/view/common/screen_reader_roles.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Bold marks a heading cell, which also gets a light grey background to set it apart from the
// records.
QTableWidgetItem* cell(const QString& text, bool bold = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (bold) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        item->setBackground(QColor(0xEE, 0xEE, 0xEE));
    }
    return item;
}

// The cells of the focused cell's column (its heading too) draw a blue outline.
class ColumnOutline final : public QStyledItemDelegate {
public:
    // The table is also the parent, so the delegate is deleted with it and the pointer kept for
    // paint does not outlive the table.
    explicit ColumnOutline(QTableWidget* table)
        : QStyledItemDelegate(table)
        , table_(table)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The normal cell is painted first; drawn the other way round, its background would cover
        // the outline.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() != table_->currentColumn())
            return;
        // The view paints its cells with one painter, so the pen set here must not carry over to
        // the next cell. The 1 px inset keeps the 2 px line inside the cell.
        painter->save();
        painter->setPen(QPen(QColor(0x19, 0x76, 0xD2), 2));
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }

private:
    QTableWidget* table_;
};

} // namespace

UserLessonProgressStatusListScreen::UserLessonProgressStatusListScreen(const UseCases& useCases, QWidget* parent)
    : ServerListPage(QStringLiteral("Your Progress Screen"), emptyText, ScreenPart::yourProgress, parent)
    , controller_(std::make_unique<UserLessonProgressStatusListController>(useCases))
{
    search_ = new QLineEdit(content());
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Search by lesson number"));
    search_->setAccessibleName(QStringLiteral("Search by lesson number"));
    // The pattern also accepts no digits at all. QLineEdit emits returnPressed only for acceptable
    // input, so Enter in an emptied field still reaches filterList, with an empty text.
    search_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), search_));
    search_->setMaxLength(3);
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // The filter runs first because the check below reads its result. emptyTable_ is created
        // further down, but the lambda reads it through this when Enter is pressed, after the
        // constructor has set it.
        controller_->filterList(search_->text());
        // A search without a match: the line that says so takes the focus, so it is heard.
        if (controller_->shownProgressList().isEmpty())
            emptyTable_->setFocus();
    });

    table_ = new QTableWidget(content());
    table_->setObjectName(QStringLiteral("progressTable"));
    table_->setAccessibleName(title());
    table_->setColumnCount(int(headers.size()));
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setTabKeyNavigation(false);
    // A screen reader reads the table (the program's cells speak only without one): each column
    // by its heading. The headings are also the first row, which the learner moves through.
    table_->setHorizontalHeaderLabels(headers);
    tellCurrentRowOnFocus(*table_);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The screen sees the table's key presses before the table does, which lets eventFilter take
    // Enter and Space on a Show cell.
    table_->installEventFilter(this);
    table_->setItemDelegate(new ColumnOutline(table_));
    emptyTable_ = new AnnouncedField(emptyText, 1, content());

    contentLayout()->addWidget(search_);
    contentLayout()->addWidget(table_, 1);
    contentLayout()->addWidget(emptyTable_, 1);

    // Qt repaints the cells that lose and gain the focus, but the outline runs down a whole
    // column. A change of column therefore repaints the full viewport, to clear the old outline
    // and draw the new one; a move within the column needs no such repaint.
    connect(table_, &QTableWidget::currentCellChanged, this,
        [this](int row, int column, int, int previousColumn) {
            if (column != previousColumn)
                table_->viewport()->update();
            onCellFocused(row, column);
        });
    // Asks for a page when the bar reaches its end: with a maximum of 12, value 11 does nothing
    // and 12 fetches. The test for a value above 0 keeps a bar with nothing to scroll, where value
    // and maximum are both 0, from counting as the end.
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > 0 && value == table_->verticalScrollBar()->maximum())
            controller_->list().loadNextPage();
    });
    connect(controller_.get(), &UserLessonProgressStatusListController::shownProgressListChanged, this,
        &UserLessonProgressStatusListScreen::fillTable);
    connect(controller_.get(), &UserLessonProgressStatusListController::searchTextCleared, search_, &QLineEdit::clear);
    auto follow = [this] {
        const auto& state = controller_->list().state();
        // The search field is offered the focus once a fetch has succeeded, unless it or the table
        // has the focus already. A later page thus leaves the learner where they are.
        const bool rowsTakeFocus = !state.isLoading && state.isSuccess && state.items && !search_->hasFocus() && !table_->hasFocus();
        showState(state.isLoading, state.isSuccess, state.items.has_value(), rowsTakeFocus ? search_ : nullptr);
    };
    connect(&controller_->list(), &PagedListNotifier::stateChanged, this, follow);
    follow();
}

UserLessonProgressStatusListScreen::~UserLessonProgressStatusListScreen() = default;

// Rebuilds the whole table from the filtered list and keeps the learner's position. With 20
// records and more to come there are 22 rows: the headings in row 0, records in rows 1 to 20 and
// the loading row at 21.
void UserLessonProgressStatusListScreen::fillTable()
{
    const auto& rows = controller_->shownProgressList();
    emptyTable_->setVisible(rows.isEmpty());
    table_->setVisible(!rows.isEmpty());
    // Without this, setCurrentCell and the change of row count could emit currentCellChanged, and
    // the refill itself would speak cells or ask for the next page.
    const QSignalBlocker blocker(table_);
    // The old position must be read before setRowCount changes the table, and loadingRowShown_
    // before it is overwritten, since it still describes the previous fill.
    const int current = table_->currentRow();
    const bool wasOnLoadingRow = loadingRowShown_ && current == table_->rowCount() - 1;
    const bool more = controller_->list().hasMorePages();
    loadingRowShown_ = more;
    table_->setRowCount(1 + int(rows.size()) + (more ? 1 : 0));
    for (int column = 0; column < headers.size(); ++column)
        table_->setItem(0, column, cell(headers.at(column), true));
    for (int i = 0; i < rows.size(); ++i) {
        const UserProgressModel& row = rows.at(i);
        table_->setItem(i + 1, 0, cell(QString::number(row.lessonNumber)));
        table_->setItem(i + 1, 1, cell(row.lessonName));
        table_->setItem(i + 1, 2, cell(QString::number(row.attemptCount)));
        table_->setItem(i + 1, 3, cell(UserLessonProgressStatusListController::lastUpdatedText(row.lastUpdateAtServer)));
        table_->setItem(i + 1, showColumn, cell(QStringLiteral("Show")));
    }
    if (more) {
        const int last = table_->rowCount() - 1;
        table_->setItem(last, 0, cell(QStringLiteral("Loading")));
        for (int column = 1; column < headers.size(); ++column)
            table_->setItem(last, column, cell(QString()));
    }
    // With no cell current before, or a table now too short for the old row, there is no position
    // to restore.
    if (current < 0 || current >= table_->rowCount())
        return;
    const int column = qMax(0, table_->currentColumn());
    // The position is kept by row number, not by record, so after a search the same row may hold
    // another lesson. When 20 records grow to 40, row 21 turns from the loading row into the 21st
    // record, and the test below has it spoken. If the row is still past the records it stays
    // silent, which also avoids asking for a page again from here.
    table_->setCurrentCell(current, column);
    // The next page has come in where the learner waited on the loading row: say what is there now.
    if (wasOnLoadingRow && current <= rows.size() && table_->hasFocus())
        onCellFocused(current, column);
}

// Speaks the cell according to the kind of row: heading, loading row or record. It is called for
// the learner's moves and, by fillTable, for a loading row that has become a record.
void UserLessonProgressStatusListScreen::onCellFocused(int row, int column)
{
    // Qt reports -1 for both when no cell is current.
    if (row < 0 || column < 0)
        return;
    const auto& rows = controller_->shownProgressList();
    if (row == 0) {
        Log::write(headers.at(column));
        controller_->speakCell(headers.at(column));
        return;
    }
    // With 20 records the last record is in row 20, so row 21 is the loading row, whichever column
    // has the focus.
    if (row > rows.size()) {
        // The loading row: the learner has reached the end of what is loaded.
        controller_->speakCell(QStringLiteral("Loading"));
        controller_->list().loadNextPage();
        return;
    }
    // The row is now between 1 and rows.size(), so the index is in range: row 1 reads record 0.
    const UserProgressModel& item = rows.at(row - 1);
    switch (column) {
    case 0:
        controller_->speakCell(QStringLiteral("Lesson Number ") + QString::number(item.lessonNumber));
        break;
    case 1:
        controller_->speakCell(QStringLiteral("Lesson Name ") + item.lessonName);
        break;
    case 2:
        controller_->speakCell(QStringLiteral("Attempts ") + QString::number(item.attemptCount));
        break;
    case 3:
        controller_->speakCell(
            QStringLiteral("Last Updated ") + UserLessonProgressStatusListController::lastUpdatedText(item.lastUpdateAtServer));
        break;
    // Column 4, the Show column, is the one left over of the five.
    default:
        controller_->speakShowOption();
        break;
    }
}

bool UserLessonProgressStatusListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return is the main key and Enter the one on the number pad. Row 0 is excluded because
        // its cell in this column is a heading; row 1 opens record 0. Returning true keeps the
        // table from handling the same key as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)
            && table_->currentColumn() == showColumn && table_->currentRow() >= 1) {
            controller_->openAttemptDetails(table_->currentRow() - 1);
            return true;
        }
    }
    return ServerListPage::eventFilter(watched, event);
}
