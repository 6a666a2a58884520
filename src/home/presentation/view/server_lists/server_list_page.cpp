#include "home/presentation/view/server_lists/server_list_page.h"

#include "core/platform/platform.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/escape_goes_back.h"
#include "home/presentation/view/common/screen_reader_roles.h"
#include "home/presentation/view/components/action_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

ServerListPage::ServerListPage(const QString& title, const QString& emptyText, ScreenPart part, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , emptyText_(emptyText)
{
    setObjectName(title);
    voiceAs(*this, part);
    leaveWithEscape(*this);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* back = new ActionButton(QStringLiteral("Back"), [] { Platform::current().navigator->pop(); }, this);
    back->setObjectName(QStringLiteral("back"));
    heading_ = new AnnouncedField(title, 1, this);
    auto* heading = heading_;
    heading->setObjectName(QStringLiteral("title"));
    heading->setTextLook(20, QFont::Bold);
    bar->addWidget(back);
    bar->addWidget(heading, 1);
    layout->addLayout(bar);

    pages_ = new QStackedWidget(this);
    // The moving bar shows the fetch; the line beside it takes the focus as the screen opens (the
    // fetch starts with the screen) and says where the learner is and that the list is on its way:
    // the title, then "Loading". A busy bar's value has an empty range, which leaves a screen
    // reader without words for it. A fast answer takes the focus on before the line is heard: what
    // takes it then says the title too (showState).
    progress_ = new QWidget;
    auto* progressLayout = new QVBoxLayout(progress_);
    progressLayout->addStretch(1);
    auto* progressBar = new QProgressBar(progress_);
    progressBar->setRange(0, 0); // busy
    progressBar->setTextVisible(false);
    progressBar->setFocusPolicy(Qt::NoFocus);
    progressLayout->addWidget(progressBar);
    auto* loading = new AnnouncedField(loadingText, 1, progress_);
    loading->setObjectName(QStringLiteral("loading"));
    loading->setAccessibleName(title);
    readWithDescription(*loading, loadingText);
    progressLayout->addWidget(loading);
    progressLayout->addStretch(1);
    progress_->setFocusProxy(loading);
    message_ = new AnnouncedField(QString(), 2);
    message_->setObjectName(QStringLiteral("message"));
    message_->setTextLook(18, QFont::Bold);
    content_ = new QWidget;
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(new QWidget); // nothing before the first fetch
    pages_->addWidget(progress_);
    messagePage_ = new QWidget;
    auto* messageLayout = new QVBoxLayout(messagePage_);
    messageLayout->addStretch(1);
    messageLayout->addWidget(message_);
    messageLayout->addStretch(1);
    pages_->addWidget(messagePage_);
    pages_->addWidget(content_);
    layout->addWidget(pages_, 1);
    // What the learner hears first while the list is fetched; the rows or the message take over.
    setFocusProxy(progress_);
}

void ServerListPage::showState(bool isLoading, bool isSuccess, bool hasItems, QWidget* focusedWithTitle)
{
    if (isLoading) {
        if (!loaderShown_) {
            loaderShown_ = true;
            pages_->setCurrentWidget(progress_);
        }
        return;
    }
    // The progress has gone: a proxy hidden with it would hold the Tab key on the control that has it.
    setFocusProxy(heading_);
    if (!isSuccess)
        showMessage(failureText, false);
    else if (!hasItems)
        showMessage(emptyText_, true);
    else {
        // Before the page changes: it hands the focus on to the content's first control.
        if (focusedWithTitle)
            sayWhereWithNextFocus(*focusedWithTitle, title_);
        pages_->setCurrentWidget(content_);
        if (focusedWithTitle)
            focusedWithTitle->setFocus();
    }
}

void ServerListPage::focusTitle()
{
    heading_->setFocus();
}

void ServerListPage::setEmptyListAction(QWidget* action)
{
    emptyListAction_ = action;
    auto* layout = static_cast<QVBoxLayout*>(messagePage_->layout());
    layout->insertWidget(layout->indexOf(message_) + 1, action, 0, Qt::AlignHCenter);
    action->hide();
}

void ServerListPage::showMessage(const QString& text, bool withEmptyListAction)
{
    message_->setAnnouncedText(text);
    // Heard as the focus reaches it: the title, then what the line says.
    message_->setAccessibleName(title_);
    readWithDescription(*message_, text);
    if (emptyListAction_)
        emptyListAction_->setVisible(withEmptyListAction);
    pages_->setCurrentWidget(messagePage_);
    message_->setFocus();
}

QString ServerListPage::shownMessage() const
{
    return pages_->currentWidget() == messagePage_ ? message_->announcedText() : QString();
}

bool ServerListPage::isShowingProgress() const
{
    return pages_->currentWidget() == progress_;
}

