#pragma once

#include "home/presentation/logic/server_lists/contact_dolmet_status_list_controller.h"
#include "home/presentation/view/server_lists/server_list_page.h"

#include <memory>

class ActionButton;
class PagedRowList;
class QListWidget;

// "Contact Dolmet Request's List Screen": one row per contact request (its number and reason, its
// status badge and the day it was made); Enter or a click opens its details. "Create Request"
// floats over the list's lower right corner, or stands under "Request list is empty".
class ContactDolmetStatusListScreen final : public ServerListPage {
    Q_OBJECT
public:
    static inline const QString emptyText = QStringLiteral("Request list is empty");
    static inline const QString createRequestText = QStringLiteral("Create Request");

    explicit ContactDolmetStatusListScreen(const UseCases& useCases, QWidget* parent = nullptr);
    ~ContactDolmetStatusListScreen() override;

    ContactDolmetStatusListController& controller() const { return *controller_; }
    QListWidget& rows() const;
    // The button over the list, and the one under the empty-list line.
    ActionButton& floatingCreateButton() const { return *floatingCreate_; }
    ActionButton& emptyListCreateButton() const { return *emptyListCreate_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillRows();
    void placeFloatingButton();

    std::unique_ptr<ContactDolmetStatusListController> controller_;
    PagedRowList* rows_ = nullptr;
    ActionButton* floatingCreate_ = nullptr;
    ActionButton* emptyListCreate_ = nullptr;
    bool showsRows_ = false;
};
