/*
 * Lists the contact requests page by page and offers a button for a new one, either floating over
 * the rows or under the empty-list message. Each state that is not loading rebuilds the rows from
 * the controller's list, after which the base page decides what is visible. The row list itself
 * asks for further pages through the callback it is given, and the controller's answer comes back
 * as another state change. Because the floating button belongs to no layout, its position is
 * recalculated on every resize of the content area.
 */
#include "home/presentation/view/server_lists/contact_dolmet_status_list_screen.h"

#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/server_lists/paged_row_list.h"
#include "home/presentation/view/server_lists/status_badge.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Server text is shown as it is, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace

ContactDolmetStatusListScreen::ContactDolmetStatusListScreen(const UseCases& useCases, QWidget* parent)
    : ServerListPage(QStringLiteral("Contact Dolmet Request's List Screen"), emptyText, ScreenPart::contactRequests, parent)
    , controller_(std::make_unique<ContactDolmetStatusListController>(useCases))
{
    const auto create = [this] { controller_->navigateToContactDolmetScreen(); };
    emptyListCreate_ = new ActionButton(createRequestText, create);
    emptyListCreate_->setObjectName(QStringLiteral("createRequestUnderEmptyList"));
    // The base page places this button below its message and hides it. It appears with the
    // empty-list text but not with the failure text.
    setEmptyListAction(emptyListCreate_);

    rows_ = new PagedRowList([this] { controller_->list().loadNextPage(); }, content());
    rows_->setObjectName(QStringLiteral("contactRequests"));
    rows_->setAccessibleName(title());
    contentLayout()->addWidget(rows_, 1);
    connect(rows_, &PagedRowList::rowActivated, this, [this](int row) { controller_->onTicketTapped(row); });

    floatingCreate_ = new ActionButton(createRequestText, create, content());
    floatingCreate_->setObjectName(QStringLiteral("createRequest"));
    // Installed only once the button exists, because the filter's resize handling uses it.
    content()->installEventFilter(this);
    placeFloatingButton();

    // showsRows_ remembers whether the last finished state had rows. The first page finds it false
    // and the button gets the focus; a second page finds it true and null is passed. A loading
    // state leaves it unchanged, so fetching more does not look like the list appearing anew. An
    // empty or failed result resets it.
    auto follow = [this] {
        const auto& state = controller_->list().state();
        if (!state.isLoading)
            fillRows();
        const bool showsRows = !state.isLoading && state.isSuccess && state.items.has_value();
        // The list that appears gives the focus to "Create Request"; a page added below rows the
        // learner is reading leaves the focus where it is.
        showState(state.isLoading, state.isSuccess, state.items.has_value(), showsRows && !showsRows_ ? floatingCreate_ : nullptr);
        if (!state.isLoading)
            showsRows_ = showsRows;
    };
    connect(&controller_->list(), &PagedListNotifier::stateChanged, this, follow);
    follow();
}

ContactDolmetStatusListScreen::~ContactDolmetStatusListScreen() = default;

QListWidget& ContactDolmetStatusListScreen::rows() const
{
    return *rows_;
}

// The row builder captures the local items by reference, which holds because fill() calls it
// before returning and does not keep it. On page 2 of 3 a loading row is requested; on page 3 of 3
// it is not.
void ContactDolmetStatusListScreen::fillRows()
{
    const auto& list = controller_->list();
    const QList<ContactDolmetDetailsModel> items = list.state().items.value_or(QList<ContactDolmetDetailsModel> {});
    rows_->fill(
        int(items.size()),
        [this, &items](QListWidgetItem& row, int index) {
            const ContactDolmetDetailsModel& request = items.at(index);
            const QString heading = ContactDolmetStatusListController::ticketHeading(request);
            const QString date = ContactDolmetStatusListController::createdOnDate(request.createdAt);

            // Has no parent until setItemWidget() hands it to the list, which deletes it together
            // with its row.
            auto* tile = new QWidget;
            auto* layout = new QVBoxLayout(tile);
            auto* headingLabel = plainLabel(heading, tile);
            headingLabel->setObjectName(QStringLiteral("heading"));
            headingLabel->setWordWrap(true);
            layout->addWidget(headingLabel);
            auto* line = new QHBoxLayout;
            line->addWidget(plainLabel(QStringLiteral("Status: "), tile));
            auto* badge = new StatusBadge(request.status, tile);
            // The row is what takes the focus here; it reads the status with the rest.
            badge->setFocusPolicy(Qt::NoFocus);
            line->addWidget(badge);
            line->addSpacing(24);
            line->addWidget(plainLabel(QStringLiteral("Created on :"), tile));
            auto* dateLabel = plainLabel(date, tile);
            dateLabel->setObjectName(QStringLiteral("createdOn"));
            line->addWidget(dateLabel);
            line->addStretch(1);
            layout->addLayout(line);

            // Read as one line: the heading's blank lines would be read as lines of their own.
            const QString spokenHeading = heading.simplified();
            // The row item has no text of its own, since the words are in the tile's labels;
            // without this role a screen reader would have nothing to say for it.
            row.setData(Qt::AccessibleTextRole,
                spokenHeading + QStringLiteral(", Status: ") + request.status + QStringLiteral(", Created on :") + date);
            // The item does not measure the tile set on it, so the row's height has to come from
            // the tile.
            row.setSizeHint(tile->sizeHint());
            rows_->setItemWidget(&row, tile);
        },
        list.currentPage() != list.totalPages());
}

// Keeps the button 16 pixels from the right and lower edges: in a content area of 800 by 600, a
// button of 150 by 40 goes to x 634 and y 544. Raising it keeps the rows from covering it.
void ContactDolmetStatusListScreen::placeFloatingButton()
{
    const QSize size = floatingCreate_->sizeHint();
    const int margin = 16;
    floatingCreate_->setGeometry(content()->width() - size.width() - margin, content()->height() - size.height() - margin,
        size.width(), size.height());
    floatingCreate_->raise();
}

bool ContactDolmetStatusListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content() && event->type() == QEvent::Resize)
        placeFloatingButton();
    return ServerListPage::eventFilter(watched, event);
}
