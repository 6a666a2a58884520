#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAccessibleEvent;
class QWidget;

// What a screen reader is told of the program's changes, mended on the way:
//  - nothing of a view that speaks for itself (kept out of the accessibility tree): none of its
//    events, and no activation of a window whose focus is in one (a right/wrong picture coming and
//    going over a lesson); a screen reader would announce the object (a role it cannot name) and
//    the window around it, over the program's own speech;
//  - no focus on a stack of pages (the screens while they change), which every stack of pages is
//    read as a plain container besides, and no activation of a dialog or of the window a dialog
//    closed over: what takes the focus there is told, without the window's name before it;
//  - the focus going into a view that speaks for itself leaves the control a screen reader was told
//    last: a screen reader is told that it moved to the silent place around the view (a container
//    it says nothing of), so that the focus coming back to that control is a move it reads;
//  - nothing of a hidden list's moves (a closed drop-down's list, whose item follows the value);
//  - a field whose characters are hidden (a PIN) reports the characters it shows, never the typed
//    ones: a screen reader speaks the text of each insertion as its typing echo;
//  - a field moves its caret as it takes the focus or gets its text, before the focus is told, and
//    a screen reader then takes the field for one already presented and says nothing of it. Only
//    the caret and selection of the field whose focus was told go on: the focus carries the caret.
//    Nor do those its focus coming and going move (all its text selected by Tab, unselected as the
//    focus leaves): a screen reader reads the field's text with its focus.
// Every other event goes on as it came, to the handler installed before or to the platform. One
// at a time, for the program's life; destroying it puts the previous handler back.
class ScreenReaderEvents {
public:
    using Sink = std::function<void(QAccessibleEvent* event)>;

    enum class Installation { notInstalled, asQtsHandler };

    // Installed as Qt's accessibility update handler.
    ScreenReaderEvents();
    // Not installed: the events given to take() go on to the sink (for tests, where no screen
    // reader makes Qt send any). Installed, it also takes what the program tells of its own accord
    // (tell()), and the sink hears it in the place of the platform.
    explicit ScreenReaderEvents(Sink sink, Installation installation = Installation::notInstalled);
    ~ScreenReaderEvents();
    ScreenReaderEvents(const ScreenReaderEvents&) = delete;
    ScreenReaderEvents& operator=(const ScreenReaderEvents&) = delete;

    // An event on its way to a screen reader.
    void take(QAccessibleEvent* event);

    // Whether what the program tells now is heard: a screen reader listens (Qt's accessibility is
    // active), or a sink in its place.
    static bool listened();
    // What the program tells a screen reader of its own accord (Qt tells the rest), through the
    // filter installed; nothing while nobody listens.
    static void tell(QAccessibleEvent* event);

private:
    bool activatesUntold(QAccessibleEvent* event) const;
    bool movedByTheLearner(const QObject* field) const;
    void focusLeavesForSilentView(QWidget& silent);
    void tellHidden(QAccessibleEvent* event);

    // A window's activation reaches a screen reader apart from the events above: from the
    // platform's filter of the application's spontaneous events. This filter, installed after it
    // and so asked first, hands such an activation on as a sent event, which that filter passes by.
    class Activations;
    std::unique_ptr<Activations> activations_;
    Sink sink_;
    bool installed_ = false;
    bool sinksInsteadOfPlatform_ = true;
    // The widget whose focus the screen reader was told last.
    QPointer<QObject> focusTold_;
    // The silent place told as the focus, while the focus is in a view that speaks for itself.
    QPointer<QObject> silentPlace_;
    // The object whose focus was told in this turn of the event loop.
    QPointer<QObject> arriving_;
};
