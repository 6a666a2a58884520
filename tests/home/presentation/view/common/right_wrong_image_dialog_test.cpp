#include "core/util/constant.h"
#include "home/presentation/view/common/right_wrong_image_dialog.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

struct FlagsGuard {
    FlagsGuard()
    {
        Constants::isKeyboardBlocked = true;
        Constants::isEvaluationRunning = true;
    }
    ~FlagsGuard()
    {
        Constants::isKeyboardBlocked = false;
        Constants::isEvaluationRunning = false;
    }
};

TEST(ShowRightWrongDialog, ClosesWhenTheSoundCompletesAndTheTimeOutThenDoesNothing)
{
    FakePlatform fake;
    FlagsGuard flags;
    fake.audio.playDurationMs = 1200;
    auto player = fake.audio.create();
    player->playAsset(QStringLiteral("appreciation.mp3"));
    ShowRightWrongDialog::open(fake.navigator, ShowRightWrongDialog::rightImagePath, *player, true);
    EXPECT_EQ(fake.transcript.take(),
        (QStringList {QStringLiteral("play asset appreciation.mp3"), QStringLiteral("dialog right")}));
    auto* picture = fake.navigator.dialogWidget()->findChild<QLabel*>(QStringLiteral("picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull()) << "the picture comes from the program's assets";

    fake.scheduler.advance(1199);
    EXPECT_TRUE(fake.navigator.hasDialog());
    fake.scheduler.advance(1);
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("close dialog right")});
    EXPECT_FALSE(Constants::isEvaluationRunning);

    // A later dialog is not touched by the time-out or a late completion.
    fake.navigator.showDialog(QStringLiteral("other"), {}, nullptr, {});
    fake.scheduler.advance(5000);
    player->markCompleted();
    EXPECT_EQ(fake.navigator.dialogStack(), QStringList {QStringLiteral("other")});
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("dialog other")});
}

TEST(ShowRightWrongDialog, ASoundThatNeverCompletesIsCoveredByTheTimeOut)
{
    FakePlatform fake;
    FlagsGuard flags;
    fake.audio.playDurationMs = -1;
    auto player = fake.audio.create();
    player->playAsset(QStringLiteral("warning.mp3"));
    ShowRightWrongDialog::open(fake.navigator, ShowRightWrongDialog::wrongImagePath, *player, false);
    fake.transcript.clear();
    fake.scheduler.advance(4999);
    EXPECT_TRUE(fake.transcript.lines().isEmpty());
    fake.scheduler.advance(1);
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("close dialog wrong")});

    // The completion arriving now closes nothing else.
    fake.navigator.showDialog(QStringLiteral("other"), {}, nullptr, {});
    fake.audio.completeAll();
    EXPECT_EQ(fake.navigator.dialogStack(), QStringList {QStringLiteral("other")});
}

TEST(ShowRightWrongDialog, ClosesOnlyItselfWhenAnotherDialogIsAboveIt)
{
    FakePlatform fake;
    FlagsGuard flags;
    fake.audio.playDurationMs = 800;
    auto player = fake.audio.create();
    player->playAsset(QStringLiteral("appreciation.mp3"));
    ShowRightWrongDialog::open(fake.navigator, ShowRightWrongDialog::rightImagePath, *player, true);
    fake.navigator.showDialog(QStringLiteral("above"), {}, nullptr, {});
    fake.scheduler.advance(800);
    EXPECT_EQ(fake.navigator.dialogStack(), QStringList {QStringLiteral("above")});
}

TEST(ShowRightWrongDialog, ClearsTheInputFlagsByTheKindOfAnswer)
{
    const struct {
        std::optional<bool> isRightAnswer;
        bool keyboardBlockedAfter;
    } cases[] = {
        {true, true},
        {false, false},
        {std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isRightAnswer ? (*c.isRightAnswer ? "right" : "wrong") : "absent");
        FakePlatform fake;
        FlagsGuard flags;
        fake.audio.playDurationMs = 300;
        auto player = fake.audio.create();
        player->playAsset(QStringLiteral("sound.mp3"));
        ShowRightWrongDialog::open(fake.navigator, ShowRightWrongDialog::rightImagePath, *player, c.isRightAnswer);
        EXPECT_TRUE(Constants::isEvaluationRunning);
        fake.scheduler.advance(300);
        EXPECT_FALSE(fake.navigator.hasDialog());
        EXPECT_FALSE(Constants::isEvaluationRunning);
        EXPECT_EQ(Constants::isKeyboardBlocked, c.keyboardBlockedAfter);
    }
}

TEST(ShowRightWrongDialog, AClosedDialogIgnoresItsPlayer)
{
    FakePlatform fake;
    FlagsGuard flags;
    fake.audio.playDurationMs = 100;
    auto player = fake.audio.create();
    ShowRightWrongDialog dialog(ShowRightWrongDialog::wrongImagePath, *player, false);
    player->playAsset(QStringLiteral("warning.mp3"));
    fake.scheduler.advance(100);
    EXPECT_TRUE(dialog.isClosed());
    Constants::isKeyboardBlocked = true;
    player->playAsset(QStringLiteral("warning.mp3"));
    fake.scheduler.advance(6000);
    EXPECT_TRUE(Constants::isKeyboardBlocked) << "a second completion clears nothing";
}

} // namespace
