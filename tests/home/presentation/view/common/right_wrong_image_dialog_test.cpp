/*
 * Shows the right and wrong pictures through NavigatorDialogs on a fake platform, and checks when
 * they open, replace each other and close. The fake navigator writes each opening and closing to a
 * transcript; take() hands over the lines since the last take, so each check sees only its own
 * step.
 */
#include "home/presentation/view/common/right_wrong_image_dialog.h"

#include "app_services.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/navigator_dialogs.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

TEST(ShowRightWrongDialog, ShowsThePictureFromTheProgramsAssetsUntilItIsClosed)
{
    FakePlatform fake;
    AppServices services;
    NavigatorDialogs dialogs(fake.navigator, services.useCases(), nullptr);
    dialogs.showFeedbackPicture(FeedbackPicture::right);
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("dialog right")});
    auto* picture = fake.navigator.dialogWidget()->findChild<QLabel*>(QStringLiteral("picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull()) << "the picture comes from the program's assets";
    EXPECT_TRUE(isKeptOutOfAccessibilityTree(fake.navigator.dialogWidget())) << "the lesson speaks the verdict itself";

    // Nothing closes it by itself.
    fake.scheduler.advance(60'000);
    EXPECT_TRUE(fake.navigator.hasDialog());

    // A second picture replaces the first.
    dialogs.showFeedbackPicture(FeedbackPicture::wrong);
    // The order matters: the old picture closes before the new one opens, so the two are never
    // stacked.
    EXPECT_EQ(fake.transcript.take(), (QStringList {QStringLiteral("close dialog right"), QStringLiteral("dialog wrong")}));
    dialogs.closeFeedbackPicture();
    // With no picture left this does nothing: the transcript below holds a single closing line for
    // the two calls.
    dialogs.closeFeedbackPicture();
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("close dialog wrong")});
}

TEST(ShowRightWrongDialog, ClosingThePictureLeavesADialogAboveItOpen)
{
    FakePlatform fake;
    AppServices services;
    NavigatorDialogs dialogs(fake.navigator, services.useCases(), nullptr);
    dialogs.showFeedbackPicture(FeedbackPicture::right);
    fake.navigator.showDialog(QStringLiteral("above"), {}, nullptr, {});
    // The picture is now under another dialog, so closing whichever is on top would remove the
    // wrong one.
    dialogs.closeFeedbackPicture();
    EXPECT_EQ(fake.navigator.dialogStack(), QStringList {QStringLiteral("above")});
}

} // namespace
