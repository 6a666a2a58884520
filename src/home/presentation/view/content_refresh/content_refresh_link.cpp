#include "home/presentation/view/content_refresh/content_refresh_link.h"

#include "core/platform/platform.h"
#include "core/resource/audios.h"
#include "core/util/constant.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/view/content_refresh/content_refresh_view.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"

#include <QBoxLayout>
#include <QApplication>
#include <QListWidget>

ContentRefreshLink::ContentRefreshLink(LessonListScreen& screen, ContentRefreshServices services)
    : QObject(&screen)
    , screen_(screen)
    , controller_(new ContentRefreshController(std::move(services), this))
    , view_(new ContentRefreshView(*controller_, &screen))
{
    setObjectName(QStringLiteral("ContentRefreshLink"));
    // In place of the list area, the page stack that holds the rows.
    if (auto* column = qobject_cast<QBoxLayout*>(screen.layout())) {
        QWidget* listArea = screen.rows().parentWidget();
        const int at = listArea ? column->indexOf(listArea) : -1;
        column->insertWidget(at < 0 ? column->count() : at + 1, view_, 1);
    }
    view_->hide();

    LessonListController& lessonList = screen.controller();
    lessonList.refreshContent = [this](const QString& courseLanguage) { controller_->fetchDataEitherOnlineOrOffline(courseLanguage); };
    lessonList.importContentArchive = [this] { controller_->syncDataOffline(); };

    // The list stays out of sight until the refresh has its lessons: between two phases it would
    // come and go, and take and drop the keys each time.
    connect(controller_, &ContentRefreshController::stateChanged, this, [this](const FetchDataFromServerState& state) {
        showListArea(ContentRefreshView::showsSomething(state) || (controller_->isRunning() && !state.isDataReady));
    });
    connect(controller_, &ContentRefreshController::finished, this, [this](const QString& courseLanguage, bool success) {
        if (success)
            screen_.controller().selectModeForDownloadingLessonData(courseLanguage);
    });
    connect(view_, &ContentRefreshView::tryAgainRequested, this, [this] {
        controller_->clear();
        if (const auto courseLanguage = LocalSfStorage().getCurrentCourseLanguage())
            screen_.controller().selectModeForDownloadingLessonData(*courseLanguage);
    });
    connect(view_, &ContentRefreshView::retryRequested, controller_, [this] { controller_->retry(); });
    // The next start sets the damaged file aside and makes a new one.
    connect(view_, &ContentRefreshView::closeRequested, this, [] {
        Platform::current().window->close(QStringLiteral("Closed to set the damaged database file aside"));
    });
    // Back to the lessons that are there: the content before the refresh is kept whole.
    connect(view_, &ContentRefreshView::backRequested, this, [this] {
        controller_->clear();
        if (const auto courseLanguage = LocalSfStorage().getCurrentCourseLanguage())
            screen_.controller().showLocalLessons(*courseLanguage);
    });
    connect(view_, &ContentRefreshView::controlFocused, controller_, [this](const QString& text) { controller_->announce(text); });
    connect(view_, &ContentRefreshView::keysCameBack, controller_, &ContentRefreshController::keysCameBack);
    // Lessons loaded by the list itself replace an earlier failure view. When they are of a course
    // language whose shared lists are not loaded yet (the start, a change of course language), the
    // lists are loaded as after a refresh.
    connect(&lessonList, &LessonListController::stateChanged, this, [this](const LessonListViewState& state) {
        if (!state.isDataReady || controller_->isRunning())
            return;
        controller_->clear();
        const auto courseLanguage = LocalSfStorage().getCurrentCourseLanguage();
        if (courseLanguage && Audios::courseLanguage != *courseLanguage && !Constants::listOfLessonTableData.isEmpty())
            controller_->loadSharedListsForLocalLessons(*courseLanguage, Constants::listOfLessonTableData);
    });
}

ContentRefreshLink& ContentRefreshLink::attach(LessonListScreen& screen, ContentRefreshServices services)
{
    return *new ContentRefreshLink(screen, std::move(services));
}

ContentRefreshLink* ContentRefreshLink::of(const LessonListScreen& screen)
{
    return screen.findChild<ContentRefreshLink*>(QStringLiteral("ContentRefreshLink"), Qt::FindDirectChildrenOnly);
}

LessonListUseCases ContentRefreshLink::withDownload(LessonListUseCases useCases, LessonListScreen* screen)
{
    useCases.downloadContent = [screen](const QString& courseLanguage) {
        if (ContentRefreshLink* link = of(*screen))
            link->controller().fetchDataEitherOnlineOrOffline(courseLanguage);
    };
    return useCases;
}

void ContentRefreshLink::showListArea(bool refreshShown)
{
    const bool refreshStarts = refreshShown && !view_->isVisible();
    const bool refreshEnds = !refreshShown && view_->isVisible();
    if (refreshStarts) {
        // The refresh is the screen's state: it takes the keys from wherever they were on the screen
        // (a dialog over it gives them to it as it closes), so a screen reader reads it at once, and
        // then the rows and the app bar go from under it.
        view_->setVisible(true);
        view_->takeFocus();
        screen_.setCoveredByRefresh(true);
        screen_.controller().dropPendingSpeech();
        return;
    }
    if (!refreshEnds)
        return;
    screen_.setCoveredByRefresh(false);
    // The refresh's last line ("100 %") is heard to its end before the row.
    screen_.controller().followLineOf(controller_->voice());
    // The learner was on the refresh: the keys go back to the rows, which say where they are,
    // after a first download, a failure and its retry, or a change of course language alike.
    // Before the refresh hides, which would hand them on to the next control as Tab does.
    if (screen_.isVisible() && !QApplication::activeModalWidget())
        screen_.focusRows();
    view_->setVisible(false);
}
