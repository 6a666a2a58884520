#include "core/util/route_names.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"

#include "home/presentation/view/route_generator.h"
#include "my_app.h"
#include "support/seeded_course.h"
#include "support/busy_machine.h"
#include "support/server_harness.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

namespace {

class LessonListScreenTest : public SeededCourseTest {
protected:
    LessonListScreenTest() { local.platform.navigator.replaceAll(RouteNames::lessonList); }
};

TEST_F(LessonListScreenTest, TheLessonListRouteBuildsTheLessonList)
{
    const auto page = RouteGenerator(local.services()).generateRoute(RouteNames::lessonList);
    EXPECT_TRUE(qobject_cast<LessonListScreen*>(page.get()));
}

TEST_F(LessonListScreenTest, IsOperableByKeyboardAlone)
{
    LessonListScreen screen(LessonListUseCases::of(local.useCases()));
    screen.resize(800, 600);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QListWidget& rows = screen.rows();
    ASSERT_EQ(rows.count(), 5);
    EXPECT_TRUE(rows.hasFocus()) << "the first row takes the focus when the list appears";
    EXPECT_EQ(rows.item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("1. Keys"));
    EXPECT_EQ(screen.moreOptionsButton().accessibleName(), QStringLiteral("More Options"));
    // A screen reader is given nothing of the rows, which say themselves, nor of the course
    // language and the learner's name, which do too; the search field and the menu button it reads.
    QStringList exposed;
    for (QWidget* w : screen.findChildren<QWidget*>()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (w->isVisible() && w->focusPolicy() != Qt::NoFocus && iface && iface->role() != QAccessible::NoRole)
            exposed << iface->text(QAccessible::Name);
    }
    exposed.sort();
    EXPECT_EQ(exposed, (QStringList {"More Options", "Search"}));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&rows);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->childCount(), 0);

    QTest::keyClick(&rows, Qt::Key_Down);
    EXPECT_EQ(rows.currentRow(), 1);

    // Tab reaches the search field, which takes digits only, three at most.
    QTest::keyClick(&rows, Qt::Key_Tab);
    EXPECT_TRUE(screen.searchField().hasFocus());
    QTest::keyClicks(&screen.searchField(), QStringLiteral("a5"));
    EXPECT_EQ(screen.searchField().text(), QStringLiteral("5"));
    EXPECT_EQ(rows.count(), 1);
    QTest::keyClicks(&screen.searchField(), QStringLiteral("123"));
    EXPECT_EQ(screen.searchField().text().size(), 3);

    // Enter on the filtered row opens lesson 5.
    screen.searchField().clear();
    QTest::keyClicks(&screen.searchField(), QStringLiteral("5"));
    QTest::keyClick(&screen.searchField(), Qt::Key_Down);
    EXPECT_TRUE(rows.hasFocus());
    local.platform.transcript.clear();
    QTest::keyClick(&rows, Qt::Key_Return);
    EXPECT_EQ(local.platform.transcript.lines().filter(QStringLiteral("push")),
        QStringList {QStringLiteral("push ") + LessonListController::welcomeRouteName});

    screen.grab().save(QStringLiteral("/tmp/lesson_list_screen.png"));
}

TEST_F(LessonListScreenTest, TheMoreOptionsMenuIsWorkedByKeyboard)
{
    LessonListScreen screen(LessonListUseCases::of(local.useCases()));
    screen.resize(800, 600);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QToolButton& button = screen.moreOptionsButton();
    button.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&button, Qt::Key_Space);
    QMenu& menu = screen.moreOptionsMenu();
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.accessibleName(), QStringLiteral("More Options"));
    QStringList entries;
    for (QAction* action : menu.actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList {"Accessibility Option", "Refresh Content", "Practice lessons", "Change Course Language", "Logout"}));
    ASSERT_EQ(menu.activeAction(), menu.actions().first()) << "the first entry has the focus";

    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Down);
    EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("Practice lessons"));
    QTest::keyClick(&menu, Qt::Key_Return);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(button.hasFocus());
    EXPECT_EQ(screen.rows().count(), 2) << "lessons 1 and 4 are practice lessons";
    local.platform.scheduler.advance(500);
    EXPECT_TRUE(screen.rows().hasFocus()) << "the first row has the focus again";

    // A menu left without a choice changes nothing.
    QTest::keyClick(&button, Qt::Key_Space);
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.actions().at(2)->text(), QStringLiteral("All lessons"));
    QTest::keyClick(&menu, Qt::Key_Escape);
    // The learner is back on the button, and hears so once: from the program, or from a screen
    // reader that reads the button itself.
    // (The offscreen platform does not give the window back its activation after a popup.)
    const struct {
        const char* name;
        bool screenReaderRuns;
        QStringList programSays;
    } cases[] = {
        {"without a screen reader", false, {QStringLiteral("More Options button (in turn)")}},
        {"with a screen reader", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        local.platform.screenReader.running = c.screenReaderRuns;
        screen.rows().setFocus(Qt::OtherFocusReason);
        local.platform.scheduler.advance(LessonListController::nameSpeechDelayMs + 50);
        QTest::keyClick(&button, Qt::Key_Space);
        ASSERT_TRUE(menu.isVisible());
        local.platform.speech.utterances.clear();
        QTest::keyClick(&menu, Qt::Key_Escape);
        EXPECT_FALSE(menu.isVisible());
        EXPECT_EQ(screen.rows().count(), 2);
        ASSERT_TRUE(waitUntil([&] { return screen.focusWidget() == &button; }));
        local.platform.scheduler.advance(LessonListController::nameSpeechDelayMs + 50);
        EXPECT_EQ(local.platform.speech.utterances, c.programSays);
    }
    local.platform.screenReader.running = false;
}

// The rows are silent while a menu's action runs; once the course language is chosen again and its
// lessons are on the list, the row that has the focus says itself, with a screen reader or without.
TEST_F(LessonListScreenTest, AfterChangeCourseLanguageTheFocusedRowSaysItself)
{
    LessonListScreen screen(LessonListUseCases::of(local.useCases()));
    screen.resize(800, 600);
    screen.show();
    QApplication::setActiveWindow(&screen);
    local.platform.screenReader.running = true;
    local.platform.scheduler.advance(LessonListController::nameSpeechDelayMs + 50); // the first row, at start
    QToolButton& button = screen.moreOptionsButton();
    button.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&button, Qt::Key_Space);
    QMenu& menu = screen.moreOptionsMenu();
    ASSERT_TRUE(menu.isVisible());
    for (int down = 0; down < 3; ++down)
        QTest::keyClick(&menu, Qt::Key_Down);
    ASSERT_EQ(menu.activeAction()->text(), QStringLiteral("Change Course Language"));
    QTest::keyClick(&menu, Qt::Key_Return);
    ASSERT_EQ(local.platform.dialogs.openDialogs(), QStringList {Dialogs::courseLanguageDialogName});
    local.platform.transcript.clear();
    local.platform.dialogs.answer(QStringLiteral("MR"));
    local.platform.scheduler.advance(1000 + LessonListController::nameSpeechDelayMs);
    EXPECT_TRUE(screen.rows().hasFocus());
    EXPECT_EQ(local.platform.transcript.lines().filter(QStringLiteral("say ")).filter(QStringLiteral("1. Keys")).size(), 1)
        << local.platform.transcript.lines().join(u'\n').toStdString();
    local.platform.screenReader.running = false;
}

// A start alert can be up before the list: the row that took the focus under it is said once the
// window has the keyboard back, and a dialog closing over a row already heard says nothing again.
TEST_F(LessonListScreenTest, ARowFocusedUnderADialogSaysItselfWhenTheDialogCloses)
{
    local.platform.navigator.showDialog(QStringLiteral("ShowAlertDialog"), [] { return std::make_unique<QWidget>(); },
        nullptr, {});
    LessonListScreen screen(LessonListUseCases::of(local.useCases()));
    screen.resize(800, 600);
    screen.show();
    local.platform.scheduler.advance(LessonListController::nameSpeechDelayMs + 50);
    const auto rowsSaid = [this] {
        return local.platform.transcript.lines().filter(QStringLiteral("say ")).filter(QStringLiteral("1. Keys")).size();
    };
    ASSERT_EQ(rowsSaid(), 0) << "said under the dialog";
    local.platform.navigator.closeDialog({});
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&screen.rows(), &back);
    local.platform.scheduler.advance(LessonListController::nameSpeechDelayMs + 50);
    EXPECT_EQ(rowsSaid(), 1) << local.platform.transcript.lines().join(u'\n').toStdString();
    QApplication::sendEvent(&screen.rows(), &back);
    local.platform.scheduler.advance(LessonListController::nameSpeechDelayMs + 50);
    EXPECT_EQ(rowsSaid(), 1) << "said again after it was heard";
}

TEST_F(LessonListScreenTest, DrawsInTheLightAndTheDarkTheme)
{
    const struct {
        const char* name;
        AppTheme theme;
    } themes[] = {
        {"light", AppTheme {}},
        {"dark", AppTheme {26.0, QColor(Qt::white), QColor(Qt::black)}},
    };
    for (const auto& t : themes) {
        SCOPED_TRACE(t.name);
        MyApp root;
        root.applyTheme(t.theme);
        auto* screen = new LessonListScreen(LessonListUseCases::of(local.useCases()));
        root.screens().addWidget(screen);
        root.screens().setCurrentWidget(screen);
        root.resize(1000, 700);
        root.show();
        QApplication::setActiveWindow(&root);
        QCoreApplication::processEvents(); // the app bar appears with the lessons: lay it out
        const QImage image = root.grab().toImage();
        QToolButton& button = screen->moreOptionsButton();
        EXPECT_TRUE(button.isVisible());
        EXPECT_TRUE(image.rect().contains(button.mapTo(&root, button.rect().center())));
        EXPECT_LT(screen->searchField().mapTo(&root, QPoint()).y(), screen->rows().mapTo(&root, QPoint()).y())
            << "the app bar is above the rows";
        image.save(QStringLiteral("/tmp/lesson_list_%1.png").arg(QLatin1String(t.name)));
        // The rows are drawn in the theme's colours: its background behind them, its text on them.
        const QListWidget& rows = screen->rows();
        const QRect second = rows.visualItemRect(rows.item(1));
        const QPoint origin = rows.viewport()->mapTo(&root, second.topLeft());
        EXPECT_EQ(image.pixelColor(origin + QPoint(second.width() - 4, second.height() / 2)), t.theme.background);
        bool hasText = false;
        for (int x = 0; x < second.width() && !hasText; ++x)
            for (int y = 0; y < second.height() && !hasText; ++y)
                hasText = image.pixelColor(origin + QPoint(x, y)) == t.theme.foreground;
        EXPECT_TRUE(hasText) << "row 2 shows its text in the theme's text colour";
    }
}

} // namespace

namespace {

TEST_F(LessonListScreenTest, EveryTabStopFromTheRowsToTheMenuButtonSaysWhatItIs)
{
    LessonListScreen screen(LessonListUseCases::of(local.useCases()));
    screen.resize(800, 600);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, busyMachineLimitMs));
    QListWidget& rows = screen.rows();
    ASSERT_TRUE(rows.hasFocus());
    const LessonListViewState& state = screen.controller().state();
    using Control = LessonListController::AppBarControl;
    const QStringList expected {LessonListController::spokenNameOf(Control::search, state),
        LessonListController::spokenNameOf(Control::courseLanguage, state),
        LessonListController::spokenNameOf(Control::userName, state),
        LessonListController::spokenNameOf(Control::moreOptions, state)};
    EXPECT_TRUE(expected.at(1).endsWith(state.courseLanguageName));
    EXPECT_TRUE(expected.at(2).endsWith(state.userName));
    local.platform.scheduler.advance(1000);

    QStringList heard;
    for (int stop = 0; stop < expected.size(); ++stop) {
        local.platform.transcript.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        local.platform.scheduler.advance(LessonListController::nameSpeechDelayMs + 50);
        const QStringList said = local.platform.transcript.lines().filter(QStringLiteral("say "));
        heard << (said.isEmpty() ? QStringLiteral("(silent)") : said.last().section(u'"', 1, 1));
    }
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(screen.moreOptionsButton().hasFocus()) << "the menu button after the three boxes, and nothing between";

    // On round to the rows: the row under the cursor says itself.
    local.platform.transcript.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    local.platform.scheduler.advance(LessonListController::nameSpeechDelayMs + 50);
    EXPECT_TRUE(rows.hasFocus());
    EXPECT_EQ(local.platform.transcript.lines().filter(QStringLiteral("1. Keys")).size(), 1)
        << local.platform.transcript.lines().join(u'\n').toStdString();
}

} // namespace

namespace {

TEST_F(LessonListScreenTest, EveryAppBarControlShowsAFocusFrameInTheHighlightColourOfEveryScheme)
{
    // The four colour schemes: black on white, black on orange, white on grey, white on black.
    const AppTheme schemes[] = {
        AppTheme {},
        AppTheme {26.0, QColor(Qt::black), QColor(0xFFFFA726)},
        AppTheme {26.0, QColor(Qt::white), QColor(0xFF616161)},
        AppTheme {26.0, QColor(Qt::white), QColor(Qt::black)},
    };
    for (const AppTheme& scheme : schemes) {
        SCOPED_TRACE(scheme.background.name().toStdString());
        MyApp root;
        root.applyTheme(scheme);
        auto* screen = new LessonListScreen(LessonListUseCases::of(local.useCases()));
        root.screens().addWidget(screen);
        root.screens().setCurrentWidget(screen);
        root.resize(1000, 700);
        root.show();
        QApplication::setActiveWindow(&root);
        QCoreApplication::processEvents();
        const QColor highlight = root.palette().color(QPalette::Highlight);
        ASSERT_NE(highlight, scheme.background);
        QWidget* controls[] = {&screen->searchField(), &screen->courseLanguageBox(), &screen->userNameBox(),
            &screen->moreOptionsButton()};
        for (QWidget* control : controls) {
            SCOPED_TRACE(control->metaObject()->className());
            const QPoint edge = control->mapTo(&root, QPoint(1, control->height() / 2));
            screen->rows().setFocus();
            EXPECT_NE(root.grab().toImage().pixelColor(edge), highlight) << "no frame without the focus";
            control->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(root.grab().toImage().pixelColor(edge), highlight) << "its frame while it has the focus";
        }
    }
}

} // namespace

namespace {

// What the program said since it was last emptied, each utterance as its text (and its priority).
QStringList takeSaid(FakePlatform& platform)
{
    return std::exchange(platform.speech.utterances, {});
}

// Neither the rows nor the message in their place reach a screen reader: what a search leaves on
// the list is said by the program, once the typing pauses (a number of two digits once), in turn
// with the screen reader's echo of the digit typed, with a screen reader and without. A key the
// field refuses (a letter, a fourth digit) changes nothing on the list, and what it left is said
// again: a screen reader would echo the key alone.
TEST_F(LessonListScreenTest, TheSearchSaysWhatItLeftOnTheListOnceInTurn)
{
    LessonListScreen screen(LessonListUseCases::of(local.useCases()));
    screen.resize(800, 600);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QLineEdit& search = screen.searchField();
    const struct {
        const char* name;
        std::function<void()> type;
        int rows;
        QStringList said;
    } steps[] = {
        {"a lesson's number", [&] { QTest::keyClicks(&search, QStringLiteral("4")); }, 1, {"1 lesson (in turn)"}},
        {"a number of two digits, no lesson's", [&] { QTest::keyClicks(&search, QStringLiteral("5")); }, 0,
            {"No Lesson Found (in turn)"}},
        {"letters, which the field refuses", [&] { QTest::keyClicks(&search, QStringLiteral("ab")); }, 0,
            {"No Lesson Found (in turn)"}},
        {"a third digit, then a fourth, which the field refuses", [&] { QTest::keyClicks(&search, QStringLiteral("12")); },
            0, {"No Lesson Found (in turn)"}},
        {"a digit taken away", [&] { QTest::keyClick(&search, Qt::Key_Backspace); }, 0, {"No Lesson Found (in turn)"}},
        {"cleared",
            [&] {
                QTest::keyClick(&search, Qt::Key_Backspace);
                QTest::keyClick(&search, Qt::Key_Backspace);
            },
            5, {"5 lessons (in turn)"}},
        {"a letter in the empty field", [&] { QTest::keyClicks(&search, QStringLiteral("x")); }, 5,
            {"5 lessons (in turn)"}},
    };
    for (const bool screenReaderRuns : {false, true}) {
        local.platform.screenReader.running = screenReaderRuns;
        search.setFocus(Qt::OtherFocusReason);
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(step.name) + (screenReaderRuns ? ", with a screen reader" : ", without one"));
            local.platform.speech.utterances.clear();
            step.type();
            local.platform.scheduler.advance(LessonListController::searchSpeechDelayMs - 50);
            EXPECT_EQ(takeSaid(local.platform), QStringList {}) << "said before the typing paused";
            local.platform.scheduler.advance(1000);
            EXPECT_EQ(screen.controller().state().displayedLessons.size(), step.rows);
            EXPECT_EQ(takeSaid(local.platform), step.said);
        }
    }
    local.platform.screenReader.running = false;
}

// Leaving a dialog that a menu entry opened, by any of its ways out, the learner lands on the rows
// and the row at the cursor says itself once, with a screen reader or without: the rows took the
// keys, without a word, as the entry was chosen, and the window gives them back to the rows as
// the dialog goes. More Options, which the menu left, says nothing on the way (a screen reader
// would read it over the dialog).
TEST_F(LessonListScreenTest, LeavingADialogOfTheMenuTheRowAtTheCursorSaysItselfOnce)
{
    LessonListScreen screen(LessonListUseCases::of(local.useCases()));
    screen.resize(800, 600);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QListWidget& rows = screen.rows();
    QToolButton& button = screen.moreOptionsButton();
    QMenu& menu = screen.moreOptionsMenu();
    // The window of the dialog, which has the keys while it is up.
    QWidget dialogWindow;
    dialogWindow.resize(300, 200);
    const struct {
        const char* name;
        int downs; // below the menu's first entry
        QVariant answer;
        int rowHeard;
    } cases[] = {
        {"the accessibility options, left with Escape", 0, {}, 1},
        {"the logout question, answered No", 4, QStringLiteral("No"), 1},
        {"the course language, cancelled", 3, QString(), 1},
        {"the course language, chosen again", 3, QStringLiteral("MR"), 0},
        {"the dubious keys, saved", 9, {}, 1},
    };
    // The menu offers the dubious keys too.
    qputenv("KORUMBELA_ALL_MENU_ENTRIES", "1");
    const auto allEntries = qScopeGuard([] { qunsetenv("KORUMBELA_ALL_MENU_ENTRIES"); });
    for (const bool screenReaderRuns : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (screenReaderRuns ? ", with a screen reader" : ", without one"));
            local.platform.screenReader.running = screenReaderRuns;
            rows.setFocus(Qt::OtherFocusReason);
            rows.setCurrentRow(1);
            QTest::keyClick(&rows, Qt::Key_Backtab);
            ASSERT_TRUE(button.hasFocus());
            QTest::keyClick(&button, Qt::Key_Space);
            ASSERT_TRUE(menu.isVisible());
            for (int down = 0; down < c.downs; ++down)
                QTest::keyClick(&menu, Qt::Key_Down);
            local.platform.scheduler.advance(1000);
            local.platform.speech.utterances.clear();
            QTest::keyClick(&menu, Qt::Key_Return);
            ASSERT_EQ(local.platform.dialogs.openDialogs().size(), 1);
            EXPECT_TRUE(rows.hasFocus()) << "the rows took the keys";
            dialogWindow.show();
            QApplication::setActiveWindow(&dialogWindow);
            local.platform.scheduler.advance(1000);
            // Nothing of the list; the dialog's own words are its own (where no screen reader runs).
            QStringList said = takeSaid(local.platform);
            const QString dialogText = local.platform.dialogs.topText();
            said.removeIf([&](const QString& u) { return !dialogText.isEmpty() && u.contains(dialogText); });
            EXPECT_EQ(said, QStringList {}) << "said as the dialog opened";

            local.platform.dialogs.answer(c.answer);
            dialogWindow.hide();
            QApplication::setActiveWindow(&screen);
            local.platform.scheduler.advance(1000);
            EXPECT_TRUE(rows.hasFocus());
            EXPECT_EQ(rows.currentRow(), c.rowHeard);
            EXPECT_EQ(takeSaid(local.platform),
                QStringList {rows.item(c.rowHeard)->data(Qt::AccessibleTextRole).toString()});
        }
    }
    local.platform.screenReader.running = false;
}

} // namespace
