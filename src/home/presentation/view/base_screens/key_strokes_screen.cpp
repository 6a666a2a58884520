/*
 * Shows the tutor's keys as a list whose current entry is spoken, and closes by keyboard. A stack
 * of pages mirrors the controller's view state, and render() picks the page and refills the list.
 * When the current row moves, the controller is told to speak that entry. Keys arrive through a
 * handler registered with the platform's keyboard, which passes them to the controller together
 * with the means to detach it.
 */
#include "home/presentation/view/base_screens/key_strokes_screen.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "home/presentation/view/common/accessibility.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

KeyStrokesScreen::KeyStrokesScreen(
    std::function<void()> onReturn, FetchKeyStrokesDataUsecase fetchKeyStrokesDataUsecase, QWidget* parent)
    : QWidget(parent)
    , onReturn_(std::move(onReturn))
    , pages_(new QStackedWidget(this))
    , nothingPage_(new QWidget(pages_))
    , loadingPage_(new QWidget(pages_))
    , failedPage_(new QLabel(QStringLiteral("Something went wrong"), pages_))
    , emptyPage_(new QLabel(QStringLiteral("Help Keys List is null"), pages_))
    , list_(new QListWidget(pages_))
{
    setObjectName(screenName);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);

    auto* loadingLayout = new QVBoxLayout(loadingPage_);
    auto* progress = new QProgressBar(loadingPage_);
    // Equal minimum and maximum make the bar a busy indicator, as no progress figure is known.
    progress->setRange(0, 0);
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    failedPage_->setAlignment(Qt::AlignCenter);
    emptyPage_->setAlignment(Qt::AlignCenter);

    // One focus group: Tab, Shift+Tab and the arrows move from entry to entry; activating one does nothing.
    list_->setTabKeyNavigation(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setWordWrap(true);
    // The casts give the braced list one element type, which the loop needs. nothingPage_ goes in
    // first, so it is the page the stack starts with.
    for (QWidget* page : {nothingPage_, loadingPage_, static_cast<QWidget*>(failedPage_), static_cast<QWidget*>(emptyPage_),
             static_cast<QWidget*>(list_)})
        pages_->addWidget(page);

    // The screen speaks for itself and ignores the pointer: a click neither focuses nor activates an entry.
    list_->viewport()->installEventFilter(this);
    // Focus by Tab alone, not by click. The filter above sits on the viewport because that is the
    // widget that receives a list's mouse events.
    list_->setFocusPolicy(Qt::TabFocus);
    voiceAs(*this, ScreenPart::helpKeys);
    // The screen can hold the focus itself, and takes it here while the list has no entries yet.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();

    // Created after the pages, since render() and the lambdas below use them as soon as the
    // controller reports something.
    controller_ = std::make_unique<KeyStrokesController>(std::move(fetchKeyStrokesDataUsecase));
    connect(controller_.get(), &KeyStrokesController::viewStateChanged, this, &KeyStrokesScreen::render);
    connect(controller_.get(), &KeyStrokesController::firstItemFocusRequested, this, [this] {
        // With no entries there is no first row to make current.
        if (list_->count() == 0)
            return;
        list_->setFocus();
        // Row 0 is spoken because the current row changes from the -1 that render() leaves behind;
        // were row 0 current already, no change would be signalled and nothing said.
        list_->setCurrentRow(0);
    });
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current, QListWidgetItem* previous) {
        onCurrentRowChanged(current ? list_->row(current) : -1, previous ? list_->row(previous) : -1);
    });
    // The signal reports later changes, so the state the controller starts with is drawn by hand.
    render(controller_->viewState());
    attachKeyboardHandler();
}

// The keyboard hub drops the handler of a destroyed screen by itself.
KeyStrokesScreen::~KeyStrokesScreen() = default;

void KeyStrokesScreen::open(
    std::function<void()> onReturn, FetchKeyStrokesDataUsecase fetchKeyStrokesDataUsecase, const QObject* context)
{
    Platform::current().navigator->pushScreen(screenName,
        [onReturn = std::move(onReturn), useCase = std::move(fetchKeyStrokesDataUsecase)] {
            // The captures are const here, so the screen gets copies and the factory keeps its
            // own.
            return std::make_unique<KeyStrokesScreen>(onReturn, useCase);
        },
        context);
}

// The index counts from zero and the shown number from one: index 0 with the key "Esc" gives "1.
// Esc".
QString KeyStrokesScreen::leadingText(int index, const OtherMasterKeyStrokesTableData& row)
{
    return QString::number(index + 1) + QStringLiteral(".    ") + row.key;
}

void KeyStrokesScreen::attachKeyboardHandler()
{
    // The flag keeps the handler from being registered twice.
    if (keyboardHandlerAttached_)
        return;
    Platform::current().keyboard->addHandler(this, [this](const KeyEvent& event) {
        // The controller decides when to detach, so it is given the removal step as a callback
        // along with onReturn_. Its result is handed back to the keyboard as the handler's own.
        return controller_->onKeyPressedByUser([this] { removeKeyboardHandler(); }, event, onReturn_);
    });
    keyboardHandlerAttached_ = true;
}

void KeyStrokesScreen::removeKeyboardHandler()
{
    if (!keyboardHandlerAttached_)
        return;
    Log::write(QStringLiteral("Key Stroke screen keyboard is disposed"));
    Platform::current().keyboard->removeHandler(this);
    keyboardHandlerAttached_ = false;
}

// The order of the tests matters: loading counts only once initialised, success only once loading
// is over, and the entries are looked at only after a success.
void KeyStrokesScreen::render(const KeyStrokesViewState& state)
{
    if (!state.isInitialised) {
        pages_->setCurrentWidget(nothingPage_);
    } else if (state.isLoading) {
        pages_->setCurrentWidget(loadingPage_);
    } else if (!state.isSuccess) {
        pages_->setCurrentWidget(failedPage_);
    } else if (controller_->keyStrokes().isEmpty()) {
        pages_->setCurrentWidget(emptyPage_);
    } else {
        // Clearing and filling can move the current row, which would speak entries during the
        // rebuild. The blocker holds the signals back until the end of this branch, covering the
        // reset to row -1 too.
        const QSignalBlocker quiet(list_);
        list_->clear();
        const auto& rows = controller_->keyStrokes();
        for (int i = 0; i < rows.size(); ++i)
            list_->addItem(leadingText(i, rows.at(i)) + u'\n' + rows.at(i).description);
        list_->setCurrentRow(-1);
        pages_->setCurrentWidget(list_);
    }
}

// Either argument is -1 when there is no such row. Moving from the first entry to the second gives
// previous 0 and current 1 and logs both lines; the first entry after a refill gives -1 and 0 and
// logs just the second. Rows match the controller's indexes because render() adds them in the same
// order.
void KeyStrokesScreen::onCurrentRowChanged(int current, int previous)
{
    if (previous >= 0)
        Log::write(QStringLiteral("Focus changed false"));
    if (current >= 0) {
        Log::write(QStringLiteral("Focus changed true"));
        controller_->speakCurrentInstruction(current);
    }
}

bool KeyStrokesScreen::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // True ends the event here, before the list sees it. Other types, the wheel among them, go
        // on to the base class.
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

QString KeyStrokesScreen::shownPage() const
{
    QWidget* page = pages_->currentWidget();
    if (page == loadingPage_)
        return QStringLiteral("loading");
    if (page == failedPage_)
        return QStringLiteral("failed");
    if (page == emptyPage_)
        return QStringLiteral("empty");
    if (page == list_)
        return QStringLiteral("list");
    // nothingPage_ falls through to the empty result.
    return {};
}
