#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAccessibleEvent;

// What a screen reader is told of the program's changes, mended on the way:
//  - nothing of a view that speaks for itself (kept out of the accessibility tree): none of its
//    events, and no activation of a window whose focus is in one (a right/wrong picture coming and
//    going over a lesson); a screen reader would announce the object (a role it cannot name) and
//    the window around it, over the program's own speech;
//  - no focus on a stack of pages (the screens while they change), which every stack of pages is
//    read as a plain container besides, and no activation of a dialog or of the window a dialog
//    closed over: what takes the focus there is told, without the window's name before it;
//  - a field whose characters are hidden (a PIN) reports the characters it shows, never the typed
//    ones: a screen reader speaks the text of each insertion as its typing echo;
//  - a field moves its caret as it takes the focus or gets its text, before the focus is told, and
//    a screen reader then takes the field for one already presented and says nothing of it. Only
//    the caret and selection of the field whose focus was told go on: the focus carries the caret.
// Every other event goes on as it came, to the handler installed before or to the platform. One
// at a time, for the program's life; destroying it puts the previous handler back.
class ScreenReaderEvents {
public:
    using Sink = std::function<void(QAccessibleEvent* event)>;

    // Installed as Qt's accessibility update handler.
    ScreenReaderEvents();
    // Not installed: the events given to take() go on to the sink (for tests, where no screen
    // reader makes Qt send any).
    explicit ScreenReaderEvents(Sink sink);
    ~ScreenReaderEvents();
    ScreenReaderEvents(const ScreenReaderEvents&) = delete;
    ScreenReaderEvents& operator=(const ScreenReaderEvents&) = delete;

    // An event on its way to a screen reader.
    void take(QAccessibleEvent* event);

private:
    bool activatesUntold(QAccessibleEvent* event) const;
    void tellHidden(QAccessibleEvent* event);

    // A window's activation reaches a screen reader apart from the events above: from the
    // platform's filter of the application's spontaneous events. This filter, installed after it
    // and so asked first, hands such an activation on as a sent event, which that filter passes by.
    class Activations;
    std::unique_ptr<Activations> activations_;
    Sink sink_;
    bool installed_ = false;
    // The widget whose focus the screen reader was told last.
    QPointer<QObject> focusTold_;
};
