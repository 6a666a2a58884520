#include "home/presentation/logic/components/dialog_voice.h"

#include "core/platform/platform.h"
#include "core/util/screen_voices.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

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

} // namespace
