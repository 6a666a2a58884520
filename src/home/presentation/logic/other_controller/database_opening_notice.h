#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class HomeRemoteDatasource;
class SpokenAlert;

// Tells the learner when the local database could not be used as it was: a file of a newer version
// of the program (refused and left as it is), a damaged file (moved aside, a new one made, the
// progress it still held kept), a file that cannot be opened at all, a file that takes no writes
// (progress is then kept elsewhere), or, once watching, a file found damaged or refusing writes
// while in use. So too when the disk refuses another file of the program (WriteRefusals): the
// disk is full, or the file cannot be written; and when a logout left progress that only this
// run keeps (progress_kept_for_run), how much. The reason itself goes to the log; the learner gets
// a plain message in the shared alert dialog, spoken as it opens. Each message is told once in a
// run, and one alert at a time: what is found while one is open waits for it to close.
class DatabaseOpeningNotice final : public QObject {
    Q_OBJECT
public:
    static const QString newerVersionMessage;
    static const QString movedAsideMessage;
    static const QString cannotOpenMessage;
    static const QString damagedInUseMessage;
    // Added to movedAsideMessage when progress not yet sent was read from the damaged file.
    static const QString progressKeptMessage;
    static const QString cannotSaveMessage;
    // Another file of the program refused: no room on the disk, or it cannot be written.
    static const QString diskFullMessage;
    static const QString fileCannotBeWrittenMessage;
    // Rows of the learner who logged out that neither the server nor a file took (how many).
    static QString progressKeptForRunMessage(int rows);

    explicit DatabaseOpeningNotice(QObject* parent = nullptr);
    ~DatabaseOpeningNotice() override;

    // Opens the database (its first statement does) and gives what the learner is to be told, if
    // anything: also the files beside it that the disk refused so far.
    static QStringList check(HomeRemoteDatasource& database);

    // Shows the messages not told yet in this object's life over the current screen, in one alert,
    // and speaks them; closing the dialog stops the speech. Nothing when every one was told. While
    // an alert of this object is open, they wait and are shown together when it closes.
    void show(const QStringList& messages);

    // From now until this object goes: a database file found damaged or refusing writes while in
    // use, or another file the disk refuses, on any thread, is told once, in this object's thread,
    // after the work that found it; what was found before the notice's turn came (the table and
    // the file beside it, both refused by a full disk) is told in one alert.
    void watchForDamage();

private:
    void tellOwed();

    SpokenAlert* alert_; // a child
    QSet<QString> told_;
    bool alertOpen_ = false;
    // Found while watching (on any thread) or while the alert was open, not shown yet.
    QMutex owedMutex_;
    QStringList owed_;
    bool tellPosted_ = false;
    bool watching_ = false;
};
