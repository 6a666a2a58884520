#pragma once

#include "core/platform/scheduler.h"
#include "home/presentation/logic/game_and_test_type_lesson_list_controller.h"

#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QMenu;
class QStackedWidget;
class QToolButton;

// The games list (F10) or the tests list (F11) over a running lesson. Keyboard only: rows speak
// when focused and Enter starts their game or test; F4 twice closes the list.
class GameAndTestTypeLessonListScreen final : public QWidget {
    Q_OBJECT
public:
    // The key handler is added this long after the list opens: an F4 in the first second does nothing.
    static constexpr int attachKeyboardDelayMs = 1000;

    GameAndTestTypeLessonListScreen(
        LessonListCategory lessonListCategory, LessonListUseCases useCases, QWidget* parent = nullptr);
    ~GameAndTestTypeLessonListScreen() override;

    GameAndTestTypeLessonListController& controller() const { return *controller_; }
    LessonListCategory lessonListCategory() const { return controller_->category(); }
    QListWidget& rows() const { return *rows_; }
    QToolButton& moreOptionsButton() const { return *moreOptions_; }
    QMenu& moreOptionsMenu() const { return *menu_; }
    bool keyboardHandlerAttached() const { return keyboardHandlerAttached_; }
    void openMoreOptionsMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render(const GameAndTestTypeLessonListViewState& state);
    void attachKeyboard();
    void detachKeyboard();
    void focusFirstRow();

    std::unique_ptr<GameAndTestTypeLessonListController> controller_;
    // Set in the constructor; null until then, since the event filter may run while it builds them.
    QWidget* appBar_ = nullptr;
    QToolButton* moreOptions_ = nullptr;
    QMenu* menu_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    QListWidget* rows_ = nullptr;
    // The delayed adding of the key handler; a game or lesson opened before it runs keeps the keys.
    std::unique_ptr<Timer> keyboardAttach_;
    bool keyboardHandlerAttached_ = false;
    bool rendered_ = false;
};
