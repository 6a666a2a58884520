#pragma once

#include "core/platform/animation.h"

// Animations on Qt's animation clock (QVariantAnimation), ticking with the screen's refresh.
class QtAnimationFactory final : public AnimationFactory {
public:
    std::unique_ptr<Animation> create(int durationMs) override;
};

// The program's animations (one for the whole run).
AnimationFactory& qtAnimations();
