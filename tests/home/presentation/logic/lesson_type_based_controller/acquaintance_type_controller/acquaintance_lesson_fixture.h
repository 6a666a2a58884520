#pragma once

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/practice_lesson_fixture.h"

#include "core/database/tables/other_master_characters_table.h"
#include "core/util/constant.h"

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
