#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class HomeRemoteDatasource;
class SpeechEngine;

// Tells the learner when the local database could not be used as it was: a file of a newer version
// of the program (refused and left as it is), a damaged file (moved aside, a new one made), a file
// that cannot be opened at all, or, once watching, a file found damaged while in use (kept, only
// read until the next start moves it aside). The reason itself goes to the log; the learner gets a
// plain message in the shared alert dialog, spoken as it opens.
class DatabaseOpeningNotice final : public QObject {
    Q_OBJECT
public:
    static const QString newerVersionMessage;
    static const QString movedAsideMessage;
    static const QString cannotOpenMessage;
    static const QString damagedInUseMessage;
    // The voice of the message: the program's own texts are English.
    static const QString speechLanguage;

    explicit DatabaseOpeningNotice(QObject* parent = nullptr);
    ~DatabaseOpeningNotice() override;

    // Opens the database (its first statement does) and gives what the learner is to be told, if
    // anything.
    static std::optional<QString> check(HomeRemoteDatasource& database);

    // Shows the message over the current screen and speaks it; closing the dialog stops the speech.
    void show(const QString& message);

    // From now until this object goes: a database file found damaged while in use, on any thread,
    // is told once, in this object's thread, after the work that found it.
    void watchForDamage();

private:
    std::unique_ptr<SpeechEngine> tts_;
    bool watching_ = false;
};
