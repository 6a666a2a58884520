#include "home/presentation/logic/components/dialog_voice.h"

#include "core/platform/platform.h"
#include "core/util/screen_voices.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The voice is shared: a dialog is said in the program's own voice whatever the screen beneath set
// for its last line.
TEST(DialogVoiceTest, aDialogIsSaidAtTheNormalRatePitchAndVolumeWhateverTheScreenSetLast)
{
    struct Case {
        const char* name;
        double rate;
        double pitch;
        double volume;
    };
    for (const Case& c : {Case {"a character of a lesson", 0.3, 1.0, 1.0}, Case {"a raised, quiet line", 0.8, 1.4, 0.4}}) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        const std::unique_ptr<SpeechEngine> screen = ScreenVoices::speechFor(ScreenPart::lesson);
        screen->setSpeechRate(c.rate);
        screen->setPitch(c.pitch);
        screen->setVolume(c.volume);
        screen->speak(QStringLiteral("k"));
        DialogVoice dialog;
        dialog.say(QStringLiteral("Progress cannot be saved on this computer"));
        EXPECT_EQ(fake.transcript.lines().last(), QStringLiteral("say en-US 0.5 \"Progress cannot be saved on this computer\""));
        const SpeechSettings& spoken = fake.platform.speech->settings();
        EXPECT_EQ(spoken.pitch, 1.0);
        EXPECT_EQ(spoken.volume, 1.0);
    }
}

// A dialog's line cut by another voice of the program (a judgement under way as it opened) is said
// again, whole, once the screen beneath falls quiet; a line heard whole, answered, or taken over by
// a newer dialog is not.
TEST(DialogVoiceTest, aDialogCutByTheScreenBeneathIsSaidAgainOnceItIsQuiet)
{
    const QString alert = QStringLiteral("Progress cannot be saved on this computer");
    const QString newer = QStringLiteral("The session has ended");
    struct Case {
        const char* name;
        std::function<void(FakePlatform&, SpeechEngine& screen, DialogVoice& first, DialogVoice& second)> meanwhile;
        // What is said when the screen falls quiet; empty for nothing.
        QString saidAgain;
    };
    const Case cases[] = {
        {"the screen's line cuts it", [](FakePlatform&, SpeechEngine& screen, DialogVoice&, DialogVoice&) {
             screen.speak(QStringLiteral("छान"));
         },
            alert},
        {"the screen's line cuts it, then ends", [](FakePlatform& fake, SpeechEngine& screen, DialogVoice&, DialogVoice&) {
             screen.speak(QStringLiteral("छान"));
             fake.speech.finishUtterance();
         },
            alert},
        {"heard whole before the screen spoke", [](FakePlatform& fake, SpeechEngine& screen, DialogVoice&, DialogVoice&) {
             fake.speech.finishUtterance();
             screen.speak(QStringLiteral("छान"));
         },
            {}},
        {"answered", [](FakePlatform&, SpeechEngine& screen, DialogVoice& first, DialogVoice&) {
             screen.speak(QStringLiteral("छान"));
             first.stop();
         },
            {}},
        {"a newer dialog said in its place", [&](FakePlatform&, SpeechEngine&, DialogVoice&, DialogVoice& second) {
             second.say(newer);
         },
            {}},
        {"cut, then a newer dialog over it", [&](FakePlatform&, SpeechEngine& screen, DialogVoice&, DialogVoice& second) {
             screen.speak(QStringLiteral("छान"));
             second.say(newer);
         },
            {}},
        {"a newer dialog over it, cut", [&](FakePlatform&, SpeechEngine& screen, DialogVoice&, DialogVoice& second) {
             second.say(newer);
             screen.speak(QStringLiteral("छान"));
         },
            newer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        const std::unique_ptr<SpeechEngine> screen = ScreenVoices::speechFor(ScreenPart::lesson);
        DialogVoice first;
        DialogVoice second;
        first.say(alert);
        c.meanwhile(fake, *screen, first, second);
        fake.transcript.take();
        DialogVoice::sayAgainWhereCut();
        const QStringList said = fake.transcript.take().filter(QStringLiteral("say "));
        if (c.saidAgain.isEmpty()) {
            EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.first().endsWith(u'"' + c.saidAgain + u'"')) << said.first().toStdString();
        // Once: heard whole now, it is not owed again.
        fake.speech.finishUtterance();
        fake.transcript.take();
        DialogVoice::sayAgainWhereCut();
        EXPECT_TRUE(fake.transcript.take().filter(QStringLiteral("say ")).isEmpty());
    }
}

} // namespace
