/*
 * Renders ContentRefreshView in one state after another and checks what a learner sees, what the
 * keys do and what a screen reader reads. A test builds a FetchDataFromServerState with phase(),
 * passes it to render() with the progress fractions, then looks at shownTexts(), the child
 * widgets, the focus widget or signal spies. The last argument of render() is true wherever a
 * state is newly brought in and false where only the fractions move. Tests that depend on focus
 * put the view in ViewInAWindow and wait for active() first, because Qt reports no focus widget
 * while the application has no active window. One view serves several states in a row, so
 * leftovers of an earlier state make a later check fail.
 */
#include "home/presentation/view/content_refresh/content_refresh_view.h"

#include "home/presentation/logic/content_refresh/content_refresh_controller.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/downloading_dialog.h"
#include "home/presentation/view/common/screen_reader_roles.h"
#include "support/fakes.h"
#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QSignalSpy>

namespace {

using Flag = bool FetchDataFromServerState::*;

// Gives a started state with one flag set through a pointer to member. With nullptr only isStarted
// is true, and the view shows that combination as the general failure with its Retry button.
FetchDataFromServerState phase(Flag flag)
{
    FetchDataFromServerState state;
    state.isStarted = true;
    // Applying a null pointer to member is undefined behaviour, so the failed state has to skip
    // this step.
    if (flag)
        state.*flag = true;
    return state;
}

// The view in a window of its own that has the keys, as the refresh screen shows it.
struct ViewInAWindow {
    // Must stay declared before view: members are initialised in this order, and the view takes
    // the window as its parent. As the parent, the window also deletes the view, so nothing here
    // does.
    QWidget window;
    ContentRefreshView* view = new ContentRefreshView(&window);

    ViewInAWindow()
    {
        (new QVBoxLayout(&window))->addWidget(view);
        window.show();
        window.activateWindow();
    }
    // Activation is only requested in the constructor and arrives later through the event loop.
    // Tests assert this before they use the focus, so a window that never became active is
    // reported as such and not as a wrong focus.
    bool active() { return QTest::qWaitForWindowActive(&window, busyMachineLimitMs); }
};

TEST(ContentRefreshView, EachPhaseShowsItsOwnView)
{
    FakePlatform fake;
    const QString keys = ContentRefreshController::failureKeysText;
    const QString mediaWait = QStringLiteral("Please wait while downloading the media content. This may take 4 to 5 minutes");
    // The three values differ so that a bar fed with the wrong fraction is noticed: 0.46 must read
    // 46%, 0.25 must read 25% and 0.7 must read 70%.
    ContentRefreshFractions fractions;
    fractions.saveLessonProgress = 0.46;
    fractions.saveOtherMasterProgress = 0.25;
    fractions.downloadProgress = 0.7;
    struct Case {
        const char* name;
        Flag flag; // nullptr: the failed state
        QStringList texts;
        const char* percentage; // of the progress box; nullptr: no box or a running bar
    };
    // An empty list of texts marks the two phases that show just the spinner. A null percentage
    // covers two situations, a phase without a box and a box whose bar runs without a number,
    // since both leave the collected percentages empty.
    const Case cases[] = {
        {"fetching lessons", &FetchDataFromServerState::isFetchingLessonData, {"Downloading Data"}, nullptr},
        {"saving lessons", &FetchDataFromServerState::isSavingLessonData, {"Saving Data"}, "46%"},
        {"fetching reference data", &FetchDataFromServerState::isFetchingOtherMasterData, {"Processing Data"}, nullptr},
        {"saving reference data", &FetchDataFromServerState::isSavingOtherMasterData, {"Processing Data"}, "25%"},
        {"wiping", &FetchDataFromServerState::isWipingOldData, {}, nullptr},
        {"reading local lessons", &FetchDataFromServerState::isReadingLocalData, {}, nullptr},
        {"media address", &FetchDataFromServerState::isFetchingMediaUrl, {mediaWait, "Downloading Media Content"}, nullptr},
        {"media download", &FetchDataFromServerState::isDownloadingZipFile, {mediaWait, "Preparing media"}, "70%"},
        {"archive error", &FetchDataFromServerState::hasZipFileError,
            {"Something went wrong with zip file", " Please try again", keys, "Try Again"}, nullptr},
        {"reading the archive", &FetchDataFromServerState::isReadingOfflineFile, {"Please wait, Reading data is in progress"}, nullptr},
        {"unpacking", &FetchDataFromServerState::isExtractingZipFile, {"Extracting Media"}, nullptr},
        {"failed", nullptr, {"Something went wrong", " Please try again", keys, "Retry"}, nullptr},
        {"damaged store", &FetchDataFromServerState::hasDamagedStore,
            {ContentRefreshController::damagedStoreText, ContentRefreshController::restartText,
                ContentRefreshController::damagedStoreKeysText, "Close Korumbela"},
            nullptr},
    };
    // One view goes through the whole table, and it has to be shown, because isVisible() on its
    // children stays false while the view itself is hidden.
    ContentRefreshView view;
    view.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.render(phase(c.flag), fractions, true);
        EXPECT_EQ(view.shownTexts(), c.texts);
        // The search also finds boxes that are hidden, hence the visibility test in the loop.
        // Collecting a list instead of taking the first match makes two numbered boxes on screen
        // at once a failure: saving lessons must give exactly one entry, 46%.
        const auto boxes = view.findChildren<DownloadingDialog*>();
        QStringList percentages;
        for (const DownloadingDialog* box : boxes)
            if (box->isVisible() && !box->percentageText().isEmpty())
                percentages << box->percentageText();
        EXPECT_EQ(percentages, c.percentage ? QStringList {QLatin1String(c.percentage)} : QStringList {});
        const bool spinner = c.flag == &FetchDataFromServerState::isWipingOldData || c.flag == &FetchDataFromServerState::isReadingLocalData;
        bool spinnerShown = false;
        // More than one widget may carry this object name, so a single visible one is enough to
        // count as shown. In the other phases, none of them may be visible.
        for (const QWidget* widget : view.findChildren<QWidget*>(QStringLiteral("spinner")))
            spinnerShown = spinnerShown || widget->isVisible();
        EXPECT_EQ(spinnerShown, spinner);
    }

    // A failure the disk caused says first which way it refused, in either failure view.
    for (const Flag flag : {Flag(nullptr), &FetchDataFromServerState::hasZipFileError}) {
        for (const bool full : {true, false}) {
            // Built anew in each pass, so just one of the two disk flags is set at a time. The
            // conditional below yields the field itself, which is why it can be assigned to.
            FetchDataFromServerState failed = phase(flag);
            (full ? failed.lacksRoomOnDisk : failed.diskRefusesWrites) = true;
            view.render(failed, fractions, true);
            // value(0) gives an empty string for an empty list, so a view without texts fails the
            // comparison instead of stopping the program on a bad index.
            EXPECT_EQ(view.shownTexts().value(0),
                full ? ContentRefreshController::notEnoughRoomText : ContentRefreshController::cannotWriteText);
        }
    }

    // Nothing to show before a refresh and once the lessons are ready.
    view.render({}, fractions, true);
    EXPECT_FALSE(ContentRefreshView::showsSomething({}));
    EXPECT_TRUE(view.shownTexts().isEmpty());
    FetchDataFromServerState ready = phase(&FetchDataFromServerState::isDataReady);
    // Being ready does not depend on having lessons: with isDataReady set and an empty list the
    // view still has nothing to show.
    ready.lessonList = QList<LessonTableData> {};
    view.render(ready, fractions, true);
    EXPECT_FALSE(ContentRefreshView::showsSomething(ready));
    EXPECT_TRUE(view.shownTexts().isEmpty());
}

// The spies live through the whole test and their counts add up, so each later check also proves
// that a key did not set off the button of an earlier failure view. Keys go to whichever widget
// has the focus, as a learner's would.
TEST(ContentRefreshView, EnterPressesTheFailureViewsButtonAndEscapeGoesBack)
{
    FakePlatform fake;
    ViewInAWindow shown;
    ASSERT_TRUE(shown.active());
    ContentRefreshView* view = shown.view;
    QSignalSpy retry(view, &ContentRefreshView::retryRequested);
    QSignalSpy tryAgain(view, &ContentRefreshView::tryAgainRequested);
    QSignalSpy back(view, &ContentRefreshView::backRequested);

    // The failure view takes the focus with its first text; Enter there is the button's.
    view->render(phase(nullptr), {}, true);
    // The key clicks below need a widget to go to, so a missing focus ends the test here.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(retry.count(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(back.count(), 1);

    view->render(phase(&FetchDataFromServerState::hasZipFileError), {}, true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(tryAgain.count(), 1);
    // Still 1 from the general failure: Enter now belongs to Try Again, and the Retry of the
    // former view no longer answers.
    EXPECT_EQ(retry.count(), 1);

    QSignalSpy close(view, &ContentRefreshView::closeRequested);
    view->render(phase(&FetchDataFromServerState::hasDamagedStore), {}, true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(close.count(), 1);
    // One tryAgain and one retry from the two views before make 2; a third would mean that Enter
    // on the damaged store asked for another attempt.
    EXPECT_EQ(tryAgain.count() + retry.count(), 2) << "the damaged store offers no retry";

    // A phase that is no failure leaves Enter and Escape alone.
    view->render(phase(&FetchDataFromServerState::isFetchingLessonData), {}, true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // One retry, one tryAgain and one back so far make 3, and neither key may add to that while
    // lessons are being fetched.
    EXPECT_EQ(retry.count() + tryAgain.count() + back.count(), 3);
}

TEST(ContentRefreshView, WithinAPhaseOnlyTheBarMovesAndTheFocusStaysOnTheSameControl)
{
    FakePlatform fake;
    ViewInAWindow shown;
    ASSERT_TRUE(shown.active());
    ContentRefreshView* view = shown.view;
    struct Case {
        const char* name;
        Flag flag;
        const char* percentage; // after the move; nullptr: a bar without one
    };
    const Case cases[] = {
        {"saving lessons", &FetchDataFromServerState::isSavingLessonData, "50%"},
        {"fetching reference data", &FetchDataFromServerState::isFetchingOtherMasterData, nullptr},
        {"saving reference data", &FetchDataFromServerState::isSavingOtherMasterData, "50%"},
        {"wiping", &FetchDataFromServerState::isWipingOldData, nullptr},
        {"media download", &FetchDataFromServerState::isDownloadingZipFile, "50%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the phase with default fractions. This render may move the focus, so the widget
        // is remembered, and the watch set up, only after it.
        view->render(phase(c.flag), {}, true);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        int focusMoves = 0;
        // The lambda refers to the local counter and has no receiver whose end would cut the
        // connection. It is disconnected by hand before the counter goes out of scope, and before
        // the next phase moves the focus rightfully.
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QApplication::focusChanged, [&focusMoves] { ++focusMoves; });
        ContentRefreshFractions moved;
        // All four fractions get the same value, so a phase reads 50% whichever it uses, while
        // wiping and fetching reference data must still show no number.
        moved.saveLessonProgress = moved.saveOtherMasterProgress = moved.wipeProgress = moved.downloadProgress = 0.5;
        view->render(phase(c.flag), moved, false);
        QObject::disconnect(watch);
        // Counting catches a focus that leaves and comes back within the render. Comparing the
        // widget before and after would miss that, yet a screen reader would speak again.
        EXPECT_EQ(focusMoves, 0);
        EXPECT_EQ(QApplication::focusWidget(), focused);
        QStringList percentages;
        for (const DownloadingDialog* box : view->findChildren<DownloadingDialog*>())
            if (box->isVisible() && !box->percentageText().isEmpty())
                percentages << box->percentageText();
        EXPECT_EQ(percentages, c.percentage ? QStringList {QLatin1String(c.percentage)} : QStringList {});
    }
}

// From the media's address to its download the learner waits for the same thing: the note keeps the
// focus (a screen reader does not read it again), and only the box under it changes. A phase after
// them starts afresh.
TEST(ContentRefreshView, FromTheMediasAddressToItsDownloadTheNoteKeepsTheFocus)
{
    FakePlatform fake;
    ViewInAWindow shown;
    ASSERT_TRUE(shown.active());
    ContentRefreshView* view = shown.view;
    view->render(phase(&FetchDataFromServerState::isFetchingMediaUrl), {}, true);
    QWidget* note = QApplication::focusWidget();
    ASSERT_TRUE(note && view->isAncestorOf(note));
    // Ties the focused widget to the first text, so the checks after the change really follow the
    // note and not some other control.
    ASSERT_EQ(note->accessibleName(), view->shownTexts().value(0));
    int focusMoves = 0;
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, [&focusMoves] { ++focusMoves; });
    // Passed as a new phase, and still the note must survive; only the second text goes from
    // "Downloading Media Content" to "Preparing media".
    view->render(phase(&FetchDataFromServerState::isDownloadingZipFile), {}, true);
    QObject::disconnect(watch);
    EXPECT_EQ(focusMoves, 0);
    EXPECT_EQ(QApplication::focusWidget(), note);
    EXPECT_EQ(view->shownTexts(), (QStringList {note->accessibleName(), "Preparing media"}));

    // Unpacking ends the wait for the media and drops the note. Going back to the address phase
    // therefore has to build the note again and give the new one the focus.
    view->render(phase(&FetchDataFromServerState::isExtractingZipFile), {}, true);
    EXPECT_EQ(view->shownTexts(), QStringList {"Extracting Media"});
    view->render(phase(&FetchDataFromServerState::isFetchingMediaUrl), {}, true);
    EXPECT_NE(QApplication::focusWidget(), note) << "a new note for a new wait";
    EXPECT_EQ(view->shownTexts().size(), 2);
}

// Every state of the view is heard as it comes, and every control the keys reach in it: the one that
// takes the focus with a new phase, and each that Tab and Shift+Tab reach, is one a screen reader
// reads by its name (never one hidden from it, where only the echo of Tab would be heard).
TEST(ContentRefreshView, EveryControlTheKeysReachIsReadByAScreenReaderByItsName)
{
    FakePlatform fake;
    readPageStacksAsContainers();
    ViewInAWindow shown;
    ASSERT_TRUE(shown.active());
    ContentRefreshView* view = shown.view;
    const QList<QPair<const char*, Flag>> phases {{"fetching lessons", &FetchDataFromServerState::isFetchingLessonData},
        {"saving lessons", &FetchDataFromServerState::isSavingLessonData},
        {"fetching reference data", &FetchDataFromServerState::isFetchingOtherMasterData},
        {"saving reference data", &FetchDataFromServerState::isSavingOtherMasterData},
        {"wiping", &FetchDataFromServerState::isWipingOldData}, {"reading local lessons", &FetchDataFromServerState::isReadingLocalData},
        {"media address", &FetchDataFromServerState::isFetchingMediaUrl},
        {"media download", &FetchDataFromServerState::isDownloadingZipFile},
        {"archive error", &FetchDataFromServerState::hasZipFileError},
        {"reading the archive", &FetchDataFromServerState::isReadingOfflineFile},
        {"unpacking", &FetchDataFromServerState::isExtractingZipFile}, {"failed", nullptr}};
    // Returns the name a screen reader would read, or a marker starting with '<' when the widget
    // would not be read properly. The loop below relies on that first character to tell the two
    // apart.
    const auto heardAs = [](QWidget* widget) -> QString {
        if (!widget || isKeptOutOfAccessibilityTree(widget))
            return QStringLiteral("<hidden from a screen reader>");
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
        if (!read || read->role() == QAccessible::NoRole || read->text(QAccessible::Name).isEmpty())
            return QStringLiteral("<nameless>");
        // Inside a frame (a window to a screen reader, which ignores the focus in one that is not
        // the active window) only the echo of Tab would be heard.
        for (QAccessibleInterface* up = read->parent(); up && up->role() != QAccessible::Window; up = up->parent())
            if (up->role() == QAccessible::Border)
                return QStringLiteral("<inside a frame: ") + read->text(QAccessible::Name) + u'>';
        return read->text(QAccessible::Name);
    };
    for (const auto& [name, flag] : phases) {
        SCOPED_TRACE(name);
        view->render(phase(flag), {}, true);
        // Four controls are gathered for each phase: the one focused by the render, then those
        // after Tab, Tab and Shift+Tab. Where a phase has a single control, the same name simply
        // comes up again.
        QStringList reached {heardAs(QApplication::focusWidget())};
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            reached << heardAs(QApplication::focusWidget());
        }
        for (const QString& control : reached) {
            EXPECT_FALSE(control.startsWith(u'<')) << control.toStdString();
            // A text of the view, or the spinner's name.
            EXPECT_TRUE(view->shownTexts().contains(control) || control == QLatin1String("Loading")) << control.toStdString();
        }
        EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget())) << "the keys stay on the view";
    }
}

// The button exists only in the archive error view, so the accessor doubles as the check that the
// general failure lacks it. The view is never shown, and click() does not need it to be.
TEST(ContentRefreshView, TryAgainIsOfferedAfterAnArchiveErrorOnly)
{
    FakePlatform fake;
    ContentRefreshView view;
    QSignalSpy tryAgain(&view, &ContentRefreshView::tryAgainRequested);
    view.render(phase(nullptr), {}, true);
    EXPECT_EQ(view.tryAgainButton(), nullptr);
    view.render(phase(&FetchDataFromServerState::hasZipFileError), {}, true);
    ASSERT_NE(view.tryAgainButton(), nullptr);
    view.tryAgainButton()->click();
    EXPECT_EQ(tryAgain.count(), 1);
}

} // namespace
