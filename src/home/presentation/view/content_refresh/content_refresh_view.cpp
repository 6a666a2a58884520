#include "home/presentation/view/content_refresh/content_refresh_view.h"

#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/downloading_dialog.h"

#include <QApplication>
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

void ContentRefreshView::clearContent()
{
    for (const QPointer<QWidget>& widget : std::exchange(content_, {}))
        if (widget) {
            layout_->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
    focusFirst_ = nullptr;
    tryAgain_ = nullptr;
}

void ContentRefreshView::addText(const QString& text, int maxLines)
{
    auto* field = new AnnouncedField(text, maxLines, this);
    field->setTextAlignment(Qt::AlignHCenter);
    layout_->addWidget(field);
    field->show();
    content_.append(field);
    if (!focusFirst_)
        focusFirst_ = field;
}

void ContentRefreshView::addProgressBox(const QString& message, std::optional<double> progress)
{
    auto* box = new DownloadingDialog(message, progress, false, this);
    layout_->addWidget(box, 0, Qt::AlignHCenter);
    box->show();
    content_.append(box);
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
    layout_->addWidget(spinner, 0, Qt::AlignHCenter);
    spinner->show();
    content_.append(spinner);
}

void ContentRefreshView::render(const FetchDataFromServerState& s, const ContentRefreshFractions& f, bool newPhase)
{
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    clearContent();
    setVisible(showsSomething(s));
    if (!showsSomething(s))
        return;
    if (s.isFetchingLessonData) {
        addProgressBox(QStringLiteral("Downloading Data"), std::nullopt);
    } else if (s.isSavingLessonData) {
        addProgressBox(QStringLiteral("Saving Data"), f.saveLessonProgress);
    } else if (s.isFetchingOtherMasterData) {
        addProgressBox(QStringLiteral("Processing Data"), std::nullopt);
    } else if (s.isSavingOtherMasterData) {
        addProgressBox(QStringLiteral("Processing Data"), f.saveOtherMasterProgress);
    } else if (s.isWipingOldData || s.isReadingLocalData) {
        addSpinner();
    } else if (s.isFetchingMediaUrl) {
        addText(mediaWaitText, 2);
        addProgressBox(QStringLiteral("Downloading Media Content"), std::nullopt);
    } else if (s.isDownloadingZipFile) {
        addText(mediaWaitText, 2);
        addProgressBox(QStringLiteral("Preparing media"), f.downloadProgress);
    } else if (s.hasZipFileError) {
        addText(QStringLiteral("Something went wrong with zip file"));
        addText(QStringLiteral(" Please try again"));
        tryAgain_ = new QPushButton(QStringLiteral("Try Again"), this);
        tryAgain_->setObjectName(QStringLiteral("tryAgain"));
        connect(tryAgain_, &QPushButton::clicked, this, &ContentRefreshView::tryAgainRequested);
        layout_->addWidget(tryAgain_, 0, Qt::AlignHCenter);
        tryAgain_->show();
        content_.append(tryAgain_);
    } else if (s.isReadingOfflineFile) {
        addText(QStringLiteral("Please wait, Reading data is in progress"));
    } else if (s.isExtractingZipFile) {
        addProgressBox(QStringLiteral("Extracting Media"), std::nullopt);
    } else {
        addText(QStringLiteral("Something went wrong"));
        addText(QStringLiteral(" Please restart the application"));
    }
    // A new phase takes the focus, so a screen reader announces it; a moving bar leaves it where it is.
    if (focusFirst_ && (newPhase || hadFocus) && isVisible())
        focusFirst_->setFocus(Qt::OtherFocusReason);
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
