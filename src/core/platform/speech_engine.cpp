/*
 * Lets several handles share one speech service by tracking in speaker_ which of them spoke last.
 * A stop, a replacement, the utterance's end or the handle's destruction takes that role away.
 * Language, rate, pitch and volume live in the factory, so a change through one handle applies to
 * whichever speaks next. speaker_ changes before lineOver goes out, so listeners already see the
 * new state.
 */
#include "core/platform/speech_engine.h"

#include <QPointer>

#include <algorithm>
#include <utility>

SpeechEngine::SpeechEngine(SpeechEngineFactory& factory)
    : factory_(factory)
{
}

SpeechEngine::~SpeechEngine()
{
    factory_.forget(this);
}

bool SpeechEngine::setLanguage(const QString& language)
{
    if (!factory_.service().isLanguageAvailable(language))
        return false;
    factory_.settings().language = language;
    return true;
}

QString SpeechEngine::language() const
{
    return factory_.settings().language;
}

void SpeechEngine::setSpeechRate(double rate) { factory_.settings().rate = rate; }
void SpeechEngine::setPitch(double pitch) { factory_.settings().pitch = pitch; }
void SpeechEngine::setVolume(double volume) { factory_.settings().volume = volume; }
void SpeechEngine::awaitSpeakCompletion(bool await) { factory_.settings().awaitCompletion = await; }

void SpeechEngine::speak(const QString& text)
{
    // Held weakly, since the old handle may be gone before its lineOver is due. A handle that
    // replaces its own line emits nothing, so its waiters stay for the new line.
    const QPointer<SpeechEngine> replaced = std::exchange(factory_.speaker_, this);
    SpeechSettings settings = factory_.settings();
    settings.priority = priority_;
    factory_.service().speak(text, settings);
    if (replaced && replaced != this)
        emit replaced->lineOver();
}

void SpeechEngine::stop()
{
    // The platform's stop cancels everything queued: only the speaker may use it.
    if (factory_.speaker_ != this)
        return;
    factory_.speaker_ = nullptr;
    factory_.service().stop();
    emit lineOver();
}

bool SpeechEngine::isSpeaking() const
{
    return factory_.speaker_ == this;
}

bool SpeechEngine::isAnotherSpeaking() const
{
    return factory_.speaker_ && factory_.speaker_ != this;
}

void SpeechEngine::afterLine(const QObject* context, std::function<void()> then)
{
    if (!isSpeaking()) {
        then();
        return;
    }
    // Asks again instead of running then directly: an earlier listener of the same lineOver may
    // have spoken through this handle, and the wait then starts over.
    connect(
        this, &SpeechEngine::lineOver, context,
        [this, context, then = std::move(then)]() mutable { afterLine(context, std::move(then)); },
        Qt::SingleShotConnection);
}

SpeechEngineFactory::SpeechEngineFactory(std::unique_ptr<SpeechService> service)
    : service_(std::move(service))
{
    connect(service_.get(), &SpeechService::utteranceEnded, this, &SpeechEngineFactory::onUtteranceEnded);
}

SpeechEngineFactory::~SpeechEngineFactory() = default;

std::unique_ptr<SpeechEngine> SpeechEngineFactory::create()
{
    std::unique_ptr<SpeechEngine> engine(new SpeechEngine(*this));
    engines_.push_back(engine.get());
    return engine;
}

void SpeechEngineFactory::forget(SpeechEngine* engine)
{
    engines_.erase(std::remove(engines_.begin(), engines_.end(), engine), engines_.end());
    if (speaker_ == engine)
        speaker_ = nullptr;
}

void SpeechEngineFactory::onUtteranceEnded()
{
    // Cleared first because a completed() handler may speak: if handle A speaks again, its
    // lineOver is left to the new line; if B speaks instead, A's still goes out here.
    const QPointer<SpeechEngine> ended = std::exchange(speaker_, nullptr);
    if (!engines_.empty())
        emit engines_.back()->completed();
    // Unless the end has already had it speak again.
    if (ended && speaker_ != ended)
        emit ended->lineOver();
}
