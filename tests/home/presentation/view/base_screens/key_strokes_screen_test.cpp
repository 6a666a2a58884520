#include "home/presentation/view/base_screens/key_strokes_screen.h"

#include "core/database/database_errors.h"
#include "core/platform/log.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/remote_datasource.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>

namespace {

const quint64 f4 = LogicalKeys::function(4);

OtherMasterKeyStrokesTableData row(const QString& key, const QString& description, const QString& keyAudio = QStringLiteral("null"),
    const QString& descriptionAudio = QStringLiteral("null"))
{
    OtherMasterKeyStrokesTableData r;
    r.key = key;
    r.description = description;
    r.keyAudio = keyAudio;
    r.descriptionAudio = descriptionAudio;
    r.courseLanguageId = QStringLiteral("MR");
    return r;
}

KeyStrokesController::FetchKeyStrokesData rowsOf(QList<OtherMasterKeyStrokesTableData> rows)
{
    return [rows](const QString&) { return std::optional(rows); };
}

QStringList keysOf(const QList<OtherMasterKeyStrokesTableData>& rows)
{
    QStringList keys;
    for (const auto& r : rows)
        keys << r.key;
    return keys;
}

class KeyStrokesScreenTest : public ::testing::Test {
protected:
    KeyStrokesScreenTest()
    {
        HomeRemoteDatasource::closeInstance();
        previousSink_ = Log::setSink([this](const QString& line) { logLines << line; });
        fp.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("MR"));
        keyFolder = KeyStrokesController::getPathForKeyAudio();
        descriptionFolder = KeyStrokesController::getPathForDescriptionAudio();
        QDir().mkpath(keyFolder);
        QDir().mkpath(descriptionFolder);
    }
    ~KeyStrokesScreenTest() override
    {
        HomeRemoteDatasource::closeInstance();
        Log::setSink(previousSink_);
    }

    static void writeRecording(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ID3");
    }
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
    QString keyFolder;
    QString descriptionFolder;
    QStringList logLines;
    Log::Sink previousSink_;
};

TEST_F(KeyStrokesScreenTest, ReadsTheRowsOfTheCourseLanguageWithTheInstructionRowsFirst)
{
    auto& database = HomeRemoteDatasource::instance();
    const auto& table = database.otherMasterKeyStrokesTable();
    int serverId = 0;
    const auto insert = [&](const QString& key, const QString& course) {
        OtherMasterKeyStrokesTableCompanion c;
        c.serverId = QString::number(++serverId);
        c.createdAt = c.updatedAt = QStringLiteral("null");
        c.languageId = QStringLiteral("1");
        c.key = key;
        c.purpose = QStringLiteral("help");
        c.description = key + QStringLiteral(" does this");
        c.keyAudio = c.descriptionAudio = QStringLiteral("null");
        c.courseLanguageId = course;
        database.insert(table, c);
    };
    insert(QStringLiteral("F1"), QStringLiteral("MR"));
    insert(QStringLiteral("F9"), QStringLiteral("HI"));
    insert(QStringLiteral("Instruction"), QStringLiteral("MR"));
    insert(QStringLiteral("F2"), QStringLiteral("MR"));

    KeyStrokesScreen screen({});
    EXPECT_EQ(screen.shownPage(), QStringLiteral("list"));
    EXPECT_EQ(keysOf(screen.controller().viewState().keyStrokes),
        (QStringList {QStringLiteral("F1"), QStringLiteral("Instruction"), QStringLiteral("F2")}))
        << "the view state keeps the table order";
    QStringList shown;
    for (int i = 0; i < screen.list().count(); ++i)
        shown << screen.list().item(i)->text();
    EXPECT_EQ(shown, (QStringList {QStringLiteral("1.    Instruction\nInstruction does this"),
                         QStringLiteral("2.    F1\nF1 does this"), QStringLiteral("3.    F2\nF2 does this")}));
}

TEST_F(KeyStrokesScreenTest, EveryInstructionRowGoesBeforeTheOnesFoundEarlier)
{
    KeyStrokesScreen screen({}, rowsOf({row(QStringLiteral("F1"), {}), row(QStringLiteral("Instruction"), QStringLiteral("A")),
                                    row(QStringLiteral(" INSTRUCTION "), QStringLiteral("B")), row(QStringLiteral("F2"), {})}));
    QStringList order;
    for (const auto& r : screen.controller().keyStrokes())
        order << r.key.trimmed() + r.description;
    EXPECT_EQ(order, (QStringList {QStringLiteral("INSTRUCTIONB"), QStringLiteral("InstructionA"), QStringLiteral("F1"),
                         QStringLiteral("F2")}));
}

TEST_F(KeyStrokesScreenTest, ShowsWhatTheLoadingCameTo)
{
    struct Case {
        const char* name;
        bool withCourse;
        KeyStrokesController::FetchKeyStrokesData fetch;
        QString page;
        QString logLine;
    };
    const std::vector<Case> cases {
        {"no course language", false, rowsOf({row(QStringLiteral("F1"), {})}), QStringLiteral("loading"),
            QStringLiteral("Current Lang id is null in fetchKeyStrokesData in key strokes controller")},
        {"no list", true, [](const QString&) { return std::optional<QList<OtherMasterKeyStrokesTableData>>(); },
            QStringLiteral("loading"), QStringLiteral("List of key stokes fetched from server is null in key strokes controller")},
        {"failure", true,
            [](const QString&) -> std::optional<QList<OtherMasterKeyStrokesTableData>> {
                throw db::SqliteException(QStringLiteral("no such table"));
            },
            QStringLiteral("failed"), QStringLiteral("Exception accur in fetchKeyStrokesData no such table")},
        {"empty list", true, rowsOf({}), QStringLiteral("empty"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        if (c.withCourse)
            fp.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("MR"));
        else
            fp.preferences.remove(LocalSfStorage::currentCourseLanguageKey);
        KeyStrokesScreen screen({}, c.fetch);
        EXPECT_EQ(screen.shownPage(), c.page);
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(logLines.contains(c.logLine)) << logLines.join(u'|').toStdString();
        }
        if (c.page == QStringLiteral("loading")) {
            screen.controller().fetchKeyStrokesData();
            EXPECT_TRUE(logLines.contains(QStringLiteral("fetchKeyStrokesData :- Already busy in fetching data")));
        }
        fp.scheduler.advance(1000);
        EXPECT_TRUE(fp.transcript.lines().isEmpty()) << "nothing is spoken without entries";
    }
}

TEST_F(KeyStrokesScreenTest, SpeaksEachFocusedEntryKeyFirstThenDescription)
{
    writeRecording(keyFolder + QStringLiteral("ins_key.mp3"));
    writeRecording(descriptionFolder + QStringLiteral("ins_desc.mp3"));
    writeRecording(descriptionFolder + QStringLiteral("f1_desc.mp3"));
    writeRecording(keyFolder + QStringLiteral("f2_key.mp3"));
    KeyStrokesScreen screen({}, rowsOf({row(QStringLiteral("Instruction"), QStringLiteral("How to use"),
                                            QStringLiteral("ins_key.mp3"), QStringLiteral("ins_desc.mp3")),
                                    row(QStringLiteral("F1"), QStringLiteral("Help keys"), QStringLiteral("null"),
                                        QStringLiteral("f1_desc.mp3")),
                                    row(QStringLiteral("F2"), QStringLiteral("Skip"), QStringLiteral("f2_key.mp3"),
                                        QStringLiteral("missing.mp3"))}));
    fp.scheduler.advance(499);
    EXPECT_TRUE(fp.transcript.lines().isEmpty());
    fp.scheduler.advance(1);
    EXPECT_EQ(screen.list().currentRow(), 0) << "the first entry takes the focus by itself";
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
    KeyStrokesScreen screen({}, rowsOf({row(QStringLiteral("K0"), QStringLiteral("first"), QStringLiteral("null"), QStringLiteral("d0.mp3")),
                                    row(QStringLiteral("K1"), QStringLiteral("second"), QStringLiteral("k1.mp3"), QStringLiteral("d1.mp3")),
                                    row(QStringLiteral("K2"), QStringLiteral("third"), QStringLiteral("k2.mp3"), QStringLiteral("d2.mp3"))}));
    fp.scheduler.advance(500 + 300);
    screen.list().setCurrentRow(1); // while K0 is being spoken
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
    KeyStrokesScreen screen({}, rowsOf({row(QStringLiteral("F1"), QStringLiteral("Help")), row(QStringLiteral("F2"), QStringLiteral("Skip"))}));
    screen.resize(600, 400);
    screen.show();
    fp.scheduler.advance(5000);
    fp.transcript.clear();
    QListWidget& list = screen.list();
    const QPoint second = list.visualItemRect(list.item(1)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(list.currentRow(), 0);
    fp.scheduler.advance(5000);
    EXPECT_TRUE(fp.transcript.lines().isEmpty());
}

TEST_F(KeyStrokesScreenTest, F4TwiceWithin199msClosesTheScreenAndResumesTheOpener)
{
    struct Case {
        const char* name;
        int gapMs;
        bool shift;
        bool closes;
    };
    for (const Case& c : {Case {"150 ms apart", 150, false, true}, Case {"250 ms apart", 250, false, false},
             Case {"with Shift held", 150, true, true}, Case {"199 ms apart", 199, false, true}}) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        int returned = 0;
        KeyStrokesScreen::open([] {});
        fp.transcript.clear();
        {
            KeyStrokesScreen screen([&] { ++returned; }, rowsOf({row(QStringLiteral("F1"), QStringLiteral("Help"))}));
            EXPECT_TRUE(screen.keyboardHandlerAttached());
            fp.scheduler.advance(5000);
            fp.transcript.clear();
            release(f4, c.shift);
            fp.scheduler.advance(c.gapMs);
            release(f4, c.shift);
            EXPECT_EQ(returned, c.closes ? 1 : 0);
            EXPECT_EQ(fp.transcript.contains(QStringLiteral("pop")), c.closes);
            EXPECT_EQ(screen.keyboardHandlerAttached(), !c.closes);
            EXPECT_EQ(logLines.contains(QStringLiteral("Key Stroke screen keyboard is disposed")), c.closes);
            EXPECT_EQ(fp.audio.livePlayers(), c.closes ? 0 : 2);
            release(f4);
            release(f4);
            EXPECT_EQ(returned, 1) << (c.closes ? "a closed screen hears no more keys" : "a quick pair closes it");
            EXPECT_EQ(fp.navigator.routeStack(), QStringList {});
        }
    }
}

} // namespace
