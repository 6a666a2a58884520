/*
 * Holds one pending step and runs it when the wait before it ends, be it a delay, a sound or an
 * event reported by the caller. A new wait replaces the current one, and generation_ tells them
 * apart, so a late or repeated end does nothing. While suspended, an end is noted instead of run;
 * resume and wake then decide by the kind of wait whether to start it, repeat it or run its step.
 */
#include "home/presentation/logic/lesson_screen/lesson_continuation.h"

#include "core/platform/platform.h"
#include "core/platform/scheduler.h"

#include <QPointer>

// The generation is read when the timer fires. That is right only because the timer is stopped
// wherever a wait is replaced, run or dropped.
LessonContinuation::LessonContinuation(QObject* parent)
    : QObject(parent)
    , timer_(Platform::current().scheduler->createTimer([this] { finish(generation_); }))
{
}

LessonContinuation::~LessonContinuation() = default;

void LessonContinuation::after(WaitPoint point, int ms, Step next)
{
    begin(Wait {.point = point, .kind = Kind::delay, .delayMs = ms, .next = std::move(next)});
}

void LessonContinuation::afterInstruction(WaitPoint point, Sound sound, Step next)
{
    begin(Wait {.point = point, .kind = Kind::instruction, .sound = std::move(sound), .next = std::move(next)});
}

void LessonContinuation::afterSound(WaitPoint point, Sound sound, Step next)
{
    begin(Wait {.point = point, .kind = Kind::sound, .sound = std::move(sound), .next = std::move(next)});
}

LessonContinuation::Step LessonContinuation::await(WaitPoint point, Step next)
{
    begin(Wait {.point = point, .kind = Kind::event, .next = std::move(next)});
    // Taken after begin has raised generation_, so the returned step ends this wait alone, and
    // calling it twice runs next once.
    return endOf(generation_);
}

void LessonContinuation::begin(Wait wait)
{
    ++generation_;
    timer_->stop();
    wait_ = std::move(wait);
    if (!suspended_)
        start();
}

void LessonContinuation::start()
{
    wait_->started = true;
    wait_->ended = false;
    switch (wait_->kind) {
    case Kind::delay:
        if (wait_->delayMs <= 0)
            runNext();
        else
            timer_->start(wait_->delayMs);
        return;
    case Kind::instruction:
    case Kind::sound: {
        // A copy: the sound may end at once and the next wait replace this one.
        const Sound sound = wait_->sound;
        if (sound)
            sound(endOf(generation_));
        return;
    }
    case Kind::event:
        return;
    }
}

LessonContinuation::Step LessonContinuation::endOf(quint64 generation)
{
    // The returned step can outlive this object; the guarded pointer then makes the call do
    // nothing.
    return [self = QPointer<LessonContinuation>(this), generation] {
        if (self)
            self->finish(generation);
    };
}

void LessonContinuation::finish(quint64 generation)
{
    if (generation != generation_ || !wait_)
        return;
    if (suspended_) {
        wait_->ended = true;
        return;
    }
    runNext();
}

void LessonContinuation::runNext()
{
    ++generation_;
    timer_->stop();
    // The step is moved out and the wait cleared before the call, because next may begin another
    // wait, which a later reset would erase.
    Step next = std::move(wait_->next);
    wait_.reset();
    if (next)
        next();
}

bool LessonContinuation::replayInstruction()
{
    if (!wait_ || wait_->kind != Kind::instruction || suspended_)
        return false;
    // The first playing's end, say 7, no longer matches 8, so it cannot run the step during the
    // repeat.
    ++generation_;
    start();
    return true;
}

bool LessonContinuation::endDelayNow()
{
    if (!wait_ || wait_->kind != Kind::delay || suspended_)
        return false;
    runNext();
    return true;
}

void LessonContinuation::suspend()
{
    suspended_ = true;
    // The elapsed part of a delay is forgotten: after a cut at 300 of 800 ms, wake waits the full
    // 800 again, while resume runs the step at once.
    if (wait_ && wait_->kind == Kind::delay && timer_->isActive()) {
        timer_->stop();
        wait_->started = false;
    }
}

std::optional<WaitPoint> LessonContinuation::resume()
{
    suspended_ = false;
    if (!wait_)
        return std::nullopt;
    // Copied first, as runNext clears the wait and its step may begin another.
    const WaitPoint point = wait_->point;
    if (wait_->ended) {
        runNext();
        return point;
    }
    switch (wait_->kind) {
    case Kind::delay:
        runNext();
        break;
    case Kind::instruction:
        ++generation_;
        start();
        break;
    case Kind::sound:
        // A carrying sound cut by the cover has done its part; one that never began plays now.
        if (wait_->started)
            runNext();
        else
            start();
        break;
    case Kind::event:
        wait_->started = true;
        break;
    }
    return point;
}

void LessonContinuation::wake()
{
    suspended_ = false;
    if (!wait_)
        return;
    if (wait_->ended) {
        runNext();
        return;
    }
    switch (wait_->kind) {
    case Kind::delay:
        start();
        break;
    case Kind::instruction:
        // Unlike resume, this plays nothing again and keeps the generation, so an end handed out
        // earlier still runs the step.
        wait_->started = true;
        break;
    case Kind::sound:
        if (wait_->started)
            runNext();
        else
            start();
        break;
    case Kind::event:
        wait_->started = true;
        break;
    }
}

void LessonContinuation::drop()
{
    // Ends already handed out stop matching, and the step is discarded without being run.
    ++generation_;
    timer_->stop();
    wait_.reset();
}

std::optional<WaitPoint> LessonContinuation::waitingFor() const
{
    if (!wait_)
        return std::nullopt;
    return wait_->point;
}
