/*
 * Checks that a feedback picture closes and runs its callback once, on whichever comes first: the
 * end of the player's sound or the time-out. Each test starts from a fake platform, moves its
 * scheduler by hand, then reads the transcript for what was shown and the counter for how often
 * the callback ran. Dismissing or destroying the picture closes it without the callback.
 */
#include "home/presentation/logic/lesson_type_based_controller/right_wrong_picture.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

TEST(RightWrongPicture, ClosesOnceWhenTheSoundCompletesAndTheTimeOutThenDoesNothing)
{
    FakePlatform fake;
    fake.audio.playDurationMs = 1200;
    auto player = fake.audio.create();
    RightWrongPicture picture;
    int closed = 0;
    player->playAsset(QStringLiteral("appreciation.mp3"));
    picture.open(FeedbackPicture::right, *player, [&] { ++closed; });
    EXPECT_EQ(fake.transcript.take(),
        (QStringList {QStringLiteral("play asset appreciation.mp3"), QStringLiteral("dialog right")}));
    // The sound lasts 1200 ms, so at 1199 the picture is still open and one more millisecond
    // closes it.
    fake.scheduler.advance(1199);
    EXPECT_TRUE(picture.isOpen());
    fake.scheduler.advance(1);
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("close dialog right")});
    EXPECT_EQ(closed, 1);

    // A later picture is not touched by the old time-out or a late completion of the old sound.
    auto other = fake.audio.create();
    // This second player is given no sound, so a close here could come only from something left
    // over from the first opening.
    picture.open(FeedbackPicture::wrong, *other, [&] { ++closed; });
    fake.scheduler.advance(4000);
    player->markCompleted();
    EXPECT_EQ(fake.dialogs.feedbackPicture(), QStringLiteral("wrong"));
    EXPECT_EQ(closed, 1);
}

TEST(RightWrongPicture, ASoundThatNeverCompletesIsCoveredByTheTimeOut)
{
    FakePlatform fake;
    fake.audio.playDurationMs = -1;
    auto player = fake.audio.create();
    RightWrongPicture picture;
    int closed = 0;
    player->playAsset(QStringLiteral("warning.mp3"));
    picture.open(FeedbackPicture::wrong, *player, [&] { ++closed; });
    // Drops the play and dialog lines, so that the emptiness check below sees only what the
    // time-out adds.
    fake.transcript.clear();
    fake.scheduler.advance(RightWrongPicture::timeoutMs - 1);
    EXPECT_TRUE(fake.transcript.lines().isEmpty());
    fake.scheduler.advance(1);
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("close dialog wrong")});
    // The completion arriving now runs nothing again.
    fake.audio.completeAll();
    player->markCompleted();
    EXPECT_EQ(closed, 1);
}

TEST(RightWrongPicture, DismissedOrDestroyedItClosesThePictureWithoutItsStep)
{
    FakePlatform fake;
    fake.audio.playDurationMs = 100;
    auto player = fake.audio.create();
    int closed = 0;
    {
        RightWrongPicture picture;
        picture.open(FeedbackPicture::right, *player, [&] { ++closed; });
        picture.dismiss();
        EXPECT_FALSE(picture.isOpen());
        // Left open on purpose: the end of the scope destroys it while it is showing.
        picture.open(FeedbackPicture::wrong, *player, [&] { ++closed; });
    }
    EXPECT_EQ(fake.dialogs.feedbackPicture(), QString());
    player->playAsset(QStringLiteral("warning.mp3"));
    fake.scheduler.advance(6000);
    EXPECT_EQ(closed, 0);
}

} // namespace
