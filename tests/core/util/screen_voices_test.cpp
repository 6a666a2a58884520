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

// The parts that speak for themselves inside a read screen: reached by Tab or Enter there, which
// the screen reader echoes as everywhere on that screen.
const QSet<ScreenPart> insideReadScreens {ScreenPart::lessonPicker, ScreenPart::contactFormLesson, ScreenPart::requestLessonName};

// What a part says beside a screen reader: a screen that speaks for itself first, cutting off the
// screen reader's echo of the key it answers; a read screen, and a part that speaks for itself
// inside one, in turn, cutting nothing off. A handle made for a part speaks with its priority
// whatever another handle asked for, and a shared handle with that of the part it speaks for now.
TEST(ScreenVoices, EveryPartSpeaksWithThePriorityOfItsPlace)
{
    FakePlatform fake;
    for (const ScreenPart part : ScreenVoices::allParts()) {
        const bool answersFirst = speakForThemselves.contains(part) && !insideReadScreens.contains(part);
        EXPECT_EQ(ScreenVoices::priorityOf(part), answersFirst ? SpeechPriority::first : SpeechPriority::inTurn)
            << ScreenVoices::nameOf(part).toStdString();
    }
    auto read = ScreenVoices::speechFor(ScreenPart::contentRefresh);
    auto own = ScreenVoices::speechFor(ScreenPart::lesson);
    auto field = ScreenVoices::speechFor(ScreenPart::requestLessonName);
    read->setLanguage(QStringLiteral("en-US"));
    read->speak(QStringLiteral("Please wait"));
    own->speak(QStringLiteral("Next key"));
    read->speak(QStringLiteral("12 %"));
    field->speak(QStringLiteral("Home row"));
    ScreenVoices::setPart(*own, ScreenPart::lessonListBar);
    own->speak(QStringLiteral("3 lessons"));
    ScreenVoices::setPart(*own, ScreenPart::lessonList);
    own->speak(QStringLiteral("1. Home row"));
    EXPECT_EQ(fake.speech.utterances,
        (QStringList {"Please wait (in turn)", "Next key", "12 % (in turn)", "Home row (in turn)", "3 lessons (in turn)",
            "1. Home row"}));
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
