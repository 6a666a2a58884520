/*
 * Runs the key strokes screen over a seeded database and checks which rows it lists, what it plays
 * or speaks, and which keys close it. The fixture sets the course language and makes the audio
 * folders first; rows and recordings must also be there before a screen is constructed, because it
 * loads its list while being built. Focus, speech and the double press of F4 depend on time, which
 * tests move with fp.scheduler.advance(). Results are read from the transcript, the captured log
 * lines and the controller's state.
 */
#include "home/presentation/view/base_screens/key_strokes_screen.h"

#include "core/database/database_errors.h"
#include "core/platform/log.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/presentation/view/common/accessibility.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <QFile>
#include <QListWidget>
#include <QTest>

namespace {

const quint64 f4 = LogicalKeys::function(4);

// The audio defaults are the text "null", which stands for no recording. Passing {} in those
// places gives an empty QString instead of the default, as the rows with course "HI" do.
struct KeyStroke {
    QString key;
    QString description;
    QString keyAudio = QStringLiteral("null");
    QString descriptionAudio = QStringLiteral("null");
    QString course = QStringLiteral("MR");
};

// Writes the rows into the database, in this order.
void seed(HomeRemoteDatasource& database, const QList<KeyStroke>& rows)
{
    const auto& table = database.otherMasterKeyStrokesTable();
    for (const KeyStroke& r : rows) {
        OtherMasterKeyStrokesTableCompanion c;
        // Numbers rows from the current table size: the first gets "1", the second "2", and a
        // later call carries on from there.
        c.serverId = QString::number(database.select(table).size() + 1);
        c.createdAt = c.updatedAt = QStringLiteral("null");
        c.languageId = QStringLiteral("1");
        c.key = r.key;
        c.purpose = QStringLiteral("help");
        c.description = r.description;
        c.keyAudio = r.keyAudio;
        c.descriptionAudio = r.descriptionAudio;
        c.courseLanguageId = r.course;
        database.insert(table, c);
    }
}

QStringList keysOf(const QList<OtherMasterKeyStrokesTableData>& rows)
{
    QStringList keys;
    for (const auto& r : rows)
        keys << r.key;
    return keys;
}

// The members' order matters: fp is set up before the database and the folder paths, and is
// destroyed after them.
class KeyStrokesScreenTest : public ::testing::Test {
protected:
    KeyStrokesScreenTest()
    {
        // The sink writes into this object's logLines, so the destructor puts the previous one
        // back; otherwise later log calls would reach a destroyed fixture.
        previousSink_ = Log::setSink([this](const QString& line) { logLines << line; });
        fp.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("MR"));
        keyFolder = KeyStrokesController::getPathForKeyAudio();
        descriptionFolder = KeyStrokesController::getPathForDescriptionAudio();
        QDir().mkpath(keyFolder);
        QDir().mkpath(descriptionFolder);
    }
    ~KeyStrokesScreenTest() override { Log::setSink(previousSink_); }

    // The leading :: is needed because this member hides the free function of the same name.
    void seed(const QList<KeyStroke>& rows) { ::seed(database, rows); }

    // ASSERT_TRUE returns from the function it stands in, which therefore has to return void. A
    // failure marks the test as failed but does not stop its body.
    static void writeRecording(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ID3");
    }
    // Sends a full press, down and then up, with the same Shift state on both events.
    void release(quint64 key, bool shift = false)
    {
        KeyEvent event;
        event.logicalKey = key;
        event.shift = shift;
        event.type = KeyEvent::Type::Down;
        fp.platform.keyboard->dispatch(event);
        event.type = KeyEvent::Type::Up;
        fp.platform.keyboard->dispatch(event);
    }

    FakePlatform fp;
    HomeRemoteDatasource database;
    const FetchKeyStrokesDataUsecase fetchKeyStrokes {HomeRepository(database)};
    QString keyFolder;
    QString descriptionFolder;
    QStringList logLines;
    Log::Sink previousSink_;
};

TEST_F(KeyStrokesScreenTest, ReadsTheRowsOfTheCourseLanguageWithTheInstructionRowsFirst)
{
    // The F9 row belongs to course "HI" and must be left out, since the fixture selects "MR".
    seed({{QStringLiteral("F1"), QStringLiteral("F1 does this")}, {QStringLiteral("F9"), QStringLiteral("Hindi only"), {}, {}, QStringLiteral("HI")},
        {QStringLiteral("Instruction"), QStringLiteral("Instruction does this")}, {QStringLiteral("F2"), QStringLiteral("F2 does this")}});

    KeyStrokesScreen screen({}, fetchKeyStrokes);
    EXPECT_EQ(screen.shownPage(), QStringLiteral("list"));
    ASSERT_TRUE(screen.controller().viewState().keyStrokes.has_value());
    EXPECT_EQ(keysOf(*screen.controller().viewState().keyStrokes),
        (QStringList {QStringLiteral("F1"), QStringLiteral("Instruction"), QStringLiteral("F2")}))
        << "the view state keeps the table order";
    QStringList shown;
    for (int i = 0; i < screen.list().count(); ++i)
        shown << screen.list().item(i)->text();
    // The numbers follow the order on the screen: Instruction was seeded after F1 but is moved to
    // the front and becomes 1.
    EXPECT_EQ(shown, (QStringList {QStringLiteral("1.    Instruction\nInstruction does this"),
                         QStringLiteral("2.    F1\nF1 does this"), QStringLiteral("3.    F2\nF2 does this")}));
}

TEST_F(KeyStrokesScreenTest, EveryInstructionRowGoesBeforeTheOnesFoundEarlier)
{
    // Each instruction row is put at the very front as it is found: A goes before F1, then B
    // before A, giving B, A, F1, F2. The key " INSTRUCTION " shows that case and outer spaces do
    // not matter.
    seed({{QStringLiteral("F1"), {}}, {QStringLiteral("Instruction"), QStringLiteral("A")},
        {QStringLiteral(" INSTRUCTION "), QStringLiteral("B")}, {QStringLiteral("F2"), {}}});
    KeyStrokesScreen screen({}, fetchKeyStrokes);
    QStringList order;
    for (const auto& r : screen.controller().keyStrokes())
        order << r.key.trimmed() + r.description;
    EXPECT_EQ(order, (QStringList {QStringLiteral("INSTRUCTIONB"), QStringLiteral("InstructionA"), QStringLiteral("F1"),
                         QStringLiteral("F2")}));
}

TEST_F(KeyStrokesScreenTest, ShowsWhatTheLoadingCameTo)
{
    // The one row is for course "HI", so the later block with "MR" finds nothing to list.
    seed({{QStringLiteral("F1"), QStringLiteral("Help"), {}, {}, QStringLiteral("HI")}});
    {
        SCOPED_TRACE("no course language");
        // Without a course language the load never completes: the page stays at "loading" and a
        // further fetch is turned away as busy.
        fp.preferences.remove(LocalSfStorage::currentCourseLanguageKey);
        KeyStrokesScreen screen({}, fetchKeyStrokes);
        EXPECT_EQ(screen.shownPage(), QStringLiteral("loading"));
        EXPECT_TRUE(logLines.contains(QStringLiteral("Current Lang id is null in fetchKeyStrokesData in key strokes controller")));
        screen.controller().fetchKeyStrokesData();
        EXPECT_TRUE(logLines.contains(QStringLiteral("fetchKeyStrokesData :- Already busy in fetching data")));
    }
    fp.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("MR"));
    {
        SCOPED_TRACE("no rows of the course");
        KeyStrokesScreen screen({}, fetchKeyStrokes);
        EXPECT_EQ(screen.shownPage(), QStringLiteral("empty"));
    }
    {
        SCOPED_TRACE("a database that cannot be opened");
        // The function that should supply the database path throws instead, so opening fails when
        // the screen loads. The datasource is declared before the screen and so outlives it.
        HomeRemoteDatasource broken(std::make_unique<db::DatabaseConnection>([]() -> QString {
            throw db::OpeningFailedException(QStringLiteral("no folder"));
        }));
        KeyStrokesScreen screen({}, FetchKeyStrokesDataUsecase(HomeRepository(broken)));
        EXPECT_EQ(screen.shownPage(), QStringLiteral("failed"));
        // Compares just the beginning, since the rest of the line depends on the exception.
        EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(),
            [](const QString& l) { return l.startsWith(QStringLiteral("Exception accur in fetchKeyStrokesData ")); }));
    }
    // Goes past the 500 ms after which a first entry would take the focus, to show that none of
    // the three screens left speech behind.
    fp.scheduler.advance(1000);
    EXPECT_TRUE(fp.transcript.lines().isEmpty()) << "nothing is spoken without entries";
}

TEST_F(KeyStrokesScreenTest, SpeaksEachFocusedEntryKeyFirstThenDescription)
{
    writeRecording(keyFolder + QStringLiteral("ins_key.mp3"));
    writeRecording(descriptionFolder + QStringLiteral("ins_desc.mp3"));
    writeRecording(descriptionFolder + QStringLiteral("f1_desc.mp3"));
    writeRecording(keyFolder + QStringLiteral("f2_key.mp3"));
    // For each part a recording is played if its file exists, otherwise the text is spoken.
    // Instruction has both files. F1 has "null" for its key, so "F1" is said before f1_desc.mp3
    // plays. F2 plays its key, but missing.mp3 was never written, so "Skip" is said.
    seed({{QStringLiteral("Instruction"), QStringLiteral("How to use"), QStringLiteral("ins_key.mp3"), QStringLiteral("ins_desc.mp3")},
        {QStringLiteral("F1"), QStringLiteral("Help keys"), QStringLiteral("null"), QStringLiteral("f1_desc.mp3")},
        {QStringLiteral("F2"), QStringLiteral("Skip"), QStringLiteral("f2_key.mp3"), QStringLiteral("missing.mp3")}});
    KeyStrokesScreen screen({}, fetchKeyStrokes);
    // Stops one millisecond short of the delay; the next step of 1 reaches 500 and focuses row 0.
    fp.scheduler.advance(499);
    EXPECT_TRUE(fp.transcript.lines().isEmpty());
    fp.scheduler.advance(1);
    EXPECT_EQ(screen.list().currentRow(), 0) << "the first entry takes the focus by itself";
    // Leaves time for both the key and the description to finish before the focus moves, so that
    // nothing is cut off here.
    fp.scheduler.advance(3000);
    screen.list().setCurrentRow(1);
    fp.scheduler.advance(3000);
    screen.list().setCurrentRow(2);
    fp.scheduler.advance(3000);
    EXPECT_EQ(fp.transcript.take(),
        (QStringList {QStringLiteral("play ") + keyFolder + QStringLiteral("ins_key.mp3"),
            QStringLiteral("play ") + descriptionFolder + QStringLiteral("ins_desc.mp3"), QStringLiteral("say hi-IN 0.5 \"F1\""),
            QStringLiteral("play ") + descriptionFolder + QStringLiteral("f1_desc.mp3"),
            QStringLiteral("play ") + keyFolder + QStringLiteral("f2_key.mp3"), QStringLiteral("say hi-IN 0.5 \"Skip\"")}));
    // Three entries gained the focus and two lost it, as the last one still has it.
    EXPECT_EQ(logLines.count(QStringLiteral("Focus changed true")), 3);
    EXPECT_EQ(logLines.count(QStringLiteral("Focus changed false")), 2);
    EXPECT_TRUE(logLines.contains(QStringLiteral("Error accur in playing key sound in key strokes controller")));
    EXPECT_TRUE(logLines.contains(QStringLiteral("Error accur in playing description sound in key strokes controller")));
}

TEST_F(KeyStrokesScreenTest, AFocusChangeCancelsWhatThePreviousEntryStarted)
{
    for (const char* name : {"k1.mp3", "k2.mp3"})
        writeRecording(keyFolder + QLatin1String(name));
    for (const char* name : {"d0.mp3", "d1.mp3", "d2.mp3"})
        writeRecording(descriptionFolder + QLatin1String(name));
    seed({{QStringLiteral("K0"), QStringLiteral("first"), QStringLiteral("null"), QStringLiteral("d0.mp3")},
        {QStringLiteral("K1"), QStringLiteral("second"), QStringLiteral("k1.mp3"), QStringLiteral("d1.mp3")},
        {QStringLiteral("K2"), QStringLiteral("third"), QStringLiteral("k2.mp3"), QStringLiteral("d2.mp3")}});
    KeyStrokesScreen screen({}, fetchKeyStrokes);
    // 500 ms until the first entry takes the focus, then 300 ms into the speaking of K0.
    fp.scheduler.advance(500 + 300);
    screen.list().setCurrentRow(1); // while K0 is being spoken
    // The late end of K0 must not be taken as the cue for its description: d0.mp3 is missing from
    // the expected lines, and so is d1.mp3 after K1 is cut off.
    emit fp.speech.utteranceEnded(); // a speech service that still reports the stopped utterance's end
    fp.scheduler.advance(300);
    screen.list().setCurrentRow(2); // while K1's recording plays
    fp.scheduler.advance(5000);
    EXPECT_EQ(fp.transcript.take(),
        (QStringList {QStringLiteral("say hi-IN 0.5 \"K0\""), QStringLiteral("stop speech"),
            QStringLiteral("play ") + keyFolder + QStringLiteral("k1.mp3"), QStringLiteral("stop audio"),
            QStringLiteral("play ") + keyFolder + QStringLiteral("k2.mp3"),
            QStringLiteral("play ") + descriptionFolder + QStringLiteral("d2.mp3")}));
}

TEST_F(KeyStrokesScreenTest, AClickOnAnEntryDoesNothing)
{
    seed({{QStringLiteral("F1"), QStringLiteral("Help")}, {QStringLiteral("F2"), QStringLiteral("Skip")}});
    KeyStrokesScreen screen({}, fetchKeyStrokes);
    screen.resize(600, 400);
    screen.show();
    // Lets the first entry take the focus and finish speaking, so that whatever is in the
    // transcript after the clear comes from the clicks.
    fp.scheduler.advance(5000);
    fp.transcript.clear();
    QListWidget& list = screen.list();
    // The item's rectangle is in viewport coordinates, which is why the clicks go to the viewport
    // and not to the list.
    const QPoint second = list.visualItemRect(list.item(1)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(list.currentRow(), 0);
    fp.scheduler.advance(5000);
    EXPECT_TRUE(fp.transcript.lines().isEmpty());
    EXPECT_TRUE(isKeptOutOfAccessibilityTree(&list)) << "the screen speaks for itself";
}

TEST_F(KeyStrokesScreenTest, EscapeOrF4TwiceAtTheLessonsPaceClosesTheScreenAndResumesTheOpener)
{
    seed({{QStringLiteral("F1"), QStringLiteral("Help")}});
    struct Case {
        const char* name;
        quint64 key;
        int gapMs;
        bool shift;
        bool closes;
    };
    const quint64 escape = LogicalKeys::escape;
    // Two F4 presses up to 1499 ms apart close the screen and 1600 ms is too slow; Shift makes no
    // difference. Escape closes at the first press, so its gap of 0 is not used.
    for (const Case& c : {Case {"150 ms apart", f4, 150, false, true}, Case {"800 ms apart", f4, 800, false, true},
             Case {"1499 ms apart", f4, 1499, false, true}, Case {"1600 ms apart", f4, 1600, false, false},
             Case {"with Shift held", f4, 150, true, true}, Case {"Escape", escape, 0, false, true}}) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        int returned = 0;
        // Opens a route first, for the pop on closing to take away; the loop ends by checking that
        // the route stack is empty.
        KeyStrokesScreen::open([] {}, fetchKeyStrokes);
        fp.transcript.clear();
        {
            KeyStrokesScreen screen([&] { ++returned; }, fetchKeyStrokes);
            EXPECT_TRUE(screen.keyboardHandlerAttached());
            // Lets the first entry finish before any key is pressed, so its speech does not mix
            // with what closing writes.
            fp.scheduler.advance(5000);
            fp.transcript.clear();
            // For F4 this is the first of the two presses, followed by the gap. Escape skips it
            // and gets by with the single press below.
            if (c.key == f4) {
                release(f4, c.shift);
                fp.scheduler.advance(c.gapMs);
            }
            release(c.key, c.shift);
            EXPECT_EQ(returned, c.closes ? 1 : 0);
            EXPECT_EQ(fp.transcript.contains(QStringLiteral("pop")), c.closes);
            EXPECT_EQ(screen.keyboardHandlerAttached(), !c.closes);
            EXPECT_EQ(logLines.contains(QStringLiteral("Key Stroke screen keyboard is disposed")), c.closes);
            // Closing also releases the audio: no player is left, while a screen that stays open
            // still has two.
            EXPECT_EQ(fp.audio.livePlayers(), c.closes ? 0 : 2);
            // Two more quick presses serve both outcomes. A closed screen must ignore them, and
            // one left open by the 1600 ms gap must close now, so the opener has been resumed
            // exactly once either way.
            release(f4);
            release(f4);
            EXPECT_EQ(returned, 1) << (c.closes ? "a closed screen hears no more keys" : "a quick pair closes it");
            EXPECT_EQ(fp.navigator.routeStack(), QStringList {});
        }
    }
}

} // namespace
