/*
 * Checks the splash over a seeded course: its sound and timing, its contents, and its layout at
 * several window sizes. Building the screen is enough to load the course's sound names into the
 * shared constants and start the tune; it replaces itself with the login page when the scheduler
 * has run past the tune. The fake platform records sound and navigation in one transcript, and the
 * layout is checked on real widgets. The tune file has to exist before the screen is built.
 */
#include "core/util/constant.h"
#include "home/presentation/view/base_screens/splash_screen.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>

namespace {

// The splash as the program opens it: the program's own use cases over the seeded course.
class SplashScreenTest : public SeededCourseTest {
};

TEST_F(SplashScreenTest, PlaysTheCoursesTuneLoadsItsSoundsAndMovesOn)
{
    const QString folder = Constants::contentFolderPath(QStringLiteral("sound_configurations"), QString());
    QDir().mkpath(folder);
    QFile tune(folder + QStringLiteral("tune.mp3"));
    ASSERT_TRUE(tune.open(QIODevice::WriteOnly));
    tune.write("ID3");
    tune.close();

    // The screen is never shown in this test, so the sounds and the play line below come from its
    // constructor.
    SplashScreen splash(SplashUseCases::of(local.useCases()));
    EXPECT_EQ(Constants::userSignsUpSound, QStringLiteral("signup.mp3"));
    EXPECT_EQ(Constants::listOfSoundPlayedAfterPoorAttemptLesson,
        (QStringList {QStringLiteral("poor1.mp3"), QStringLiteral("poor2.mp3")}));
    Transcript& transcript = local.platform.transcript;
    EXPECT_EQ(transcript.take(), QStringList {QStringLiteral("play ") + folder + QStringLiteral("tune.mp3")});
    // Runs the fake clock one second past the end of the tune. Since take() emptied the transcript
    // above, the list below holds only what happened in that time.
    local.platform.scheduler.advance(local.platform.audio.playDurationMs + 1000);
    EXPECT_EQ(transcript.take(), QStringList {QStringLiteral("replace LoginScreen")});
}

TEST_F(SplashScreenTest, ShowsTheNameAndThePartnersAndTakesNoInput)
{
    local.clearCourseLanguage();
    SplashScreen splash(SplashUseCases::of(local.useCases()));
    splash.resize(1280, 720);
    splash.show();
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("name"))->text(), QStringLiteral("Korumbela"));
    EXPECT_FALSE(splash.findChild<QLabel*>(QStringLiteral("logo"))->pixmap().isNull());
    QStringList captions;
    for (int i = 0; i < SplashScreen::partnerCount; ++i) {
        auto* partner = splash.findChild<QWidget*>(QStringLiteral("partner%1").arg(i));
        ASSERT_NE(partner, nullptr);
        // Whole-number division: a sixth of 1280 is 213 and an eighth of 720 is 90.
        EXPECT_EQ(partner->size(), QSize(1280 / 6, 720 / 8));
        captions << SplashScreen::partnerCaption(i);
    }
    EXPECT_EQ(captions, (QStringList {QStringLiteral("Dolmet Velkorama"), QStringLiteral("Sponsored by Orvex"),
                            QStringLiteral("Technology partner")}));
    EXPECT_EQ(SplashScreen::partnerLogo(1, true), QStringLiteral("assets/images/orvex_logo_black.png"));
    EXPECT_EQ(SplashScreen::partnerLogo(1, false), QStringLiteral("assets/images/orvex_logo_white.png"));
    // Mouse events pass through the splash, and the next check shows that it has registered no
    // keyboard handler either.
    EXPECT_TRUE(splash.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(local.platform.platform.keyboard->hasHandler(&splash));
    splash.hide();
}

// As the navigator shows it: made on its own, then placed in the open window at the window's size,
// and drawn at once.
TEST_F(SplashScreenTest, TheLogoIsCentredAndThePartnersSitSideBySideWithTheirCaptionsWhole)
{
    local.clearCourseLanguage();
    // The sizes differ in shape as well as in scale, so a layout that fits only one proportion
    // fails here.
    for (const QSize opening : {QSize(1280, 720), QSize(640, 480), QSize(1536, 830)}) {
        SCOPED_TRACE(opening.width());
        QStackedWidget window;
        window.resize(opening);
        window.show();
        QCoreApplication::processEvents();
        // The stacked widget takes ownership in addWidget, so the splash is deleted together with
        // the window.
        auto* splash = new SplashScreen(SplashUseCases::of(local.useCases()));
        window.setCurrentIndex(window.addWidget(splash));
        // No events are processed between placing the page and measuring it, so the layout has to
        // be right at once.
        ASSERT_EQ(splash->size(), opening);

        auto* logo = splash->findChild<QLabel*>(QStringLiteral("logo"));
        ASSERT_FALSE(logo->pixmap().isNull());
        // Positions are mapped into the splash's coordinates, because a label's own position is
        // relative to its parent.
        const QRect picture(logo->mapTo(splash, QPoint(0, 0)), logo->size());
        // The two pixels of slack take up the rounding of whole-number centres.
        EXPECT_NEAR(picture.center().x(), opening.width() / 2, 2) << "the logo is centred";
        auto* name = splash->findChild<QLabel*>(QStringLiteral("name"));
        EXPECT_NEAR(name->mapTo(splash, name->rect().center()).x(), opening.width() / 2, 2);

        QRect previous;
        for (int i = 0; i < SplashScreen::partnerCount; ++i) {
            auto* partner = splash->findChild<QWidget*>(QStringLiteral("partner%1").arg(i));
            const QRect box(partner->mapTo(splash, QPoint(0, 0)), partner->size());
            EXPECT_EQ(partner->size(), QSize(opening.width() / 6, opening.height() / 8));
            EXPECT_TRUE(splash->rect().contains(box));
            EXPECT_FALSE(box.intersects(picture));
            // The first partner has no neighbour on its left to compare with.
            if (i > 0) {
                // QRect::right() is the last column inside the box, so boxes that touch still pass
                // and a shared column fails.
                EXPECT_GT(box.left(), previous.right()) << "the partners do not overlap";
            }
            previous = box;
            // Each caption shows its whole text inside its box.
            for (QLabel* label : partner->findChildren<QLabel*>()) {
                // Labels without text have no caption to measure.
                if (label->text().isEmpty())
                    continue;
                SCOPED_TRACE(label->text().toStdString());
                EXPECT_TRUE(partner->rect().contains(label->geometry()));
                // heightForWidth gives the height the wrapped text needs at this width; if it were
                // more than the label has, lines would be cut off.
                EXPECT_LE(label->heightForWidth(label->width()), label->height());
                // Each word is measured by itself, since a single word wider than the label could
                // be cut at the side even when the height is enough.
                for (const QString& word : label->text().split(u' '))
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(word), label->width());
            }
        }
    }
}

} // namespace
