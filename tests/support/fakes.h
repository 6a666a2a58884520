#pragma once

#include "core/platform/audio_player.h"
#include "core/platform/dialogs.h"
#include "core/platform/navigator.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/secret_store.h"
#include "core/platform/speech_engine.h"
#include "core/platform/system_services.h"
#include "support/fake_scheduler.h"
#include "support/transcript.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

class DialogVoice;

// Plays nothing; writes "play <source>" and ends each sound after playDurationMs of fake time
// (never by itself when it is negative; completeAll() ends it then). A source whose name ends with
// one of `unplayable` fails after failAfterMs instead, as a damaged file does ("audio failed").
class FakeAudioPlayerFactory final : public AudioPlayerFactory {
public:
    FakeAudioPlayerFactory(Transcript& transcript, FakeScheduler& scheduler);
    std::unique_ptr<AudioPlayer> create() override;
    // Kept apart from the transcript: a preload is heard by nobody.
    void preload(const QByteArray& bytes, const QString& sourceName) override;

    void completeAll();
    int livePlayers() const;
    // Players not destroyed yet, released or not.
    int existingPlayers() const;
    // Players playing now.
    int playingPlayers() const;
    // What they play, one source per player.
    QStringList playingSources() const;

    qint64 playDurationMs = 1000;
    QStringList unplayable;
    qint64 failAfterMs = 20;
    // The source names preloaded, in order.
    QStringList preloaded;
    // The sources played to their own end, in order.
    QStringList playedToTheEnd;

private:
    friend class FakeAudioPlayer;
    Transcript& transcript_;
    FakeScheduler& scheduler_;
    std::vector<QPointer<AudioPlayer>> players_;
};

// Writes `say <language> <rate> "<text>"`; each utterance ends after speechDurationMs of fake time
// (never by itself when negative; finishUtterance() ends it then).
class FakeSpeechService final : public SpeechService {
    Q_OBJECT
public:
    FakeSpeechService(Transcript& transcript, FakeScheduler& scheduler);

    bool isLanguageAvailable(const QString& language) override;
    void speak(const QString& text, const SpeechSettings& settings) override;
    void stop() override;

    void finishUtterance();
    bool isSpeaking() const { return speaking_; }
    // The text of the last utterance, spoken now or ended.
    const QString& lastText() const { return lastText_; }
    // The texts spoken to their own end, in order: noted before utteranceEnded(), whose receivers
    // may speak the next one at once.
    QStringList spokenToTheEnd;

    qint64 speechDurationMs = 1000;
    // Each utterance's text, followed by " (in turn)" when it was said in turn with a screen
    // reader's speech (the transcript does not tell the priority).
    QStringList utterances;
    QStringList availableLanguages {QStringLiteral("hi-IN"), QStringLiteral("mr-IN"), QStringLiteral("en-US"),
        QStringLiteral("de-DE"), QStringLiteral("en-IN")};

private:
    Transcript& transcript_;
    FakeScheduler& scheduler_;
    bool speaking_ = false;
    quint64 generation_ = 0;
    QString lastText_;
};

// Keeps the names of the screens and dialogs and writes what was done to them. Screens are kept
// by name only; dialogs are built (not shown), so a test can work their controls.
class FakeNavigator final : public Navigator {
    Q_OBJECT
public:
    explicit FakeNavigator(Transcript& transcript);
    ~FakeNavigator() override;

    void push(const Route& route, const QObject* context, ResultHandler onResult) override;
    void replace(const Route& route) override;
    void replaceAll(const Route& route) override;
    // The arguments of the topmost screen's route.
    QVariantMap topArguments() const;
    void pushScreen(const QString& name, ScreenFactory factory, const QObject* context, ResultHandler onResult) override;
    void replaceScreen(const QString& name, ScreenFactory factory) override;
    void pop(const QVariant& result) override;
    void popUntil(const QString& routeName) override;
    void showDialog(const QString& name, ScreenFactory factory, const QObject* context, ResultHandler onResult) override;
    void closeDialog(const QVariant& result) override;
    bool closeThisDialog(const QWidget* dialog, const QVariant& result) override;
    bool hasDialog() const override { return !dialogs_.empty(); }
    DialogWithKeys dialogWithKeys() const override;
    QStringList routeStack() const override;
    QStringList dialogStack() const;
    // The widget of the topmost open dialog, or null.
    QWidget* dialogWidget() const;

private:
    struct Entry {
        QString name;
        QVariantMap arguments;
        QPointer<const QObject> context;
        bool hasContext = false;
        ResultHandler onResult;
        std::unique_ptr<QWidget> widget; // dialogs only
    };
    static void deliver(Entry& entry, const QVariant& result);
    void dispose(Entry& entry);
    void clearDialogs();

    Transcript& transcript_;
    std::vector<Entry> screens_;
    std::vector<Entry> dialogs_;
    // Closed dialogs waiting for their deferred deletion; they must not outlive the fake platform.
    std::vector<QPointer<QWidget>> closed_;
};

class FakePreferences final : public Preferences {
public:
    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override { values_.insert(key, value); }
    void remove(const QString& key) override { values_.remove(key); }
    QStringList keys() const override { return values_.keys(); }

private:
    QHash<QString, QVariant> values_;
};

class FakeSecretStore final : public SecretStore {
public:
    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& value) override { values_.insert(key, value); }
    void remove(const QString& key) override { values_.remove(key); }

private:
    QHash<QString, QString> values_;
};

class FakeWindowManager final : public WindowManager {
public:
    QRect bounds() const override { return rect; }
    void setMinimumSize(const QSize& size) override { minimumSize = size; }
    void setSize(const QSize& size) override { rect.setSize(size); }
    void close(const QString& reason) override { closedFor << reason; }

    QRect rect {0, 0, 1280, 720};
    QSize minimumSize;
    // Why the program was closed, once a close.
    QStringList closedFor;
};

class FakeWakeLock final : public WakeLock {
public:
    void enable() override { enabled = true; }
    bool enabled = false;
};

class FakeScreenReaderStatus final : public ScreenReaderStatus {
public:
    bool isRunning() const override { return running; }
    bool running = false;
};

class FakeWindowFocus final : public WindowFocus {
public:
    bool isActive() const override { return active_; }
    // Another window of the desktop takes the keyboard (false), or the program gets it back.
    void setActive(bool active)
    {
        if (active == active_)
            return;
        active_ = active;
        emit activeChanged(active);
    }

private:
    bool active_ = true;
};

class FakeDeviceId final : public DeviceId {
public:
    QString deviceId() const override { return QStringLiteral("test-device"); }
};

class FakePushToken final : public PushToken {
public:
    std::optional<QString> token() const override { return std::nullopt; }
};

// Writes what controllers open, under the names the real dialogs are shown under: "dialog right",
// "close dialog wrong", "dialog DownloadingDialog", "push KeyStrokesScreen" for the lessons, and
// "dialog <name>" then "close dialog <name>" for the others. The human-help notice and the help keys
// stay open until the test answers them (closeHumanHelpNotice, returnFromHelpKeys); the others stay
// open until the test answers the topmost one (answer). Each answer reaches the opener unless its
// context has gone.
// As the real dialogs do, a dialog whose words are known here (an alert, a question) says them as it
// opens where no screen reader runs, and its answer ends that speech.
class FakeDialogs final : public Dialogs {
public:
    explicit FakeDialogs(Transcript& transcript);
    ~FakeDialogs() override;
    void showFeedbackPicture(FeedbackPicture picture) override;
    void closeFeedbackPicture() override;
    void showHumanHelpNotice(const QObject* context, std::function<void(bool closed)> onClosed) override;
    void openHelpKeys(const QObject* context, std::function<void()> onReturn) override;
    void openThemeDialog() override;
    void chooseCourseLanguage(
        bool mandatory, const QObject* context, std::function<void(const QString& courseLanguage)> onChosen) override;
    void confirm(const QString& message, const QObject* context, std::function<void(const QString& answer)> onAnswer) override;
    // Shown as the ConfirmationDialog with the title "Download".
    void offerDownload(
        const QString& message, const QObject* context, std::function<void(const QString& answer)> onAnswer) override;
    void showAlert(bool isSuccess, const QString& message, const QObject* context, std::function<void()> onClosed) override;
    void openDubiousKeys(const QObject* context, std::function<void()> onClosed) override;
    void showNoLessons(const QObject* context, std::function<void()> onOkay) override;
    void showInternetConnectivity(
        const QObject* context, std::function<void()> onClose, std::function<void()> onRetry) override;
    void showNotificationAlert(
        const QString& description, const QObject* context, std::function<void(bool okay)> onClosed) override;
    void showAcknowledgement(
        const QString& message, const QObject* context, std::function<void(bool okay)> onClosed) override;

    // The name of the picture that is up ("right", "wrong"), or empty.
    QString feedbackPicture() const { return feedbackPicture_; }
    bool isHumanHelpNoticeOpen() const { return bool(humanHelpClosed_); }
    bool areHelpKeysOpen() const { return bool(helpKeysReturn_); }
    // The learner closes the notice (Ok, Escape); nothing when it is not open.
    void closeHumanHelpNotice(bool closed = true);
    // The learner leaves the help keys; nothing when they are not open.
    void returnFromHelpKeys();

    // Names of the other open dialogs, bottom first.
    QStringList openDialogs() const;
    bool hasDialog() const { return !open_.empty(); }
    // What the topmost of them says (an alert's or a question's message; "mandatory" or "optional"
    // for the course-language choice), or empty.
    QString topText() const { return open_.empty() ? QString() : open_.back().text; }
    // The title of the topmost of them ("Success" or "Alert" for an alert), or empty.
    QString topTitle() const { return open_.empty() ? QString() : open_.back().title; }
    // The learner answers the topmost of them: the chosen course-language code, "Yes" or "No",
    // Dialogs::retryAnswer or Dialogs::closeAnswer; nothing for the others. Nothing when none is open.
    void answer(const QVariant& result = {});

private:
    struct Open {
        QString name;
        QString text;
        QString title;
        std::function<void(const QVariant&)> onAnswer;
        bool said = false;
    };
    void open(const QString& name, const QString& text, const QObject* context,
        std::function<void(const QVariant&)> onAnswer, const QString& title = {});

    Transcript& transcript_;
    std::unique_ptr<DialogVoice> voice_;
    QString feedbackPicture_;
    std::function<void(bool)> humanHelpClosed_;
    std::function<void()> helpKeysReturn_;
    std::vector<Open> open_;
};

// Answers every pick with `nextPick` (nothing: the learner cancelled).
class FakeFilePicker final : public FilePicker {
public:
    explicit FakeFilePicker(Transcript& transcript)
        : transcript_(transcript)
    {
    }
    void pickFile(const QStringList& extensions, const QObject* context,
        std::function<void(std::optional<QString>)> onPicked) override;
    std::optional<QString> nextPick;

private:
    Transcript& transcript_;
};

class FakeUrlLauncher final : public UrlLauncher {
public:
    explicit FakeUrlLauncher(Transcript& transcript)
        : transcript_(transcript)
    {
    }
    bool open(const QUrl& url) override;

private:
    Transcript& transcript_;
};

// A whole platform of fakes around one transcript and one fake clock, in force while it lives.
// Its folders are under a fresh temporary folder.
// The platform's HTTP access, recording each request when the client sends it ("POST /api/v2/users")
// and keeping track of the replies still on their way: a test sees at once that no request went
// out, without waiting for one to arrive at the server.
class RecordingHttp final : public QNetworkAccessManager {
public:
    const QStringList& sent() const { return sent_; }
    // Replies neither finished nor deleted.
    int inFlight() const;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* body) override;

private:
    QStringList sent_;
    QList<QPointer<QNetworkReply>> replies_;
};

class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();

    Transcript transcript;
    QTemporaryDir dir;
    Platform platform;

    FakeScheduler& scheduler;
    FakeAudioPlayerFactory& audio;
    FakeSpeechService& speech;
    FakeNavigator& navigator;
    FakeDialogs& dialogs;
    FakePreferences& preferences;
    FakeSecretStore& secrets;
    FakeWindowManager& window;
    FakeFilePicker& filePicker;
    FakeScreenReaderStatus& screenReader;
    FakeWindowFocus& windowFocus;
    RecordingHttp& http;
};
