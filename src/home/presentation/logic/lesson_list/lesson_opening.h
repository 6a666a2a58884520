#pragma once

#include "core/database/tables/all_tables.h"
#include "core/platform/audio_player.h"
#include "core/platform/navigator.h"
#include "core/platform/speech_engine.h"
#include "core/util/screen_voices.h"
#include "core/util/enum_values.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

struct LessonListUseCases;

// What the lesson list and the games and tests list share: speaking a row, telling a game lesson
// and opening its game, and loading a lesson's sub-lessons.

// The lesson's title line: its number, ". " and its name.
QString lessonTitleLine(const LessonTableData& row);

// The voice of a lesson list's rows: a lesson's recorded name (row 0: followed by the press-Enter
// prompt), or its title line spoken when there is no recording.
class LessonNameSpeech final : public QObject {
    Q_OBJECT
public:
    // The voice of the list's own texts, which are English.
    static inline const QString uiLanguage = QStringLiteral("en-US");

    // The rows are those of that part (the lesson list, the games and tests list).
    explicit LessonNameSpeech(ScreenPart rows, QObject* parent = nullptr);
    ~LessonNameSpeech() override;

    // The list's speech settings: the course language's voice, pitch 1.1, rate 0.5, full volume.
    void setUp();
    void speak(int index, const QString& text, const QString& nameAudio);
    // One of the list's own texts (a control that took the focus, a message shown in place of the
    // rows), in English whatever the course language, with the priority of the part it belongs to
    // (the rows' when none is given); what sounded before stops. The course language's voice is set
    // again for the rows.
    void speakUiText(const QString& text, std::optional<ScreenPart> part = std::nullopt);
    // Stops the speech and, when it plays, the name recording.
    void stop();
    void stopSpeech();
    // Releases the player: nothing of the list sounds afterwards.
    void dispose();
    bool isReleased() const;
    SpeechEngine& tts() { return *tts_; }

private:
    void speakText(const QString& text);

    const ScreenPart rows_;
    std::unique_ptr<SpeechEngine> tts_;
    std::unique_ptr<AudioPlayer> player_;
    quint64 generation_ = 0;
};

// A lesson that is a game: its first game row and, when the first difficulty row names one, the
// game type that opens.
struct GameLesson {
    OtherMasterGamesTableData game;
    std::optional<GameType> type;
};

// The lesson's game when its number is a game's number (the rows found are logged); none for any
// other lesson.
std::optional<GameLesson> findGameLesson(const LessonListUseCases& useCases, const LessonTableData& row);

// Pushes the game type's screen for the game.
void pushGameScreen(GameType type, const OtherMasterGamesTableData& game, const QObject* context = nullptr,
    ResultHandler onResult = {});

// Reads a lesson's sub-lessons into Constants::subLessonList and its resume sub-lesson into
// Constants::currentSubLessonIndex. False when there are none, when a read is already running
// (`busy`) or when the read fails (logged with exceptionLog in front of the error).
bool loadSubLessonsOfLesson(const LessonListUseCases& useCases, const QString& courseLanguage,
    const QString& lessonId, bool& busy, const QString& exceptionLog);
