// The local content server as the program meets it: through the program's own server calls.

#include "content_server/sample_content_server.h"

#include "core/util/server_settings.h"
#include "home/data/model/content_json.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/model/final_user_details_model.h"
#include "home/data/model/server_list_models.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

const QString kCourseFolder = QStringLiteral(KORUMBELA_FIXTURES_DIR "/sample_course");
const QString kMediaFolder = QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR);

// A file that cannot be opened gives empty bytes, just like an empty file, so the caller's checks
// on the contents are what report it.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The birth date is written day first: 5/6/2001 is 5 June. The PIN here is the one the logins
// below must use.
UserDetailsEntity asha()
{
    UserDetailsEntity user;
    user.name = QStringLiteral("Asha");
    user.mobile = QStringLiteral("9800000001");
    user.email = QStringLiteral("asha@example.org");
    user.gender = QStringLiteral("Female");
    user.password = QStringLiteral("4321");
    user.dob = QStringLiteral("5/6/2001");
    user.state = QStringLiteral("Maharashtra");
    return user;
}

// The program's server calls against the sample content server inside the test.
class SampleContentServerTest : public ::testing::Test {
protected:
    ServerHarness h;
    // Uses the harness's server and so must be declared after it; it is destroyed before it.
    SampleContentServer content {h.server, {kCourseFolder, kMediaFolder}};

    // Waits for the callback and returns its answer. No answer at all throws, so a test never goes
    // on with an empty result.
    APIResponse call(const std::function<void(RemoteApi::Done)>& start)
    {
        const auto result = awaitResult<APIResponse>([&](std::function<void(const APIResponse&)> done) { start(done); });
        if (!result)
            throw std::runtime_error("no answer");
        return *result;
    }
    // Gives a success a text of its own, so comparing with an expected message fails readably when
    // the call unexpectedly succeeds. A failure without a message gives an empty string.
    QString failureOf(const APIResponse& response)
    {
        return response.isSuccess() ? QStringLiteral("(success)") : response.failure().errorMessage.value_or(QString());
    }
    // Opens the storage anew over the harness's fake stores on each call, so it sees what a login
    // or a refresh has just written there.
    std::optional<QString> storedToken() { return LocalSfStorage(h.fake.preferences, h.fake.secrets).getAccessToken(); }
};

TEST_F(SampleContentServerTest, SignUpUsernameCheckLogInRefreshAndLogOut)
{
    // A failed call gives one marker entry, because an empty list already has a meaning here: the
    // name is free.
    const auto suggestions = [&](const QString& name) {
        const APIResponse answer = call([&](auto done) { h.api.checkUserName(asha(), name, &h.context, done); });
        if (!answer.isSuccess())
            return QStringList {QStringLiteral("(failed)")};
        QStringList names;
        for (const QJsonValue& name : answer.success().response.value<QJsonValue>().toArray())
            names << name.toString();
        return names;
    };
    // Nobody has signed up yet, so there is nothing to suggest instead.
    EXPECT_EQ(suggestions(QStringLiteral("asha")), QStringList());

    const APIResponse signup = call([&](auto done) { h.api.signupUser(asha(), QStringLiteral("asha"), &h.context, done); });
    ASSERT_TRUE(signup.isSuccess()) << failureOf(signup).toStdString();
    const auto user = signup.success().response.value<FinalUserDetailsModel>();
    EXPECT_EQ(user.name, QStringLiteral("Asha"));
    // The day-first text 5/6/2001 must arrive as month 6, day 5, not as 6 May.
    EXPECT_EQ(user.dob.date(), QDate(2001, 6, 5));
    EXPECT_EQ(user.userType, QStringLiteral("Individual"));

    // Usernames are compared without regard to case, so ASHA collides with asha.
    EXPECT_EQ(failureOf(call([&](auto done) { h.api.signupUser(asha(), QStringLiteral("ASHA"), &h.context, done); })),
        QStringLiteral("Username has already been taken"));
    // The suggestions add 1, 2 and 3 to the taken name. The outer parentheses keep the macro from
    // splitting the braced list at its commas.
    EXPECT_EQ(suggestions(QStringLiteral("asha")),
        (QStringList {QStringLiteral("asha1"), QStringLiteral("asha2"), QStringLiteral("asha3")}));

    // Tried before the right PIN, so that the next check can show that a refused login stores no
    // token.
    EXPECT_EQ(failureOf(call([&](auto done) { h.api.loginUser(QStringLiteral("1234"), QStringLiteral("asha"), &h.context, done); })),
        QStringLiteral("Invalid username or PIN"));
    EXPECT_FALSE(storedToken());
    const APIResponse login = call([&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); });
    ASSERT_TRUE(login.isSuccess()) << failureOf(login).toStdString();
    // The login call has already stored the token itself: it is read here before createUserSession
    // runs.
    const auto firstToken = storedToken();
    ASSERT_TRUE(firstToken);
    // The login's answer must be a body the program can build its session from as it stands.
    EXPECT_TRUE(LocalSfStorage(h.fake.preferences, h.fake.secrets).createUserSession(login.success().response.toJsonObject()));

    // The client's refresh stores the new token; the old one is given up.
    std::optional<bool> refreshed;
    h.dio.refreshToken(QString(), [&](bool stored) { refreshed = stored; });
    // The optional separates "not answered yet" from "answered with false"; a plain bool could not
    // tell the two apart.
    ASSERT_TRUE(waitUntil([&] { return refreshed.has_value(); }));
    EXPECT_TRUE(*refreshed);
    const auto secondToken = storedToken();
    ASSERT_TRUE(secondToken);
    EXPECT_EQ(secondToken->size(), 64);
    // Without this a refresh that stored the same token again would pass.
    EXPECT_NE(*secondToken, *firstToken);

    // The new token opens the session, for one logout.
    EXPECT_TRUE(call([&](auto done) { h.api.logoutUser(&h.context, done); }).isSuccess());
    // The first logout ended the session, so the same call now has none to end.
    EXPECT_FALSE(call([&](auto done) { h.api.logoutUser(&h.context, done); }).isSuccess());
}

TEST_F(SampleContentServerTest, KeepsUploadedProgressPerLearnerAndListsItWithTheLessonsNames)
{
    call([&](auto done) { h.api.signupUser(asha(), QStringLiteral("asha"), &h.context, done); });
    ASSERT_TRUE(call([&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); }).isSuccess());
    LocalSfStorage(h.fake.preferences, h.fake.secrets).changeCourseLanguage(QStringLiteral("MR"));

    // Two records of the same sub-lesson, five minutes apart: begun at 9:00, completed at 9:05
    // with an accuracy of 90. The checks below depend on this order and on both belonging to
    // lesson 1001.
    const QList<UserProgressTableData> rows {
        progressRow(QStringLiteral("1001"), QStringLiteral("1101"), QStringLiteral("MR"), QStringLiteral("in_progress"), 0,
            QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC), 0, 0),
        progressRow(QStringLiteral("1001"), QStringLiteral("1101"), QStringLiteral("MR"), QStringLiteral("completed"), 1,
            QDateTime(QDate(2026, 12, 1), QTime(9, 5), Qt::UTC), 12.5, 90),
    };
    ASSERT_TRUE(call([&](auto done) { h.api.saveCurrentSublessonProgressOnServer(rows, &h.context, done); }).isSuccess());

    // The list: one row per lesson, its latest record with the records counted as attempts.
    const APIResponse page = call([&](auto done) { h.api.fetchUserLessonProgressList(QStringLiteral("1"), &h.context, done); });
    ASSERT_TRUE(page.isSuccess()) << failureOf(page).toStdString();
    const QJsonObject data = page.success().response.toJsonObject().value(QStringLiteral("data")).toObject();
    const auto list = UserLessonProgressStatusListModel::fromJson(data);
    // The total counts lessons, not records: the two rows sent above make one.
    EXPECT_EQ(list.totalCount, 1);
    ASSERT_EQ(list.userProgressTrackings.size(), 1);
    const UserProgressModel& last = list.userProgressTrackings.at(0);
    EXPECT_EQ(last.lessonId, 1001);
    // The number is the lesson's place in the course and not its id 1001; the notification below
    // is titled with it.
    EXPECT_EQ(last.lessonNumber, 1);
    // The uploaded rows carry only ids, so the name has to come from the served course.
    EXPECT_EQ(last.lessonName, QString::fromUtf8("घरची ओळ: उजवा हात"));
    EXPECT_EQ(last.languageCode, QStringLiteral("MR"));
    EXPECT_EQ(last.subLessonId, 1101);
    // Taken from the 9:05 record; the 9:00 one is still in_progress.
    EXPECT_EQ(last.status, QStringLiteral("completed"));
    EXPECT_TRUE(last.lessonCompleted);
    EXPECT_EQ(last.attemptCount, 2);
    EXPECT_DOUBLE_EQ(last.accuracy, 90);

    // The attempts of the lesson: every record.
    const APIResponse attempts = call(
        [&](auto done) { h.api.fetchLessonProgressAttemptsListFromServer(QStringLiteral("1001"), &h.context, done); });
    ASSERT_TRUE(attempts.isSuccess()) << failureOf(attempts).toStdString();
    const auto records = UserLessonProgressStatusListModel::fromJson(
        attempts.success().response.toJsonObject().value(QStringLiteral("data")).toObject());
    ASSERT_EQ(records.userProgressTrackings.size(), 2);
    // Attempts come oldest first, unlike the notifications below.
    EXPECT_EQ(records.userProgressTrackings.at(0).status, QStringLiteral("in_progress"));

    // A welcome and the completed lesson are notified, newest first; one marked read leaves the list.
    const auto notificationsOf = [&] {
        // Fetches afresh each time, so the list can be compared before and after one is marked
        // read. EXPECT is used because ASSERT cannot leave a lambda that returns a value.
        const APIResponse answer = call([&](auto done) { h.api.fetchNotificationList(QStringLiteral("1"), &h.context, done); });
        EXPECT_TRUE(answer.isSuccess());
        return NotificationListModel::fromJson(answer.success().response.toJsonObject().value(QStringLiteral("data")).toObject());
    };
    const auto notifications = notificationsOf();
    ASSERT_EQ(notifications.notifications.size(), 2);
    // The upload above caused this one, so it is newer than the welcome.
    EXPECT_EQ(notifications.notifications.at(0).title, QStringLiteral("Lesson 1 completed"));
    EXPECT_EQ(notifications.notifications.at(1).title, QStringLiteral("Welcome"));
    const QString firstId = QString::number(notifications.notifications.at(0).id);
    EXPECT_TRUE(call([&](auto done) { h.api.markAsReadNotificationOnServer(firstId, &h.context, done); }).isSuccess());
    // Two before, one after: the total counts unread notifications only.
    EXPECT_EQ(notificationsOf().totalCount, 1);

    // Another learner sees none of it.
    UserDetailsEntity ravi = asha();
    // Only the name and the username differ from Asha's. The mobile number and the e-mail address
    // are the same, and the login below works only if the sign-up accepted that.
    ravi.name = QStringLiteral("Ravi");
    call([&](auto done) { h.api.signupUser(ravi, QStringLiteral("ravi"), &h.context, done); });
    ASSERT_TRUE(call([&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("ravi"), &h.context, done); }).isSuccess());
    const APIResponse other = call([&](auto done) { h.api.fetchUserLessonProgressList(QStringLiteral("1"), &h.context, done); });
    ASSERT_TRUE(other.isSuccess());
    // The list call succeeds for Ravi, so the zero shows that progress is kept apart by learner
    // and not that the call was refused.
    EXPECT_EQ(UserLessonProgressStatusListModel::fromJson(
                  other.success().response.toJsonObject().value(QStringLiteral("data")).toObject())
                  .totalCount,
        0);
}

TEST_F(SampleContentServerTest, HandsOutTheLearnersCertificateAsASmallPdfUnderASignedAddress)
{
    call([&](auto done) { h.api.signupUser(asha(), QStringLiteral("asha"), &h.context, done); });
    ASSERT_TRUE(call([&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); }).isSuccess());
    // Where the download is expected to land: the platform's downloads folder, under the name
    // given to downloadCertificate.
    const QString file = h.fake.platform.folders->downloads() + QStringLiteral("/Asha.pdf");
    // The first and the master certificate go through the same steps and differ only in the line
    // of text checked below.
    for (const bool isMaster : {false, true}) {
        SCOPED_TRACE(isMaster);
        const APIResponse answer = call([&](auto done) { h.api.getCertificateUrl(isMaster, &h.context, done); });
        ASSERT_TRUE(answer.isSuccess()) << failureOf(answer).toStdString();
        // The address sits inside the answer's data object. If any step of the path were missing,
        // the result would be an empty URL and the host check would fail.
        const QUrl address(answer.success().response.value<QJsonObject>()
                               .value(QStringLiteral("data")).toObject().value(QStringLiteral("certificate_url")).toString());
        EXPECT_EQ(address.host(), QStringLiteral("127.0.0.1"));
        EXPECT_FALSE(address.query().isEmpty()) << "signed";

        // Both rounds save under the same name, so a file left from the first could be taken for
        // the second's.
        QFile::remove(file);
        // awaitResult hands over a callback taking a const bool&, while the download reports a
        // plain bool; the inner lambda joins the two.
        const auto saved = awaitResult<bool>([&](std::function<void(const bool&)> done) {
            h.api.downloadCertificate(address, QStringLiteral("Asha.pdf"), &h.context, [done](bool ok) { done(ok); });
        });
        // Checks both that an answer came and that it was true.
        ASSERT_TRUE(saved && *saved);
        const QByteArray pdf = fileBytes(file);
        EXPECT_TRUE(pdf.startsWith("%PDF-1.4\n"));
        EXPECT_TRUE(pdf.endsWith("%%EOF\n"));
        // Tj is the PDF operator that shows a string. The text can be searched for in the raw
        // bytes only as long as the page's content stream is not compressed.
        EXPECT_TRUE(pdf.contains("(Asha) Tj"));
        EXPECT_TRUE(pdf.contains(isMaster ? "(Korumbela master test) Tj" : "(Korumbela first test) Tj"));
        // A reader finds the objects through the cross-reference table: its offsets must be right.
        const qsizetype start = pdf.lastIndexOf("startxref\n");
        // lastIndexOf gives -1 when the keyword is missing, and the offsets worked out from it
        // below would be meaningless.
        ASSERT_GT(start, 0);
        // The 10 is the length of "startxref" and its line break; the line after it holds the
        // table's byte offset as a decimal number.
        const qsizetype xref = pdf.mid(start + 10).split('\n').value(0).toLongLong();
        // The table covers six objects numbered from 0: the head of the free list and the five
        // real ones.
        EXPECT_TRUE(pdf.mid(xref).startsWith("xref\n0 6\n"));
        // Splitting at line breaks gives "xref", "0 6" and the entry of object 0 first, so the
        // entries of objects 1 to 5 start at index 3.
        const QList<QByteArray> entries = pdf.mid(xref).split('\n').mid(3, 5);
        // An entry starts with a ten-digit byte offset: 0000000009 means that the object begins at
        // byte 9. A missing entry reads as offset 0, where the file header stands, so it fails the
        // check too.
        for (int object = 1; object <= 5; ++object)
            EXPECT_TRUE(pdf.mid(entries.value(object - 1).left(10).toLongLong()).startsWith(QByteArray::number(object) + " 0 obj"))
                << object;
        // Only the address handed out opens it: the signature is its key, not the learner's token.
        EXPECT_FALSE(h.server.requestsTo(address.path()).constLast().hasHeader("Authorization"));
        // Same path with another query, so only the signature can be the reason for the refusal.
        // The trailing underscore is there because unsigned is a keyword.
        QUrl unsigned_ = address;
        unsigned_.setQuery(QStringLiteral("signature=0"));
        const auto refused = awaitResult<bool>([&](std::function<void(const bool&)> done) {
            h.api.downloadCertificate(unsigned_, QStringLiteral("Other.pdf"), &h.context, [done](bool ok) { done(ok); });
        });
        // A refusal has to be reported through the callback; silence would fail here.
        ASSERT_TRUE(refused);
        EXPECT_FALSE(*refused);
    }
    // Without a session there is no certificate.
    EXPECT_TRUE(call([&](auto done) { h.api.logoutUser(&h.context, done); }).isSuccess());
    EXPECT_FALSE(call([&](auto done) { h.api.getCertificateUrl(false, &h.context, done); }).isSuccess());
}

// The executable that scripts/run starts: it prints its port, then serves the course and the
// archive at the address it hands out.
TEST(ContentServerExecutable, PrintsItsPortAndServesTheCourseAndItsArchive)
{
    // Only the harness's client side is used in this test; the requests go to the separate process
    // started below.
    ServerHarness h;
    QProcess server;
    // Port 0 lets the system pick a free one, so test runs side by side do not collide. The number
    // has to be read from the output because nobody knows it beforehand.
    server.start(QStringLiteral(KORUMBELA_CONTENT_SERVER_PATH), {QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(server.waitForStarted(busyMachineLimitMs));
    // Waiting for a whole line keeps a port number that is only partly written from being read.
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine(); })) << server.readAllStandardError().toStdString();
    bool isNumber = false;
    const uint port = server.readLine().trimmed().toUInt(&isNumber);
    ASSERT_TRUE(isNumber && port > 0);
    // Must be set before the first request, since the port was not known when the harness was
    // made.
    ServerSettings::setBaseUrlOverride(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));

    for (const QString& code : {QStringLiteral("MR"), QStringLiteral("HI"), QStringLiteral("EN_MR")}) {
        SCOPED_TRACE(code.toStdString());
        const auto lessons = awaitResult<ContentResponse>(
            [&](std::function<void(const ContentResponse&)> done) { h.api.fetchLessonListFromServer(code, &h.context, done); });
        ASSERT_TRUE(lessons && lessons->isSuccess());
        // The parsed contents are compared, not the bytes, so layout differences between the
        // answer and the file do not matter.
        EXPECT_EQ(ContentDocument(lessons->body()).root().toAny(),
            ContentDocument(fileBytes(kCourseFolder + u'/' + code + QStringLiteral("/lessons.json"))).root().toAny());

        const auto address = awaitResult<QString>(
            [&](std::function<void(const QString&)> done) { h.api.downloadMediaContent(code, &h.context, done); });
        ASSERT_TRUE(address);
        EXPECT_EQ(*address, QStringLiteral("http://127.0.0.1:%1/media/%2.zip").arg(port).arg(code));
        // Fetches exactly the address handed out, so a wrong one fails even if the archive is
        // served elsewhere.
        const auto archive = awaitResult<HttpOutcome>(
            [&](std::function<void(const HttpOutcome&)> done) { h.dio.fetch(QUrl(*address), &h.context, done); });
        ASSERT_TRUE(archive && archive->isReply());
        EXPECT_EQ(archive->reply->status, 200);
        // The archive is compared byte for byte, unlike the lesson list.
        EXPECT_EQ(archive->reply->body, fileBytes(kMediaFolder + u'/' + code + QStringLiteral(".zip")));
    }
    const auto unknown = awaitResult<ContentResponse>([&](std::function<void(const ContentResponse&)> done) {
        // DE is not one of the served languages; the server has to answer with a failure and not
        // leave the call open.
        h.api.fetchLessonListFromServer(QStringLiteral("DE"), &h.context, done);
    });
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->isSuccess());

    // The process is ended before its log is read, so that all it wrote is there. Waiting for the
    // end also checks that it obeys the request to stop.
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(busyMachineLimitMs));
    // One line per request, without bodies.
    EXPECT_TRUE(server.readAllStandardError().contains("GET /api/v2/dictionary/lessons 200"));
}

} // namespace
