/*
 * Checks the lesson type where a sub-task names a group of keys and the learner has to press each
 * of them once. The first scenarios call the class's own functions for the group tables and the
 * drawn symbols; the others start a lesson with startWith and follow it in fake time. A key is
 * judged 200 ms after its release: one of the group is drawn and named, another one beeps. The
 * last missing key leads to the right dialog and the next sub-task. The all-keys group is a free
 * step that ends with a double Enter.
 */
#include "home/presentation/logic/lesson_type_based_controller/acquaintance_type_controller/key_acquaintance_controller.h"

#include "acquaintance_lesson_fixture.h"

#include "core/util/input_flags.h"
#include "home/data/datasource/local_sf_storage.h"

#include <gtest/gtest.h>

namespace {

using namespace acquaintance_keys;
using Controller = KeyAcquaintanceController;

const QString functionKeysGroup = QStringLiteral("12 keys out of (12 function keys and/or delete key)");
const QString row4Group = QStringLiteral("12 keys in row4");
const QString beep = QStringLiteral("play asset sound/beep.mp3");

// Each scenario writes its own sub-lesson (startWith), one sub-task per group.
using KeyAcquaintanceTest = AcquaintanceLessonTest<Controller>;

// Keys are held as decimal code strings. In MR, row 3 has 12 keys; with both extra keys placed in
// row 3 it has 14, Delete before the backslash key, which is why 92 comes last. A row number that
// fits no group, such as 6 or -1, adds nothing to the group asked for.
TEST_F(KeyAcquaintanceTest, eachGroupHasTheKeysOfItsCoursesTableAndDeleteAndBackslashJoinTheRowTheLearnerGave)
{
    struct Case {
        QString group;
        QString course;
        std::optional<int> deleteRow;
        std::optional<int> backslashRow;
        int size;
        QStringList contains;
        QStringList lacks;
        // Left empty where the order of the keys is not checked.
        QString last = {};
    };
    const QString row2 = QStringLiteral("12 keys in row2");
    const QString row3 = QStringLiteral("12 keys in row3");
    const QString row5 = QStringLiteral("12 keys in row5");
    const QString all = Controller::allKeysGroup;
    const Case cases[] = {
        {QStringLiteral("Escape"), QStringLiteral("MR"), 1, 1, 1, {QStringLiteral("4294967323")}, {}},
        {functionKeysGroup, QStringLiteral("EN_MR"), {}, {}, 12, {QStringLiteral("4294969345"), QStringLiteral("4294969356")}, {}},
        {row2, QStringLiteral("EN_MR"), {}, {}, 14, {QStringLiteral("96"), QStringLiteral("4294967304")}, {}},
        {row2, QStringLiteral("MR"), {}, {}, 13, {QStringLiteral("49")}, {QStringLiteral("96")}},
        {row2, QStringLiteral("DE"), {}, {}, 12, {QStringLiteral("458782"), QStringLiteral("458797")}, {QStringLiteral("49")}},
        {row3, QStringLiteral("EN"), {}, {}, 13, {QStringLiteral("93"), QStringLiteral("4294967305")}, {}},
        {row3, QStringLiteral("HI"), {}, {}, 12, {QStringLiteral("113")}, {QStringLiteral("93")}},
        {row3, QStringLiteral("DE"), {}, {}, 13, {QStringLiteral("458799"), QStringLiteral("458800")}, {QStringLiteral("113")}},
        {row4Group, QStringLiteral("EN_HI"), {}, {}, 13, {QStringLiteral("4294967556"), QStringLiteral("4294967309")}, {}},
        {row4Group, QStringLiteral("MR"), {}, {}, 13, {QStringLiteral("59"), QStringLiteral("34")}, {}},
        {row4Group, QStringLiteral("DE"), {}, {}, 13, {QStringLiteral("458803"), QStringLiteral("458804")}, {QStringLiteral("97")}},
        {row5, QStringLiteral("EN_KN"), {}, {}, 12, {QStringLiteral("122"), QStringLiteral("8589934851")}, {}},
        {row5, QStringLiteral("MR"), {}, {}, 11, {QStringLiteral("120")}, {QStringLiteral("122")}},
        {row5, QStringLiteral("DE"), {}, {}, 12, {QStringLiteral("458781")}, {QStringLiteral("122")}},
        {all, QStringLiteral("EN_MR"), 1, 2, 77, {QStringLiteral("32"), QStringLiteral("92"), QStringLiteral("8589934854")}, {},
            QStringLiteral("93")},
        {all, QStringLiteral("MR"), {}, {}, 74, {QStringLiteral("92")}, {QStringLiteral("96"), QStringLiteral("93")},
            QStringLiteral("92")},
        {all, QStringLiteral("DE"), {}, {}, 75, {QStringLiteral("458796"), QStringLiteral("458801")}, {QStringLiteral("32")},
            QStringLiteral("458801")},
        // The course code in any letter case.
        {row2, QStringLiteral("en_mr"), {}, {}, 14, {QStringLiteral("96")}, {}},
        // Delete and the backslash key join the row given for them.
        {functionKeysGroup, QStringLiteral("MR"), 1, 3, 13, {}, {QStringLiteral("92")}, QStringLiteral("4294967423")},
        {row3, QStringLiteral("DE"), 6, 3, 14, {}, {QStringLiteral("4294967423")}, QStringLiteral("458801")},
        {row3, QStringLiteral("MR"), 3, 3, 14, {QStringLiteral("4294967423")}, {}, QStringLiteral("92")},
        {row5, QStringLiteral("MR"), -1, 5, 12, {}, {QStringLiteral("4294967423")}, QStringLiteral("92")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.group + u'/' + c.course).toStdString());
        const std::optional<QStringList> keys = Controller::keysOfGroup(c.group, c.course, c.deleteRow, c.backslashRow);
        // Has to stop the scenario on an unknown group, because the lines below read through the
        // optional.
        ASSERT_TRUE(keys.has_value());
        EXPECT_EQ(keys->size(), c.size);
        for (const QString& code : c.contains)
            EXPECT_TRUE(keys->contains(code)) << code.toStdString();
        for (const QString& code : c.lacks)
            EXPECT_FALSE(keys->contains(code)) << code.toStdString();
        if (!c.last.isEmpty()) {
            EXPECT_EQ(keys->last(), c.last);
        }
        // Shifted keys are judged with an S before their code, as in S97. With no such code in a
        // group, a shifted key can never match one.
        for (const QString& code : *keys)
            EXPECT_FALSE(code.startsWith(u'S')) << code.toStdString();
    }
    // A group is named exactly as stored.
    EXPECT_FALSE(Controller::keysOfGroup(QStringLiteral(" Escape"), QStringLiteral("MR"), {}, {}).has_value());
    EXPECT_FALSE(Controller::keysOfGroup(QStringLiteral("row 4"), QStringLiteral("MR"), {}, {}).has_value());
}

TEST_F(KeyAcquaintanceTest, aKeyIsDrawnInTheKeySymbolFontOrByItsNameInTheOrientationFontOfTheCourse)
{
    // text is what is drawn and family the font it is drawn in. The backslash key has an empty
    // text but still belongs to the SpecialKey font.
    struct Case {
        QString code;
        QString name;
        QString course;
        QString text;
        QString family;
    };
    const Case cases[] = {
        {QStringLiteral("4294969345"), QStringLiteral("F1"), QStringLiteral("mr"), QStringLiteral("\u00A3"), QStringLiteral("SpecialKey")},
        {QStringLiteral("4294967323"), QStringLiteral("Escape"), QStringLiteral("mr"), QStringLiteral("\u00C9"), QStringLiteral("SpecialKey")},
        {QStringLiteral("4294967309"), QStringLiteral("Enter"), QStringLiteral("en_mr"), QStringLiteral("\u00C2"), QStringLiteral("SpecialKey")},
        {QStringLiteral("32"), QStringLiteral("Space"), QStringLiteral("mr"), QStringLiteral(" "), QStringLiteral("SpecialKey")},
        {QStringLiteral("92"), QStringLiteral("\\"), QStringLiteral("mr"), QString(), QStringLiteral("SpecialKey")},
        {QStringLiteral("97"), QStringLiteral("a"), QStringLiteral("en_mr"), QStringLiteral("a"), QStringLiteral("Orientation_English")},
        {QStringLiteral("97"), QStringLiteral("a"), QStringLiteral("mr"), QStringLiteral("a"), QStringLiteral("Orientation")},
        {QStringLiteral("97"), QStringLiteral("a"), QStringLiteral("hi"), QStringLiteral("a"), QStringLiteral("Orientation")},
        // A key the English tables do not name is drawn by the course's name for it.
        {QStringLiteral("458756"), QStringLiteral("a"), QStringLiteral("de"), QStringLiteral("a"), QStringLiteral("Orientation")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.code + u'/' + c.course).toStdString());
        const auto [text, family] = Controller::symbolAndFontOf(c.code, c.name, c.course);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(family, c.family);
    }
}

TEST_F(KeyAcquaintanceTest, aKeyOutsideTheGroupBeepsAfterItsJudgingAndIsNoWrongAnswer)
{
    startWith(QStringLiteral("1511"), {{row4Group}});
    release(q);
    // 200 ms to the judging and 300 ms more to the beep, 500 ms in all.
    EXPECT_EQ(msUntil(beep), 200 + 300);
    EXPECT_TRUE(log.contains(QStringLiteral("Wrong key pressed by user So, Beep sound played")));
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    // Both flags must be free again after a beep, or the next key would not be judged.
    EXPECT_FALSE(InputFlags::isEvaluationRunning());
    // A shifted key is in no group, even when its key is.
    advance(1500);
    releaseShifted(a);
    // The earlier beep is still in the transcript, but msUntil passes over lines that were there
    // before its call.
    EXPECT_EQ(msUntil(beep), 200 + 300);
    // Long enough for a wrong dialog to appear if one had been started.
    advance(5000);
    const QStringList heard = lines();
    EXPECT_TRUE(heard.filter(QStringLiteral("dialog")).isEmpty()) << heard.join(u'\n').toStdString();
    EXPECT_EQ(Controller::typeCounters().wrongAttemptCount, 0);
    EXPECT_FALSE(controller->viewState().keySymbolText.has_value());
}

TEST_F(KeyAcquaintanceTest, eachKeyOfTheGroupIsDrawnAndNamedAndTheRightDialogFollowsTwoSecondsAfterTheLastOne)
{
    // The first number places the backslash key and the second Delete, the reverse of the order
    // keysOfGroup takes them in. Row 1 is the function key group, so it grows from 12 to 13 keys.
    // This must be stored before startWith, as the group is built when the lesson starts.
    LocalSfStorage().setDubiousKeys(3, 1);
    startWith(QStringLiteral("1521"), {{functionKeysGroup}, {QStringLiteral("Escape")}});
    EXPECT_EQ(Controller::valueCorrespondingToExpectedInput()->size(), 13);
    release(f1);
    advance(200);
    EXPECT_EQ(controller->viewState().keySymbolText, QStringLiteral("\u00A3"));
    EXPECT_EQ(controller->viewState().fontFamily, QStringLiteral("SpecialKey"));
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    advance(1400);
    // F1 again is named again but counted once; F1 to F12 leave Delete to press.
    for (int n = 1; n <= 12; ++n) {
        release(LogicalKeys::function(n));
        advance(1600);
    }
    // F1 was released twice and F2 to F12 once, which makes 13 releases but 12 counted keys, while
    // the name of F1 is spoken both times.
    EXPECT_EQ(log.lines().count(QStringLiteral("Correct key pressed by user")), 12);
    EXPECT_EQ(lines().filter(QStringLiteral("\"F1\"")).size(), 2);
    EXPECT_FALSE(fake().dialogs.isHumanHelpNoticeOpen());
    release(LogicalKeys::deleteKey);
    // Delete is the thirteenth key and completes the group: 200 ms to the judging, 2000 ms of rest
    // and 1000 ms before the dialog, 3200 ms in all.
    EXPECT_EQ(msUntil(QStringLiteral("dialog right")), 200 + 2000 + 1000);
    EXPECT_EQ(controller->viewState().keySymbolText, QStringLiteral("\u00CA"));
    // A key during the rest and the dialog is not judged.
    release(q);
    // The time at which q would have beeped had it been judged.
    advance(200 + 300);
    EXPECT_FALSE(fake().transcript.contains(beep));
    advance(1050 + 1050 + 1050);
    EXPECT_EQ(Controller::typeCounters().subTaskIndex, 1);
    EXPECT_EQ(Controller::valueCorrespondingToExpectedInput(), QStringList({QStringLiteral("4294967323")}));
    // The keys counted for the first group must be gone, or they could count toward the new one.
    EXPECT_TRUE(Controller::valueCorrespondingToExpectedInputDuplicate().isEmpty());
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
}

TEST_F(KeyAcquaintanceTest, theSuccessMessageIsPlayedOrSpokenAndTheSubLessonEndsWithoutItsOwnMessage)
{
    SeededCourseTest::writeFile(Constants::getInfoSuccessAudioFilePath(), QStringLiteral("esc_ok.mp3"));
    startWith(QStringLiteral("1531"), {{.expected = QStringLiteral("Escape"), .infoSuccessAudio = QStringLiteral("esc_ok.mp3")}, {QStringLiteral("Escape")}});
    release(escape);
    // The dialog opens after 3200 ms as for any finished group and closes 1000 ms later. The
    // success message starts at its close.
    ASSERT_EQ(msUntil(QStringLiteral("close dialog right")), 200 + 2000 + 1000 + 1000);
    // The recording, and the next instruction once it has ended.
    EXPECT_EQ(fake().transcript.lines().last(), QStringLiteral("play ") + Constants::getInfoSuccessAudioFilePath()
        + QStringLiteral("esc_ok.mp3")) << fake().transcript.lines().join(u'\n').toStdString();
    // The success text keeps the key drawn; the next sub-task starts without one.
    EXPECT_TRUE(controller->viewState().showSubTaskInfoSuccess);
    EXPECT_EQ(controller->viewState().keySymbolText, QStringLiteral("\u00C9"));
    EXPECT_EQ(msUntil(QStringLiteral("\"Type Escape\"")), 1000 + 50);
    EXPECT_FALSE(controller->viewState().keySymbolText.has_value());
    advance(1000);
    // Empties the transcript, so that the closing dialog and the spoken text found below belong to
    // the second sub-task.
    lines();
    release(escape);
    ASSERT_GE(msUntil(QStringLiteral("close dialog right")), 0);
    // Spoken, the success message carries the lesson: it is said as the dialog closes.
    EXPECT_FALSE(fake().transcript.lines().filter(QStringLiteral("\"Good 415311\"")).isEmpty());
    // The spoken message takes 1000 ms, and the next screen must not cut it off.
    EXPECT_GE(msUntil(QStringLiteral("replace WelcomeToSubLEssonScreen")), 1000);
    const QStringList heard = fake().transcript.lines();
    EXPECT_TRUE(heard.filter(QStringLiteral("Sub-lesson 1531 done")).isEmpty()) << heard.join(u'\n').toStdString();
    // The sub-lesson 1402 still follows, so this one is stored as completed without completing the
    // lesson, and the index moves on to 1.
    EXPECT_EQ(progressOf(QStringLiteral("1531")), QStringList({QStringLiteral("completed 0")}));
    EXPECT_EQ(Constants::currentSubLessonIndex, 1);
}

TEST_F(KeyAcquaintanceTest, theFreeStepNamesEveryKeyCountsNothingAndADoubleEnterCompletesTheLesson)
{
    startWith(QStringLiteral("1541"), {{Controller::allKeysGroup}, {QStringLiteral("Escape")}});
    // The 1600 ms between the keys keep each release a single press.
    for (const quint64 key : {q, controlLeft, escape}) {
        release(key);
        advance(1600);
    }
    releaseShifted(a);
    EXPECT_EQ(msUntil(beep), 200 + 300);
    advance(1500);
    // Another key pressed twice is named once and does nothing more.
    release(q);
    // A second release of the same key after 300 ms makes a double press, which only Enter turns
    // into the end of the lesson here.
    advance(300);
    release(q);
    advance(1500);
    EXPECT_TRUE(log.contains(QStringLiteral("Other key not space is double tapped")));
    EXPECT_TRUE(Controller::valueCorrespondingToExpectedInputDuplicate().isEmpty());
    EXPECT_TRUE(fake().transcript.lines().filter(QStringLiteral("dialog")).isEmpty());
    lines();

    release(enter);
    advance(300);
    release(enter);
    advance(2000);
    EXPECT_TRUE(log.contains(QStringLiteral("space is double tapped")));
    const QStringList heard = lines();
    // Two releases of Enter, but one naming: the second press ends the lesson and is not spoken
    // again.
    EXPECT_EQ(heard.filter(QStringLiteral("\"enter\"")).size(), 1) << heard.join(u'\n').toStdString();
    // The sub-lesson is stored as the lesson's completion, though another sub-task and sub-lesson follow.
    EXPECT_EQ(progressOf(QStringLiteral("1541")), QStringList({QStringLiteral("completed 1")}));
    // The lesson ends from where it stands, without stepping to the Escape sub-task.
    EXPECT_EQ(Controller::typeCounters().subTaskIndex, 0);
    // Either way of leaving the screen is accepted.
    EXPECT_FALSE(heard.filter(QStringLiteral("popUntil")).isEmpty() && heard.filter(QStringLiteral("replace")).isEmpty())
        << heard.join(u'\n').toStdString();
}

TEST_F(KeyAcquaintanceTest, f10ShowsTheNoteAtOnceAndSpeaksItTwoSecondsLaterAtRateOneHalfWhateverComesBetween)
{
    startWith(QStringLiteral("1551"), {{functionKeysGroup}});
    const QString note = Controller::f10NoteFor(QStringLiteral("MR"));
    ASSERT_FALSE(note.isEmpty());
    EXPECT_EQ(controller->f10NoteText(), note);
    release(f10);
    // No time has passed since the release, so the note does not wait for the 200 ms of the
    // judging.
    EXPECT_TRUE(controller->viewState().showF10Note);
    advance(500);
    // F10 itself is drawn and named as a key of the group.
    EXPECT_EQ(controller->viewState().keySymbolText, QStringLiteral("\u00B0"));
    // Pressed 500 ms after F10, this hides the note but leaves its speech pending: 500 + 1500
    // gives the 2000 ms at which it is spoken.
    release(q);
    EXPECT_FALSE(controller->viewState().showF10Note);
    // The locale is left out of the text looked for; the rate and the whole note are checked.
    EXPECT_EQ(msUntil(QStringLiteral(" 0.5 \"") + note + u'"'), 1500);
    // Another F10: the next key hides the note and silences it.
    advance(1500);
    release(f10);
    // Goes past the 2000 ms mark, so this time the note is already being spoken when the next key
    // comes.
    advance(2100);
    lines();
    release(j);
    EXPECT_FALSE(controller->viewState().showF10Note);
    EXPECT_TRUE(fake().transcript.contains(QStringLiteral("stop speech")));
}

TEST_F(KeyAcquaintanceTest, theNotesAreTheCoursesOwn)
{
    // The blanks around the code and its letter case make no difference to the note found.
    EXPECT_TRUE(Controller::f10NoteFor(QStringLiteral(" EN ")).startsWith(QStringLiteral("F10 is an important key.")));
    EXPECT_TRUE(Controller::f10NoteFor(QStringLiteral("de")).startsWith(QStringLiteral("F10 ist eine wichtige Taste.")));
    // The two blanks between the words are part of the stored note, so the text has to keep them.
    EXPECT_TRUE(Controller::f10NoteFor(QStringLiteral("MR")).contains(QStringLiteral("दाबा  आणि")));
    // 0x200C is the zero-width non-joiner, invisible in a text literal; the note must contain it
    // at this place.
    EXPECT_TRUE(Controller::f10NoteFor(QStringLiteral("en_kn")).contains(QString::fromUtf8("ಕೀಬೋರ್ಡ್") + QChar(0x200C) + QString::fromUtf8("ನಲ್ಲಿ")));
    for (const char* code : {"hi", "en_mr", "en_hi"})
        EXPECT_TRUE(Controller::f10NoteFor(QString::fromLatin1(code)).startsWith(QStringLiteral("F10 "))) << code;
    // A course without a note gives an empty text and not that of another course.
    EXPECT_EQ(Controller::f10NoteFor(QStringLiteral("fr")), QString());
}

TEST_F(KeyAcquaintanceTest, noKeyIsAShortcutHereAndEveryReleaseIsJudgedTwoHundredMillisecondsAfterIt)
{
    startWith(QStringLiteral("1561"), {{row4Group}});
    // Among these are keys that other lesson types use for help, replay or skipping. F4 is judged
    // at 200 ms like the rest, without the 2000 ms wait it has in the character lesson.
    for (const quint64 key : {f1, f3, f6, controlLeft, f4, f8}) {
        SCOPED_TRACE(key);
        const int before = judgements();
        release(key);
        advance(190);
        EXPECT_EQ(judgements(), before);
        advance(10);
        EXPECT_EQ(judgements(), before + 1);
        advance(1400);
    }
    releaseShifted(f2);
    advance(200);
    // A double F4 does not leave a lesson that has a group to finish.
    release(f4);
    advance(300);
    release(f4);
    advance(3000);
    const QStringList heard = lines();
    // The transcript is searched for parts of lines, so any of these would show that F1, Shift+F2
    // or the double F4 had opened or left a screen.
    for (const char* line : {"push KeyStrokesScreen", "replace", "popUntil", "pop"})
        EXPECT_TRUE(heard.filter(QString::fromLatin1(line)).isEmpty()) << line << '\n' << heard.join(u'\n').toStdString();
    EXPECT_FALSE(fake().dialogs.areHelpKeysOpen());
}

TEST_F(KeyAcquaintanceTest, withoutAGroupToFinishADoubleF4LeavesForTheLessonList)
{
    // A group name that no table knows: keys are ignored without a sound.
    startWith(QStringLiteral("1571"), {{QStringLiteral("row 4")}});
    // An unknown group is kept as no value, which is not the same as a group without keys. The
    // beep and the counting both need a group, so a key is logged and dropped.
    EXPECT_FALSE(Controller::valueCorrespondingToExpectedInput().has_value());
    release(k);
    advance(200 + 300);
    EXPECT_TRUE(log.contains(QStringLiteral("valueCorrespondingToExpectedInput is null")));
    EXPECT_FALSE(fake().transcript.contains(beep));
    EXPECT_FALSE(InputFlags::isKeyboardBlocked());
    advance(1500);
    release(f4);
    advance(300);
    release(f4);
    EXPECT_FALSE(fake().transcript.lines().filter(QStringLiteral("popUntil")).isEmpty())
        << fake().transcript.lines().join(u'\n').toStdString();
    controller.reset();
    InputFlags::reset();
    fake().transcript.clear();

    // A sub-lesson without tasks.
    Constants::subLessonList = {subLesson(QStringLiteral("1579"))};
    // startWith would insert a task, so this lesson is set up by hand: a sub-lesson in the list
    // with no rows behind it. Loading it does not succeed, yet the double F4 must still lead out.
    start();
    EXPECT_FALSE(controller->viewState().isSuccess);
    release(f4);
    advance(300);
    release(f4);
    EXPECT_FALSE(fake().transcript.lines().filter(QStringLiteral("popUntil")).isEmpty())
        << fake().transcript.lines().join(u'\n').toStdString();
}

} // namespace
