#pragma once

#include "home/presentation/logic/server_lists/user_lesson_progress_status_list_controller.h"
#include "home/presentation/view/server_lists/server_list_page.h"

#include <memory>

class QLineEdit;
class QTableWidget;

// "Your Progress Screen": a search by lesson id and a table of the learner's lesson records whose
// cells speak their text when the focus reaches them; Enter on a row's Show cell opens its
// attempts. Moving onto the loading row, or scrolling to the end, asks for the next page.
class UserLessonProgressStatusListScreen final : public ServerListPage {
    Q_OBJECT
public:
    static inline const QString emptyText = QStringLiteral("Progress list is empty");
    static inline const QStringList headers {QStringLiteral("Lesson Number"), QStringLiteral("Lesson Name"),
        QStringLiteral("Attempts"), QStringLiteral("Last Updated"), QStringLiteral("Show Attempt Details")};
    static constexpr int showColumn = 4;

    explicit UserLessonProgressStatusListScreen(const UseCases& useCases, QWidget* parent = nullptr);
    ~UserLessonProgressStatusListScreen() override;

    UserLessonProgressStatusListController& controller() const { return *controller_; }
    QLineEdit& searchField() const { return *search_; }
    QTableWidget& table() const { return *table_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillTable();
    void onCellFocused(int row, int column);

    std::unique_ptr<UserLessonProgressStatusListController> controller_;
    QLineEdit* search_ = nullptr;
    QTableWidget* table_ = nullptr;
    QWidget* emptyTable_ = nullptr;
    bool loadingRowShown_ = false;
};
