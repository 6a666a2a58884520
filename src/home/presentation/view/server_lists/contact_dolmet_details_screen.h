#pragma once

#include "home/presentation/logic/server_lists/contact_dolmet_details_controller.h"
#include "home/presentation/view/server_lists/server_list_page.h"

#include <memory>

class ActionButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class StatusBadge;

// "Contact Dolmet Request Details Screen": one contact request, its number, reason, lesson (for a
// request about a lesson), description, status and the organisation's comment. "Delete Request"
// cancels a pending request.
class ContactDolmetDetailsScreen final : public ServerListPage {
    Q_OBJECT
public:
    static inline const QString deleteRequestText = QStringLiteral("Delete Request");
    static inline const QString resolverCommentText = QStringLiteral("Resolver Comment: ");

    ContactDolmetDetailsScreen(qint64 requestId, const UseCases& useCases, QWidget* parent = nullptr);
    ~ContactDolmetDetailsScreen() override;

    ContactDolmetDetailsController& controller() const { return *controller_; }

    // The parts of the details, for the tests: null when the part is not shown.
    QLabel* number() const { return number_; }
    QPlainTextEdit* reason() const { return reason_; }
    QLineEdit* lessonName() const;
    QPlainTextEdit* description() const { return description_; }
    StatusBadge* badge() const { return badge_; }
    ActionButton* deleteRequest() const;
    QLabel* resolverComment() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDetails();

    std::unique_ptr<ContactDolmetDetailsController> controller_;
    QLabel* number_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QWidget* lessonNameRow_ = nullptr;
    QLineEdit* lessonName_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    StatusBadge* badge_ = nullptr;
    QWidget* badgeLine_ = nullptr;
    ActionButton* deleteRequest_ = nullptr;
    QWidget* resolverRow_ = nullptr;
    QLabel* resolverComment_ = nullptr;
};
