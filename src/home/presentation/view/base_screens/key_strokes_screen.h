#pragma once

#include "home/presentation/logic/other_controller/key_strokes_controller.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QStackedWidget;

// The help-keys screen that F1 opens above a lesson: the keys of the tutor with what each does,
// spoken entry by entry as the focus moves. Pointer input does nothing; Escape, or F4 pressed
// twice at the lessons' pace, closes it and runs the opener's return step.
class KeyStrokesScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString screenName = QStringLiteral("KeyStrokesScreen");

    KeyStrokesScreen(std::function<void()> onReturn, FetchKeyStrokesDataUsecase fetchKeyStrokesDataUsecase,
        QWidget* parent = nullptr);
    ~KeyStrokesScreen() override;

    // Pushes a new help-keys screen; onReturn runs before it closes. context owns the push.
    static void open(std::function<void()> onReturn, FetchKeyStrokesDataUsecase fetchKeyStrokesDataUsecase,
        const QObject* context = nullptr);

    bool keyboardHandlerAttached() const { return keyboardHandlerAttached_; }
    KeyStrokesController& controller() { return *controller_; }
    QListWidget& list() { return *list_; }
    // The page shown for the view state (for tests): "", "loading", "failed", "empty" or "list".
    QString shownPage() const;

    // The entry's leading text: its number, a full stop, four blanks and the key.
    static QString leadingText(int index, const OtherMasterKeyStrokesTableData& row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachKeyboardHandler();
    void removeKeyboardHandler();
    void render(const KeyStrokesViewState& state);
    void onCurrentRowChanged(int current, int previous);

    std::function<void()> onReturn_;
    bool keyboardHandlerAttached_ = false;
    std::unique_ptr<KeyStrokesController> controller_;
    QStackedWidget* pages_;
    QWidget* nothingPage_;
    QWidget* loadingPage_;
    QLabel* failedPage_;
    QLabel* emptyPage_;
    QListWidget* list_;
};
