/*
 * Gives SQLite connections an SQL function that can hold up the thread running a statement.
 * registerOn binds it to the current object as a connection opens; called counts the calls and, at
 * the chosen one, wakes waitUntilReached and then polls letGo_.
 */
#include "support/statement_pause.h"

#include "support/busy_machine.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

StatementPause* current = nullptr;

} // namespace

StatementPause::StatementPause(int atCall, std::function<bool()> letGo)
    : atCall_(atCall)
    , letGo_(std::move(letGo))
{
    if (current)
        throw std::logic_error("one statement pause at a time");
    current = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementPause::registerOn));
}

StatementPause::~StatementPause()
{
    // This affects new connections only: those already open keep a pointer to this object, so they
    // must not fire the trigger afterwards.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StatementPause::registerOn));
    current = nullptr;
}

QString StatementPause::createTrigger(const QString& when)
{
    return QStringLiteral("CREATE TRIGGER statement_pause ") + when + QStringLiteral(" BEGIN SELECT pause_here(); END;");
}

QString StatementPause::dropTrigger()
{
    return QStringLiteral("DROP TRIGGER statement_pause;");
}

bool StatementPause::waitUntilReached()
{
    return reached_.tryAcquire(1, busyMachineLimitMs);
}

int StatementPause::registerOn(sqlite3* connection, const char**, const sqlite3_api_routines*)
{
    if (current)
        sqlite3_create_function(connection, "pause_here", 0, SQLITE_UTF8, current, &StatementPause::called, nullptr, nullptr);
    return SQLITE_OK;
}

void StatementPause::called(sqlite3_context* context, int, sqlite3_value**)
{
    auto* pause = static_cast<StatementPause*>(sqlite3_user_data(context));
    // Counting starts at 1: with atCall 3, two calls pass before the third waits, and with 0 none
    // waits.
    if (++pause->calls_ == pause->atCall_) {
        pause->reached_.release();
        // letGo_ runs on the thread of the statement, not on the test's.
        for (int waited = 0; !pause->letGo_() && waited < busyMachineLimitMs; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sqlite3_result_null(context);
}
