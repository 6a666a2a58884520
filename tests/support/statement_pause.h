#pragma once

#include <QSemaphore>
#include <QString>

#include <atomic>
#include <functional>

struct sqlite3;
struct sqlite3_api_routines;
struct sqlite3_context;
struct sqlite3_value;

// Holds a thread inside one statement of the program's own, so that a test acts at that moment
// of a long job: a trigger the test puts into the file calls pause_here(), which every connection
// opened while this object lives knows. At its chosen call it says so and waits until the test's
// condition holds (or the busy-machine limit is over), then lets the statement go on.
class StatementPause {
public:
    StatementPause(int atCall, std::function<bool()> letGo);
    ~StatementPause();
    StatementPause(const StatementPause&) = delete;
    StatementPause& operator=(const StatementPause&) = delete;

    // The trigger that calls it, on "<BEFORE|AFTER> <INSERT|DELETE> ON <table>"; and its removal.
    static QString createTrigger(const QString& when);
    static QString dropTrigger();

    // Waits (with the busy-machine limit) until the chosen call has come.
    bool waitUntilReached();
    // How many calls came: after the chosen one, any is a row written or removed after it.
    int calls() const { return calls_.load(); }

private:
    static int registerOn(sqlite3* connection, const char** error, const sqlite3_api_routines* api);
    static void called(sqlite3_context* context, int count, sqlite3_value** values);

    const int atCall_;
    const std::function<bool()> letGo_;
    std::atomic<int> calls_ {0};
    QSemaphore reached_;
};
