/*
 * Turns a player state into a fixed lower-case word, such as Playing into "playing".
 */
#include "core/platform/audio_player.h"

QString playerStateName(PlayerState state)
{
    switch (state) {
    case PlayerState::Stopped:
        return QStringLiteral("stopped");
    case PlayerState::Playing:
        return QStringLiteral("playing");
    case PlayerState::Paused:
        return QStringLiteral("paused");
    case PlayerState::Completed:
        return QStringLiteral("completed");
    case PlayerState::Disposed:
        return QStringLiteral("disposed");
    }
    // Reached only by a value outside the five enumerators; the result is a null QString.
    return {};
}
