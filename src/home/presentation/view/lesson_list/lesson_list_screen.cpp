#include "home/presentation/view/lesson_list/lesson_list_screen.h"

#include "app_services.h"

#include "core/util/constant.h"
#include "home/presentation/logic/parent_controllers/user_data_update_controller.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/content_refresh/content_refresh_link.h"
#include "home/presentation/view/lesson_list/lesson_list_footer.h"
#include "home/presentation/view/lesson_list/lesson_list_parts.h"
#include "home/presentation/view/common/input_method_refusal.h"

#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace LessonListParts;

namespace {

// A magnifier in mid grey, which stands out on the light and on the dark backgrounds alike.
QIcon searchIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QRectF(4, 4, 17, 17));
    painter.drawLine(QPointF(19, 19), QPointF(28, 28));
    return QIcon(pixmap);
}
}

LessonListScreen::LessonListScreen(AppServices& services, bool navigatedFromSplash, QWidget* parent)
    : LessonListScreen(
          ContentRefreshLink::withDownload(LessonListUseCases::of(services.useCases()), this), navigatedFromSplash, parent)
{
    ContentRefreshLink::attach(*this, ContentRefreshServices::of(services.useCases(), services.database()));
}

LessonListScreen::LessonListScreen(LessonListUseCases useCases, bool navigatedFromSplash, QWidget* parent)
    : QWidget(parent)
    , navigatedFromSplash_(navigatedFromSplash)
    , controller_(std::make_unique<LessonListController>(std::move(useCases)))
{
    setObjectName(QStringLiteral("LessonListScreen"));
    auto* layout = new QVBoxLayout(this);

    appBar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(appBar_);
    search_ = new QLineEdit(appBar_);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setAccessibleName(QStringLiteral("Search"));
    search_->addAction(searchIcon(), QLineEdit::LeadingPosition);
    // Framed in the text colour, so that the field shows as one in the dark themes too.
    search_->setFrame(false);
    auto* searchFrame = new QFrame(appBar_);
    searchFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    searchFrame->setLineWidth(2);
    auto* searchBox = new QHBoxLayout(searchFrame);
    searchBox->setContentsMargins(4, 2, 4, 2);
    searchBox->addWidget(search_);
    // Lesson numbers only: digits, at most three.
    search_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), search_));
    search_->installEventFilter(this);
    // The digits of the keys pressed: an InScript engine would type Devanagari digits instead,
    // which the field does not take.
    refuseInputMethods(*search_);
    courseLanguage_ = new QLabel(appBar_);
    courseLanguage_->setFocusPolicy(Qt::StrongFocus);
    userName_ = new QLabel(appBar_);
    userName_->setFocusPolicy(Qt::StrongFocus);
    moreOptions_ = newMoreOptionsButton(appBar_);
    for (QWidget* box : {static_cast<QWidget*>(search_), static_cast<QWidget*>(courseLanguage_), static_cast<QWidget*>(userName_)})
        showFocusFrame(*box);
    // Every Tab stop of the app bar says what it is when the learner reaches it.
    for (QWidget* stop : {static_cast<QWidget*>(courseLanguage_), static_cast<QWidget*>(userName_), static_cast<QWidget*>(moreOptions_)})
        stop->installEventFilter(this);
    // The course language and the learner's name say themselves when they get the focus.
    voiceAs(*courseLanguage_, ScreenPart::lessonList);
    voiceAs(*userName_, ScreenPart::lessonList);
    bar->addWidget(searchFrame);
    bar->addStretch(1);
    bar->addWidget(courseLanguage_);
    bar->addWidget(userName_);
    bar->addWidget(moreOptions_);
    layout->addWidget(appBar_);

    const Body body = newBody(this, this);
    body_ = body.pages;
    message_ = body.message;
    rows_ = body.rows;
    rows_->setAccessibleName(QStringLiteral("Lessons"));
    // Every row says itself when it gets the focus.
    voiceAs(*rows_, ScreenPart::lessonList);
    // The rows are what the keys are for: the screen's initial control, and where the focus goes
    // back to when the control that had it gave it up (the menu button after its menu).
    setFocusProxy(rows_);
    layout->addWidget(body_, 1);

    layout->addWidget(new LessonListFooter(this));

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("moreOptionsMenu"));
    menu_->installEventFilter(this);
    menu_->setAccessibleName(QStringLiteral("More Options"));
    // The search field, More Options and its menu are read by a screen reader, which a learner
    // may use to reach the menu's entries.
    voiceAs(*appBar_, ScreenPart::lessonListBar);
    voiceAs(*menu_, ScreenPart::lessonListBar);

    connect(search_, &QLineEdit::textEdited, controller_.get(), [this](const QString& text) {
        controller_->filterList(text);
    });
    // Keys the field refuses (a letter, a fourth digit) change nothing on the list: the learner
    // hears that what was left is still there, where a screen reader would echo the key alone.
    connect(search_, &QLineEdit::inputRejected, controller_.get(), [this] { controller_->sayWhatTheSearchLeft(); });
    connect(rows_, &QListWidget::currentRowChanged, controller_.get(), [this](int row) {
        if (row >= 0 && rows_->hasFocus())
            controller_->onRowFocused(row);
    });
    connect(rows_, &QListWidget::itemActivated, controller_.get(), [this](QListWidgetItem* item) {
        controller_->onRowActivated(rows_->row(item));
    });
    connect(moreOptions_, &QToolButton::clicked, this, &LessonListScreen::openMoreOptionsMenu);
    // The menu hides before its choice (if any) runs. Left without a choice (Escape), the focus goes
    // back to the button and the button says so; once the choice has run, the button is done.
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        menuChoiceMade_ = false;
        QTimer::singleShot(0, this, [this] {
            if (!menuChoiceMade_)
                focusMoreOptions();
        });
    });
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) {
        menuChoiceMade_ = true;
        if (moreOptions_->hasFocus())
            focusListQuietly();
        controller_->onPopupMenuItemSelected(action->text());
        // The entry opened a screen over this one: the learner comes back to the menu button.
        backToMoreOptions_ = !isVisible();
    });
    connect(controller_.get(), &LessonListController::stateChanged, this, &LessonListScreen::render);
    connect(controller_.get(), &LessonListController::focusFirstRowRequested, this, [this] {
        if (rows_->count() > 0) {
            rows_->setFocus();
            rows_->setCurrentRow(0);
            controller_->onRowFocused(0);
        }
    });
    if (UserDataUpdateController* userData = UserDataUpdateController::shared()) {
        connect(userData, &UserDataUpdateController::changed, this, [this] {
            controller_->refreshData();
            controller_->reloadUserName();
        });
        userData->fetchUserData();
    }
    render(controller_->state());
}

LessonListScreen::~LessonListScreen() = default;

void LessonListScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_) {
        controller_->refreshData();
        if (std::exchange(backToMoreOptions_, false)) {
            focusMoreOptions();
            return;
        }
        // Back on top: the row the learner left says itself again, as when it took the focus.
        if (body_->currentIndex() == Rows && rows_->currentRow() >= 0)
            controller_->onRowFocused(rows_->currentRow());
        return;
    }
    started_ = true;
    controller_->init();
}

void LessonListScreen::focusMoreOptions()
{
    moreOptions_->setFocus(Qt::OtherFocusReason);
    controller_->announceAppBarControl(LessonListController::AppBarControl::moreOptions);
}

void LessonListScreen::focusListQuietly()
{
    if (rows_->isVisible())
        rows_->setFocus(Qt::OtherFocusReason);
    else
        body_->setFocus(Qt::OtherFocusReason);
}

void LessonListScreen::setCoveredByRefresh(bool covered)
{
    coveredByRefresh_ = covered;
    // Disabled too: Qt's Tab and Shift+Tab reach a hidden control whose parent only is hidden.
    body_->setEnabled(!covered);
    appBar_->setEnabled(!covered);
    body_->setVisible(!covered);
    appBar_->setVisible(controller_->state().isDataReady && !covered);
}

void LessonListScreen::render(const LessonListViewState& state)
{
    // The keys stay with the list body while it changes page ("Loading" in place of the rows during
    // a reload): a focused control that hides hands the focus on as Tab would, to a control that
    // speaks (the search field), and the rows would not get it back.
    const bool bodyHadFocus = rows_->hasFocus() || body_->hasFocus();
    if (bodyHadFocus)
        body_->setFocus(Qt::OtherFocusReason);
    appBar_->setVisible(state.isDataReady && !coveredByRefresh_);
    courseLanguage_->setText(state.courseLanguageName);
    courseLanguage_->setAccessibleName(state.courseLanguageName);
    userName_->setText(state.userName);
    userName_->setAccessibleName(state.userName);
    if (search_->text() != state.searchText)
        search_->setText(state.searchText);

    if (!state.isStarted) {
        body_->setCurrentIndex(Empty);
        return;
    }
    if (state.isReadingLocalData || !state.isDataReady) {
        message_->setText(state.isReadingLocalData ? QStringLiteral("Loading") : QStringLiteral("Something went wrong"));
        body_->setCurrentIndex(Message);
        return;
    }
    if (state.displayedLessons.isEmpty()) {
        message_->setText(!state.searchText.isEmpty() ? QStringLiteral("No Lesson Found")
                : state.loadedLessonCount == 0         ? QStringLiteral("Lesson List is null")
                                                       : QStringLiteral("Loading"));
        body_->setCurrentIndex(Message);
        return;
    }
    const bool firstFill = rows_->count() == 0;
    QSignalBlocker blocker(rows_);
    fillRows(*rows_, state.displayedLessons);
    body_->setCurrentIndex(Rows);
    rows_->setCurrentRow(0);
    blocker.unblock();
    // The first row takes the focus when the list appears, so the first lesson is spoken at once.
    if (firstFill || bodyHadFocus)
        focusRows();
}

void LessonListScreen::focusRows()
{
    if (!rows_->isVisible()) {
        focusRowsWhenShown_ = true;
        return;
    }
    focusRowsWhenShown_ = false;
    rows_->setFocus(Qt::OtherFocusReason);
    if (rows_->count() == 0)
        return;
    if (rows_->currentRow() < 0)
        rows_->setCurrentRow(0);
    controller_->onRowFocused(rows_->currentRow());
}

bool LessonListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == rows_ && event->type() == QEvent::Show && focusRowsWhenShown_)
        focusRows();
    // A chosen entry: the menu hides before its action runs, and Qt gives the focus back to More
    // Options as it hides, which a screen reader would announce over the dialog the entry opens.
    if (watched == menu_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QAction* entry = menu_->activeAction();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && entry && entry->isEnabled() && !entry->isSeparator())
            focusListQuietly();
    }
    if (watched == rows_ && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
        controller_->onRowsLeftWindow();
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == rows_ && reason == Qt::ActiveWindowFocusReason)
            controller_->onRowsBackFromDialog(rows_->currentRow());
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            using Control = LessonListController::AppBarControl;
            const std::optional<Control> control = watched == search_ ? std::optional(Control::search)
                : watched == courseLanguage_                       ? std::optional(Control::courseLanguage)
                : watched == userName_                             ? std::optional(Control::userName)
                : watched == moreOptions_                          ? std::optional(Control::moreOptions)
                                                                   : std::nullopt;
            if (control)
                controller_->announceAppBarControl(*control);
            // Tabbed onto the rows: the row under the cursor says itself, as when it is moved onto.
            if (watched == rows_ && rows_->currentRow() >= 0)
                controller_->onRowFocused(rows_->currentRow());
            else if (watched == rows_ && rows_->count() > 0)
                rows_->setCurrentRow(0); // says itself through currentRowChanged
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == rows_ && key->key() == Qt::Key_Tab) {
            controller_->stopSpeakMoreOptionsButton();
            search_->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (watched == rows_ && key->key() == Qt::Key_Backtab) {
            moreOptions_->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        if (watched == rows_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            controller_->onRowActivated(rows_->currentRow());
            return true;
        }
        if ((watched == search_ || watched == moreOptions_) && key->key() == Qt::Key_Down) {
            rows_->setFocus(Qt::OtherFocusReason);
            if (rows_->count() > 0) {
                rows_->setCurrentRow(0);
                controller_->onRowFocused(0);
            }
            return true;
        }
        if (watched == search_ && key->key() == Qt::Key_Tab) {
            courseLanguage_->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LessonListScreen::openMoreOptionsMenu()
{
    popupMoreOptionsMenu(*menu_, *moreOptions_, controller_->menuEntries());
}
