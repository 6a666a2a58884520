#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/practice_lesson_fixture.h"

#include "core/database/tables/other_master_characters_table.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"

#include <QStringList>

// Logical key ids the acquaintance scenarios press.
namespace acquaintance_keys {
using namespace practice_keys;
constexpr quint64 a = 97;
constexpr quint64 j = 106;
constexpr quint64 q = 113;
constexpr quint64 space = 32;
constexpr quint64 escape = 4294967323ULL;
constexpr quint64 arrowLeft = 4294968066ULL;
constexpr quint64 arrowRight = 4294968067ULL;
constexpr quint64 controlLeft = 8589934848ULL;
constexpr quint64 controlRight = 8589934849ULL;
constexpr quint64 shiftLeft = 8589934850ULL;
constexpr quint64 f1 = 4294969345ULL;
constexpr quint64 f2 = 4294969346ULL;
constexpr quint64 f8 = 4294969352ULL;
constexpr quint64 f10 = 4294969354ULL;
} // namespace acquaintance_keys

// An acquaintance lesson over its own rows, with the timing helpers its scenarios need.
template <typename Controller>
class AcquaintanceLessonTest : public PracticeLessonTest<Controller> {
protected:
    using Base = PracticeLessonTest<Controller>;
    using Base::advance;
    using Base::controller;
    using Base::fake;

    // No characters rows unless a scenario gives them.
    AcquaintanceLessonTest() { Constants::otherMasterCharactersTableData.clear(); }
    ~AcquaintanceLessonTest() override { Constants::otherMasterCharactersTableData.clear(); }

    // A characters row for a key name; its text to speak and its recording ("null" or "" for none).
    static OtherMasterCharactersTableData characterRow(
        const QString& english, const QString& translated, const QString& recording)
    {
        OtherMasterCharactersTableData row {};
        row.englishCharacter = english;
        row.symbol = english;
        row.translatedCharacter = translated;
        row.translatedAudio = recording;
        return row;
    }
    // What one sub-task asks for.
    struct Ask {
        QString expected;
        QString keystrokesCount = QStringLiteral("null");
        QString infoSuccessAudio = QStringLiteral("null");
    };
    // Sub-lesson <id> with one task ("Task 3<id>") and a sub-task per ask ("4<id><n>", instruction
    // "Type <expected>", success text "Good 4<id><n>"), the sub-lesson "1402" after it unless
    // lastSubLesson. The lesson
    // starts, its first instructions run out (instructionsMs), and the transcript and log start afresh.
    void startWith(const QString& id, const QList<Ask>& asks, qint64 instructionsMs = 300 + 1050 + 1050 + 100)
    {
        const QString task = QStringLiteral("3") + id;
        this->insertTask({.id = task, .subLessonId = id});
        for (int n = 0; n < asks.size(); ++n)
            this->insertSubTask({.id = QStringLiteral("4") + id + QString::number(n), .taskId = task,
                .expected = asks.at(n).expected, .number = n + 1, .keystrokesCount = asks.at(n).keystrokesCount,
                .infoSuccessAudio = asks.at(n).infoSuccessAudio});
        Constants::subLessonList = {Base::subLesson(id)};
        if (!lastSubLesson)
            Constants::subLessonList.append(Base::subLesson(QStringLiteral("1402")));
        Constants::currentSubLessonIndex = 0;
        this->start();
        advance(instructionsMs);
        fake().transcript.clear();
        this->log.clear();
    }
    // The lesson goes, with what it held.
    void restart()
    {
        controller.reset();
        InputFlags::reset();
    }
    // The sub-lesson of startWith is the last of its lesson.
    bool lastSubLesson = false;
    int judgements() const { return int(this->log.lines().count(QStringLiteral("work executed"))); }
    QStringList progressOf(const QString& subLessonId)
    {
        QStringList rows;
        for (const auto& row : this->db().getProgressOfCurrentUser())
            if (row.sublesson_id == subLessonId)
                rows << row.status + u' ' + QString::number(row.lesson_completed);
        return rows;
    }

    // A recorded key sound in the characters' folder.
    static void writeCharacterRecording(const QString& name)
    {
        SeededCourseTest::writeFile(Constants::getCharacterAudioFilePath(), name);
    }

    // The key goes down and up with Shift held, then Shift itself is let go.
    void releaseShifted(quint64 key)
    {
        controller->onKeyPressedByUser(SeededCourseTest::keyEvent(acquaintance_keys::shiftLeft, KeyEvent::Type::Down, true));
        controller->onKeyPressedByUser(SeededCourseTest::keyEvent(key, KeyEvent::Type::Down, true));
        controller->onKeyPressedByUser(SeededCourseTest::keyEvent(key, KeyEvent::Type::Up, true));
        controller->onKeyPressedByUser(SeededCourseTest::keyEvent(acquaintance_keys::shiftLeft, KeyEvent::Type::Up, false));
    }

    // Fake time goes on in 10 ms steps until a new transcript line contains the text: the time
    // that took, or -1 when limitMs passed first.
    qint64 msUntil(const QString& text, qint64 limitMs = 20'000)
    {
        const qsizetype seen = fake().transcript.lines().size();
        for (qint64 elapsed = 0; elapsed <= limitMs; elapsed += 10) {
            const QStringList& lines = fake().transcript.lines();
            for (qsizetype i = seen; i < lines.size(); ++i)
                if (lines.at(i).contains(text))
                    return elapsed;
            advance(10);
        }
        return -1;
    }
    // Everything written to the transcript so far, which starts afresh.
    QStringList lines() { return fake().transcript.take(); }
};
