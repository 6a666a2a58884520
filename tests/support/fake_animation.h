#pragma once

#include "core/platform/animation.h"

class FakeScheduler;
class Transcript;

// Animations on the fake clock: writes "animation forward <from>" and "animation stop" (when it was
// running); one completes when the rest of its duration has passed. It does not tick: a screen
// reads value() when it draws.
class FakeAnimationFactory final : public AnimationFactory {
public:
    FakeAnimationFactory(Transcript& transcript, FakeScheduler& scheduler);
    std::unique_ptr<Animation> create(int durationMs) override;

private:
    friend class FakeAnimation;
    Transcript& transcript_;
    FakeScheduler& scheduler_;
};
