/*
 * Turns the fractions of a running step into percentages spoken on a repeating timer, passing each
 * accepted one to notify_. report stores the newest value and tick speaks it; both speak through
 * say, which drops repeats and yields to a line still being heard.
 */
#include "home/presentation/logic/content_refresh/spoken_progress.h"

#include "core/platform/platform.h"
#include "core/platform/scheduler.h"
#include "core/platform/speech_engine.h"

#include <QtMath>

SpokenProgress::SpokenProgress(SpeechEngine& engine)
    : engine_(engine)
    , timer_(Platform::current().scheduler->createTimer([this] { tick(); }, true))
{
}

SpokenProgress::~SpokenProgress() = default;

void SpokenProgress::start(Notify notify, std::function<void()> onAnnounced)
{
    notify_ = std::move(notify);
    onAnnounced_ = std::move(onAnnounced);
    percent_ = 0;
    fraction_ = 0.0;
    announced_ = false;
    timer_->start(tickMs);
}

void SpokenProgress::report(double fraction)
{
    // Written as a negation so that NaN, which fails both comparisons, is dropped too.
    if (announced_ || !(fraction >= 0.0 && fraction <= 1.0))
        return;
    fraction_ = fraction;
    percent_ = qRound(fraction * 100.0);
    if (notify_)
        notify_(fraction);
    // The rounded value decides: 0.974 gives 97 and goes on, 0.976 gives 98 and ends the step.
    if (percent_ > 97) {
        announced_ = true;
        timer_->stop();
        say(QStringLiteral("100 %"), true);
        // Emptied before the call, so the callback may start the next step without its own
        // onAnnounced_ being lost.
        if (auto announced = std::exchange(onAnnounced_, {}))
            announced();
    }
}

void SpokenProgress::stop()
{
    timer_->stop();
}

void SpokenProgress::tick()
{
    if (percent_ >= 98) {
        timer_->stop();
        return;
    }
    say(QString::number(percent_) + QStringLiteral(" %"), false);
    if (notify_)
        notify_(fraction_);
}

void SpokenProgress::say(const QString& percentage, bool owed)
{
    if (percentage == lastSaid_)
        return;
    if (engine_.isSpeaking()) {
        if (owed)
            engine_.afterLine(&lineWatch_, [this, percentage, generation = owedGeneration_] {
                if (generation == owedGeneration_)
                    say(percentage, true);
            });
        return;
    }
    // Set only when really spoken, so a percentage passed over can still be said.
    lastSaid_ = percentage;
    engine_.speak(percentage);
}
