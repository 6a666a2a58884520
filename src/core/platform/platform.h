#pragma once

#include "core/platform/audio_player.h"
#include "core/platform/content_folders.h"
#include "core/platform/dialogs.h"
#include "core/platform/keyboard_hub.h"
#include "core/platform/navigator.h"
#include "core/platform/preferences.h"
#include "core/platform/scheduler.h"
#include "core/platform/secret_store.h"
#include "core/platform/speech_engine.h"
#include "core/platform/system_services.h"

#include <memory>

class QNetworkAccessManager;

// Everything the program reaches of the platform, made once at start-up (tests make one of fakes).
// Controllers take it by reference; shared helpers reach the current one.
struct Platform {
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<AudioPlayerFactory> audio;
    std::unique_ptr<SpeechEngineFactory> speech;
    std::unique_ptr<KeyboardHub> keyboard;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<ContentFolders> folders;
    std::unique_ptr<WakeLock> wakeLock;
    std::unique_ptr<DeviceId> deviceId;
    std::unique_ptr<PushToken> pushToken;
    std::unique_ptr<FilePicker> filePicker;
    std::unique_ptr<UrlLauncher> urlLauncher;
    std::unique_ptr<ScreenReaderStatus> screenReader;
    // May be absent (the program then counts as always having the keyboard).
    std::unique_ptr<WindowFocus> windowFocus;
    // The one long-lived HTTP client of the program.
    std::unique_ptr<QNetworkAccessManager> http;
    // These need the main window and are set once it exists.
    std::unique_ptr<WindowManager> window;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<Dialogs> dialogs;

    Platform();
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    static Platform& current();
    // The platform in force until the next call; the caller keeps it alive.
    static void setCurrent(Platform* platform);
};
