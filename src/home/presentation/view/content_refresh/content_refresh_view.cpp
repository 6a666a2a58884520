#include "home/presentation/view/content_refresh/content_refresh_view.h"

#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/downloading_dialog.h"
#include "home/presentation/view/common/screen_reader_roles.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString mediaWaitText = QStringLiteral("Please wait while downloading the media content. This may take 4 to 5 minutes");

} // namespace

ContentRefreshView::ContentRefreshView(QWidget* parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ContentRefreshView"));
    voiceAs(*this, ScreenPart::contentRefresh);
    layout_->setAlignment(Qt::AlignCenter);
    render({}, {}, false);
}

ContentRefreshView::ContentRefreshView(ContentRefreshController& controller, QWidget* parent)
    : ContentRefreshView(parent)
{
    const auto draw = [this, &controller](bool newPhase) { render(controller.state(), controller.fractions(), newPhase); };
    connect(&controller, &ContentRefreshController::stateChanged, this, [draw] { draw(true); });
    connect(&controller, &ContentRefreshController::fractionsChanged, this, [draw] { draw(false); });
    draw(false);
}

bool ContentRefreshView::showsSomething(const FetchDataFromServerState& state)
{
    return state.isStarted && !state.isDataReady;
}

void ContentRefreshView::clearContent(QWidget* kept)
{
    for (const QPointer<QWidget>& widget : std::exchange(content_, {}))
        if (widget && widget == kept) {
            content_.append(widget);
        } else if (widget) {
            layout_->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
    focusFirst_ = kept;
    progressBox_ = nullptr;
    shownFraction_ = nullptr;
    tryAgain_ = nullptr;
    retry_ = nullptr;
    onEnter_ = nullptr;
}

void ContentRefreshView::watchFocus(QWidget* widget)
{
    widget->installEventFilter(this);
}

bool ContentRefreshView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Only the learner's own move: a new phase that takes the focus is spoken by the refresh.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason)
            emit keysCameBack();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            if (auto* field = qobject_cast<AnnouncedField*>(watched))
                emit controlFocused(field->announcedText());
            else if (auto* button = qobject_cast<QPushButton*>(watched))
                emit controlFocused(button->text() + QStringLiteral(" button"));
            else if (auto* control = qobject_cast<QWidget*>(watched))
                emit controlFocused(control->accessibleName());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ContentRefreshView::keyPressEvent(QKeyEvent* event)
{
    // The texts of a failure view pass Enter and Escape on to here.
    if (onEnter_ && !event->isAutoRepeat()) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            emit(this->*onEnter_)();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            emit backRequested();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void ContentRefreshView::addButton(QPushButton* button)
{
    layout_->addWidget(button, 0, Qt::AlignHCenter);
    button->show();
    content_.append(button);
    watchFocus(button);
}

void ContentRefreshView::addFailureView(const QString& text, const QString& advice, const QString& keys,
    const QString& buttonText, const char* buttonName, void (ContentRefreshView::*pressed)())
{
    addText(text);
    // What a screen reader says as the failure takes the focus: all the view says.
    readWithDescription(*focusFirst_, advice.trimmed() + QStringLiteral(". ") + keys);
    addText(advice);
    addText(keys, 2);
    auto* button = new QPushButton(buttonText, this);
    button->setObjectName(QLatin1String(buttonName));
    connect(button, &QPushButton::clicked, this, pressed);
    addButton(button);
    onEnter_ = pressed;
    if (pressed == &ContentRefreshView::retryRequested)
        retry_ = button;
    else if (pressed == &ContentRefreshView::tryAgainRequested)
        tryAgain_ = button;
}

void ContentRefreshView::addText(const QString& text, int maxLines)
{
    auto* field = new AnnouncedField(text, maxLines, this);
    field->setTextAlignment(Qt::AlignHCenter);
    layout_->addWidget(field);
    field->show();
    content_.append(field);
    watchFocus(field);
    if (!focusFirst_)
        focusFirst_ = field;
}

void ContentRefreshView::addProgressBox(
    const QString& message, const ContentRefreshFractions* fractions, double ContentRefreshFractions::*shown)
{
    const bool withShare = fractions && shown;
    auto* box = new DownloadingDialog(message, withShare ? std::optional<double>(fractions->*shown) : std::nullopt, false, this);
    if (withShare) {
        progressBox_ = box;
        shownFraction_ = shown;
    }
    layout_->addWidget(box, 0, Qt::AlignHCenter);
    box->show();
    content_.append(box);
    for (auto* field : box->findChildren<AnnouncedField*>())
        watchFocus(field);
    if (!focusFirst_)
        focusFirst_ = box;
}

void ContentRefreshView::addSpinner()
{
    auto* spinner = new QProgressBar(this);
    spinner->setObjectName(QStringLiteral("spinner"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setAccessibleName(QStringLiteral("Loading"));
    // The phase's one control: it takes the focus, so a screen reader says where the learner is
    // (the view itself, which had it, is nameless).
    spinner->setFocusPolicy(Qt::StrongFocus);
    readAsLabel(*spinner);
    layout_->addWidget(spinner, 0, Qt::AlignHCenter);
    spinner->show();
    content_.append(spinner);
    watchFocus(spinner);
    if (!focusFirst_)
        focusFirst_ = spinner;
}

void ContentRefreshView::render(const FetchDataFromServerState& s, const ContentRefreshFractions& f, bool newPhase)
{
    // Within a phase only the bar moves: the controls stay, and with them the focus and what a
    // screen reader has said (a new control at each step would be announced again at each step).
    if (!newPhase && !content_.isEmpty()) {
        if (progressBox_)
            progressBox_->setProgress(f.*shownFraction_);
        return;
    }
    const bool hadFocus = hasFocus() || isAncestorOf(QApplication::focusWidget());
    // From the media's address to its download the learner waits for the same thing: the note
    // stays, with the focus where it was, and is not read a second time; only the box below it changes.
    const bool mediaPhase = s.isFetchingMediaUrl || s.isDownloadingZipFile;
    QWidget* kept = mediaPhase && mediaNote_ && content_.contains(mediaNote_) ? mediaNote_.data() : nullptr;
    const bool keptFocus = kept && kept->hasFocus();
    // A focused control that hides hands the focus on as Tab would, to whatever control comes next
    // on the screen (one that speaks, like a search field, or the lessons out of sight). While its
    // phases change, the view keeps the keys itself.
    if (hadFocus && !keptFocus)
        setFocus(Qt::OtherFocusReason);
    clearContent(kept);
    if (!showsSomething(s))
        return;
    if (s.isFetchingLessonData) {
        addProgressBox(QStringLiteral("Downloading Data"));
    } else if (s.isSavingLessonData) {
        addProgressBox(QStringLiteral("Saving Data"), &f, &ContentRefreshFractions::saveLessonProgress);
    } else if (s.isFetchingOtherMasterData) {
        addProgressBox(QStringLiteral("Processing Data"));
    } else if (s.isSavingOtherMasterData) {
        addProgressBox(QStringLiteral("Processing Data"), &f, &ContentRefreshFractions::saveOtherMasterProgress);
    } else if (s.isWipingOldData || s.isReadingLocalData) {
        addSpinner();
    } else if (s.isFetchingMediaUrl) {
        addMediaNote();
        addProgressBox(QStringLiteral("Downloading Media Content"));
    } else if (s.isDownloadingZipFile) {
        addMediaNote();
        addProgressBox(QStringLiteral("Preparing media"), &f, &ContentRefreshFractions::downloadProgress);
    } else if (s.hasZipFileError) {
        addFailureView(ContentRefreshController::failureTextOf(s, ContentRefreshController::zipErrorText),
            ContentRefreshController::tryAgainText, ContentRefreshController::failureKeysText, QStringLiteral("Try Again"), "tryAgain",
            &ContentRefreshView::tryAgainRequested);
    } else if (s.hasDamagedStore) {
        addFailureView(ContentRefreshController::damagedStoreText, ContentRefreshController::restartText,
            ContentRefreshController::damagedStoreKeysText, QStringLiteral("Close Korumbela"), "close",
            &ContentRefreshView::closeRequested);
    } else if (s.isReadingOfflineFile) {
        addText(QStringLiteral("Please wait, Reading data is in progress"));
    } else if (s.isExtractingZipFile) {
        addProgressBox(QStringLiteral("Extracting Media"));
    } else {
        // Restarting would not help: the learner tries again from here, or goes back to the lessons.
        addFailureView(ContentRefreshController::failureTextOf(s, ContentRefreshController::failedText),
            ContentRefreshController::tryAgainText, ContentRefreshController::failureKeysText, QStringLiteral("Retry"), "retry",
            &ContentRefreshView::retryRequested);
    }
    // A new phase takes the focus, so a screen reader announces it; a moving bar leaves it where it
    // is. The first phase takes it before the view is shown in place of the rows.
    const bool onScreen = parentWidget() ? parentWidget()->isVisible() : isVisible();
    if (focusFirst_ && (newPhase || hadFocus) && onScreen && !keptFocus)
        focusFirst_->setFocus(Qt::OtherFocusReason);
}

void ContentRefreshView::addMediaNote()
{
    if (mediaNote_ && content_.contains(mediaNote_))
        return;
    addText(mediaWaitText, 2);
    mediaNote_ = content_.constLast();
}

void ContentRefreshView::takeFocus()
{
    if (focusFirst_)
        focusFirst_->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

QStringList ContentRefreshView::shownTexts() const
{
    QStringList texts;
    for (const QPointer<QWidget>& widget : content_) {
        if (!widget)
            continue;
        if (auto* field = qobject_cast<AnnouncedField*>(widget.data()))
            texts << field->announcedText();
        for (auto* inner : widget->findChildren<AnnouncedField*>())
            texts << inner->announcedText();
        if (auto* button = qobject_cast<QPushButton*>(widget.data()))
            texts << button->text();
    }
    return texts;
}
