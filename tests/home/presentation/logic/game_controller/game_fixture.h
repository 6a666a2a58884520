#pragma once

// A game of the English course taught in Marathi over its own rows ("gx"): instructions spoken
// (no recordings), steps spoken, the game's sounds written as small files that play until
// runOutTheClock() ends them, the fall on the fake clock. Keys go through the keyboard hub as on screen: the
// field moves its cursor on the key-down, the engine hears the key-up.

#include "core/platform/animation.h"
#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "core/resource/audios.h"
#include "core/util/constant.h"
#include "home/presentation/logic/game_controller/game_controller.h"
#include "support/fake_animation.h"
#include "support/qt_printers.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

class GameTest : public SeededCourseTest {
protected:
    static inline const QString course = QStringLiteral("EN_MR");

    GameTest()
        : previousAudiosLanguage_(std::exchange(Audios::courseLanguage, course))
    {
        local.setCourseLanguage(course);
        const QList<std::pair<QString, QString>> sounds {
            {QStringLiteral("fallingtextstart"), QStringLiteral("clock.mp3")},
            {QStringLiteral("fallingtextend"), QStringLiteral("fallen.mp3")},
            {QStringLiteral("fallingtextcorrectinput"), QStringLiteral("relief.mp3")},
            {QStringLiteral("lessonrestart"), QStringLiteral("timeout.mp3")},
            {QStringLiteral("appreciation"), QStringLiteral("right.mp3")},
            {QStringLiteral("warning"), QStringLiteral("wrong.mp3")},
        };
        Constants::otherMasterSoundConfigurationTableData.clear();
        for (const auto& [intent, file] : sounds) {
            OtherMasterSoundConfigurationTableData row;
            row.intent = intent;
            row.sound_file = file;
            Constants::otherMasterSoundConfigurationTableData << row;
            writeFile(Platform::current().folders->applicationSupport() + Audios::soundConfigurationAudiosPath(), file);
        }
        fake().audio.playDurationMs = -1;
    }
    ~GameTest() override
    {
        fake().scheduler.stepObserver = {};
        // The engine goes first: it ends everything it started.
        controller.reset();
        Constants::otherMasterSoundConfigurationTableData.clear();
        Audios::courseLanguage = previousAudiosLanguage_;
    }

    // The game's rows: its instructions in order, and per level the expected inputs of its steps
    // (a step's text is "Step <n>: <expected>"). Instructions and steps are spoken unless a
    // recording is named for them: one for every instruction ("%1" in its name is the
    // instruction's number), one for every step.
    void addGame(const QStringList& instructions, const QList<QStringList>& levels,
        const QString& instructionAudio = QStringLiteral("null"), const QString& stepAudio = QStringLiteral("null"))
    {
        for (int i = 0; i < instructions.size(); ++i) {
            db().insert(db().otherMasterGamesGameInstructionTable(), OtherMasterGamesGameInstructionTableCompanion {
                .serverId = gameId + QStringLiteral("-i") + QString::number(i), .number = QString::number(i + 1),
                .instruction = instructions.at(i), .instructionAudio = QString(instructionAudio).replace(QStringLiteral("%1"), QString::number(i + 1)),
                .audio = QStringLiteral("null"), .gameId = gameId,
                .instructionType = QStringLiteral("DifficultyTypeName.TEXT"), .courseLanguageId = course,
            });
        }
        int stepNumber = 0;
        for (int l = 0; l < levels.size(); ++l) {
            const QString levelId = gameId + QStringLiteral("-l") + QString::number(l);
            db().insert(db().otherMasterGamesLevelsTable(), OtherMasterGamesLevelsTableCompanion {
                .serverId = levelId, .number = QString::number(l + 1), .instruction = QStringLiteral("Level"),
                .instructionAudio = QStringLiteral("null"), .gameId = gameId, .levelId = levelId,
                .courseLanguageId = course,
            });
            for (int s = 0; s < levels.at(l).size(); ++s) {
                ++stepNumber;
                db().insert(db().otherMasterGamesLevelsStepsTable(), OtherMasterGamesLevelsStepsTableCompanion {
                    .serverId = gameId + QStringLiteral("-s") + QString::number(stepNumber), .number = s + 1,
                    .instruction = stepText(stepNumber, levels.at(l).at(s)), .instructionAudio = stepAudio,
                    .expectedInput = levels.at(l).at(s), .image = QStringLiteral("null"), .gameId = gameId,
                    .levelId = levelId, .courseLanguageId = course,
                });
            }
        }
    }
    static QString stepText(int number, const QString& expected)
    {
        return QStringLiteral("Step %1: %2").arg(number).arg(expected);
    }

    // The engine as the screen makes it: details loaded, START focused when the instructions end.
    void start(GameType type)
    {
        controller = std::make_unique<GameController>(local.useCases(), type, gameId, QStringLiteral("Game X"),
            QStringLiteral("4"), animations);
        QObject::connect(controller.get(), &GameController::startButtonFocusRequested, controller.get(),
            [this] { controller->onStartButtonFocus(); });
        ASSERT_TRUE(controller->fetchGameDetails());
        controller->init();
    }
    // Instructions spoken out (one second each) and START pressed with Enter.
    void startSteps(GameType type, const QList<QStringList>& levels)
    {
        addGame({QStringLiteral("Catch the letters")}, levels);
        start(type);
        advance(1000 + 1000);
        release(LogicalKeys::enter);
        fake().transcript.clear();
    }

    void advance(qint64 ms) { fake().scheduler.advance(ms); }
    // Every sound playing reaches its end: the clock with it.
    void runOutTheClock() { fake().audio.completeAll(); }
    void release(quint64 key, const QString& label = {}, bool shift = false, bool control = false)
    {
        KeyboardHub& hub = *Platform::current().keyboard;
        const KeyEvent down {KeyEvent::Type::Down, key, 0, label, shift, control};
        hub.dispatch(down);
        if (controller)
            controller->answerField().applyKeyDown(down);
        hub.dispatch(KeyEvent {KeyEvent::Type::Up, key, 0, label, shift, control});
    }
    // Each character typed 100 ms after the one before (an upper-case letter with Shift).
    void type(const QString& text)
    {
        for (const QChar c : text) {
            release(c.isLetter() ? quint64(c.toLower().unicode()) : quint64(c.unicode()), QString(c), c.isUpper());
            advance(100);
        }
    }
    // Types the answer and judges it.
    void answer(const QString& text)
    {
        type(text);
        release(LogicalKeys::enter);
    }

    // What was heard and shown: `say "<text>"`, `play <file name>`, the pictures and the screens.
    QStringList events()
    {
        QStringList kept;
        for (const QString& line : fake().transcript.take())
            if (const std::optional<QString> event = eventOf(line))
                kept << *event;
        return kept;
    }
    static std::optional<QString> eventOf(const QString& line)
    {
        if (line.startsWith(QLatin1String("say ")))
            return QStringLiteral("say ") + line.mid(line.indexOf(u'"'));
        if (line.startsWith(QLatin1String("play ")))
            return QStringLiteral("play ") + line.mid(line.lastIndexOf(u'/') + 1);
        if (line.contains(QLatin1String("dialog")) || line.startsWith(QLatin1String("replace"))
            || line.startsWith(QLatin1String("animation")))
            return line;
        return std::nullopt;
    }
    static QString say(const QString& text) { return QStringLiteral("say \"") + text + u'"'; }
    bool keysAttached() const { return Platform::current().keyboard->hasHandler(controller.get()); }

    // What the learner hears now, the clock aside: each recording by its file name, and the speech.
    QStringList heardNow()
    {
        QStringList heard;
        for (const QString& source : fake().audio.playingSources()) {
            const QString name = source.mid(source.lastIndexOf(u'/') + 1);
            if (name != QLatin1String("clock.mp3"))
                heard << name;
        }
        if (fake().speech.isSpeaking())
            heard << say(fake().speech.lastText());
        return heard;
    }
    // From now on, every moment at which two sounds of the game are heard at once (at each step of
    // the fake clock and whenever a test asks).
    void watchForTwoSoundsAtOnce()
    {
        fake().scheduler.stepObserver = [this] { noteTwoSoundsAtOnce(); };
    }
    void noteTwoSoundsAtOnce()
    {
        if (const QStringList heard = heardNow(); heard.size() > 1)
            twoSoundsAtOnce << heard.join(QStringLiteral(" with "));
    }
    QStringList twoSoundsAtOnce;

    QString gameId = QStringLiteral("gx");
    FakeAnimationFactory animations {fake().transcript, fake().scheduler};
    std::unique_ptr<GameController> controller;

private:
    QString previousAudiosLanguage_;
};
