/*
 * Animations whose progress is computed from the fake scheduler's clock. Starting one records the
 * time and schedules its completion; the value is worked out when asked for, and stopping freezes
 * it. The factory lends its transcript and scheduler to the animations by reference, so it must
 * outlive them.
 */
#include "support/fake_animation.h"

#include "support/fake_scheduler.h"
#include "support/transcript.h"

class FakeAnimation final : public Animation {
public:
    FakeAnimation(FakeAnimationFactory& factory, int durationMs)
        : factory_(factory)
        , durationMs_(durationMs)
    {
    }

    int durationMs() const override { return durationMs_; }
    void forward(double from) override
    {
        factory_.transcript_.add(QStringLiteral("animation forward ") + QString::number(from));
        from_ = qBound(0.0, from, 1.0);
        startedAtMs_ = factory_.scheduler_.nowMs();
        running_ = true;
        // A later start or stop changes the number, which turns the completion scheduled here into
        // a stale one that does nothing.
        const quint64 generation = ++generation_;
        // Only the remaining part takes time: from 0.25 with 200 ms, completion comes after 150
        // ms.
        factory_.scheduler_.singleShot(int((1.0 - from_) * durationMs_), this, [this, generation] {
            if (generation != generation_ || !running_)
                return;
            // The end state is set before the signals, so a slot reads the value 1.0 and finds the
            // animation at rest.
            from_ = 1.0;
            running_ = false;
            emit ticked(1.0);
            emit completed();
        });
    }
    void stop() override
    {
        if (!running_)
            return;
        factory_.transcript_.add(QStringLiteral("animation stop"));
        // Must come before running_ is cleared, as value() then returns from_ instead of the
        // progress.
        from_ = value();
        running_ = false;
        ++generation_;
    }
    double value() const override
    {
        // Also avoids a division by zero for an animation without duration.
        if (!running_ || durationMs_ <= 0)
            return from_;
        const double elapsed = double(factory_.scheduler_.nowMs() - startedAtMs_) / durationMs_;
        return qMin(1.0, from_ + elapsed);
    }
    bool isAnimating() const override { return running_; }

private:
    FakeAnimationFactory& factory_;
    const int durationMs_;
    double from_ = 0.0;
    qint64 startedAtMs_ = 0;
    bool running_ = false;
    quint64 generation_ = 0;
};

FakeAnimationFactory::FakeAnimationFactory(Transcript& transcript, FakeScheduler& scheduler)
    : transcript_(transcript)
    , scheduler_(scheduler)
{
}

std::unique_ptr<Animation> FakeAnimationFactory::create(int durationMs)
{
    return std::make_unique<FakeAnimation>(*this, durationMs);
}
