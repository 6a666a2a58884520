#pragma once

#include "core/database/tables/other_master_key_strokes_table.h"
#include "core/platform/audio_player.h"
#include "core/platform/key_event.h"
#include "core/util/double_press_recognizer.h"
#include "home/domain/usecase/fetch_key_strokes_data_usecase.h"
#include "home/presentation/view_state/key_strokes_view_state.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class SpeechEngine;

// The help-keys screen's logic: loads the key-stroke rows of the course language, speaks the entry
// that has the focus (the key's recording, then its description's, speech where one is missing)
// and leaves on Escape or on F4 pressed twice at the lessons' pace (within 1499 ms).
class KeyStrokesController final : public QObject {
    Q_OBJECT
public:
    static constexpr int firstItemFocusDelayMs = 500;

    // Starts init() at once.
    explicit KeyStrokesController(FetchKeyStrokesDataUsecase fetchKeyStrokesDataUsecase, QObject* parent = nullptr);
    ~KeyStrokesController() override;

    void init();
    void fetchKeyStrokesData();

    // The entry `index` gained the focus: whatever the previous entry started stops.
    void speakCurrentInstruction(int index);
    void playKeySound(int index);
    void playDescriptionSound(int index);

    // Folders of the key and description recordings of the stored course language, or "".
    static QString getPathForKeyAudio();
    static QString getPathForDescriptionAudio();

    // The screen's keyboard handler. Always reports the event handled.
    bool onKeyPressedByUser(const std::function<void()>& removeKeyboardHandler, const KeyEvent& event,
        const std::function<void()>& onReturn);
    void exitFromCurrentPage(const std::function<void()>& removeKeyboardHandler, const std::function<void()>& onReturn);
    void disposeAudioObjects();

    const KeyStrokesViewState& viewState() const { return viewState_; }
    // The rows in display order: the instruction rows first.
    const QList<OtherMasterKeyStrokesTableData>& keyStrokes() const { return keyStrokes_; }

signals:
    void viewStateChanged(const KeyStrokesViewState& state);
    // The first entry is to take the focus.
    void firstItemFocusRequested();

private:
    void publish(KeyStrokesViewState state);
    void onKeyPlayerStateChanged(PlayerState state);
    // What stands in for a recording that cannot be played.
    void speakKey(int index);
    void speakDescription(int index);
    std::unique_ptr<SpeechEngine> newSpeechEngine();
    static bool isLive(const AudioPlayer* player);

    FetchKeyStrokesDataUsecase fetchKeyStrokesDataUsecase_;
    KeyStrokesViewState viewState_;
    QList<OtherMasterKeyStrokesTableData> keyStrokes_;
    DoublePressRecognizer doublePress_;
    std::unique_ptr<SpeechEngine> tts_;
    std::unique_ptr<AudioPlayer> keyPlayer_;
    std::unique_ptr<AudioPlayer> descriptionPlayer_;
    // Every focus change starts a new generation; what an older one started no longer continues.
    quint64 generation_ = 0;
    // The entry whose key recording is playing, so its end can bring its description.
    std::optional<int> keySoundEntry_;
    // The entry whose description recording is playing.
    std::optional<int> descriptionEntry_;
};
