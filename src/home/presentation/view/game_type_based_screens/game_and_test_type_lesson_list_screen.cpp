/*
 * Shows a list of lessons on one of three pages (nothing, a message, the rows) and passes what the
 * learner does to a controller. State changes come back through stateChanged to render(), which
 * picks the page and refills the rows. Moving through the rows tells the controller which one has
 * the focus, and Enter on a row reaches it through the event filter. A separate platform key
 * handler is added late by a timer and taken away by detachKeyboard(). The signals have to be
 * connected before the controller's init(), which may publish the first state at once.
 */
#include "home/presentation/view/game_type_based_screens/game_and_test_type_lesson_list_screen.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/lesson_list/lesson_list_footer.h"
#include "home/presentation/view/lesson_list/lesson_list_parts.h"
#include "home/presentation/view/common/input_method_refusal.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LessonListParts;

GameAndTestTypeLessonListScreen::GameAndTestTypeLessonListScreen(
    LessonListCategory lessonListCategory, LessonListUseCases useCases, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<GameAndTestTypeLessonListController>(lessonListCategory, std::move(useCases)))
{
    refuseInputMethods(*this);
    setObjectName(QStringLiteral("GameAndTestTypeLessonListScreen"));
    auto* layout = new QVBoxLayout(this);

    appBar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(appBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch(1);
    moreOptions_ = newMoreOptionsButton(appBar_);
    moreOptions_->installEventFilter(this);
    bar->addWidget(moreOptions_);
    layout->addWidget(appBar_);
    menu_ = new QMenu(this);
    menu_->setAccessibleName(QStringLiteral("More Options"));

    const Body body = newBody(this, this);
    body_ = body.pages;
    message_ = body.message;
    rows_ = body.rows;
    layout->addWidget(body_, 1);
    layout->addWidget(new LessonListFooter(this));
    // The rows are what the keys are for: a screen given the focus hands it to them.
    setFocusProxy(rows_);

    // Keyboard and ear only: no pointer input, and the rows speak for themselves.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    voiceAs(*this, ScreenPart::gamesAndTestsList);

    // The controller is the connection's context, so the link ends with it and row changes while
    // the list is torn down reach nobody. Row -1 means that no row is current and is not reported.
    connect(rows_, &QListWidget::currentRowChanged, controller_.get(), [this](int row) {
        if (row >= 0)
            controller_->onRowFocused(row);
    });
    connect(moreOptions_, &QToolButton::clicked, this, &GameAndTestTypeLessonListScreen::openMoreOptionsMenu);
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) {
        moreOptions_->clearFocus();
        controller_->onPopupMenuItemSelected(action->text());
    });
    connect(controller_.get(), &GameAndTestTypeLessonListController::stateChanged, this,
        &GameAndTestTypeLessonListScreen::render);
    // Queued: the list finishes moving onto the empty row before the focus wraps round.
    connect(controller_.get(), &GameAndTestTypeLessonListController::focusFirstRowRequested, this,
        &GameAndTestTypeLessonListScreen::focusFirstRow, Qt::QueuedConnection);

    controller_->removeKeyboardListener = [this] { detachKeyboard(); };
    keyboardAttach_ = Platform::current().scheduler->createTimer([this] { attachKeyboard(); });
    keyboardAttach_->start(attachKeyboardDelayMs);
    controller_->init();
    // Unless the controller already published its first state (and its first row spoke).
    if (!rendered_)
        render(controller_->state());
}

// The callback is emptied first, so that the controller cannot call back into a screen being
// destroyed. The controller then goes before the child widgets, which QWidget's destructor deletes
// later.
GameAndTestTypeLessonListScreen::~GameAndTestTypeLessonListScreen()
{
    controller_->removeKeyboardListener = {};
    controller_.reset();
    detachKeyboard();
}

void GameAndTestTypeLessonListScreen::render(const GameAndTestTypeLessonListViewState& state)
{
    rendered_ = true;
    appBar_->setVisible(state.isDataReady);
    if (!state.isStarted) {
        body_->setCurrentIndex(Empty);
        return;
    }
    // Reading wins over the other two cases: while local data is read and nothing is ready yet,
    // the text is "Loading" and not the error.
    if (state.isReadingLocalData || !state.isDataReady || state.lessons.isEmpty()) {
        message_->setText(state.isReadingLocalData ? QStringLiteral("Loading")
                : !state.isDataReady              ? QStringLiteral("Something went wrong")
                                                  : QStringLiteral("Lesson List is null"));
        body_->setCurrentIndex(Message);
        return;
    }
    {
        // Filling the list could otherwise emit currentRowChanged and report rows nobody moved to.
        // The block ends with these braces, so the move made by focusFirstRow() below is heard.
        // Three lessons make four rows, the empty one at index 3.
        const QSignalBlocker blocker(rows_);
        fillRows(*rows_, state.lessons);
        // The empty last row: moving onto it wraps round to the first lesson.
        new QListWidgetItem(QString(), rows_);
        body_->setCurrentIndex(Rows);
    }
    focusFirstRow();
}

void GameAndTestTypeLessonListScreen::focusFirstRow()
{
    if (rows_->count() == 0)
        return;
    rows_->scrollToTop();
    rows_->setFocus();
    // setCurrentRow(0) emits nothing when row 0 is already current, so the controller is told
    // directly.
    if (rows_->currentRow() == 0)
        controller_->onRowFocused(0);
    else
        rows_->setCurrentRow(0); // speaks through currentRowChanged
}

// The handler is registered under this screen's pointer, the same key detachKeyboard() removes it
// by, and the flag keeps a second call from adding another. The controller decides what each key
// event returns and gets a callback with which it can detach the handler.
void GameAndTestTypeLessonListScreen::attachKeyboard()
{
    if (keyboardHandlerAttached_)
        return;
    Platform::current().keyboard->addHandler(this, [this](const KeyEvent& event) {
        return controller_->onKeyPressedByUser(event, [this] {
            Log::write(QStringLiteral("Game and test type lesson list keyboard is disposed"));
            detachKeyboard();
        });
    });
    keyboardHandlerAttached_ = true;
}

// Works before and after the handler was added: at 400 ms the timer is stopped, the flag is still
// false and there is nothing to remove. Nothing starts the timer again, so a detached screen stays
// without the handler.
void GameAndTestTypeLessonListScreen::detachKeyboard()
{
    if (keyboardAttach_)
        keyboardAttach_->stop();
    if (!keyboardHandlerAttached_)
        return;
    Platform::current().keyboard->removeHandler(this);
    keyboardHandlerAttached_ = false;
}

void GameAndTestTypeLessonListScreen::openMoreOptionsMenu()
{
    popupMoreOptionsMenu(*menu_, *moreOptions_, controller_->menuEntries());
}

bool GameAndTestTypeLessonListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == moreOptions_ && event->type() == QEvent::FocusIn)
        controller_->onMenuAreaFocused();
    if (watched == rows_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // With three lessons, row 3 is the empty one and fails this check, as does -1 when no
            // row is current.
            if (rows_->currentRow() >= 0 && rows_->currentRow() < controller_->state().lessons.size())
                controller_->onLessonTapped(rows_->currentRow());
            // Swallowed even when no lesson was opened, so the list does not handle Enter itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
