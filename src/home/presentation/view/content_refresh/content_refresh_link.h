#pragma once

#include "home/presentation/logic/content_refresh/content_refresh_controller.h"
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"

#include <QObject>

class ContentRefreshView;
class LessonListScreen;

// Gives a lesson list screen its content refresh: the lesson list's hooks (a course language
// without lessons, "Refresh Content", the archive import) start the one refresh controller, its
// view takes the list area while it runs, and the lesson list is loaded again when it succeeds.
class ContentRefreshLink final : public QObject {
    Q_OBJECT
public:
    // Owned by the screen. The screen's controller gets the menu hooks here; the download hook
    // must already be in its use cases (withDownload).
    static ContentRefreshLink& attach(LessonListScreen& screen, ContentRefreshServices services);
    // The link of a screen, or null.
    static ContentRefreshLink* of(const LessonListScreen& screen);
    // The use cases with the download hook bound to the refresh that will be attached to the screen.
    static LessonListUseCases withDownload(LessonListUseCases useCases, LessonListScreen* screen);

    ContentRefreshController& controller() const { return *controller_; }
    ContentRefreshView& view() const { return *view_; }

private:
    ContentRefreshLink(LessonListScreen& screen, ContentRefreshServices services);
    void showListArea(bool refreshShown);

    LessonListScreen& screen_;
    ContentRefreshController* controller_;
    ContentRefreshView* view_;
};
