// The utterances of the screens a screen reader reads: said by the program only while no screen
// reader runs, whichever controller says them, and in turn with anything else on the speech daemon
// (a screen reader's speech is never cut off by them).
#include "core/util/screen_voices.h"
#include "home/presentation/logic/other_controller/account_form_speech.h"
#include "home/presentation/logic/other_controller/change_course_language_dialog_controller.h"
#include "home/presentation/logic/other_controller/database_opening_notice.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList said(const Transcript& transcript)
{
    return transcript.lines().filter(QStringLiteral("say "));
}

TEST(ReadScreensSpeech, TheProgramSaysNothingARunningScreenReaderReads)
{
    const struct {
        const char* name;
        // Makes the screen's speech say its line; the screen lives until the speech is over.
        std::function<void(FakePlatform&)> speak;
        const char* line;
    } cases[] = {
        {"an account form's character at the cursor",
            [](FakePlatform& fake) {
                AccountFormSpeech speech;
                speech.speakCharacter(QStringLiteral("ab"), 1, false);
                fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
            },
            "say en-US 0.5 \"b\""},
        {"a PIN's hidden character",
            [](FakePlatform& fake) {
                AccountFormSpeech speech;
                speech.speakCharacter(QStringLiteral("ab"), 1, true);
                fake.scheduler.advance(AccountFormSpeech::settleDelayMs);
            },
            "say en-US 0.5 \"star\""},
        {"a PIN shown", [](FakePlatform&) { AccountFormSpeech().announcePinVisibility(true); },
            "say en-US 0.5 \"Pin is visible on screen\""},
        {"a course language moved onto",
            [](FakePlatform&) { ChangeCourseLanguageDialogController({}).announceOption(QStringLiteral("Hindi")); },
            "say en-US 0.5 \"Hindi\""},
        {"the database notice",
            [](FakePlatform&) { DatabaseOpeningNotice().show({DatabaseOpeningNotice::cannotOpenMessage}); },
            ""},
    };
    for (const auto& c : cases) {
        for (const bool screenReaderRuns : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (screenReaderRuns ? ", with a screen reader" : ", without one"));
            FakePlatform fake;
            fake.screenReader.running = screenReaderRuns;
            c.speak(fake);
            QString line = QString::fromUtf8(c.line);
            if (line.isEmpty())
                line = QStringLiteral("say en-US 0.5 \"") + DatabaseOpeningNotice::cannotOpenMessage + u'"';
            EXPECT_EQ(said(fake.transcript), screenReaderRuns ? QStringList {} : QStringList {line});
            for (const QString& utterance : fake.speech.utterances)
                EXPECT_TRUE(utterance.endsWith(QLatin1String(" (in turn)"))) << utterance.toStdString();
        }
    }
}

} // namespace
