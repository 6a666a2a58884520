/*
 * Exercises speech through handles that one factory creates over one shared service. Most tests
 * speak through a handle, move the fake scheduler forward to let the utterance run, then check
 * counters or the transcript, so no real time passes. The rules under test are who hears the end
 * of a line, who may stop it, and when a callback left with afterLine runs. The last test leaves
 * the fakes and waits in an event loop for the real QtSpeechService.
 */
#include "core/platform/qt_speech_service.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

TEST(SpeechEngine, HandlesShareOneServiceAndTheNewestHearsTheEnd)
{
    FakePlatform fake;
    auto& factory = *fake.platform.speech;
    auto older = factory.create();
    int olderDone = 0;
    QObject::connect(older.get(), &SpeechEngine::completed, [&] { ++olderDone; });

    EXPECT_TRUE(older->setLanguage(QStringLiteral("hi-IN")));
    EXPECT_FALSE(older->setLanguage(QStringLiteral("xx-YY"))) << "an unknown voice keeps the previous one";
    older->setSpeechRate(0.3);
    auto newer = factory.create();
    int newerDone = 0;
    QObject::connect(newer.get(), &SpeechEngine::completed, [&] { ++newerDone; });
    newer->speak(QStringLiteral("नमस्ते"));
    // Language and rate were set through the older handle, yet the newer one speaks with them: the
    // settings belong to the shared service. The refused xx-YY has left hi-IN in place.
    EXPECT_EQ(fake.transcript.take(), QStringList {QStringLiteral("say hi-IN 0.3 \"नमस्ते\"")});

    fake.scheduler.advance(1000);
    EXPECT_EQ(newerDone, 1);
    EXPECT_EQ(olderDone, 0);

    // Only the handle that spoke the utterance in progress may stop it: another screen's handle
    // going (or stopping what it spoke before) leaves it be.
    older->speak(QStringLiteral("again"));
    newer->stop();
    EXPECT_FALSE(fake.transcript.take().contains(QStringLiteral("stop speech")));
    older->stop();
    EXPECT_TRUE(fake.transcript.take().contains(QStringLiteral("stop speech")));
    fake.scheduler.advance(5000);
    // The 1 is the newer handle's first utterance, so the stopped "again" has added nothing to
    // either counter, even after 5000 ms.
    EXPECT_EQ(newerDone + olderDone, 1) << "a stopped utterance reports no end";
    newer->speak(QStringLiteral("kept"));
    older->stop();
    fake.scheduler.advance(1000);
    EXPECT_EQ(newerDone, 2) << "the stop of a handle that did not speak it cancels nothing";

    newer.reset();
    older->speak(QStringLiteral("last"));
    fake.scheduler.advance(1000);
    EXPECT_EQ(olderDone, 1) << "with the newer handle gone, the older one hears the end";
}

// A handle's line is still to be heard until it is said, stopped or replaced by another handle's;
// what waits for it runs then, once, and not while the same handle has said something new.
TEST(SpeechEngine, WhatWaitsForAHandlesLineRunsOnceTheLineIsOver)
{
    struct Case {
        const char* name;
        std::function<void(FakePlatform&, SpeechEngine& line, SpeechEngine& other)> end;
    };
    const Case cases[] {
        {"said to its end", [](FakePlatform& fake, SpeechEngine&, SpeechEngine&) { fake.scheduler.advance(1000); }},
        {"stopped", [](FakePlatform&, SpeechEngine& line, SpeechEngine&) { line.stop(); }},
        {"replaced by another handle's", [](FakePlatform&, SpeechEngine&, SpeechEngine& other) { other.speak(QStringLiteral("row")); }},
        {"ended by the service", [](FakePlatform& fake, SpeechEngine&, SpeechEngine&) { fake.speech.finishUtterance(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        auto line = fake.platform.speech->create();
        auto other = fake.platform.speech->create();
        QObject context;
        int ran = 0;
        EXPECT_FALSE(line->isSpeaking());
        // With no line under way the callback runs inside afterLine itself, so ran is already 1
        // and the later counts start from there.
        line->afterLine(&context, [&] { ++ran; });
        EXPECT_EQ(ran, 1) << "nothing to wait for";

        line->speak(QStringLiteral("100 %"));
        EXPECT_TRUE(line->isSpeaking());
        EXPECT_FALSE(other->isSpeaking());
        line->afterLine(&context, [&] { ++ran; });
        other->stop();
        fake.scheduler.advance(500);
        EXPECT_EQ(ran, 1) << "still to be heard";
        // A new line through the same handle is waited for too.
        line->speak(QStringLiteral("Please wait"));
        // 1400 ms have now passed since "100 %" began, but only 900 since "Please wait" replaced
        // it. The count staying at 1 shows that the wait moved on to the new line instead of
        // ending with the old one.
        fake.scheduler.advance(900);
        EXPECT_EQ(ran, 1);
        c.end(fake, *line, *other);
        EXPECT_FALSE(line->isSpeaking());
        // No time is advanced after end returns, so for a stop or a replacement the callback has
        // to run within that very call.
        EXPECT_EQ(ran, 2);
        fake.scheduler.advance(5000);
        EXPECT_EQ(ran, 2) << "once";
    }
}

TEST(SpeechEngine, AWaitForALineGoesWithItsContext)
{
    FakePlatform fake;
    auto line = fake.platform.speech->create();
    int ran = 0;
    line->speak(QStringLiteral("100 %"));
    {
        // The context dies while the line is still being said, which has to drop the callback. The
        // counter lives outside the block, so a late call would show up as 1.
        QObject context;
        line->afterLine(&context, [&] { ++ran; });
    }
    fake.scheduler.advance(1000);
    EXPECT_EQ(ran, 0);
}

TEST(QtSpeechService, ReportsTheEndOfAnUtteranceEvenWithoutASoundDevice)
{
    QtSpeechService service;
    QEventLoop loop;
    bool ended = false;
    // Connected before speak, so that an end reported during that call is still recorded in ended.
    QObject::connect(&service, &SpeechService::utteranceEnded, &loop, [&] {
        ended = true;
        loop.quit();
    });
    // Bounds the wait: if no end is reported within 60 s the loop quits with ended still false,
    // and the test fails instead of hanging.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    service.speak(QStringLiteral("a"), SpeechSettings {QStringLiteral("en-US")});
    loop.exec();
    EXPECT_TRUE(ended);
}
