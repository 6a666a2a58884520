/*
 * Test doubles for the platform's services, which write requests into a shared transcript and keep
 * enough state to answer back. Sounds and utterances end on the fake scheduler's clock; a
 * generation number makes an outdated callback do nothing. The navigator and the dialogs keep
 * stacks of entries with their result callbacks, which run when an entry is closed with a result.
 * Constructing the bundle fills the service slots, keeps typed references for the tests and makes
 * it the current platform; its destructor clears that again.
 */
#include "support/fakes.h"

#include "home/presentation/logic/components/dialog_voice.h"

#include "core/util/guarded_callback.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

// ---- audio

class FakeAudioPlayer final : public AudioPlayer {
public:
    explicit FakeAudioPlayer(FakeAudioPlayerFactory& factory)
        : factory_(factory)
    {
    }

    void playBytes(const QByteArray&, const QString& sourceName) override { start(sourceName); }
    void playAsset(const QString& asset) override { start(QStringLiteral("asset ") + asset); }
    void stop() override
    {
        if (state_ == PlayerState::Disposed)
            return;
        if (state_ == PlayerState::Playing)
            factory_.transcript_.add(QStringLiteral("stop audio"));
        // Makes the scheduled end or failure of the current sound stale. The state change is
        // announced even when nothing was playing, but the transcript then gets no line.
        ++generation_;
        setState(PlayerState::Stopped);
    }
    void release() override
    {
        if (state_ == PlayerState::Disposed)
            return;
        // Disposed is final: the other methods that change the state return early once it is
        // reached.
        ++generation_;
        setState(PlayerState::Disposed);
    }
    PlayerState state() const override { return state_; }
    const QString& source() const { return source_; }
    void markCompleted() override
    {
        if (state_ == PlayerState::Disposed)
            return;
        // Ends the sound ahead of the clock. Unlike an end reached by time, it is not added to
        // playedToTheEnd.
        ++generation_;
        setState(PlayerState::Completed);
    }

    void completeIfPlaying()
    {
        if (state_ == PlayerState::Playing)
            markCompleted();
    }

private:
    void start(const QString& source)
    {
        if (state_ == PlayerState::Disposed)
            return;
        factory_.transcript_.add(QStringLiteral("play ") + source);
        source_ = source;
        // Taken before the state is announced, so that if a listener stops the player at once, the
        // callback scheduled below is already stale.
        const quint64 generation = ++generation_;
        setState(PlayerState::Playing);
        // Compared by the end of the source, so "err.mp3" also matches "asset sounds/err.mp3".
        const bool unplayable = std::any_of(factory_.unplayable.cbegin(), factory_.unplayable.cend(),
            [&](const QString& name) { return source.endsWith(name); });
        if (unplayable) {
            factory_.scheduler_.singleShot(int(factory_.failAfterMs), this, [this, generation] {
                if (generation != generation_ || state_ != PlayerState::Playing)
                    return;
                factory_.transcript_.add(QStringLiteral("audio failed"));
                // A slot of failed() may destroy this player or start another sound. The pointer
                // and the generation are checked again so that neither a dead player nor the new
                // sound is touched.
                const QPointer<FakeAudioPlayer> alive(this);
                emit failed();
                if (alive && generation == generation_ && state_ == PlayerState::Playing)
                    setState(PlayerState::Stopped);
            });
            return;
        }
        // With a negative duration a sound plays on until it is stopped or a test completes it.
        if (factory_.playDurationMs >= 0)
            factory_.scheduler_.singleShot(int(factory_.playDurationMs), this, [this, generation, source] {
                if (generation != generation_ || state_ != PlayerState::Playing)
                    return;
                // Recorded before the state change, so listeners to that change already find it in
                // the list.
                factory_.playedToTheEnd << source;
                setState(PlayerState::Completed);
            });
    }
    void setState(PlayerState state)
    {
        state_ = state;
        emit stateChanged(state);
    }

    FakeAudioPlayerFactory& factory_;
    PlayerState state_ = PlayerState::Stopped;
    quint64 generation_ = 0;
    QString source_;
};

FakeAudioPlayerFactory::FakeAudioPlayerFactory(Transcript& transcript, FakeScheduler& scheduler)
    : transcript_(transcript)
    , scheduler_(scheduler)
{
}

std::unique_ptr<AudioPlayer> FakeAudioPlayerFactory::create()
{
    auto player = std::make_unique<FakeAudioPlayer>(*this);
    // The caller owns the player; the factory keeps a pointer that turns null when the player is
    // destroyed.
    players_.emplace_back(player.get());
    return player;
}

void FakeAudioPlayerFactory::preload(const QByteArray&, const QString& sourceName)
{
    preloaded << sourceName;
}

void FakeAudioPlayerFactory::completeAll()
{
    players_.erase(std::remove_if(players_.begin(), players_.end(), [](const auto& p) { return !p; }), players_.end());
    // Works on a copy because completing a sound calls listeners, and a new player made there
    // would grow players_ during the loop. The null test in the loop covers a player destroyed by
    // an earlier listener.
    const auto players = players_;
    for (const auto& p : players)
        if (p)
            static_cast<FakeAudioPlayer*>(p.data())->completeIfPlaying();
}

int FakeAudioPlayerFactory::livePlayers() const
{
    // Counts players that were not released; existingPlayers() also counts released ones whose
    // object is still there.
    return int(std::count_if(players_.begin(), players_.end(),
        [](const auto& p) { return p && p->state() != PlayerState::Disposed; }));
}

int FakeAudioPlayerFactory::playingPlayers() const
{
    return int(std::count_if(players_.begin(), players_.end(),
        [](const auto& p) { return p && p->state() == PlayerState::Playing; }));
}

QStringList FakeAudioPlayerFactory::playingSources() const
{
    QStringList sources;
    // Sources come in the order in which their players were created, not in which they started.
    for (const auto& player : players_)
        if (player && player->state() == PlayerState::Playing)
            sources << static_cast<const FakeAudioPlayer*>(player.data())->source();
    return sources;
}

int FakeAudioPlayerFactory::existingPlayers() const
{
    return int(std::count_if(players_.begin(), players_.end(), [](const auto& p) { return !p.isNull(); }));
}

// ---- speech

FakeSpeechService::FakeSpeechService(Transcript& transcript, FakeScheduler& scheduler)
    : transcript_(transcript)
    , scheduler_(scheduler)
{
}

bool FakeSpeechService::isLanguageAvailable(const QString& language)
{
    return availableLanguages.contains(language);
}

void FakeSpeechService::speak(const QString& text, const SpeechSettings& settings)
{
    // The three values go in with one arg() call, so a percent sign and digit in the text are not
    // taken for a place marker.
    transcript_.add(QStringLiteral("say %1 %2 \"%3\"").arg(settings.language, QString::number(settings.rate), text));
    // The priority only shows up as this suffix. Here a new utterance replaces the current one
    // whatever its priority.
    utterances << text + (settings.priority == SpeechPriority::inTurn ? QStringLiteral(" (in turn)") : QString());
    speaking_ = true;
    lastText_ = text;
    // An utterance that is replaced before its time ends without utteranceEnded(), as its callback
    // finds another number.
    const quint64 generation = ++generation_;
    if (speechDurationMs >= 0)
        scheduler_.singleShot(int(speechDurationMs), this, [this, generation] {
            if (generation == generation_)
                finishUtterance();
        });
}

void FakeSpeechService::stop()
{
    if (speaking_)
        transcript_.add(QStringLiteral("stop speech"));
    // Stopping sends no utteranceEnded(); that signal is kept for utterances that finish.
    speaking_ = false;
    ++generation_;
}

void FakeSpeechService::finishUtterance()
{
    if (!speaking_)
        return;
    // Cleared before the signal, so a slot can speak the next text at once. The new generation
    // disarms the timed end when a test finishes the utterance by hand.
    speaking_ = false;
    ++generation_;
    spokenToTheEnd << lastText_;
    emit utteranceEnded();
}

// ---- navigator

FakeNavigator::FakeNavigator(Transcript& transcript)
    : transcript_(transcript)
{
}

FakeNavigator::~FakeNavigator()
{
    // Closed dialogs wait for the event loop to delete them. Those it has not reached are deleted
    // here; pointers to the others are null, and deleting null does nothing.
    for (const auto& widget : closed_)
        delete widget.data();
}

void FakeNavigator::push(const Route& route, const QObject* context, ResultHandler onResult)
{
    transcript_.add(QStringLiteral("push ") + route.name);
    // The screen is recorded by name and arguments alone; no widget is built for it.
    screens_.push_back({route.name, route.arguments, context, context != nullptr, std::move(onResult), {}});
}

void FakeNavigator::replace(const Route& route)
{
    transcript_.add(QStringLiteral("replace ") + route.name);
    Entry entry {route.name, route.arguments, {}, false, {}, {}};
    if (!screens_.empty()) {
        // The new screen takes over the handler of the one it replaces. If A pushes B and B is
        // replaced by C, popping C delivers its result to A.
        entry.context = screens_.back().context;
        entry.hasContext = screens_.back().hasContext;
        entry.onResult = std::move(screens_.back().onResult);
        screens_.pop_back();
    }
    screens_.push_back(std::move(entry));
}

void FakeNavigator::replaceAll(const Route& route)
{
    transcript_.add(QStringLiteral("replaceAll ") + route.name);
    // The dialogs go without a transcript line, a dialogsChanged() signal or a result, and the
    // handlers of the screens dropped next are not called either.
    clearDialogs();
    screens_.clear();
    screens_.push_back({route.name, route.arguments, {}, false, {}, {}});
}

QVariantMap FakeNavigator::topArguments() const
{
    return screens_.empty() ? QVariantMap() : screens_.back().arguments;
}

void FakeNavigator::pushScreen(const QString& name, ScreenFactory, const QObject* context, ResultHandler onResult)
{
    // The factory is ignored, in contrast to showDialog(), which does build its widget.
    push(name, context, std::move(onResult));
}

void FakeNavigator::replaceScreen(const QString& name, ScreenFactory)
{
    replace(name);
}

void FakeNavigator::pop(const QVariant& result)
{
    // An open dialog lies above the screens, so it is closed first and the screen stack stays as
    // it is.
    if (!dialogs_.empty()) {
        closeDialog(result);
        return;
    }
    // The request is recorded even when there is no screen to pop.
    transcript_.add(result.isValid() ? QStringLiteral("pop ") + result.toString() : QStringLiteral("pop"));
    if (screens_.empty())
        return;
    // Removed before its handler runs, so the handler sees the stack without it and may push
    // again.
    Entry top = std::move(screens_.back());
    screens_.pop_back();
    deliver(top, result);
}

void FakeNavigator::popUntil(const QString& routeName)
{
    transcript_.add(QStringLiteral("popUntil ") + routeName);
    // A name that is not on the stack changes nothing; otherwise the loop below would empty it.
    const bool known = std::any_of(screens_.begin(), screens_.end(), [&](const Entry& e) { return e.name == routeName; });
    if (!known)
        return;
    clearDialogs();
    // Results are held back until the stack has settled. With A, B, C, D and a return to B, the
    // handlers of D and then C run with an invalid result while A and B remain.
    std::vector<Entry> popped;
    while (!screens_.empty() && screens_.back().name != routeName) {
        popped.push_back(std::move(screens_.back()));
        screens_.pop_back();
    }
    for (Entry& entry : popped)
        deliver(entry, {});
}

void FakeNavigator::showDialog(const QString& name, ScreenFactory factory, const QObject* context, ResultHandler onResult)
{
    transcript_.add(QStringLiteral("dialog ") + name);
    // While being built, the dialog may close itself or open another. The widget is therefore
    // attached only if the top entry still has this name and no widget; otherwise it is dropped.
    dialogs_.push_back({name, {}, context, context != nullptr, std::move(onResult), {}});
    // Built after it is recorded, as a dialog that closes itself at once must find itself open.
    if (factory)
        if (auto widget = factory())
            if (!dialogs_.empty() && !dialogs_.back().widget && dialogs_.back().name == name)
                dialogs_.back().widget = std::move(widget);
    emit dialogsChanged();
}

void FakeNavigator::closeDialog(const QVariant& result)
{
    if (dialogs_.empty())
        return;
    // The entry leaves the stack before the signal and the handler, so both see what lies beneath
    // and the handler may open a new dialog.
    Entry top = std::move(dialogs_.back());
    dialogs_.pop_back();
    transcript_.add(QStringLiteral("close dialog ") + top.name);
    dispose(top);
    emit dialogsChanged();
    deliver(top, result);
}

bool FakeNavigator::closeThisDialog(const QWidget* dialog, const QVariant& result)
{
    // Finds the dialog by its widget at whatever depth it lies. The null test matters because
    // entries without a widget would otherwise match a null argument.
    const auto it = std::find_if(dialogs_.begin(), dialogs_.end(),
        [&](const Entry& e) { return dialog && e.widget.get() == dialog; });
    if (it == dialogs_.end())
        return false;
    Entry entry = std::move(*it);
    dialogs_.erase(it);
    transcript_.add(QStringLiteral("close dialog ") + entry.name);
    dispose(entry);
    emit dialogsChanged();
    deliver(entry, result);
    return true;
}

Navigator::DialogWithKeys FakeNavigator::dialogWithKeys() const
{
    // Goes from the top down and passes over dialogs that leave the keys to what is beneath. An
    // entry without a widget counts as taking the keys, and its widget pointer in the answer is
    // null.
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it)
        if (!it->widget || !leavesKeysBeneath(*it->widget))
            return {true, it->widget.get(), it->context.data()};
    return {};
}

QWidget* FakeNavigator::dialogWidget() const
{
    return dialogs_.empty() ? nullptr : dialogs_.back().widget.get();
}

void FakeNavigator::dispose(Entry& entry)
{
    // A dialog often closes itself from its own handler: it is deleted once that handler returns.
    if (!entry.widget)
        return;
    // Remembered before ownership is given up, so the destructor can still delete the widget if
    // the event loop does not run again.
    closed_.emplace_back(entry.widget.get());
    entry.widget.release()->deleteLater();
}

void FakeNavigator::clearDialogs()
{
    // Only the widgets are disposed of; the callers' result handlers are discarded unused.
    for (auto& d : dialogs_)
        dispose(d);
    dialogs_.clear();
}

QStringList FakeNavigator::routeStack() const
{
    QStringList names;
    for (const auto& e : screens_)
        names << e.name;
    return names;
}

QStringList FakeNavigator::dialogStack() const
{
    QStringList names;
    for (const auto& e : dialogs_)
        names << e.name;
    return names;
}

void FakeNavigator::deliver(Entry& entry, const QVariant& result)
{
    // A handler given with a context is skipped once that context is destroyed; one given without
    // a context runs regardless.
    if (entry.onResult && (!entry.hasContext || entry.context))
        entry.onResult(result);
}

// ---- stores and services

std::optional<QVariant> FakePreferences::value(const QString& key) const
{
    const auto it = values_.constFind(key);
    // A missing key gives no value, which differs from a key stored with an empty one.
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> FakeSecretStore::read(const QString& key) const
{
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

void FakeFilePicker::pickFile(const QStringList& extensions, const QObject*,
    std::function<void(std::optional<QString>)> onPicked)
{
    transcript_.add(QStringLiteral("pick file ") + extensions.join(u','));
    // Answers before this call returns, with the choice the test has set; the context is not
    // consulted.
    onPicked(nextPick);
}

bool FakeUrlLauncher::open(const QUrl& url)
{
    // Records the address and reports success without opening anything.
    transcript_.add(QStringLiteral("open url ") + url.toString());
    return true;
}

// ---- HTTP

int RecordingHttp::inFlight() const
{
    // Replies that have finished or been deleted do not count.
    return int(std::count_if(replies_.begin(), replies_.end(), [](const QPointer<QNetworkReply>& reply) {
        return reply && !reply->isFinished();
    }));
}

QNetworkReply* RecordingHttp::createRequest(Operation operation, const QNetworkRequest& request, QIODevice* body)
{
    static const QHash<Operation, QByteArray> verbs {{HeadOperation, "HEAD"}, {GetOperation, "GET"},
        {PutOperation, "PUT"}, {PostOperation, "POST"}, {DeleteOperation, "DELETE"}};
    // A custom request carries its verb in an attribute, so the table cannot supply it.
    const QByteArray verb = operation == CustomOperation
        ? request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
        : verbs.value(operation);
    // Only the verb and the path are kept, as in "GET /lessons"; host and query are left out.
    sent_ << QString::fromLatin1(verb) + u' ' + request.url().path();
    // Deleted replies are cleared here, so the list does not grow with each request of a long
    // test.
    replies_.removeIf([](const QPointer<QNetworkReply>& reply) { return !reply; });
    // The base class still carries out the request; this class only watches it.
    QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, body);
    replies_ << reply;
    return reply;
}

// ---- the bundle

namespace {
// Moves an object into a slot of its base type and returns a reference of its own type. The object
// itself does not move, so the reference holds for as long as the slot keeps it.
template <typename T, typename Base>
T& keep(std::unique_ptr<Base>& slot, std::unique_ptr<T> object)
{
    T& ref = *object;
    slot = std::move(object);
    return ref;
}
}

// ---- dialogs

void FakeDialogs::showFeedbackPicture(FeedbackPicture picture)
{
    // One picture at a time: the previous one is closed first and gets its own transcript line.
    closeFeedbackPicture();
    feedbackPicture_ = picture == FeedbackPicture::right ? QStringLiteral("right") : QStringLiteral("wrong");
    transcript_.add(QStringLiteral("dialog ") + feedbackPicture_);
}

void FakeDialogs::closeFeedbackPicture()
{
    if (feedbackPicture_.isEmpty())
        return;
    transcript_.add(QStringLiteral("close dialog ") + std::exchange(feedbackPicture_, QString()));
}

void FakeDialogs::showHumanHelpNotice(const QObject* context, std::function<void(bool closed)> onClosed)
{
    transcript_.add(QStringLiteral("dialog DownloadingDialog"));
    // An empty handler is replaced by one that does nothing, because a set humanHelpClosed_ is
    // also the sign that the notice is open.
    humanHelpClosed_ = guarded<bool>(context, onClosed ? std::move(onClosed) : [](bool) {});
}

void FakeDialogs::closeHumanHelpNotice(bool closed)
{
    if (!humanHelpClosed_)
        return;
    transcript_.add(QStringLiteral("close dialog DownloadingDialog"));
    // The member is emptied before the call, so the handler may show the notice again without its
    // new callback being wiped.
    std::exchange(humanHelpClosed_, {})(closed);
}

void FakeDialogs::openHelpKeys(const QObject* context, std::function<void()> onReturn)
{
    transcript_.add(QStringLiteral("push KeyStrokesScreen"));
    helpKeysReturn_ = guarded<>(context, onReturn ? std::move(onReturn) : [] {});
}

void FakeDialogs::returnFromHelpKeys()
{
    // Returning when the screen is not open, or a second time, does nothing and leaves no
    // transcript line.
    if (!helpKeysReturn_)
        return;
    transcript_.add(QStringLiteral("pop KeyStrokesScreen"));
    std::exchange(helpKeysReturn_, {})();
}

FakeDialogs::FakeDialogs(Transcript& transcript)
    : transcript_(transcript)
    , voice_(std::make_unique<DialogVoice>())
{
}

FakeDialogs::~FakeDialogs() = default;

void FakeDialogs::open(const QString& name, const QString& text, const QObject* context,
    std::function<void(const QVariant&)> onAnswer, const QString& title)
{
    // Only these dialogs are spoken here; the others open silently even if they carry a text.
    static const QStringList withKnownWords {alertDialogName, confirmationDialogName, noLessonsDialogName,
        notificationAlertName, acknowledgementDialogName};
    transcript_.add(QStringLiteral("dialog ") + name);
    const bool says = withKnownWords.contains(name) && !text.isEmpty();
    // Whether the text was spoken is stored with the dialog, so that answer() stops the voice only
    // for a dialog that started it.
    open_.push_back({name, text, title, guarded<const QVariant&>(context, std::move(onAnswer)), says});
    if (says)
        voice_->say(text);
}

void FakeDialogs::openThemeDialog()
{
    open(themeDialogName, {}, nullptr, [](const QVariant&) {});
}

void FakeDialogs::chooseCourseLanguage(
    bool mandatory, const QObject* context, std::function<void(const QString& courseLanguage)> onChosen)
{
    // This dialog has no message, so the text field tells a test whether a choice was mandatory.
    open(courseLanguageDialogName, mandatory ? QStringLiteral("mandatory") : QStringLiteral("optional"), context,
        [onChosen = std::move(onChosen)](const QVariant& result) {
            if (onChosen)
                onChosen(result.toString());
        });
}

void FakeDialogs::confirm(const QString& message, const QObject* context, std::function<void(const QString& answer)> onAnswer)
{
    open(confirmationDialogName, message, context, [onAnswer = std::move(onAnswer)](const QVariant& result) {
        if (onAnswer)
            onAnswer(result.toString());
    });
}

void FakeDialogs::offerDownload(
    const QString& message, const QObject* context, std::function<void(const QString& answer)> onAnswer)
{
    // Shares its name with confirm(); the title "Download" is what tells the two apart.
    open(confirmationDialogName, message, context,
        [onAnswer = std::move(onAnswer)](const QVariant& result) {
            if (onAnswer)
                onAnswer(result.toString());
        },
        QStringLiteral("Download"));
}

void FakeDialogs::showAlert(bool isSuccess, const QString& message, const QObject* context, std::function<void()> onClosed)
{
    // The answer is ignored: closing the alert in whatever way runs the handler.
    open(alertDialogName, message, context, [onClosed = std::move(onClosed)](const QVariant&) {
        if (onClosed)
            onClosed();
    }, isSuccess ? QStringLiteral("Success") : QStringLiteral("Alert"));
}

void FakeDialogs::openDubiousKeys(const QObject* context, std::function<void()> onClosed)
{
    open(dubiousKeysDialogName, {}, context, [onClosed = std::move(onClosed)](const QVariant&) {
        if (onClosed)
            onClosed();
    });
}

void FakeDialogs::showNoLessons(const QObject* context, std::function<void()> onOkay)
{
    open(noLessonsDialogName, QStringLiteral("No lessons available."), context, [onOkay = std::move(onOkay)](const QVariant&) {
        if (onOkay)
            onOkay();
    });
}

void FakeDialogs::showNotificationAlert(
    const QString& description, const QObject* context, std::function<void(bool okay)> onClosed)
{
    open(notificationAlertName, description, context, [onClosed = std::move(onClosed)](const QVariant& result) {
        // Exactly "OKAY" counts as agreement; another text or an invalid result gives false.
        if (onClosed)
            onClosed(result.toString() == QLatin1String("OKAY"));
    });
}

void FakeDialogs::showAcknowledgement(
    const QString& message, const QObject* context, std::function<void(bool okay)> onClosed)
{
    open(acknowledgementDialogName, message, context, [onClosed = std::move(onClosed)](const QVariant& result) {
        // The expected word is "OK" here, not the "OKAY" of the notification alert, so a test must
        // answer with the right one.
        if (onClosed)
            onClosed(result.toString() == QLatin1String("OK"));
    });
}

void FakeDialogs::showInternetConnectivity(const QObject* context, std::function<void()> onClose, std::function<void()> onRetry)
{
    open(internetConnectivityDialogName, {}, context,
        [onClose = std::move(onClose), onRetry = std::move(onRetry)](const QVariant& result) {
            // A result that is neither of the two answers closes the dialog and calls neither
            // handler.
            if (result.toString() == retryAnswer && onRetry)
                onRetry();
            else if (result.toString() == closeAnswer && onClose)
                onClose();
        });
}

QStringList FakeDialogs::openDialogs() const
{
    QStringList names;
    // Listed from the oldest to the newest, so the last name is the dialog that answer() will
    // close.
    for (const auto& dialog : open_)
        names << dialog.name;
    return names;
}

void FakeDialogs::answer(const QVariant& result)
{
    if (open_.empty())
        return;
    // Taken off the stack before its handler runs, since that handler may open the next dialog,
    // which must not be removed in its place.
    Open top = std::move(open_.back());
    open_.pop_back();
    transcript_.add(QStringLiteral("close dialog ") + top.name);
    // The voice is stopped before the handler, so it does not cut off a text spoken by a dialog
    // the handler opens.
    if (top.said)
        voice_->stop();
    top.onAnswer(result);
}

// References are set in the order the members are declared. The scheduler and the transcript must
// come before the services built from them.
FakePlatform::FakePlatform()
    : scheduler(keep(platform.scheduler, std::make_unique<FakeScheduler>()))
    , audio(keep(platform.audio, std::make_unique<FakeAudioPlayerFactory>(transcript, scheduler)))
    , speech(*[this] {
        auto service = std::make_unique<FakeSpeechService>(transcript, scheduler);
        // The speech factory takes ownership of the service, so its address is noted before the
        // move for the tests' reference.
        FakeSpeechService* raw = service.get();
        platform.speech = std::make_unique<SpeechEngineFactory>(std::move(service));
        return raw;
    }())
    , navigator(keep(platform.navigator, std::make_unique<FakeNavigator>(transcript)))
    , dialogs(keep(platform.dialogs, std::make_unique<FakeDialogs>(transcript)))
    , preferences(keep(platform.preferences, std::make_unique<FakePreferences>()))
    , secrets(keep(platform.secrets, std::make_unique<FakeSecretStore>()))
    , window(keep(platform.window, std::make_unique<FakeWindowManager>()))
    , filePicker(keep(platform.filePicker, std::make_unique<FakeFilePicker>(transcript)))
    , screenReader(keep(platform.screenReader, std::make_unique<FakeScreenReaderStatus>()))
    , windowFocus(keep(platform.windowFocus, std::make_unique<FakeWindowFocus>()))
    , http(keep(platform.http, std::make_unique<RecordingHttp>()))
{
    // These services get no typed reference here; they are reached through the platform's slots.
    platform.keyboard = std::make_unique<KeyboardHub>();
    platform.folders = std::make_unique<ContentFolders>(dir.path());
    platform.wakeLock = std::make_unique<FakeWakeLock>();
    platform.deviceId = std::make_unique<FakeDeviceId>();
    platform.pushToken = std::make_unique<FakePushToken>();
    platform.urlLauncher = std::make_unique<FakeUrlLauncher>(transcript);
    // Comes last, so that code asking for the current platform finds its slots filled.
    Platform::setCurrent(&platform);
}

FakePlatform::~FakePlatform()
{
    // Runs before the members are destroyed, so the current platform does not point at a bundle
    // that is being taken apart.
    Platform::setCurrent(nullptr);
}
