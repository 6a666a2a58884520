/*
 * Keeps the learner's progress rows, narrows them by lesson id and speaks focused cells. An answer
 * of the paged list refills the full copy of the rows and shows all of them; a search then picks
 * from that copy, so it finds only rows of pages already loaded. Speech is possible once a fetch
 * has ended, and one timer holds the text that waits.
 */
#include "home/presentation/logic/server_lists/user_lesson_progress_status_list_controller.h"

#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/route_names.h"
#include "core/util/screen_voices.h"
#include "home/domain/usecase/use_cases.h"

UserLessonProgressStatusListController::UserLessonProgressStatusListController(const UseCases& useCases, QObject* parent)
    : QObject(parent)
    , list_(
          [server = useCases.userLessonProgressStatusList](
              const QString& page, const QObject* context, std::function<void(const APIResponse&)> done) {
              server.call(page, context, std::move(done));
          },
          [](const QJsonObject& data) {
              const auto model = UserLessonProgressStatusListModel::fromJson(data);
              return PagedList<UserProgressModel>::Page {model.userProgressTrackings, model.totalCount};
          })
{
    pendingSpeech_ = Platform::current().scheduler->createTimer([this] {
        if (tts_)
            tts_->speak(pendingText_);
    });
    // The list publishes its state before it emits answered, so the rows read here are the new
    // ones. A failed fetch emits no answered and leaves the shown rows as they were.
    connect(&list_, &PagedListNotifier::answered, this, [this] {
        allProgressList_ = list_.state().items.value_or(QList<UserProgressModel> {});
        // The full copy is filled first, so a listener that reacts with an empty query gets the
        // new rows.
        emit searchTextCleared();
        shownProgressList_ = allProgressList_;
        emit shownProgressListChanged();
    });
    // The first fetch to end, even in failure, creates the engine; later ones find it there.
    connect(&list_, &PagedListNotifier::stateChanged, this, [this] {
        if (!list_.state().isLoading && !tts_)
            initializeTts();
    });
    // Called last, so that an answer arriving during the call already finds both connections.
    list_.fetchComplaintStatusListFromServer();
}

UserLessonProgressStatusListController::~UserLessonProgressStatusListController() = default;

void UserLessonProgressStatusListController::initializeTts()
{
    tts_ = ScreenVoices::speechFor(ScreenPart::yourProgress);
    tts_->setLanguage(QStringLiteral("en-US"));
    tts_->setLanguage(CommonFunctionUtil::getForCurrentLanguageTTS(true));
    tts_->setPitch(1.1);
    tts_->setSpeechRate(0.5);
    tts_->setVolume(1.0);
}

void UserLessonProgressStatusListController::filterList(const QString& query)
{
    if (query.isEmpty()) {
        shownProgressList_ = allProgressList_;
    } else {
        shownProgressList_.clear();
        const QString wanted = query.toLower();
        // The whole id must match: "1" keeps lesson 1 but not lesson 12.
        for (const UserProgressModel& row : std::as_const(allProgressList_))
            if (QString::number(row.lessonId) == wanted)
                shownProgressList_.append(row);
    }
    emit shownProgressListChanged();
}

void UserLessonProgressStatusListController::speakAfter(int ms, const QString& text)
{
    // Before the first answer there is no engine yet, and a cell says nothing. A screen reader
    // reads the table itself.
    if (!tts_ || !ScreenVoices::programSays(ScreenPart::yourProgress))
        return;
    tts_->stop();
    // Stopping the timer too drops a cell left within its 100 ms, which would otherwise talk over
    // the new one.
    pendingSpeech_->stop();
    if (ms == 0) {
        tts_->speak(text);
        return;
    }
    pendingText_ = text;
    pendingSpeech_->start(ms);
}

void UserLessonProgressStatusListController::speakCell(const QString& text)
{
    speakAfter(100, text);
}

void UserLessonProgressStatusListController::speakShowOption()
{
    speakAfter(0, QStringLiteral("Show Attempt details option"));
}

void UserLessonProgressStatusListController::openAttemptDetails(int row)
{
    // The row counts within the shown rows: after a search that kept one row, only 0 is valid.
    if (row < 0 || row >= shownProgressList_.size())
        return;
    Platform::current().navigator->push(Routes::userLessonProgressDetails(shownProgressList_.at(row).lessonId));
}

QString UserLessonProgressStatusListController::lastUpdatedText(const QDateTime& time)
{
    const QDate day = time.date();
    return QStringLiteral("%1/%2/%3 ").arg(day.day()).arg(day.month()).arg(day.year())
        + CommonFunctionUtil::formatDateTime12Hour(time);
}
