#include "core/util/route_names.h"
#include "home/presentation/view/content_refresh/content_refresh_link.h"

#include "app_services.h"

#include "core/resource/audios.h"
#include "core/util/constant.h"
#include "core/util/server_settings.h"
#include "home/data/content_test_support.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/presentation/view/common/downloading_dialog.h"
#include "home/presentation/view/content_refresh/content_refresh_view.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"
#include "home/presentation/view/route_generator.h"
#include "support/content_archive_fixture.h"
#include "support/seeded_course.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QJsonObject>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>

namespace {

using Answer = LoopbackServer::Answer;

const QString kLessonsPath = QStringLiteral("/api/v2/dictionary/lessons");

Answer raw(QByteArray body)
{
    Answer answer;
    answer.body = std::move(body);
    return answer;
}

// Names every widget that receives the focus (of those it watches), with how it came there when
// that is worth telling.
class FocusWatch final : public QObject {
public:
    explicit FocusWatch(std::function<bool(const QWidget*)> watched)
        : watched_(std::move(watched))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::FocusIn && widget && watched_(widget)) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            reached << (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName())
                    + (widget->isVisible() ? QString() : QStringLiteral(" out of sight"))
                    + (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ? QStringLiteral(" by Tab") : QString());
        }
        return false;
    }
    QStringList reached;

private:
    std::function<bool(const QWidget*)> watched_;
};

// The lesson list as the program builds it, against the loopback content server and a fresh database.
class ContentRefreshLinkTest : public ::testing::Test {
protected:
    ContentRefreshLinkTest()
    {
        Constants::resetSession();
        Audios::courseLanguage.clear();
        LocalSfStorage(h.fake.preferences, h.fake.secrets).changeCourseLanguage(QStringLiteral("MR"));
        h.fake.navigator.replaceAll(RouteNames::lessonList);
        serve(kLessonsPath, raw(content_test::readFixture(QStringLiteral("content/lessons.json"))));
        serve(QStringLiteral("/api/v2/dictionary/other_master"), raw(content_test::readFixture(QStringLiteral("content/other_master.json"))));
        serve(QStringLiteral("/api/v2/generate_zip_content"),
            Answer::json(QJsonObject {{QStringLiteral("zip_file"), h.server.url(QStringLiteral("/media.zip")).toString()}}));
        serve(QStringLiteral("/media.zip"), raw(archive_fixture::zipOf({{QStringLiteral("marathi/a.mp3"), "a"}})));
    }
    ~ContentRefreshLinkTest() override
    {
        screen.reset();
        Constants::resetSession();
        Audios::courseLanguage.clear();
    }

    void serve(const QString& path, Answer answer)
    {
        h.server.respond(QStringLiteral("GET"), path, [answer](const LoopbackServer::Request&) { return answer; });
    }

    void open()
    {
        screen = std::make_unique<LessonListScreen>(services, false);
        screen->resize(800, 600);
        screen->show();
    }
    ContentRefreshLink& link() const { return *ContentRefreshLink::of(*screen); }
    bool listShown() const { return screen->rows().parentWidget()->isVisible() && screen->rows().count() > 0; }

    // Runs start, which begins a refresh, until the list is back, and names every control the keys
    // reached on the way but for the refresh's own and the list body (which holds them while it
    // shows "Loading" in place of the rows). Rows out of sight would speak the lessons under the
    // refresh at a key; a control reached as by Tab, which nobody pressed, was handed the keys by
    // a control that hid.
    QString controlsReachedUntilTheListIsBack(const std::function<void()>& start)
    {
        FocusWatch watch([&](const QWidget* widget) {
            return widget != screen->rows().parentWidget() && !link().view().isAncestorOf(widget);
        });
        start();
        EXPECT_TRUE(link().controller().isRunning());
        h.fake.transcript.clear();
        EXPECT_TRUE(waitUntil([&] { return !link().controller().isRunning() && listShown(); }, 20000));
        watch.reached.removeDuplicates();
        return watch.reached.join(u',');
    }
    // What was spoken or played last, once the screen had its time to speak: the refresh's lines
    // are heard to their end before the row (those of a refresh run while the fake clock stood
    // still, one after the other).
    QString lastHeard()
    {
        h.fake.scheduler.advance(5000);
        const QStringList heard = h.fake.transcript.lines().filter(QRegularExpression(QStringLiteral("^(say|play) ")));
        return heard.isEmpty() ? QString() : heard.last();
    }

    ServerHarness h;
    // The program's services, over the harness's fake platform and its server.
    AppServices services;
    content_test::LogLines log;
    std::unique_ptr<LessonListScreen> screen;
};

TEST_F(ContentRefreshLinkTest, ACourseLanguageWithoutLessonsIsRefreshedAndTheListShowsItsLessons)
{
    serve(kLessonsPath, Answer::held(raw(content_test::readFixture(QStringLiteral("content/lessons.json")))));
    open();
    ASSERT_NE(ContentRefreshLink::of(*screen), nullptr);
    ASSERT_TRUE(waitUntil([&] { return h.server.requestsTo(kLessonsPath).size() == 1; }));

    // While it runs, its view takes the list area.
    EXPECT_TRUE(link().view().isVisible());
    EXPECT_FALSE(screen->rows().parentWidget()->isVisible());
    EXPECT_EQ(link().view().shownTexts(), QStringList {"Downloading Data"});
    // Part of the screen, not a window of its own: each phase's window would take the keys away
    // from the list and give them back to nothing.
    const auto* box = link().view().findChild<DownloadingDialog*>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->window(), screen.get());

    h.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return listShown(); }, 20000));
    EXPECT_FALSE(link().view().isVisible());
    EXPECT_EQ(screen->rows().count(), 2);
    EXPECT_TRUE(screen->controller().state().isDataReady);
}

TEST_F(ContentRefreshLinkTest, LessonsAlreadyInTheDatabaseNeedNoServerAndTheSharedListsAreLoaded)
{
    writeCourse(services.database(), QStringLiteral("MR"));
    open();
    ASSERT_TRUE(waitUntil([&] { return listShown(); }));
    EXPECT_EQ(screen->rows().count(), 5);
    EXPECT_TRUE(h.server.requests().isEmpty());
    EXPECT_FALSE(link().view().isVisible());
    EXPECT_EQ(Audios::courseLanguage, QStringLiteral("MR"));
    EXPECT_EQ(Constants::lessonIdList, (QStringList {"101", "102", "103", "104", "105"}));
    EXPECT_FALSE(Constants::listOfLessonType.isEmpty());
    EXPECT_EQ(Constants::idleScenarioInterval, 15 + 30); // the configured interval plus 30 s
    EXPECT_EQ(serverIdsOf(Constants::listOfAllSublessonOfHelpLesson), QStringList {"1041"});
    EXPECT_TRUE(log.lines().contains(QStringLiteral("-----[101, 102, 103, 104, 105 ]-----")));
}

TEST_F(ContentRefreshLinkTest, RefreshContentInTheMenuRunsTheRefreshAndReloadsTheList)
{
    open();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(waitUntil([&] { return listShown(); }, 20000));
    const QString reached = controlsReachedUntilTheListIsBack(
        [&] { screen->controller().onPopupMenuItemSelected(QStringLiteral("Refresh Content")); });
    EXPECT_EQ(reached.toStdString(), "lessons") << "only the rows, once the refresh is over";
    EXPECT_EQ(h.server.requestsTo(kLessonsPath).size(), 2);
    EXPECT_EQ(screen->rows().count(), 2);
    EXPECT_TRUE(screen->controller().state().isDataReady);
    // The keys are back on the rows, which say where the learner is, as after the first download.
    EXPECT_TRUE(screen->rows().hasFocus());
    EXPECT_TRUE(lastHeard().contains(QStringLiteral("\"1. "))) << lastHeard().toStdString();
}

// The row that the list says as it comes back waits for the refresh's last line ("100 %", here
// one that takes 3 s): begun, that line would be cut by the row at once.
TEST_F(ContentRefreshLinkTest, TheRowComesAfterTheRefreshsLastLine)
{
    open();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(waitUntil([&] { return listShown(); }, 20000));
    h.fake.scheduler.advance(5000);
    h.fake.speech.speechDurationMs = 3000;
    controlsReachedUntilTheListIsBack([&] { screen->controller().onPopupMenuItemSelected(QStringLiteral("Refresh Content")); });
    const auto heard = [&] { return h.fake.transcript.lines().filter(QRegularExpression(QStringLiteral("^(say|play) "))); };
    ASSERT_FALSE(heard().isEmpty());
    EXPECT_TRUE(heard().last().endsWith(QStringLiteral("\"100 %\""))) << h.fake.transcript.lines().join(u'\n').toStdString();
    ASSERT_TRUE(link().controller().voice().isSpeaking());

    h.fake.scheduler.advance(LessonListController::nameSpeechDelayMs + 2000);
    EXPECT_TRUE(heard().last().endsWith(QStringLiteral("\"100 %\""))) << "still being said";
    h.fake.scheduler.advance(1000);
    EXPECT_TRUE(heard().last().contains(QStringLiteral("\"1. "))) << heard().join(u'\n').toStdString();
    EXPECT_EQ(h.fake.transcript.lines().filter(QStringLiteral("stop speech")), QStringList {}) << "nothing cut";
}

// A refresh is a state of the screen, from the Enter that chose it in the menu: its view has the
// keys at once (a screen reader reads its first text), and the rows and the app bar are gone from
// under it, so nothing but the view answers a key. The waiting is heard in turn with what a screen
// reader reads. Once it is over the app bar is back and the row at the cursor says itself, once.
TEST_F(ContentRefreshLinkTest, ARefreshIsTheScreensStateFromTheEnterThatChoseIt)
{
    open();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(waitUntil([&] { return listShown(); }, 20000));
    h.fake.scheduler.advance(1000);
    h.fake.screenReader.running = true;
    serve(kLessonsPath, Answer::held(raw(content_test::readFixture(QStringLiteral("content/lessons.json")))));

    // Chosen from the menu, which has given the keys to the rows (the offscreen platform does not
    // give the window back its activation after a popup: the entry is chosen here as the menu does).
    ASSERT_TRUE(screen->rows().hasFocus());
    h.fake.transcript.clear();
    h.fake.speech.utterances.clear();
    screen->controller().onPopupMenuItemSelected(QStringLiteral("Refresh Content"));
    ASSERT_TRUE(waitUntil([&] { return h.server.requestsTo(kLessonsPath).size() == 2; }));

    EXPECT_TRUE(screen->isCoveredByRefresh());
    EXPECT_TRUE(link().view().isVisible());
    EXPECT_FALSE(screen->rows().isVisible());
    EXPECT_FALSE(screen->searchField().isVisible());
    EXPECT_FALSE(screen->moreOptionsButton().isVisible());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && link().view().isAncestorOf(focused)) << "the refresh has the keys";
    EXPECT_EQ(focused->accessibleName(), QStringLiteral("Downloading Data"));
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Down, Qt::Key_Return}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_TRUE(link().view().isAncestorOf(QApplication::focusWidget())) << "the keys stay on the refresh";
    }
    EXPECT_EQ(h.fake.transcript.lines().filter(QStringLiteral("push")), QStringList {}) << "nothing under it answers";
    h.fake.scheduler.advance(ContentRefreshController::waitingSpeechMs);
    EXPECT_EQ(h.fake.speech.utterances, QStringList {QStringLiteral("Please wait (in turn)")});

    h.fake.transcript.clear();
    h.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !link().controller().isRunning() && listShown(); }, 20000));
    // What the refresh's voice still has to say ("Please wait" of the last tick, then "100 %") is
    // heard to its end, then the row after the list's pause.
    h.fake.scheduler.advance(2 * h.fake.speech.speechDurationMs + LessonListController::nameSpeechDelayMs);
    EXPECT_FALSE(screen->isCoveredByRefresh());
    EXPECT_TRUE(screen->moreOptionsButton().isVisible());
    EXPECT_TRUE(screen->rows().hasFocus());
    const QString firstRow = screen->rows().item(0)->data(Qt::AccessibleTextRole).toString();
    EXPECT_EQ(h.fake.transcript.lines().filter(QStringLiteral("say ")).filter(firstRow).size(), 1)
        << h.fake.transcript.lines().join(u'\n').toStdString();
    h.fake.screenReader.running = false;
}

// The archive picker cancelled: nothing changes, no request goes to the server, and the learner is
// back on the rows, heard at the row at the cursor.
TEST_F(ContentRefreshLinkTest, CancellingTheArchivePickerChangesNothingAndTheRowSaysItself)
{
    writeCourse(services.database(), QStringLiteral("MR"));
    open();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(waitUntil([&] { return listShown(); }));
    screen->rows().setCurrentRow(2);
    h.fake.scheduler.advance(1000);
    h.fake.filePicker.nextPick.reset();
    h.fake.transcript.clear();
    screen->controller().onPopupMenuItemSelected(QStringLiteral("Sync Data Offline"));
    ASSERT_TRUE(waitUntil([&] {
        return h.fake.transcript.lines().contains(QStringLiteral("pick file zip")) && !link().controller().isRunning();
    }));
    h.fake.scheduler.advance(1000);
    EXPECT_TRUE(h.server.requests().isEmpty());
    EXPECT_TRUE(listShown());
    EXPECT_FALSE(link().view().isVisible());
    EXPECT_EQ(screen->rows().count(), 5);
    EXPECT_TRUE(screen->rows().hasFocus());
    EXPECT_EQ(screen->rows().currentRow(), 2);
    const QStringList said = h.fake.transcript.lines().filter(QStringLiteral("say "));
    EXPECT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_EQ(said.filter(screen->rows().item(2)->data(Qt::AccessibleTextRole).toString()).size(), 1);
}

TEST_F(ContentRefreshLinkTest, RetryAfterAFailedRefreshGivesTheKeysBackToTheRowsWhichSpeak)
{
    open();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(waitUntil([&] { return listShown(); }, 20000));
    serve(kLessonsPath, Answer::json(QJsonObject {}, 500));
    screen->controller().onPopupMenuItemSelected(QStringLiteral("Refresh Content"));
    ASSERT_TRUE(waitUntil([&] { return link().view().retryButton() != nullptr; }));
    ASSERT_TRUE(link().view().isAncestorOf(QApplication::focusWidget())) << "the failure view has the keys";

    serve(kLessonsPath, raw(content_test::readFixture(QStringLiteral("content/lessons.json"))));
    const QString reached = controlsReachedUntilTheListIsBack([] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Enter on the failure view retries
    });
    EXPECT_EQ(reached.toStdString(), "lessons");
    EXPECT_EQ(h.server.requestsTo(kLessonsPath).size(), 3);
    EXPECT_TRUE(screen->rows().hasFocus());
    EXPECT_TRUE(lastHeard().contains(QStringLiteral("\"1. "))) << lastHeard().toStdString();
}

TEST_F(ContentRefreshLinkTest, TheArchiveImportHookImportsAndTryAgainLoadsTheListAfterAnArchiveError)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return listShown(); }, 20000));
    ASSERT_TRUE(bool(screen->controller().importContentArchive));

    // A picked file that is no archive: the archive error view with "Try Again".
    const QString picked = h.fake.dir.filePath(QStringLiteral("picked.zip"));
    {
        QFile file(picked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an archive");
    }
    h.fake.filePicker.nextPick = picked;
    screen->controller().importContentArchive();
    ASSERT_TRUE(waitUntil([&] { return link().controller().state().hasZipFileError; }));
    EXPECT_TRUE(link().view().isVisible());
    EXPECT_FALSE(screen->rows().parentWidget()->isVisible());
    ASSERT_NE(link().view().tryAgainButton(), nullptr);

    // Try Again: the lessons are still in the database, so the list comes back without a server call.
    link().view().tryAgainButton()->click();
    ASSERT_TRUE(waitUntil([&] { return listShown(); }));
    EXPECT_FALSE(link().view().isVisible());
    EXPECT_EQ(h.server.requestsTo(kLessonsPath).size(), 1);

    // A good archive replaces the course.
    const QByteArray archive = archive_fixture::zipOf(archive_fixture::courseEntries());
    {
        QFile file(picked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(archive_fixture::scrambled(archive, ServerSettings::archiveKey()));
    }
    screen->controller().importContentArchive();
    ASSERT_TRUE(waitUntil([&] { return !link().controller().isRunning() && listShown(); }, 20000));
    EXPECT_FALSE(link().view().isVisible());
    EXPECT_EQ(screen->rows().count(), 2);
    // Unscrambled beside the kept archive, which it replaced with the lessons.
    const QString kept = QDir(h.fake.platform.folders->applicationSupport()).filePath(QStringLiteral("Korumbela/MR/Korumbela-Data(MR).zip"));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Decrypted ZIP file saved to: ") + kept + QStringLiteral(".incoming")));
    QFile keptArchive(kept);
    ASSERT_TRUE(keptArchive.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptArchive.readAll(), archive);
}

// A lesson table damaged before the start: the list cannot read its lessons, and nothing can be
// saved to the file in this run (the next start sets it aside). The learner hears what helps, a
// restart, instead of a download that fails at every try: not under the alert of the damaged file
// (it would be cut short, and Enter would close the alert), but once the alert is closed. Enter
// then closes the program, and nothing leads to a download again.
TEST_F(ContentRefreshLinkTest, AStoreFoundDamagedSaysToRestartInsteadOfDownloadingAgainAndAgain)
{
    const QString path = QDir(h.fake.platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
    {
        // The file as an earlier run left it.
        HomeRemoteDatasource earlier;
        writeCourse(earlier, QStringLiteral("MR"));
    }
    zeroFirstPageOf(path, QStringLiteral("lesson_table"));
    // The alert over the list, as when the check of every page found the damage first.
    h.fake.navigator.showDialog(Dialogs::alertDialogName, [] { return std::make_unique<QWidget>(); }, nullptr, {});
    open();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(waitUntil([&] { return link().controller().state().hasDamagedStore; }));
    EXPECT_EQ(link().view().shownTexts(),
        (QStringList {ContentRefreshController::damagedStoreText, ContentRefreshController::restartText,
            ContentRefreshController::damagedStoreKeysText, QStringLiteral("Close Korumbela")}));
    const QString said = QStringLiteral("say en-US 0.5 \"") + ContentRefreshController::damagedStoreText
        + QStringLiteral(". Please restart Korumbela to download them again. ") + ContentRefreshController::damagedStoreKeysText + u'"';
    h.fake.scheduler.advance(1000);
    EXPECT_FALSE(h.fake.transcript.lines().contains(said)) << "not under the alert";

    h.fake.navigator.closeDialog({});
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && link().view().isAncestorOf(focused)) << "the view has the keys";
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(focused, &back);
    EXPECT_EQ(lastHeard(), said);
    QCoreApplication::sendEvent(focused, &back);
    h.fake.scheduler.advance(1000);
    EXPECT_EQ(h.fake.transcript.lines().count(said), 1) << "said once: the window coming back again says nothing more";

    // Neither a retry nor a refresh from the menu downloads what could not be saved.
    EXPECT_FALSE(link().controller().retry());
    screen->controller().onPopupMenuItemSelected(QStringLiteral("Refresh Content"));
    EXPECT_TRUE(link().controller().state().hasDamagedStore);
    EXPECT_TRUE(h.server.requestsTo(kLessonsPath).isEmpty());

    ASSERT_TRUE(link().view().isAncestorOf(QApplication::focusWidget())) << "the view has the keys";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(h.fake.window.closedFor, QStringList {QStringLiteral("Closed to set the damaged database file aside")});
}

} // namespace
