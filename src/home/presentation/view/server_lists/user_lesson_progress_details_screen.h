#pragma once

#include "home/presentation/logic/server_lists/user_lesson_progress_details_controller.h"
#include "home/presentation/view/server_lists/server_list_page.h"

#include <memory>

class QTableWidget;

// "Attempt Details Screen": the status and the last update of each attempt of one lesson, in a
// table whose cells carry "heading: value" for the screen reader.
class UserLessonProgressDetailsScreen final : public ServerListPage {
    Q_OBJECT
public:
    static inline const QString emptyText = QStringLiteral("Request list is empty");

    UserLessonProgressDetailsScreen(const QString& lessonId, const UseCases& useCases, QWidget* parent = nullptr);
    ~UserLessonProgressDetailsScreen() override;

    UserLessonProgressDetailsController& controller() const { return *controller_; }
    QTableWidget& table() const { return *table_; }

private:
    void fillTable();

    std::unique_ptr<UserLessonProgressDetailsController> controller_;
    QTableWidget* table_ = nullptr;
};
