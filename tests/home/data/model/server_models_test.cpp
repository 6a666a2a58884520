/*
 * Feeds JSON as the server would send it to the models and checks the values, the defaults for
 * absent keys and the exact failure messages. object() turns a literal into a JSON object, a
 * model's fromJson() reads it, and parseFailure() turns a refusal into text that can be compared.
 * Dates get a test of their own because the models rely on the same parsing. Tests of the list
 * pages hold a FakePlatform, whose clock makes "now" a known value. The last test checks what a
 * user entity writes to the log.
 */
#include "home/data/model/final_user_details_model.h"
#include "home/data/model/json_reader.h"
#include "home/data/model/server_list_models.h"
#include "home/domain/entity/user_details_entity.h"
#include "support/fakes.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <limits>

#include <QJsonDocument>
#include <QTimeZone>

namespace {

// Text that is not valid JSON gives an empty object, so a typing error in a literal looks like
// missing keys, not like a syntax error.
QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Runs the parse and returns the message of a json::ParseError, or "(parsed)" when there was none.
// Another exception type passes through and fails the test.
QString parseFailure(const std::function<void()>& parse)
{
    try {
        parse();
    } catch (const json::ParseError& error) {
        return error.message();
    }
    return QStringLiteral("(parsed)");
}

TEST(JsonDates, ParseIsoTextsAndRollFieldsOver)
{
    // Offsets are taken off to reach UTC: 19:37:09 at +05:30 and 10:07:09 at -0400 are both
    // 14:07:09. The fraction ".25" means 250 ms, and a text without a zone is local time. Fields
    // out of range roll over: month 13 of 2024 is January 2025, and day 0 of March 2024 is 29
    // February, a leap day. QDate has no year 0, so the year before it, -1 in the text's counting,
    // is written as -2.
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2024-03-05T14:07:09.000Z", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc())},
        {"2024-03-05 14:07:09.25Z", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), QTimeZone::utc())},
        {"2024-03-05T19:37:09+05:30", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc())},
        {"2024-03-05T10:07:09-0400", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc())},
        {"2001-03-05", QDateTime(QDate(2001, 3, 5), QTime(0, 0), Qt::LocalTime)},
        {"2024-13-01T00:00:00Z", QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc())},
        {"2024-03-00T00:00:00Z", QDateTime(QDate(2024, 2, 29), QTime(0, 0), QTimeZone::utc())},
        // The server's "no date": month 0 and day 0 of year 0 fall on 30 November of the year before.
        {"0000-00-00T00:00:00.000Z", QDateTime(QDate(-2, 11, 30), QTime(0, 0), QTimeZone::utc())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime parsed = json::parseDateTime(QLatin1String(c.text));
        // Equality of QDateTime compares the moment and not the zone, so a text with an offset may
        // equal a UTC value.
        EXPECT_EQ(parsed, c.expected);
        EXPECT_EQ(parsed.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch());
    }
    // Rolling over is for numbers out of range, not for malformed text: one-digit fields or an
    // hour cut short are refused.
    for (const char* bad : {"", "yesterday", "2024-3-5", "2024-03-05T1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(json::parseDateTime(QLatin1String(bad)), json::ParseError);
    }
}

TEST(FinalUserDetailsModel, DefaultsForMissingKeysAndTopicsRequired)
{
    // A null name reads like a missing one and gives an empty text, but "topics" has no default
    // and must be present even if empty.
    const FinalUserDetailsModel user = FinalUserDetailsModel::fromJson(object(R"({"id":7,"topics":[],"name":null})"));
    EXPECT_EQ(user.id, 7);
    EXPECT_EQ(user.name, QString());
    EXPECT_EQ(user.email, QString());
    EXPECT_EQ(user.userType, QStringLiteral("Individual"));
    EXPECT_FALSE(user.lessonLockingFlag);
    // Latitude keeps the JSON value as it came: an empty text by default, the number 18.5 below.
    EXPECT_EQ(user.latitude, QJsonValue(QString()));
    EXPECT_EQ(user.createdAt, json::parseDateTime(json::defaultDateText));
    EXPECT_EQ(user.dob, json::parseDateTime(json::defaultDateText));

    // The object under "secret_answer" does not fail the parse, though it is no text.
    const FinalUserDetailsModel full = FinalUserDetailsModel::fromJson(object(
        R"({"id":9,"name":"Asha","user_type":"individual","latitude":18.5,"dob":"2001-03-05T00:00:00.000Z",
            "topics":["a","b"],"lesson_locking_flag":true,"role_id":2,"updated_at":"2024-01-01T00:00:00Z",
            "secret_answer":{"any":"value"}})"));
    // A given user type keeps its lower case; the capitalised "Individual" is just the default.
    EXPECT_EQ(full.userType, QStringLiteral("individual"));
    EXPECT_EQ(full.latitude, QJsonValue(18.5));
    EXPECT_EQ(full.topics, (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(full.lessonLockingFlag);
    // The date is taken in UTC, since midnight UTC falls on the day before in zones west of it.
    EXPECT_EQ(full.dob.toUTC().date(), QDate(2001, 3, 5));

    EXPECT_EQ(parseFailure([] { FinalUserDetailsModel::fromJson(object(R"({"id":7})")); }),
        QStringLiteral("The value of \"topics\" is not a list"));
    // A number in quotes is not converted, so "7" is refused as an id.
    EXPECT_EQ(parseFailure([] { FinalUserDetailsModel::fromJson(object(R"({"id":"7","topics":[]})")); }),
        QStringLiteral("The value of \"id\" is not an integer"));
    EXPECT_EQ(parseFailure([] { FinalUserDetailsModel::fromJson(object(R"({"topics":[],"role_id":1.5})")); }),
        QStringLiteral("The value of \"role_id\" is not an integer"));
    // Whole, but more than an id holds: refused, not read as some other id.
    EXPECT_EQ(parseFailure([] { FinalUserDetailsModel::fromJson(object(R"({"id":1234567890123456789012345678,"topics":[]})")); }),
        QStringLiteral("The value of \"id\" is not an integer"));
    // The largest id must come through exactly. Read as a double it would round up to
    // 9223372036854775808, one more than qint64 holds.
    EXPECT_EQ(FinalUserDetailsModel::fromJson(object(R"({"id":9223372036854775807,"topics":[]})")).id,
        std::numeric_limits<qint64>::max());
    EXPECT_EQ(parseFailure([] { FinalUserDetailsModel::fromJson(object(R"({"topics":[],"updated_at":"soon"})")); }),
        QStringLiteral("The value of \"updated_at\" is not a valid date"));
}

TEST(ServerListModels, ParseItemsWithTheirDefaults)
{
    FakePlatform fake; // the clock of a progress record without a date
    const NotificationListModel notifications = NotificationListModel::fromJson(object(
        R"({"notifications":[{"id":1,"title":"Hello","notification_type":"general"},{"id":2,"resource_id":14}]})"));
    ASSERT_EQ(notifications.notifications.size(), 2);
    EXPECT_EQ(notifications.totalCount, 0) << "total_count absent";
    EXPECT_EQ(notifications.notifications[0].resourceId, 0);
    EXPECT_EQ(notifications.notifications[0].title, QStringLiteral("Hello"));
    EXPECT_EQ(notifications.notifications[1].resourceId, 14);

    // The "x" under "updated_at" is no date, yet the complaint parses, unlike the user details,
    // which refuse "soon".
    const ContactDolmetStatusListModel complaints = ContactDolmetStatusListModel::fromJson(object(
        R"({"complaints":[{"id":3,"title":"Audio","status":"pending","student_id":4,"updated_at":"x"}],"total_count":11})"));
    ASSERT_EQ(complaints.complaints.size(), 1);
    EXPECT_EQ(complaints.totalCount, 11);
    EXPECT_EQ(complaints.complaints[0].languageCode, QString());
    EXPECT_EQ(complaints.complaints[0].status, QStringLiteral("pending"));

    const UserLessonProgressStatusListModel progress = UserLessonProgressStatusListModel::fromJson(object(
        R"({"user_progress_trackings":[
              {"id":1,"lesson_name":"Home row","score":80,"accuracy":92.5,"lesson_completed":true,
               "last_update_at_server":"2024-03-05T14:07:09.000Z"},
              {"status":"in_progress"}],"total_count":2})"));
    ASSERT_EQ(progress.userProgressTrackings.size(), 2);
    const UserProgressModel& first = progress.userProgressTrackings[0];
    EXPECT_EQ(first.lessonId, 0);
    EXPECT_EQ(first.subLessonId, 0);
    EXPECT_EQ(first.score, 80.0);
    EXPECT_TRUE(first.lessonCompleted);
    // The moment is held in local time, so the next check converts it to UTC before comparing.
    EXPECT_EQ(first.lastUpdateAtServer.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(first.lastUpdateAtServer.toUTC(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc()));
    // The fake clock stands still between the parse and this check, so the two can be compared
    // exactly.
    EXPECT_EQ(progress.userProgressTrackings[1].lastUpdateAtServer.toMSecsSinceEpoch(), fake.scheduler.nowMs())
        << "no date: the current time";
}

TEST(ServerListModels, ABadItemOrAMissingListFailsTheWholePage)
{
    FakePlatform fake;
    // Each level that passes a failure on puts "Exception: " in front. A missing list fails in the
    // page itself and has one prefix; a bad title or speed fails in the item and then in the page,
    // and has two. A details model read on its own has one.
    EXPECT_EQ(parseFailure([] { NotificationListModel::fromJson(object(R"({"total_count":3})")); }),
        QStringLiteral("Exception: The value of \"notifications\" is not a list"));
    EXPECT_EQ(parseFailure([] { ContactDolmetStatusListModel::fromJson(object(R"({"complaints":[{"title":5}]})")); }),
        QStringLiteral("Exception: Exception: The value of \"title\" is not a text"));
    EXPECT_EQ(parseFailure([] { ContactDolmetDetailsModel::fromJson(object(R"({"id":true})")); }),
        QStringLiteral("Exception: The value of \"id\" is not an integer"));
    EXPECT_EQ(parseFailure([] {
        UserLessonProgressStatusListModel::fromJson(object(R"({"user_progress_trackings":[{"speed":"fast"}]})"));
    }),
        QStringLiteral("Exception: Exception: The value of \"speed\" is not a number"));
}

TEST(DownloadMediaModel, ZipFileMustBeAText)
{
    EXPECT_EQ(DownloadMediaModel::fromJson(object(R"({"zip_file":"https://a/b.zip"})")).zipFile,
        QStringLiteral("https://a/b.zip"));
    // Unlike the texts of the user details, the zip file has no default: a missing key and a null
    // are both refused.
    EXPECT_THROW(DownloadMediaModel::fromJson(object("{}")), json::ParseError);
    EXPECT_THROW(DownloadMediaModel::fromJson(object(R"({"zip_file":null})")), json::ParseError);
}

TEST(UserDetailsEntity, PrintsTheUserTypeAndNothingPersonal)
{
    UserDetailsEntity user;
    user.userType = QStringLiteral("Individual");
    user.name = QStringLiteral("Asha");
    user.mobile = QStringLiteral("9800000001");
    user.email = QStringLiteral("asha@example.org");
    user.gender = QStringLiteral("Female");
    user.password = QStringLiteral("735119");
    user.dob = QStringLiteral("05/03/2001");
    user.state = QStringLiteral("Maharashtra");
    LogCapture log;
    user.printUserDetails();
    // Comparing the whole log, not searching it, means that an added line with a name, number or
    // password would fail the test.
    EXPECT_EQ(log.lines(), (QStringList {QStringLiteral("User Details are as follows :-"), QStringLiteral("userType : Individual")}));
}

} // namespace
