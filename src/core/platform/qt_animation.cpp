/*
 * Runs a value from a start in 0..1 up to 1.0 on a QVariantAnimation, passing its signals on as
 * ticked() and completed(); qtAnimations() hands out one shared factory.
 */
#include "core/platform/qt_animation.h"

#include <QVariantAnimation>

namespace {

class QtAnimation final : public Animation {
public:
    explicit QtAnimation(int durationMs)
        : animation_(new QVariantAnimation(this))
        , durationMs_(qMax(0, durationMs))
    {
        animation_->setDuration(durationMs);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            emit ticked(value.toDouble());
        });
        // finished() follows the end only, never stop().
        connect(animation_, &QAbstractAnimation::finished, this, &Animation::completed);
    }

    int durationMs() const override { return durationMs_; }
    // Keeps the speed rather than the length: with 400 ms in all, a start from 0.25 takes (1 -
    // 0.25) * 400 = 300 ms.
    void forward(double from) override
    {
        // Qt ignores start() on a running animation, so without this a second forward() would not
        // begin again.
        animation_->stop();
        const double start = qBound(0.0, from, 1.0);
        animation_->setStartValue(start);
        animation_->setDuration(qMax(0, int((1.0 - start) * durationMs_)));
        animation_->start();
    }
    void stop() override { animation_->stop(); }
    double value() const override { return animation_->currentValue().toDouble(); }
    bool isAnimating() const override { return animation_->state() == QAbstractAnimation::Running; }

private:
    QVariantAnimation* animation_; // a child
    const int durationMs_;
};

} // namespace

std::unique_ptr<Animation> QtAnimationFactory::create(int durationMs)
{
    return std::make_unique<QtAnimation>(durationMs);
}

AnimationFactory& qtAnimations()
{
    static QtAnimationFactory factory;
    return factory;
}
