// The local content server's contact requests, through the program's own server calls.

#include "content_server/sample_content_server.h"

#include "home/data/datasource/local_sf_storage.h"
#include "home/data/model/server_list_models.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

// Adjacent string literals are joined at compile time, so the build must define this macro as a
// quoted string.
const QString kCourseFolder = QStringLiteral(KORUMBELA_FIXTURES_DIR "/sample_course");
const QString kMediaFolder = QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR);

// Each test gets its own harness and content server, so accounts and requests from one test are
// not there in the next. The helpers make a call, wait for its callback and hand back a plain
// value, so a test reads as a sequence of steps.
class SampleContentServerComplaintsTest : public ::testing::Test {
protected:
    ServerHarness h;
    // Built on the harness's server, so it must stay declared after it: members are constructed in
    // this order and destroyed in reverse.
    SampleContentServer content {h.server, {kCourseFolder, kMediaFolder}};

    // Turns a callback call into a returned value. A call that is never answered throws, which
    // ends the test as failed instead of dereferencing an empty result.
    APIResponse call(const std::function<void(RemoteApi::Done)>& start)
    {
        const auto result = awaitResult<APIResponse>([&](std::function<void(const APIResponse&)> done) { start(done); });
        if (!result)
            throw std::runtime_error("no answer");
        return *result;
    }
    // Signs the learner up and in; the calls that follow are theirs.
    void signIn(const QString& name)
    {
        UserDetailsEntity user;
        user.name = name;
        user.password = QStringLiteral("4321");
        user.dob = QStringLiteral("5/6/2001");
        // The answer is dropped here because the login below fails if the learner does not exist.
        call([&](auto done) { h.api.signupUser(user, name.toLower(), &h.context, done); });
        // A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
        ASSERT_TRUE(call([&](auto done) { h.api.loginUser(QStringLiteral("4321"), name.toLower(), &h.context, done); }).isSuccess());
        // The test of the kept request expects this code back as its language.
        LocalSfStorage(h.fake.preferences, h.fake.secrets).changeCourseLanguage(QStringLiteral("MR"));
    }
    // Takes the title before the description, while postComplaintData takes the description first;
    // keep the swap when changing either.
    APIResponse send(const QString& lessonId, const QString& title, const QString& description = QStringLiteral("It stops"))
    {
        return call([&](auto done) { h.api.postComplaintData(lessonId, description, title, &h.context, done); });
    }
    // Throws on a failed call because gtest's ASSERT macros cannot be used in a function that
    // returns a value. A test that expects the list to be refused has to make the call itself.
    ContactDolmetStatusListModel page(int number)
    {
        const APIResponse answer = call([&](auto done) { h.api.fetchComplaintList(QString::number(number), &h.context, done); });
        if (!answer.isSuccess())
            throw std::runtime_error("the list failed");
        return ContactDolmetStatusListModel::fromJson(
            answer.success().response.toJsonObject().value(QStringLiteral("data")).toObject());
    }
    // A refusal comes back as nullopt, so a test can tell a request the learner may not see from
    // one that is there.
    std::optional<ContactDolmetDetailsModel> details(qint64 id)
    {
        const APIResponse answer = call([&](auto done) { h.api.fetchComplaintDetails(QString::number(id), &h.context, done); });
        if (!answer.isSuccess())
            return std::nullopt;
        return answer.success().response.value<ContactDolmetDetailsModel>();
    }
    bool cancel(qint64 id)
    {
        return call([&](auto done) { h.api.cancelComplaint(QString::number(id), &h.context, done); }).isSuccess();
    }
};

TEST_F(SampleContentServerComplaintsTest, ARequestIsKeptPendingWithItsLessonsNameAndListedNewestFirst)
{
    signIn(QStringLiteral("Asha"));
    // A learner without requests gets a successful, empty list, not a failure.
    EXPECT_EQ(page(1).totalCount, 0);
    ASSERT_TRUE(send(QStringLiteral("1001"), QStringLiteral("Lesson related issue")).isSuccess());
    // The double blank in the title and the leading blanks in the description must survive,
    // because the checks below compare both texts exactly.
    ASSERT_TRUE(send(QString(), QStringLiteral("App  related issue"), QStringLiteral("  starts with blanks")).isSuccess());

    const auto list = page(1);
    EXPECT_EQ(list.totalCount, 2);
    ASSERT_EQ(list.complaints.size(), 2);
    // Sent second, listed first.
    const ContactDolmetDetailsModel& app = list.complaints.at(0);
    const ContactDolmetDetailsModel& lesson = list.complaints.at(1);
    EXPECT_EQ(app.title, QStringLiteral("App  related issue"));
    EXPECT_EQ(app.description, QStringLiteral("  starts with blanks"));
    EXPECT_EQ(app.lessonName, QString()) << "no lesson asked for";
    // Only the id 1001 was sent; the server finds the name in the sample course.
    EXPECT_EQ(lesson.lessonName, QString::fromUtf8("घरची ओळ: उजवा हात"));
    EXPECT_EQ(lesson.languageCode, QStringLiteral("MR"));
    for (const ContactDolmetDetailsModel& request : list.complaints) {
        SCOPED_TRACE(request.id);
        // The id with an R in front: id 7 gives R7.
        EXPECT_EQ(request.uniqueId, QStringLiteral("R%1").arg(request.id));
        EXPECT_EQ(request.status, QStringLiteral("pending"));
        // Both times are compared as instants, and a minute either way allows for a slow machine.
        EXPECT_LT(qAbs(request.createdAt.secsTo(QDateTime::currentDateTimeUtc())), 60);
    }
    EXPECT_NE(app.id, lesson.id);

    const auto one = details(lesson.id);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->uniqueId, lesson.uniqueId);
    EXPECT_EQ(one->title, QStringLiteral("Lesson related issue"));
}

TEST_F(SampleContentServerComplaintsTest, ARequestWithoutAReasonOrADescriptionIsRefused)
{
    signIn(QStringLiteral("Asha"));
    EXPECT_FALSE(send(QString(), QString()).isSuccess());
    // Three blanks count as no description, although blanks before real text are kept.
    EXPECT_FALSE(send(QString(), QStringLiteral("App  related issue"), QStringLiteral("   ")).isSuccess());
    // A refused request must leave nothing behind in the list.
    EXPECT_EQ(page(1).totalCount, 0);
}

TEST_F(SampleContentServerComplaintsTest, TheListComesTenAPage)
{
    signIn(QStringLiteral("Asha"));
    // Eleven is one more than a page holds: page 1 gets Issue 10 down to Issue 1, and Issue 0 is
    // left for page 2.
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(send(QString(), QStringLiteral("App  related issue"), QStringLiteral("Issue %1").arg(i)).isSuccess());
    const auto first = page(1);
    EXPECT_EQ(first.totalCount, 11);
    EXPECT_EQ(first.complaints.size(), 10);
    const auto second = page(2);
    ASSERT_EQ(second.complaints.size(), 1);
    EXPECT_EQ(second.complaints.at(0).description, QStringLiteral("Issue 0")) << "the oldest last";
}

TEST_F(SampleContentServerComplaintsTest, OnlyAPendingRequestIsCancelledAndOnlyByItsLearner)
{
    signIn(QStringLiteral("Asha"));
    ASSERT_TRUE(send(QString(), QStringLiteral("App  related issue")).isSuccess());
    // The list is the only place this test learns the id from, so it is read while Asha is still
    // signed in.
    const qint64 ashas = page(1).complaints.at(0).id;

    // Another learner neither sees nor cancels it.
    signIn(QStringLiteral("Ravi"));
    EXPECT_EQ(page(1).totalCount, 0);
    EXPECT_FALSE(details(ashas));
    EXPECT_FALSE(cancel(ashas));
    ASSERT_TRUE(send(QString(), QStringLiteral("Certificate related issue")).isSuccess());
    const qint64 ravis = page(1).complaints.at(0).id;
    // Ids are not reused between learners, so the refusal of Ravi's id to Asha below is about
    // ownership and not about a missing number.
    EXPECT_NE(ravis, ashas);

    // Asha already has an account, so a login is enough to make the following calls hers again.
    ASSERT_TRUE(call([&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); }).isSuccess());
    EXPECT_EQ(details(ashas)->status, QStringLiteral("pending")) << "untouched by the other learner";
    EXPECT_FALSE(details(ravis));
    EXPECT_TRUE(cancel(ashas));
    EXPECT_EQ(details(ashas)->status, QStringLiteral("cancelled"));
    // Cancelling changes the status but keeps the request in the list.
    EXPECT_EQ(page(1).complaints.at(0).status, QStringLiteral("cancelled"));
    EXPECT_FALSE(cancel(ashas)) << "already cancelled";
    // An id that belongs to no request is refused in the same way.
    EXPECT_FALSE(cancel(999));
}

TEST_F(SampleContentServerComplaintsTest, WithoutASessionThereAreNoRequests)
{
    EXPECT_FALSE(send(QString(), QStringLiteral("App  related issue")).isSuccess());
    // Called directly because page() would throw on the failure expected here.
    EXPECT_FALSE(call([&](auto done) { h.api.fetchComplaintList(QStringLiteral("1"), &h.context, done); }).isSuccess());
}

} // namespace
