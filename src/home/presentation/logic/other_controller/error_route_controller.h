#pragma once

#include "core/platform/key_event.h"
#include "core/util/double_press_recognizer.h"

#include <QObject>
#include <QString>

#include <memory>

class SpeechEngine;

// The page of a route the program has no screen for (a lesson type not made yet, an unknown
// name). It is no trap: it says what it shows and how to leave, and Escape or a double F4 goes
// back to the lesson list (or to the screen below when the list is not on the stack).
class ErrorRouteController final : public QObject {
    Q_OBJECT
public:
    static inline const QString pageText = QStringLiteral("Error route");
    static inline const QString spokenText
        = QStringLiteral("Error route. Press Escape to go back to the lesson list");

    explicit ErrorRouteController(QObject* parent = nullptr);
    ~ErrorRouteController() override;

    // The page came up: its text is spoken (in English, as the page shows it).
    void announce();
    // A key while the page is on top; true when it was one of the page's keys.
    bool onKeyPressedByUser(const KeyEvent& event);

private:
    void leave();

    std::unique_ptr<SpeechEngine> tts_;
    DoublePressRecognizer doublePress_;
    bool left_ = false;
};
