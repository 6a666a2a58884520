/*
 * Runs whole character lessons in fake time and checks which key releases are judged, what is
 * heard for a right key, and when dialogs, pictures and the next sub-task follow. startWith stores
 * a sub-lesson, lets its first instructions run out and clears the transcript and log, so a
 * scenario reads what its own keys caused. Keys go in through release or releaseShifted and time
 * moves through advance or msUntil. Results are read from the transcript, the log, the view state,
 * InputFlags and the class-wide counters. A scenario that starts another lesson calls restart
 * first, because the input flags outlive the controller.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/character_acquaintance_controller.h"

#include "acquaintance_lesson_fixture.h"

#include "core/util/input_flags.h"

#include <gtest/gtest.h>

namespace {

using namespace acquaintance_keys;
using Controller = CharacterAcquaintanceController;

// Each scenario writes its own sub-lesson (startWith).
using CharacterAcquaintanceTest = AcquaintanceLessonTest<Controller>;

// Each case pairs one characters row with the exact time from the release to the right dialog. A
// recording needs 100 + 1000 = 1100 ms because the step does not wait for its end. A single spoken
// character needs 100 + 1000 + 100 + 1000 = 2200 ms, and a longer spoken text 2100 ms, without the
// extra 100 ms.
TEST_F(CharacterAcquaintanceTest, theRightDialogStepWaitsForTheStartOfARecordedKeySoundOrTheEndOfASpokenOne)
{
    struct Case {
        const char* name;
        QString expected;
        quint64 key;
        OtherMasterCharactersTableData row;
        qint64 dialogAfterMs;
        const char* heard;
    };
    writeCharacterRecording(QStringLiteral("k.mp3"));
    const Case cases[] = {
        // The recording starts with the judging (100 ms); the right dialog step (1 s) with it.
        {"recorded", QStringLiteral("k"), k, characterRow(QStringLiteral("k"), QString::fromUtf8("क"), QStringLiteral("k.mp3")),
            100 + 1000, "play "},
        // One character spoken (it carries the lesson: no settle): speech, 100 ms after it, then the step.
        {"spoken character", QStringLiteral("k"), k, characterRow(QStringLiteral("k"), QString::fromUtf8("क"), QStringLiteral("null")),
            100 + 1000 + 100 + 1000, "\"क\""},
        {"spoken word", QStringLiteral("k"), k,
            characterRow(QStringLiteral("k"), QString::fromUtf8("क कमळाचा"), QString()), 100 + 1000 + 1000, "\"क कमळाचा\""},
        // A recording that cannot be played is spoken instead.
        {"unplayable recording", QStringLiteral("k"), k,
            characterRow(QStringLiteral("k"), QString::fromUtf8("क"), QStringLiteral("missing.mp3")),
            100 + 1000 + 100 + 1000, "\"क\""},
        // A key without a name in the course's tables: nothing to hear, the lesson still goes on.
        {"no key name", QStringLiteral("`"), 96, characterRow(QStringLiteral("k"), QString::fromUtf8("क"), QStringLiteral("k.mp3")),
            100 + 1000, "dialog right"},
    };
    // Gives the cases the sub-lessons 1410 to 1414, so the rows startWith inserts keep separate
    // ids.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Constants::otherMasterCharactersTableData = {c.row};
        startWith(QStringLiteral("141") + QString::number(n++), {{c.expected}});
        release(c.key);
        // msUntil sees only lines added after its call and moves in 10 ms steps, so it has to
        // follow the release directly for the sums to be exact.
        EXPECT_EQ(msUntil(QStringLiteral("dialog right")), c.dialogAfterMs);
        const QStringList heard = lines();
        EXPECT_FALSE(heard.filter(QString::fromUtf8(c.heard)).isEmpty()) << heard.join(u'\n').toStdString();
        EXPECT_TRUE(InputFlags::isKeyboardBlocked());
        restart();
    }
}

TEST_F(CharacterAcquaintanceTest, aKeyWithoutANameAndAnUnplayableRecordingAreLoggedAndTheLessonGoesOn)
{
    Constants::otherMasterCharactersTableData
        = {characterRow(QStringLiteral("k"), QString::fromUtf8("क"), QStringLiteral("missing.mp3"))};
    // The first expected key has no name in the tables; the second has a row whose recording file
    // is not written here. Both failures must be logged without stopping the lesson.
    startWith(QStringLiteral("1421"), {{QStringLiteral("`")}, {QStringLiteral("k")}});
    release(96);
    advance(100 + 1000 + 1050 + 1050);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Key name is null in showKeySymbolWithSoundOnScreen in charcater_acquaintance_controller")));
    EXPECT_EQ(Controller::typeCounters().subTaskIndex, 1);
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    // Lets the second instruction end before its key is pressed.
    advance(1100);
    release(k);
    advance(100);
    EXPECT_TRUE(log.contains(AcquaintanceController::keySoundFailureLog));
}

TEST_F(CharacterAcquaintanceTest, aShiftedKeyIsJudgedWithItsPrefixAndTheShiftReleaseAfterItIsNotAKey)
{
    startWith(QStringLiteral("1431"), {{QStringLiteral("A")}});
    releaseShifted(a);
    // Judging comes after 100 ms; the rest of the wait leaves room for the dialog and for a second
    // judgement, should the Shift release cause one.
    advance(2500);
    EXPECT_TRUE(log.contains(QStringLiteral("keycode of expected input is S97 and keycode of user input is S97")))
        << log.lines().join(u'\n').toStdString();
    // A count of 2 would mean that letting go of Shift was taken as an answer of its own.
    EXPECT_EQ(judgements(), 1);
    EXPECT_TRUE(fake().transcript.contains(QStringLiteral("dialog right")));
    restart();

    // Shift pressed and released alone is the Shift key.
    startWith(QStringLiteral("1432"), {{QStringLiteral("A")}});
    // No other key goes down in between, so the code judged is that of Shift itself, without the S
    // prefix that 97 gets above.
    controller->onKeyPressedByUser(keyEvent(shiftLeft, KeyEvent::Type::Down, true));
    controller->onKeyPressedByUser(keyEvent(shiftLeft, KeyEvent::Type::Up, false));
    advance(200);
    EXPECT_TRUE(log.contains(QStringLiteral("keycode of expected input is S97 and keycode of user input is 8589934850")))
        << log.lines().join(u'\n').toStdString();
}

TEST_F(CharacterAcquaintanceTest, controlF3F6AndShiftF2AreNeverJudgedWhileEveryOtherKeyIsAnAnswer)
{
    startWith(QStringLiteral("1441"), {{QStringLiteral("k")}});
    // The 2500 ms wait is longer than the 2000 ms F4 needs below, so a delayed judgement would be
    // noticed too.
    for (const quint64 key : {controlLeft, controlRight, f3, f6}) {
        SCOPED_TRACE(key);
        release(key);
        advance(2500);
        EXPECT_EQ(judgements(), 0);
        // Past a double press of the same key.
        advance(1500);
    }
    // F3 replayed the instructions, F6 the last one.
    EXPECT_TRUE(fake().transcript.contains(QStringLiteral("say hi-IN 0.5 \"Task 31441\"")))
        << fake().transcript.lines().join(u'\n').toStdString();
    restart();

    struct Case {
        quint64 key;
        qint64 judgedAfterMs;
    };
    // Escape, Enter, Space and Caps Lock 100 ms after the release; a single F4 after 2 s.
    const Case answers[] = {{escape, 100}, {enter, 100}, {space, 100}, {4294967556ULL, 100}, {f4, 2000}};
    int n = 0;
    for (const Case& c : answers) {
        SCOPED_TRACE(c.key);
        startWith(QStringLiteral("145") + QString::number(n++), {{QStringLiteral("k")}});
        release(c.key);
        // Checks both sides of the due time: F4, for example, has no judgement at 1990 ms and
        // exactly one at 2000 ms.
        advance(c.judgedAfterMs - 10);
        EXPECT_EQ(judgements(), 0);
        advance(10);
        EXPECT_EQ(judgements(), 1);
        restart();
    }

    // Shift+F2 skips the sub-lesson instead.
    startWith(QStringLiteral("1461"), {{QStringLiteral("k")}});
    // startWith put the sub-lesson 1402 after this one, so the skip has somewhere to go.
    releaseShifted(f2);
    advance(2500);
    EXPECT_EQ(judgements(), 0);
    EXPECT_TRUE(fake().transcript.contains(QStringLiteral("replace WelcomeToSubLEssonScreen")))
        << fake().transcript.lines().join(u'\n').toStdString();
}

TEST_F(CharacterAcquaintanceTest, theHomeRowWildcardAcceptsHomeRowKeysAndItsWrongKeysNeverBringHumanHelp)
{
    startWith(QStringLiteral("1471"), {{QStringLiteral("Any(list_of_home_row_key)")}});
    // One round more than humanHelpCount, which would bring the notice if these wrong keys were
    // counted. Each round lets the wrong dialog run out and then waits 1500 ms, since a quick
    // second q would be a double press.
    for (int attempt = 0; attempt < Constants::humanHelpCount + 1; ++attempt) {
        release(q);
        advance(100 + 1000 + 1050 + 50);
        advance(1500);
    }
    const QStringList heard = lines();
    EXPECT_EQ(heard.count(QStringLiteral("dialog wrong")), Constants::humanHelpCount + 1);
    EXPECT_FALSE(heard.contains(QStringLiteral("dialog DownloadingDialog")));
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 0);
    release(j);
    advance(100);
    EXPECT_TRUE(InputFlags::isKeyboardBlocked());
    EXPECT_GE(msUntil(QStringLiteral("dialog right")), 0);
    restart();

    // Only the wildcard as written: with a blank before it, it names no key and wrong keys count.
    startWith(QStringLiteral("1472"), {{QStringLiteral(" Any(list_of_home_row_key)")}});
    // The same j that was right above is wrong here, which shows that the expected text is
    // compared with the wildcard before any trimming.
    release(j);
    advance(100);
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 1);
}

TEST_F(CharacterAcquaintanceTest, thePicturesOfAnExpectedKeyComeFromTheCharacterTableAndTheKeySymbols)
{
    // An empty keySymbolText means no key is drawn, which differs from the one-blank symbol of
    // Space.
    struct Case {
        QString expected;
        QString courseLanguage;
        std::optional<QString> keySymbolText;
        QString fontFamily;
        bool showSpaceImage;
    };
    const Case cases[] = {
        {QStringLiteral("a"), QStringLiteral("en_mr"), QStringLiteral("a"), QStringLiteral("all"), false},
        {QStringLiteral(" a "), QStringLiteral("en_mr"), QStringLiteral("a"), QStringLiteral("all"), false},
        {QStringLiteral("Enter"), QStringLiteral("mr"), QStringLiteral("\u00C2"), QStringLiteral("SpecialKey"), false},
        {QStringLiteral("Space"), QStringLiteral("mr"), QStringLiteral(" "), QStringLiteral("SpecialKey"), true},
        // A single blank trims to nothing: no key.
        {QStringLiteral(" "), QStringLiteral("mr"), std::nullopt, QStringLiteral("all"), false},
        {QStringLiteral("no such key"), QStringLiteral("mr"), std::nullopt, QStringLiteral("all"), false},
        // Printable German keys are physical keys the English picture tables do not list.
        {QStringLiteral("k"), QStringLiteral("de"), std::nullopt, QStringLiteral("all"), false},
        {QStringLiteral("Enter"), QStringLiteral("de"), QStringLiteral("\u00C2"), QStringLiteral("SpecialKey"), false},
    };
    // picturesFor is called on the class with no lesson started; the expected text and the course
    // language are what the cases vary.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.expected + u'/' + c.courseLanguage).toStdString());
        const Controller::Pictures pictures = Controller::picturesFor(c.expected, c.courseLanguage);
        EXPECT_EQ(pictures.keySymbolText, c.keySymbolText);
        EXPECT_EQ(pictures.fontFamily, c.fontFamily);
        EXPECT_EQ(pictures.showSpaceImage, c.showSpaceImage);
    }
    // Without a sub-task: no key, the plain family.
    EXPECT_EQ(Controller::picturesFor(std::nullopt, QStringLiteral("mr")).keySymbolText, std::nullopt);
}

TEST_F(CharacterAcquaintanceTest, aNewSubTaskComesWithoutPicturesThenItsPictureStepFillsThemAndASuccessTextKeepsTheKey)
{
    QStringList states;
    startWith(QStringLiteral("1481"), {{QStringLiteral("Space")}, {QStringLiteral("k")}});
    EXPECT_EQ(controller->viewState().keySymbolText, QStringLiteral(" "));
    EXPECT_TRUE(controller->viewState().showSpaceImage);
    // Connected after startWith, so the view states of the lesson's start are not recorded.
    QObject::connect(controller.get(), &LessonRunner::viewStateChanged, controller.get(), [&] {
        // The symbol is put in brackets so that the blank of Space shows as "[ ]" and cannot be
        // mistaken for "none".
        const CharacterAcquaintanceViewState& state = controller->viewState();
        states << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(state.subTask ? state.subTask->expectedInput : QStringLiteral("-"),
                          state.keySymbolText ? QStringLiteral("[") + *state.keySymbolText + u']' : QStringLiteral("none"),
                          state.fontFamily.value_or(QStringLiteral("none")),
                          state.showSpaceImage ? QStringLiteral("space") : QStringLiteral("-"),
                          state.showSubTaskInfoSuccess ? QStringLiteral("success") : QStringLiteral("-"));
    });
    release(space);
    advance(100 + 1150 + 1000 + 1050 + 1050);
    // Exactly three changes are allowed, in this order. The success text keeps the symbol but
    // drops the space image, the new sub-task arrives with no symbol or font, and a separate step
    // then fills them in.
    EXPECT_EQ(states, QStringList({QStringLiteral("Space [ ] SpecialKey - success"), QStringLiteral("k none none - -"),
                          QStringLiteral("k [k] all - -")}));
}

TEST_F(CharacterAcquaintanceTest, aRightKeyAddsNoPracticeMarksAndTheHelpKeysReturnRepeatsBeforeTheKeysComeBack)
{
    startWith(QStringLiteral("1491"), {{QStringLiteral("k")}, {QStringLiteral("l")}});
    // The marks are shared values that may not start at 0, so they are compared with what they
    // were before the key.
    const int marks = Constants::practiceMarksObtained;
    const int total = Constants::practiceTotalMarks;
    release(k);
    advance(100 + 1150 + 1000 + 1050 + 1050 + 1050);
    EXPECT_EQ(Controller::typeCounters().subTaskIndex, 1);
    EXPECT_EQ(Constants::practiceMarksObtained, marks);
    EXPECT_EQ(Constants::practiceTotalMarks, total);

    int attached = 0;
    // Replaces the callback that gives the keys back with a counter, so the moment of the call can
    // be checked.
    controller->startKeyboardListener = [&] { ++attached; };
    release(f1);
    EXPECT_TRUE(fake().dialogs.areHelpKeysOpen());
    // Drops what was written before the return, so the single "say" counted below is the repeat.
    fake().transcript.clear();
    fake().dialogs.returnFromHelpKeys();
    // Counted from the return: silence up to 999 ms, the repeat spoken by 1050 ms, and the keys
    // back by 2000 ms, once the repeat has had time to end.
    advance(999);
    EXPECT_EQ(fake().transcript.lines().filter(QStringLiteral("say ")).size(), 0);
    advance(1 + 50);
    EXPECT_EQ(fake().transcript.lines().filter(QStringLiteral("say ")).size(), 1) << fake().transcript.lines().join(u'\n').toStdString();
    EXPECT_EQ(attached, 0);
    advance(950);
    EXPECT_EQ(attached, 1);
}

TEST_F(CharacterAcquaintanceTest, leavingTheLessonLetsItsSoundGoWithTheFamilysLogLine)
{
    startWith(QStringLiteral("1499"), {{QStringLiteral("k")}});
    controller->disposeAudioObject();
    EXPECT_TRUE(log.contains(QStringLiteral("Char acquaintance audio objects is disposed")));
}

} // namespace
