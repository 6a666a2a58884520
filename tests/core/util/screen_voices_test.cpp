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

// What a part says beside a screen reader: a screen that speaks for itself first, cutting off the
// screen reader's echo of the key it answers; a read screen in turn, cutting nothing off. A handle
// made for a part speaks with its priority whatever another handle asked for.
TEST(ScreenVoices, EveryPartSpeaksWithThePriorityOfItsKind)
{
    FakePlatform fake;
    for (const ScreenPart part : ScreenVoices::allParts()) {
        const SpeechPriority expected = speakForThemselves.contains(part) ? SpeechPriority::first : SpeechPriority::inTurn;
        EXPECT_EQ(ScreenVoices::priorityOf(part), expected) << ScreenVoices::nameOf(part).toStdString();
    }
    auto read = ScreenVoices::speechFor(ScreenPart::contentRefresh);
    auto own = ScreenVoices::speechFor(ScreenPart::lesson);
    read->setLanguage(QStringLiteral("en-US"));
    read->speak(QStringLiteral("Please wait"));
    own->speak(QStringLiteral("Next key"));
    read->speak(QStringLiteral("12 %"));
    EXPECT_EQ(fake.speech.utterances, (QStringList {"Please wait (in turn)", "Next key", "12 % (in turn)"}));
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
