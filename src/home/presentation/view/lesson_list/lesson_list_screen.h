#pragma once

#include "home/presentation/logic/lesson_list/lesson_list_controller.h"

#include <QWidget>

#include <memory>

class AppServices;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QStackedWidget;
class QToolButton;

// The home screen: the lessons of the course language as rows that speak when focused, the lesson
// number search, the course language, the learner's name and the More Options menu.
class LessonListScreen final : public QWidget {
    Q_OBJECT
public:
    // With the content refresh over the program's services.
    explicit LessonListScreen(AppServices& services, bool navigatedFromSplash = false, QWidget* parent = nullptr);
    LessonListScreen(LessonListUseCases useCases, bool navigatedFromSplash = false, QWidget* parent = nullptr);
    ~LessonListScreen() override;

    LessonListController& controller() const { return *controller_; }
    QListWidget& rows() const { return *rows_; }
    // The rows take the focus and the row at the cursor (the first when none) says itself; when
    // they are out of sight (a content refresh shows in their place), once they are back.
    void focusRows();
    // The More Options button takes the focus and says its name.
    void focusMoreOptions();
    QLineEdit& searchField() const { return *search_; }
    QToolButton& moreOptionsButton() const { return *moreOptions_; }
    QLabel& courseLanguageBox() const { return *courseLanguage_; }
    QLabel& userNameBox() const { return *userName_; }
    // The More Options menu; shown by openMoreOptionsMenu.
    QMenu& moreOptionsMenu() const { return *menu_; }
    bool navigatedFromSplash() const { return navigatedFromSplash_; }
    void openMoreOptionsMenu();
    // While the content refresh shows in place of the rows it is the screen's state: the rows and
    // the app bar (the search field, More Options) are gone from under it.
    void setCoveredByRefresh(bool covered);
    bool isCoveredByRefresh() const { return coveredByRefresh_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render(const LessonListViewState& state);
    // The keys go to the list body without a word: a menu entry was chosen, and a dialog it opens
    // gives them back to the rows, which then say where the learner is.
    void focusListQuietly();

    bool navigatedFromSplash_;
    std::unique_ptr<LessonListController> controller_;
    // Set in the constructor; null until then, since the event filter may run while it builds them.
    QWidget* appBar_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* courseLanguage_ = nullptr;
    QLabel* userName_ = nullptr;
    QToolButton* moreOptions_ = nullptr;
    QMenu* menu_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListWidget* rows_ = nullptr;
    QLabel* message_ = nullptr;
    bool started_ = false;
    // A menu entry opened a screen over this one.
    bool backToMoreOptions_ = false;
    bool menuChoiceMade_ = false;
    bool focusRowsWhenShown_ = false;
    bool coveredByRefresh_ = false;
};
