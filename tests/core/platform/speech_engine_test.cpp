#include "core/platform/qt_speech_service.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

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

TEST(QtSpeechService, ReportsTheEndOfAnUtteranceEvenWithoutASoundDevice)
{
    QtSpeechService service;
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&service, &SpeechService::utteranceEnded, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    service.speak(QStringLiteral("a"), SpeechSettings {QStringLiteral("en-US")});
    loop.exec();
    EXPECT_TRUE(ended);
}
