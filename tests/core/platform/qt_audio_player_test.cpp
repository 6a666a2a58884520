#include "core/platform/log.h"
#include "core/platform/qt_audio_player.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

TEST(QtAudioPlayer, PlaysTheBeepAssetToItsEnd)
{
    QStringList logged;
    const auto previous = Log::setSink([&](const QString& line) { logged << line; });
    QtAudioPlayer player;
    QList<PlayerState> states;
    QEventLoop loop;
    QObject::connect(&player, &AudioPlayer::stateChanged, &loop, [&](PlayerState s) {
        states << s;
        if (s == PlayerState::Completed)
            loop.quit();
    });
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    player.playAsset(QStringLiteral("sound/beep.mp3"));
    loop.exec();
    Log::setSink(previous);

    EXPECT_EQ(states, (QList<PlayerState> {PlayerState::Playing, PlayerState::Completed}));
    EXPECT_TRUE(logged.isEmpty()) << "the sound ended by itself, not by an error: " << logged.join(u'\n').toStdString();

    player.release();
    EXPECT_EQ(player.state(), PlayerState::Disposed);
    player.playAsset(QStringLiteral("sound/beep.mp3"));
    EXPECT_EQ(player.state(), PlayerState::Disposed) << "a released player plays nothing";
}

TEST(QtAudioPlayer, MarkCompletedEndsAPlaybackLikeItsEnd)
{
    QtAudioPlayer player;
    QList<PlayerState> states;
    QObject::connect(&player, &AudioPlayer::stateChanged, [&](PlayerState s) { states << s; });
    player.playAsset(QStringLiteral("sound/beep.mp3"));
    player.markCompleted();
    EXPECT_EQ(player.state(), PlayerState::Completed);
    EXPECT_EQ(states, (QList<PlayerState> {PlayerState::Playing, PlayerState::Completed}));
}
