/*
 * Checks what six lesson controllers do when the recording of a warning cannot be played: the
 * warning must be spoken, its dialog must close and the keyboard must be free again. A typed test
 * runs the same body for each controller, and Member supplies its expected key, a wrong key and
 * whether the dialog waits for the spoken message. The body releases the wrong key, steps the fake
 * clock and reads from the transcript when the dialog opened and closed.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_acquaintance_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_editing_acquaintance_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_navigation_acquaintance_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/navigation_acquaintance_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/word_navigation_acquaintance_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/help_type_controller/help_controller.h"

#include "acquaintance_lesson_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace acquaintance_keys;

// How a member answers a warning that has no playable recording: its dialog closes when the
// spoken warning ends, or at once.
template <typename Controller>
struct Member {
    // The general case serves the four character and word controllers; wrongKey must differ from
    // the key named in expected.
    static constexpr bool closesAfterMessage = true;
    static inline const QString expected = QStringLiteral("k");
    static constexpr quint64 wrongKey = l;
};
// A full specialisation takes nothing over from the general template, so the unchanged members are
// repeated.
template <>
struct Member<NavigationAcquaintanceController> {
    static constexpr bool closesAfterMessage = false;
    static inline const QString expected = QStringLiteral("k");
    static constexpr quint64 wrongKey = l;
};
template <>
struct Member<HelpController> {
    static constexpr bool closesAfterMessage = false;
    static inline const QString expected = QStringLiteral("F1");
    static constexpr quint64 wrongKey = k;
};

template <typename Controller>
class AcquaintanceFeedbackFailureTest : public AcquaintanceLessonTest<Controller> {};

using Members = ::testing::Types<CharacterAcquaintanceController, CharacterEditingAcquaintanceController,
    CharacterNavigationAcquaintanceController, WordNavigationAcquaintanceController, NavigationAcquaintanceController,
    HelpController>;
TYPED_TEST_SUITE(AcquaintanceFeedbackFailureTest, Members);

TYPED_TEST(AcquaintanceFeedbackFailureTest, aWarningWithoutAPlayableRecordingIsSpokenAndItsDialogClosesAsTheLessonSays)
{
    using M = Member<TypeParam>;
    // The file has to exist, so that the player starts it and fails only after failAfterMs;
    // missing.mp3 is not written and fails at once.
    SeededCourseTest::writeFile(Constants::getRightWrongAudioMessagePath(), QStringLiteral("damaged.mp3"));
    this->fake().audio.unplayable = {QStringLiteral("damaged.mp3")};
    struct Case {
        const char* name;
        QString audio;
        // When the player finds out that the recording does not play.
        qint64 failsAfterMs;
        // The spoken warning carries the lesson: it waits only for a sound the desk cut, here the
        // recording that played until it failed.
        qint64 settleMs;
    };
    // Where the dialog waits for the message, it stays open 0 + 0 + 1000 ms for the missing file
    // and failAfterMs + 50 + 1000 ms for the damaged one. Elsewhere it is 0 ms and failAfterMs.
    const Case cases[] = {
        {"no such recording", QStringLiteral("missing.mp3"), 0, 0},
        {"a recording that cannot be decoded", QStringLiteral("damaged.mp3"), this->fake().audio.failAfterMs, 50},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Constants::listOfWarningMsg = {QStringLiteral("Try again")};
        Constants::listOfWarningAudio = {c.audio};
        // Each case gets a sub-lesson id of its own, 1710 and then 1711.
        this->startWith(QStringLiteral("171") + QString::number(n++), {{M::expected, QStringLiteral("1")}});
        this->release(M::wrongKey);
        qint64 openedAt = -1;
        qint64 closedAt = -1;
        // Looks every 10 ms for at most 8 s and stops at the closing. Both lines are checked in
        // the same pass, so a dialog that opens and closes at once gives a difference of 0.
        for (qint64 t = 0; t <= 8000 && closedAt < 0; t += 10) {
            const QStringList& lines = this->fake().transcript.lines();
            if (openedAt < 0 && lines.contains(QStringLiteral("dialog wrong")))
                openedAt = t;
            if (lines.contains(QStringLiteral("close dialog wrong")))
                closedAt = t;
            this->advance(10);
        }
        // A dialog that closes at once has its message spoken after it.
        this->advance(100);
        const QStringList lines = this->lines();
        // Stops here with the transcript if the dialog was never seen; the -1 would make the
        // difference below meaningless.
        ASSERT_GE(openedAt, 0) << lines.join(u'\n').toStdString();
        ASSERT_GE(closedAt, 0) << lines.join(u'\n').toStdString();
        // The warning is spoken after its settle, for 1 s.
        EXPECT_EQ(closedAt - openedAt, M::closesAfterMessage ? c.failsAfterMs + c.settleMs + 1000 : c.failsAfterMs)
            << lines.join(u'\n').toStdString();
        EXPECT_FALSE(lines.filter(QStringLiteral("say ")).filter(QStringLiteral("\"Try again\"")).isEmpty())
            << lines.join(u'\n').toStdString();
        EXPECT_FALSE(InputFlags::isKeyboardBlocked()) << "a closed wrong dialog gives the keys back";
        this->restart();
    }
}

} // namespace
