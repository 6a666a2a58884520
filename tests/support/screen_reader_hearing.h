#pragma once

#include "home/presentation/view/common/screen_reader_events.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QAbstractItemView;
class QAccessibleEvent;
class QAccessibleInterface;
class QWidget;

// What a screen reader would be told of the program, and what it would say of it, on the offscreen
// platform (where Qt tells no screen reader anything). The program's own filter of what a screen
// reader is told (ScreenReaderEvents) is installed with this in the platform's place: it takes what
// the program tells of its own accord, and the events that Qt tells only while a screen reader
// listens, sent to it as Qt sends them: the focus moving, and the current item of a focused list or
// table moving.
//
// Each focus told becomes what Orca says of it (its new name or description it does not say): the
// places newly entered that it names (a form, a panel; a list by its name) and the object by its
// label or name, its role word, its value and its description; a plain container without a name, as
// nothing. A focus told on the object it presented last is no move to it, and says nothing.
class ScreenReaderHearing final : public QObject {
    Q_OBJECT
public:
    // One thing the screen reader says.
    struct Told {
        QString line; // all of it, as said
        QStringList parts; // the pieces it is made of, each said once
        QString object; // what it is about (class and object name), for a failure
        QStringList noise; // what it names that is no place of the learner's: a role word alone
        bool nameless = false; // a control said by its role alone
        bool focus = false; // said as the focus reached it
    };

    ScreenReaderHearing();
    ~ScreenReaderHearing() override;

    // What was said since the last take, in order.
    QList<Told> take();

    // The role word a screen reader says for a role (empty for those it says nothing of).
    static QString roleWord(int role);

private:
    void told(QAccessibleEvent* event);
    void focusChanged(QWidget* now);
    void watchCurrentItem(QAbstractItemView& view);
    Told presentFocus(QAccessibleInterface& focused);

    std::unique_ptr<ScreenReaderEvents> events_;
    QList<Told> said_;
    // The object last presented as the focus and its ancestors, nearest first. Kept as objects: Qt
    // deletes an object's accessible interface with it, and a dialog may be gone before the next
    // focus is told.
    QList<QPointer<QObject>> lastContext_;
    QPointer<QObject> focusObject_;
    int focusChild_ = -1;
    QList<QPointer<QAbstractItemView>> watched_;
};

// The words of a text as a listener tells them apart: lower case, without punctuation.
QStringList wordsOf(const QString& text);
// Whether two things said say the same line: the same words, or the one's words inside the other's
// when they are enough to be a line of their own (not a lone letter or digit).
bool sameLine(const QString& a, const QString& b);
