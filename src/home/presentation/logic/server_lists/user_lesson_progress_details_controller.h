#pragma once

#include "home/data/model/server_list_models.h"
#include "home/presentation/logic/server_lists/paged_list.h"

struct UseCases;

// The attempts the server keeps of one lesson, fetched once.
class UserLessonProgressDetailsController : public QObject {
    Q_OBJECT
public:
    using State = ServerListState<UserProgressModel>;
    enum class StatusColour { blue, green, grey };

    UserLessonProgressDetailsController(const QString& lessonId, const UseCases& useCases, QObject* parent = nullptr);

    const State& state() const { return state_; }
    void fetchComplaintStatusListFromServer();

    // "In Progress" only for exactly "in_progress"; every other status reads "Completed".
    static QString statusText(const QString& status);
    // Blue in progress, green completed, grey otherwise (compared in lower case).
    static StatusColour getButtonTextColor(const QString& status);

signals:
    void stateChanged();

private:
    void publish(State state);

    const QString lessonId_;
    const UseCases& useCases_;
    State state_;
};
