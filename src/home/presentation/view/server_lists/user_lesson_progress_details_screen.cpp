/*
 * Shows the attempts of one lesson as rows of a two-column table. The controller holds the fetched
 * state; each stateChanged runs the lambda set up in the constructor, which rebuilds the rows,
 * lets the base page choose between progress, message and content, and then moves the focus into
 * the table. That order matters, because the table must have its rows and be visible before it
 * takes the focus.
 */
#include "home/presentation/view/server_lists/user_lesson_progress_details_screen.h"

#include "home/presentation/logic/server_lists/user_lesson_progress_status_list_controller.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These shades colour the status text itself, not a fill behind it. A status colour other than
// blue or green becomes grey.
QColor colourOf(UserLessonProgressDetailsController::StatusColour colour)
{
    switch (colour) {
    case UserLessonProgressDetailsController::StatusColour::blue:
        return QColor(0x19, 0x76, 0xD2);
    case UserLessonProgressDetailsController::StatusColour::green:
        return QColor(0x2E, 0x7D, 0x32);
    default:
        return QColor(0x75, 0x75, 0x75);
    }
}

// Makes a centred cell that can be selected but not edited. The accessible text is stored beside
// the shown text, so the two may differ. The caller must hand the item to a table with setItem,
// which then owns it.
QTableWidgetItem* cell(const QString& text, const QString& accessibleText)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(Qt::AccessibleTextRole, accessibleText);
    return item;
}

} // namespace

UserLessonProgressDetailsScreen::UserLessonProgressDetailsScreen(
    const QString& lessonId, const UseCases& useCases, QWidget* parent)
    : ServerListPage(QStringLiteral("Attempt Details Screen"), emptyText, ScreenPart::attemptDetails, parent)
    , controller_(std::make_unique<UserLessonProgressDetailsController>(lessonId, useCases))
{
    table_ = new QTableWidget(content());
    table_->setObjectName(QStringLiteral("attemptsTable"));
    table_->setAccessibleName(title());
    table_->setColumnCount(2);
    table_->setHorizontalHeaderLabels({QStringLiteral("Status"), QStringLiteral("Last Updated")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of stepping through the cells; the arrow
    // keys move between them.
    table_->setTabKeyNavigation(false);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->horizontalHeader()->setStretchLastSection(true);
    contentLayout()->addWidget(table_, 1);

    // While a fetch is running, filled is false even if earlier items are still held, so the rows
    // are not rebuilt and the focus does not move until the fetch has ended. Items that are
    // present but empty do fill the table, with no rows, and the rowCount check below then leaves
    // the focus alone.
    auto follow = [this] {
        const auto& state = controller_->state();
        const bool filled = !state.isLoading && state.items;
        if (filled)
            fillTable();
        showState(state.isLoading, state.isSuccess, state.items.has_value());
        // Once the rows are shown: a screen reader is never told the focus of a hidden table.
        if (filled && table_->rowCount() > 0) {
            // The current cell is set before the focus arrives, so the focus lands on the first
            // attempt's status.
            table_->setCurrentCell(0, 0);
            table_->setFocus();
        }
    };
    connect(controller_.get(), &UserLessonProgressDetailsController::stateChanged, this, follow);
    // Shows the state the controller already has; a change made before the connection above would
    // not have reached the lambda.
    follow();
}

UserLessonProgressDetailsScreen::~UserLessonProgressDetailsScreen() = default;

// Needs state.items to be set, since it is dereferenced unchecked; the lambda in the constructor
// tests that before calling. A refill needs no clearing: setRowCount drops surplus rows, and
// setItem deletes the item it replaces.
void UserLessonProgressDetailsScreen::fillTable()
{
    const auto& items = *controller_->state().items;
    table_->setRowCount(int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const UserProgressModel& item = items.at(i);
        const QString status = UserLessonProgressDetailsController::statusText(item.status);
        auto* statusCell = cell(status, QStringLiteral("Status: ") + status);
        QFont bold = statusCell->font();
        bold.setBold(true);
        bold.setPointSize(14);
        statusCell->setFont(bold);
        // The colour is looked up from the raw status, not from the text shown, so a change of
        // wording in statusText leaves the colour as it is.
        statusCell->setForeground(colourOf(UserLessonProgressDetailsController::getButtonTextColor(item.status)));
        table_->setItem(i, 0, statusCell);
        const QDateTime& time = item.lastUpdateAtServer;
        const QString shown = UserLessonProgressStatusListController::lastUpdatedText(time);
        // The label reads the month first, as the screen reader's users of this list expect.
        const QString label = QStringLiteral("Last Updated: %1/%2/%3 ")
                                  .arg(time.date().month())
                                  .arg(time.date().day())
                                  .arg(time.date().year())
            + shown.section(u' ', 1);
        // For 5 March 2024 the label starts "Last Updated: 3/5/2024 ". section(u' ', 1) then adds
        // what follows the first space of the shown text: "A B C" would give "B C", and a text
        // without a space adds nothing.
        table_->setItem(i, 1, cell(shown, label));
    }
}
