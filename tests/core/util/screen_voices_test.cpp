#include "core/util/screen_voices.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The screens that speak for themselves; every other part is read by the screen reader.
const QSet<ScreenPart> speakForThemselves {ScreenPart::lessonList, ScreenPart::welcome, ScreenPart::lesson,
    ScreenPart::testSummary, ScreenPart::gamesAndTestsList, ScreenPart::game, ScreenPart::gameSummary,
    ScreenPart::gameWalker, ScreenPart::helpKeys, ScreenPart::feedbackPicture, ScreenPart::accessibilityOptions,
    ScreenPart::lessonPicker, ScreenPart::contactFormLesson, ScreenPart::requestLessonName, ScreenPart::errorPage};

TEST(ScreenVoices, EveryPartHasAKindAndANameOfItsOwn)
{
    QSet<QString> names;
    for (const ScreenPart part : ScreenVoices::allParts()) {
        const QString name = ScreenVoices::nameOf(part);
        EXPECT_FALSE(name.isEmpty()) << int(part);
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names << name;
        const ScreenKind expected
            = speakForThemselves.contains(part) ? ScreenKind::speaksForItself : ScreenKind::readByScreenReader;
        EXPECT_EQ(ScreenVoices::kindOf(part), expected) << name.toStdString();
    }
    EXPECT_EQ(ScreenVoices::allParts().size(), 26);
    EXPECT_EQ(ScreenVoices::allParts().last(), ScreenPart::contactForm) << "the list ends with the last part";
}

// The one decision, for every part, with a screen reader and without.
TEST(ScreenVoices, TheProgramSaysWhatNoScreenReaderReads)
{
    FakePlatform fake;
    for (const bool screenReaderRuns : {false, true}) {
        fake.screenReader.running = screenReaderRuns;
        EXPECT_EQ(ScreenVoices::screenReaderRuns(), screenReaderRuns);
        for (const ScreenPart part : ScreenVoices::allParts()) {
            const bool says = speakForThemselves.contains(part) || !screenReaderRuns;
            EXPECT_EQ(ScreenVoices::programSays(part), says)
                << ScreenVoices::nameOf(part).toStdString() << (screenReaderRuns ? ", with a screen reader" : ", without");
        }
    }
}

TEST(ScreenVoices, APlatformWithoutAScreenReaderStatusHasNoneRunning)
{
    FakePlatform fake;
    fake.screenReader.running = true;
    auto status = std::move(fake.platform.screenReader);
    EXPECT_FALSE(ScreenVoices::screenReaderRuns());
    EXPECT_TRUE(ScreenVoices::programSays(ScreenPart::dialogs));
    fake.platform.screenReader = std::move(status);
}

} // namespace
