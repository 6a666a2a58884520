// A connection of work that its owner stops: the statement it runs ends where the stop finds it,
// none runs after it but the end of a transaction, and a connection that has gone is left alone.

#include "core/database/database_errors.h"
#include "core/database/sqlite_file.h"
#include "core/database/test_database.h"
#include "core/platform/stop_request.h"
#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QSqlDriver>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

// tick() is called by a statement once per row; at the chosen call it runs the action.
struct Ticks {
    int count = 0;
    int actAt = -1;
    std::function<void()> action;
};

void tick(sqlite3_context* context, int, sqlite3_value**)
{
    auto* ticks = static_cast<Ticks*>(sqlite3_user_data(context));
    if (++ticks->count == ticks->actAt && ticks->action)
        ticks->action();
    sqlite3_result_int(context, 1);
}

void addTick(db::DatabaseConnection& connection, Ticks& ticks)
{
    const QVariant handle = connection.database().driver()->handle();
    sqlite3* const sqlite = *static_cast<sqlite3* const*>(handle.constData());
    ASSERT_EQ(sqlite3_create_function(sqlite, "tick", 1, SQLITE_UTF8, &ticks, &tick, nullptr, nullptr), SQLITE_OK);
}

// Tens of millions of rows: seconds of work, should it run to its end.
const QString kLongCount = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000000) SELECT count(tick(i)) AS c FROM n;");
constexpr int kTicksBeforeTheStop = 1000;

bool interrupted(const std::function<void()>& statement)
{
    try {
        statement();
    } catch (const db::SqliteException& error) {
        return error.wasInterrupted();
    }
    return false;
}

TEST(StoppedConnection, EndsTheStatementWhereverTheStopFindsIt)
{
    const struct {
        const char* name;
        // Made before the statement runs, or from another thread while it runs.
        bool before;
        int ticksAtMost;
    } cases[] = {
        {"requested before the statement starts", true, 1},
        {"requested from another thread while it runs", false, kTicksBeforeTheStop + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase t;
        auto stop = std::make_shared<StopRequest>();
        t.db.connection().stopOn(stop);
        Ticks ticks;
        addTick(t.db.connection(), ticks);
        QSemaphore reached;
        std::thread requester;
        if (c.before) {
            stop->request();
        } else {
            // The statement waits at the chosen row until the other thread has asked.
            ticks.actAt = kTicksBeforeTheStop;
            ticks.action = [&] {
                reached.release();
                for (int waited = 0; !stop->requested() && waited < busyMachineLimitMs; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            requester = std::thread([&] {
                if (reached.tryAcquire(1, busyMachineLimitMs))
                    stop->request();
            });
        }
        EXPECT_TRUE(interrupted([&] { t.db.customSelect(kLongCount); }));
        if (requester.joinable())
            requester.join();
        EXPECT_LE(ticks.count, c.ticksAtMost) << "rows after the stop";
    }
}

TEST(StoppedConnection, RunsNoStatementAfterTheStopButTheEndOfATransaction)
{
    const struct {
        const char* name;
        // Whether the transaction's body ends (and so commits) or throws after the stop.
        bool bodyEnds;
        QStringList kept;
    } cases[] = {
        {"a transaction that was committing is committed", true, {"1", "2"}},
        {"a transaction whose statement was stopped is rolled back", false, {"1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase t;
        t.db.insert(t.db.lessons, lessonCompanion(QStringLiteral("1"), 1));
        auto stop = std::make_shared<StopRequest>();
        t.db.connection().stopOn(stop);
        const auto body = [&] {
            t.db.transaction([&] {
                t.db.insert(t.db.lessons, lessonCompanion(QStringLiteral("2"), 2));
                stop->request();
                if (!c.bodyEnds)
                    t.db.insert(t.db.lessons, lessonCompanion(QStringLiteral("3"), 3));
            });
        };
        if (c.bodyEnds)
            EXPECT_NO_THROW(body());
        else
            EXPECT_TRUE(interrupted(body));
        EXPECT_TRUE(interrupted([&] { t.db.select(t.db.lessons); })) << "nothing after the end of the transaction";
        EXPECT_TRUE(interrupted([&] { t.db.insert(t.db.lessons, lessonCompanion(QStringLiteral("4"), 4)); }));

        QStringList kept;
        for (const auto& row : TestDatabase(t.path).select(t.db.lessons))
            kept << row.serverId;
        EXPECT_EQ(kept, c.kept) << "read by another connection";
    }
}

// The stop outlives the connection: a request after it closed (or while it closes, on another
// thread) touches nothing of it. The sanitized suite would see a handle used after it was freed.
TEST(StoppedConnection, ARequestAfterTheConnectionWentTouchesNothing)
{
    auto stop = std::make_shared<StopRequest>();
    {
        TempDatabase t;
        t.db.connection().stopOn(stop);
        t.db.insert(t.db.lessons, lessonCompanion(QStringLiteral("1"), 1));
    }
    stop->request();
    EXPECT_TRUE(stop->requested());

    TempDatabase t;
    t.db.connection().stopOn(stop);
    EXPECT_TRUE(interrupted([&] { t.db.insert(t.db.lessons, lessonCompanion(QStringLiteral("1"), 1)); }))
        << "a connection given a stop already requested runs nothing";
}

} // namespace
