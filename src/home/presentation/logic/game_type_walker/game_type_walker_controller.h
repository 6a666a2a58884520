#pragma once

#include "core/database/tables/sub_task_table.h"
#include "core/database/tables/task_table.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AudioPlayer;
class LessonContinuation;
class SoundDesk;
struct UseCases;

// What a walker screen draws. task is set only when a task's instructions start; the further
// sub-tasks of the same task show without it.
struct WalkerViewState {
    bool isInitialised = false;
    bool isLoading = false;
    bool isSuccess = false;
    std::optional<TaskTableData> task = {};
    std::optional<SubTaskTableData> subTask = {};
};

// The plain screens named after the game difficulty types: they walk through the tasks and
// sub-tasks of the current sub-lesson with a "next" button, playing (or speaking) each task's
// instruction 300 ms after it shows and then its first sub-task's. After the last sub-task the
// progress is saved and the next sub-lesson is welcomed, or the screen closes after the last one.
// The four differ only in their title and in the word puzzle's two progress rows.
class GameTypeWalkerController final : public QObject {
    Q_OBJECT
public:
    enum class Kind { characterFalling, characterInput, wordInput, wordPuzzle };
    static constexpr int taskAudioDelayMs = 300;

    GameTypeWalkerController(Kind kind, const UseCases& useCases, QObject* parent = nullptr);
    ~GameTypeWalkerController() override;

    static QString titleOf(Kind kind);
    // Loads the current sub-lesson and starts the first task's instructions.
    void init();
    bool fetchTaskAndSubTaskData(const QString& subLessonId);
    void onClickOfNext();
    void disposeAudioObject();

    Kind kind() const { return kind_; }
    const WalkerViewState& viewState() const { return viewState_; }
    int taskIndex() const { return taskIndex_; }
    int subTaskIndex() const { return subTaskIndex_; }

signals:
    void viewStateChanged();

private:
    void publish(WalkerViewState state);
    void playTaskAndSubTaskAudio();
    void playTaskAudio();
    void playSubTaskAudio();
    void playTextToSpeech(AudioPlayer* player, const QString& text, std::function<void()> onDone = {});
    void finishSubLesson();

    const Kind kind_;
    const UseCases& useCases_;
    SoundDesk* sound_; // a child
    // What the walker does next (a child): the sub-task instruction after the task's.
    LessonContinuation* continuation_;
    AudioPlayer* taskAudioPlayer_;
    AudioPlayer* subTaskAudioPlayer_;
    WalkerViewState viewState_;
    QList<TaskTableData> taskList_;
    QHash<QString, QList<SubTaskTableData>> subTaskMap_;
    int taskIndex_ = 0;
    int subTaskIndex_ = 0;
};
