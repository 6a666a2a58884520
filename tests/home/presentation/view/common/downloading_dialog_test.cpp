/*
 * Checks the two forms of the downloading dialog. The notice is opened through a fake navigator
 * and closed by key events given to the keyboard hub or by its button, while the result callback
 * and the transcript show what came of it. The progress form is built directly, with no navigator.
 * Child widgets are looked up by object name, so renaming one in the dialog breaks these tests.
 */
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/downloading_dialog.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

KeyEvent key(KeyEvent::Type type, quint64 logicalKey)
{
    KeyEvent event;
    event.type = type;
    event.logicalKey = logicalKey;
    return event;
}

TEST(DownloadingDialog, TheNoticeClosesOnTheReleaseOfEscapeOrOnOk)
{
    // Each way of closing gets a fresh platform and notice, since the first one has already closed
    // its own.
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Ok");
        FakePlatform fake;
        // Optional, so that a callback that never ran differs from one that ran with false.
        std::optional<bool> result;
        DownloadingDialog::showHumanHelpNotice(fake.navigator, nullptr, [&](bool r) { result = r; });
        auto* notice = qobject_cast<DownloadingDialog*>(fake.navigator.dialogWidget());
        ASSERT_NE(notice, nullptr);
        auto* message = notice->findChild<AnnouncedField*>(QStringLiteral("message"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->toPlainText(), DownloadingDialog::humanHelpText);
        EXPECT_EQ(message->accessibleName(), DownloadingDialog::humanHelpText);
        EXPECT_EQ(notice->focusProxy(), message) << "the notice is announced first";

        KeyboardHub& keyboard = *fake.platform.keyboard;
        // Four events that must leave the notice open: the press and the repeat of the right key,
        // then the release of two other keys.
        keyboard.dispatch(key(KeyEvent::Type::Down, LogicalKeys::escape));
        keyboard.dispatch(key(KeyEvent::Type::Repeat, LogicalKeys::escape));
        keyboard.dispatch(key(KeyEvent::Type::Up, LogicalKeys::enter));
        keyboard.dispatch(key(KeyEvent::Type::Up, 97));
        EXPECT_TRUE(fake.navigator.hasDialog()) << "only the release of Escape closes it";

        if (byEscape)
            keyboard.dispatch(key(KeyEvent::Type::Up, LogicalKeys::escape));
        else
            notice->findChild<QPushButton*>(QStringLiteral("ok"))->click();
        EXPECT_FALSE(fake.navigator.hasDialog());
        // Both ways of closing report true, so the caller cannot tell them apart.
        EXPECT_EQ(result, std::optional<bool>(true));
        EXPECT_EQ(fake.transcript.lines().filter(QStringLiteral("close dialog")).size(), 1);

        // A second Escape after closing does nothing.
        keyboard.dispatch(key(KeyEvent::Type::Up, LogicalKeys::escape));
        // The transcript was not emptied in between, so a second close would make the count 2.
        EXPECT_EQ(fake.transcript.lines().filter(QStringLiteral("close dialog")).size(), 1);
    }
}

TEST(DownloadingDialog, TheProgressFormShowsTheMessageAndThePercentage)
{
    FakePlatform fake;
    {
        // The label rounds to whole percents, 45.6 to 46, while the bar runs to 1000 and keeps the
        // tenth: 0.456 becomes 456.
        DownloadingDialog dialog(QStringLiteral("Downloading Data"), 0.456, std::nullopt);
        EXPECT_EQ(dialog.percentageText(), QStringLiteral("46%"));
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progress"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), 1000);
        EXPECT_EQ(bar->value(), 456);
        EXPECT_TRUE(isKeptOutOfAccessibilityTree(bar)) << "the lesson list speaks the progress itself";
        EXPECT_TRUE(isKeptOutOfAccessibilityTree(dialog.findChild<QLabel*>(QStringLiteral("percentage"))));
        auto* message = dialog.findChild<AnnouncedField*>(QStringLiteral("message"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->accessibleName(), QStringLiteral("Downloading Data"));
        EXPECT_FALSE(isKeptOutOfAccessibilityTree(message));
    }
    {
        // With no percentage the label text is empty, and the bar's maximum is 0, which Qt draws
        // as a busy indicator when the minimum is 0 too.
        DownloadingDialog dialog(std::nullopt, std::nullopt, false);
        EXPECT_EQ(dialog.percentageText(), QString());
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progress"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), 0) << "a moving bar";
        // Without a message the field is not made at all, rather than left empty.
        EXPECT_EQ(dialog.findChild<AnnouncedField*>(QStringLiteral("message")), nullptr);
    }
}

} // namespace
