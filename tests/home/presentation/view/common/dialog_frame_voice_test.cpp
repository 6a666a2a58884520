// Every dialog is heard where no screen reader reads it: as it opens, and again on a key that
// neither answers it nor moves its focus; a screen reader, when one runs, is left to read it.
#include "app_services.h"
#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_summary_controller.h"
#include "home/presentation/view/common/dialog_frame.h"
#include "home/presentation/view/common/internet_connectivity_dialog.h"
#include "support/fakes.h"
#include "support/real_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>

#include <algorithm>
#include <string_view>

namespace {

struct OpenedDialog {
    const char* name;
    std::function<void(Dialogs&, const QObject&)> open;
    // What it says of itself as it opens; empty when its screen says that.
    QString said;
    // What a key that does nothing there says.
    QString saidAgain;
};

const QString noticeText = Dialogs::humanHelpNoticeText;

std::vector<OpenedDialog> dialogs()
{
    // As a screen reader says it: the title with the advice as its description.
    const QString connectionLost = InternetConnectivityDialog::title + QStringLiteral(". ") + InternetConnectivityDialog::message;
    const QString refusedWrite = QStringLiteral("Progress cannot be saved on this computer.");
    return {
        {"an alert", [=](Dialogs& d, const QObject& c) { d.showAlert(false, refusedWrite, &c, {}); }, refusedWrite,
            refusedWrite},
        {"the certificate question",
            [](Dialogs& d, const QObject& c) { d.offerDownload(TestSummaryController::certificateQuestion, &c, {}); },
            TestSummaryController::certificateQuestion, TestSummaryController::certificateQuestion},
        {"the logout question",
            [](Dialogs& d, const QObject& c) { d.confirm(QStringLiteral("Do you want to logout?"), &c, {}); },
            QStringLiteral("Do you want to logout?"), QStringLiteral("Do you want to logout?")},
        {"no lessons", [](Dialogs& d, const QObject& c) { d.showNoLessons(&c, {}); }, QStringLiteral("No lessons available."),
            QStringLiteral("No lessons available.")},
        {"a notification", [](Dialogs& d, const QObject& c) { d.showNotificationAlert(QStringLiteral("A new course."), &c, {}); },
            QStringLiteral("A new course."), QStringLiteral("A new course.")},
        {"no connection", [](Dialogs& d, const QObject& c) { d.showInternetConnectivity(&c, {}, {}); },
            connectionLost, connectionLost},
        {"the course language", [](Dialogs& d, const QObject& c) { d.chooseCourseLanguage(false, &c, {}); },
            QStringLiteral("Course Language Option"), QStringLiteral("Course Language Option")},
        {"the too-many-attempts notice", [](Dialogs& d, const QObject& c) { d.showHumanHelpNotice(&c, {}); }, QString(),
            noticeText},
    };
}

class DialogFrameVoiceTest : public ::testing::Test {
protected:
    DialogFrame* open(const OpenedDialog& dialog)
    {
        dialog.open(*fake.platform.dialogs, caller);
        auto* frame = qobject_cast<DialogFrame*>(fake.navigator.dialogWidget());
        if (frame)
            frame->show(); // the fake navigator builds a dialog without showing it
        return frame;
    }
    QStringList said()
    {
        QStringList lines;
        for (const QString& line : fake.transcript.take())
            if (line.startsWith(QStringLiteral("say ")))
                lines << line;
        return lines;
    }
    static QString saying(const QString& text) { return QStringLiteral("say en-US 0.5 \"") + text + u'"'; }
    void stroke(quint64 key)
    {
        for (const auto type : {KeyEvent::Type::Down, KeyEvent::Type::Up}) {
            KeyEvent event;
            event.type = type;
            event.logicalKey = key;
            fake.platform.keyboard->dispatch(event);
        }
    }

    FakePlatform fake;
    AppServices services;
    RealDialogs real {fake.platform, services.useCases()};
    QObject caller;
};

TEST_F(DialogFrameVoiceTest, WithoutAScreenReaderEachDialogSaysItselfAsItOpensAndAgainOnAKeyThatDoesNothingThere)
{
    for (const OpenedDialog& dialog : dialogs()) {
        SCOPED_TRACE(dialog.name);
        fake.transcript.clear();
        DialogFrame* frame = open(dialog);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(said(), dialog.said.isEmpty() ? QStringList() : QStringList {saying(dialog.said)});
        // Keys that answer nothing: said again, each time.
        for (const quint64 key : {LogicalKeys::function(6), quint64('k'), LogicalKeys::function(4)}) {
            stroke(key);
            EXPECT_EQ(said(), QStringList {saying(dialog.saidAgain)}) << key;
        }
        // Keys that move the focus or change other keys: nothing more.
        for (const quint64 key : {LogicalKeys::tab, LogicalKeys::arrowDown, LogicalKeys::shiftLeft}) {
            stroke(key);
            EXPECT_EQ(said(), QStringList()) << key;
        }
        ASSERT_TRUE(fake.speech.isSpeaking());
        fake.navigator.closeDialog({});
        frame->hide();
        EXPECT_FALSE(fake.speech.isSpeaking()) << "its speech goes on after it closed";
    }
}

TEST_F(DialogFrameVoiceTest, AScreenReaderReadsEveryDialogAndTheProgramSaysNothingOfIt)
{
    fake.screenReader.running = true;
    for (const OpenedDialog& dialog : dialogs()) {
        SCOPED_TRACE(dialog.name);
        fake.transcript.clear();
        ASSERT_NE(open(dialog), nullptr);
        stroke(LogicalKeys::function(6));
        EXPECT_EQ(said(), QStringList());
        fake.navigator.closeDialog({});
    }
}

// A list or a field has keys of its own (a letter moves a list to it): the dialog is not said over them.
TEST_F(DialogFrameVoiceTest, AKeyOnItsListIsTheListsAndSaysNothingOfTheDialog)
{
    const auto all = dialogs();
    const auto language = std::find_if(all.begin(), all.end(), [](const OpenedDialog& d) {
        return std::string_view(d.name) == "the course language";
    });
    ASSERT_NE(language, all.end());
    DialogFrame* frame = open(*language);
    ASSERT_NE(frame, nullptr);
    auto* languages = frame->findChild<QListWidget*>();
    ASSERT_NE(languages, nullptr);
    QApplication::setActiveWindow(frame);
    languages->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(frame->focusWidget(), languages);
    said();
    stroke(quint64('h'));
    EXPECT_EQ(said(), QStringList());
}

TEST_F(DialogFrameVoiceTest, ItsOwnButtonClosingItEndsItsSpeech)
{
    DialogFrame* frame = open(dialogs().front());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(fake.speech.isSpeaking());
    auto* okay = frame->findChild<QAbstractButton*>(QStringLiteral("okay"));
    ASSERT_NE(okay, nullptr);
    okay->click();
    EXPECT_FALSE(fake.navigator.hasDialog());
    EXPECT_FALSE(fake.speech.isSpeaking());
}

} // namespace
