#pragma once

#include "core/platform/scheduler.h"
#include "core/platform/speech_engine.h"
#include "home/data/model/server_list_models.h"
#include "home/presentation/logic/server_lists/paged_list.h"

#include <QDateTime>

#include <memory>

struct UseCases;

// "Your Progress": the learner's lesson records as the server keeps them, ten a page, a search by
// lesson id, and cells that speak their own text when they get the focus while no screen reader
// reads the table.
class UserLessonProgressStatusListController : public QObject {
    Q_OBJECT
public:
    UserLessonProgressStatusListController(const UseCases& useCases, QObject* parent = nullptr);
    ~UserLessonProgressStatusListController() override;

    PagedList<UserProgressModel>& list() { return list_; }
    // The rows the table shows: all loaded rows, or those the search kept.
    const QList<UserProgressModel>& shownProgressList() const { return shownProgressList_; }

    // The rows whose lesson id (not the number shown) is the query; all rows for an empty query.
    void filterList(const QString& query);

    // A cell that got the focus: the speech stops and its text is spoken 100 ms later (nothing
    // while a screen reader reads the table).
    void speakCell(const QString& text);
    // The Show cell speaks at once.
    void speakShowOption();
    // The attempts of a shown row, on a screen above this one.
    void openAttemptDetails(int row);

    // Day/month/year and the 12-hour time, without leading zeros: "5/3/2024 9:07 PM".
    static QString lastUpdatedText(const QDateTime& time);

signals:
    void shownProgressListChanged();
    // The search field is emptied by every answer of the server.
    void searchTextCleared();

private:
    void initializeTts();
    void speakAfter(int ms, const QString& text);

    PagedList<UserProgressModel> list_;
    QList<UserProgressModel> allProgressList_;
    QList<UserProgressModel> shownProgressList_;
    std::unique_ptr<SpeechEngine> tts_;
    // A cell's speech waiting for its 100 ms; a newer focus replaces it.
    std::unique_ptr<Timer> pendingSpeech_;
    QString pendingText_;
};
