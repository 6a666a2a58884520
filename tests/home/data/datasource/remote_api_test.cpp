/*
 * Runs the server calls against a loopback server and checks both sides: the request that goes out
 * and the result that comes back. A table gives each call's use case, expected request and success
 * check; one parameterised test walks it with a good answer, another with a set of failures.
 * Single tests cover what the table does not, such as a missing course language, the key order of
 * a body and a context destroyed before the answer. Profile edit has tests of its own because it
 * delivers another result type. Token and course language must be stored before a call is made.
 */
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/model/server_list_models.h"
#include "home/domain/usecase/server_usecases.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <string_view>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Answer = LoopbackServer::Answer;

// Text that does not parse, or that holds an array, gives an empty object rather than an error, so
// a typing slip in a test's JSON shows up only as a failed comparison.
QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Takes an array or an object at the top level, to match the type of a received request's parsed
// body. Malformed text ends up as an empty object here too.
QJsonValue value(const char* text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The fields set here all have different values, so a call that puts one of them under the wrong
// key fails its body comparison.
UserDetailsEntity asha()
{
    UserDetailsEntity user;
    user.userType = QStringLiteral("Teacher");
    user.name = QStringLiteral("Asha");
    user.mobile = QStringLiteral("9800000001");
    user.email = QStringLiteral("asha@example.org");
    user.gender = QStringLiteral("Female");
    user.password = QStringLiteral("4321");
    user.dob = QStringLiteral("05/03/2001");
    user.state = QStringLiteral("Maharashtra");
    user.latitude = QStringLiteral("18.5");
    user.longitude = QStringLiteral("73.8");
    return user;
}

using Invoke = std::function<void(ServerHarness&, RemoteApi::Done)>;

// One server call through its use case, the request it must send and what a 200 answer gives.
struct CallCase {
    const char* name;
    // Starts the call and hands it the callback. It is run by the success test and once per
    // failure, each time with a new harness, so it must keep no state between runs.
    Invoke invoke;
    const char* method;
    const char* path;
    const char* query; // as received, "" for none
    const char* locale; // nullptr: no Locale header
    // When true, the test also demands that no Accept header is sent. When false, Accept is
    // required, and a call with a body must still carry Content-Type beside it.
    bool contentTypeCall; // Content-Type instead of Accept
    const char* body; // expected JSON body; nullptr for none
    std::vector<std::pair<const char*, const char*>> extraHeaders;
    const char* answer; // the 200 body
    // Gets the harness as well as the response, so a case can also look at what the call stored or
    // at the requests the server received.
    std::function<void(const ServerHarness&, const QVariant& response)> checkSuccess;
    // Requests the call sends before its own, which is the last (the logout's progress upload).
    int requestsBefore = 0;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of CallCase. Without
// it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const CallCase& c, std::ostream* os)
{
    *os << c.name;
}

// The harness's own course language, which some calls send as their Locale.
const char* const courseLanguage = "EN_MR";

void expectWholeBody(const char* answer, const QVariant& response)
{
    // The type is checked first because toJsonObject gives an empty object for a variant of an
    // unrelated type, which would hide the real mistake. ASSERT leaves only this helper, so the
    // calling test carries on after a failure.
    ASSERT_EQ(response.metaType(), QMetaType::fromType<QJsonObject>());
    EXPECT_EQ(response.toJsonObject(), object(answer));
}

void expectPart(const char* part, const QVariant& response)
{
    ASSERT_EQ(response.metaType(), QMetaType::fromType<QJsonValue>());
    // QJsonDocument parses only an array or object at the top level, so a bare string such as
    // "tok-2" is wrapped in brackets and taken back out as element 0. This lets one helper compare
    // strings, lists and objects.
    EXPECT_EQ(response.value<QJsonValue>(), QJsonDocument::fromJson(QByteArray("[") + part + "]").array().at(0));
}

// In the cases below the repository and the use case are temporaries that end with the statement
// that makes the call. Work that runs after call() has returned must therefore not depend on them.
ServerRepository repo(ServerHarness& h)
{
    return ServerRepository(h.api);
}

const std::vector<CallCase>& callCases()
{
    // The table is built on the first call and then shared, so it is ready when the test suite
    // asks for its parameters, whatever the order in which globals are initialised.
    static const std::vector<CallCase> cases {
        {"login",
            [](ServerHarness& h, RemoteApi::Done done) {
                // The PIN comes before the username in this call, the reverse of their order in
                // the body. Swapping the two arguments compiles, since both are strings.
                LoginUserUsecase(repo(h)).call(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done);
            },
            "POST", "/api/v2/sessions/login", "", "MR", true,
            R"({"username":"asha","password":"4321","device_id":"test-device","notification_token":""})", {},
            R"({"data":{"token":"tok-new","user":{"id":7}}})",
            [](const ServerHarness& h, const QVariant& r) {
                expectWholeBody(R"({"data":{"token":"tok-new","user":{"id":7}}})", r);
                // The new token replaces tok-a in the secret store, while the request itself still
                // went out with tok-a, as the shared header check confirms.
                EXPECT_EQ(h.fake.secrets.read(LocalSfStorage::accessTokenKey), QStringLiteral("tok-new"));
                EXPECT_EQ(h.fake.preferences.getString(LocalSfStorage::fcmTokenKey), QString());
            }},
        {"sign-up",
            [](ServerHarness& h, RemoteApi::Done done) {
                // The entity says Teacher, yet the expected body carries Individual as user_type.
                // The username is the separate second argument and not a field of the entity.
                SignupUserUsecase(repo(h)).call(asha(), QStringLiteral("asha01"), &h.context, done);
            },
            "POST", "/api/v2/users", "", "MR", true,
            R"({"user":{"name":"Asha","mobile":"9800000001","email":"asha@example.org","gender":"Female",
                "password":"4321","dob":"05/03/2001","state":"Maharashtra","device_id":"test-device",
                "latitude":"18.5","longitude":"73.8","user_type":"Individual","username":"asha01"}})",
            {}, R"({"data":{"user":{"id":7,"name":"Asha","topics":["typing"]}}})",
            [](const ServerHarness& h, const QVariant& r) {
                // The response holds the parsed model and not JSON, so value<>() on any other type
                // would give a default model; the type check makes that visible.
                ASSERT_EQ(r.metaType(), QMetaType::fromType<FinalUserDetailsModel>());
                EXPECT_EQ(r.value<FinalUserDetailsModel>().id, 7);
                EXPECT_EQ(r.value<FinalUserDetailsModel>().topics, QStringList {QStringLiteral("typing")});
                EXPECT_FALSE(h.fake.preferences.contains(LocalSfStorage::userIdKey)) << "sign-up stores nothing";
            }},
        {"username check",
            [](ServerHarness& h, RemoteApi::Done done) {
                // Although this is a GET, the call sends a JSON body. Of the entity only name and
                // email go along, together with the username to be checked.
                UserNameCheckUsercase(repo(h)).call(asha(), QStringLiteral("asha"), &h.context, done);
            },
            "GET", "/api/v2/user/unique_username", "", "MR", false,
            R"({"user":{"name":"Asha","email":"asha@example.org","username":"asha"}})", {},
            R"({"data":{"suggestions":["asha1","asha_2"]}})",
            [](const ServerHarness&, const QVariant& r) { expectPart(R"(["asha1","asha_2"])", r); }},
        {"PIN change",
            [](ServerHarness& h, RemoteApi::Done done) {
                ChangePasswordUsecase(repo(h)).call(QStringLiteral("9876"), &h.context, done);
            },
            "PUT", "/api/v2/user/change_password", "", "MR", false, R"({"user":{"password":"9876"}})", {},
            R"({"message":"changed"})",
            [](const ServerHarness&, const QVariant& r) { expectWholeBody(R"({"message":"changed"})", r); }},
        {"forgot PIN",
            [](ServerHarness& h, RemoteApi::Done done) {
                ForgotPasswordUsecase(repo(h)).call(QStringLiteral("asha"), &h.context, done);
            },
            "POST", "/api/v2/sessions/forgot_password", "", "MR", true, R"({"username":"asha"})", {},
            R"({"message":"A new PIN was sent"})",
            [](const ServerHarness&, const QVariant& r) { expectPart(R"("A new PIN was sent")", r); }},
        {"token refresh",
            [](ServerHarness& h, RemoteApi::Done done) {
                // The push token travels twice, in a header and in the body, and both places are
                // checked.
                RefreshTokenUsecase(repo(h)).call(QStringLiteral("push-1"), &h.context, done);
            },
            "POST", "/api/v2/sessions/refresh", "", "MR", false, R"({"notification_token":"push-1"})",
            {{"notification_token", "push-1"}}, R"({"data":"tok-2"})",
            [](const ServerHarness& h, const QVariant& r) {
                // The response is the bare string under data. Storing it as the access token is
                // left to the caller, which is why tok-a is still there.
                expectPart(R"("tok-2")", r);
                EXPECT_EQ(h.fake.secrets.read(LocalSfStorage::accessTokenKey), QStringLiteral("tok-a"))
                    << "the call itself stores nothing";
            }},
        {"logout",
            [](ServerHarness& h, RemoteApi::Done done) { LogoutUserUsecase(repo(h)).call(&h.context, done); }, "DELETE",
            "/api/v2/sessions/destroy", "", "MR", false, nullptr, {}, R"({"message":"bye"})",
            [](const ServerHarness& h, const QVariant& r) {
                expectWholeBody(R"({"message":"bye"})", r);
                // The logout first uploads pending progress, even with no rows to send, and only
                // then sends its DELETE. The test sets an answer for the DELETE alone.
                const auto uploads = h.server.requestsTo(QStringLiteral("/api/v2/user_progress_trackings"));
                ASSERT_EQ(uploads.size(), 1);
                EXPECT_EQ(uploads.first().body, QByteArray(R"({"data":[]})")) << "no rows: an empty list";
            },
            1},
        {"notification page",
            [](ServerHarness& h, RemoteApi::Done done) {
                // The page number ends up in the query after a fixed page size of 10. The query is
                // compared as text, so the order of its two parts matters as well.
                FetchNotificationListUsecase(repo(h)).call(QStringLiteral("3"), &h.context, done);
            },
            "GET", "/api/v2/notifications", "per_page=10&page_no=3", "MR", false, nullptr, {},
            R"({"data":{"notifications":[],"total_count":0}})",
            [](const ServerHarness&, const QVariant& r) {
                expectWholeBody(R"({"data":{"notifications":[],"total_count":0}})", r);
            }},
        {"notification read",
            [](ServerHarness& h, RemoteApi::Done done) {
                // The id becomes part of the path, and neither query nor body is sent.
                MarkNotificationReadUsecase(repo(h)).call(QStringLiteral("12"), &h.context, done);
            },
            "PATCH", "/api/v2/notifications/12/mark_read", "", "MR", false, nullptr, {}, R"({"data":{}})",
            [](const ServerHarness&, const QVariant& r) { expectWholeBody(R"({"data":{}})", r); }},
        {"contact request page",
            [](ServerHarness& h, RemoteApi::Done done) {
                ContactDolmetStatusListUsecase(repo(h)).call(QStringLiteral("1"), &h.context, done);
            },
            "GET", "/api/v2/complaints", "per_page=10&page_no=1", "MR", false, nullptr, {},
            R"({"data":{"complaints":[]}})",
            [](const ServerHarness&, const QVariant& r) { expectWholeBody(R"({"data":{"complaints":[]}})", r); }},
        {"contact request details",
            [](ServerHarness& h, RemoteApi::Done done) {
                ContactDolmetDetailsCase(repo(h)).call(QStringLiteral("5"), &h.context, done);
            },
            "GET", "/api/v2/complaints/5", "", courseLanguage, false, nullptr, {},
            R"({"data":{"complaint":{"id":5,"title":"Audio","status":"pending"}}})",
            [](const ServerHarness&, const QVariant& r) {
                // This call also parses its answer into a model. Only the object under
                // data.complaint is read into it.
                ASSERT_EQ(r.metaType(), QMetaType::fromType<ContactDolmetDetailsModel>());
                EXPECT_EQ(r.value<ContactDolmetDetailsModel>().id, 5);
                EXPECT_EQ(r.value<ContactDolmetDetailsModel>().status, QStringLiteral("pending"));
            }},
        {"new contact request without a lesson",
            [](ServerHarness& h, RemoteApi::Done done) {
                // The arguments run lesson id, description, title. With "No sound" before "Audio
                // problem", the body has the second as its title and the first as its description.
                // An empty lesson id is still sent as a key with an empty string.
                ContactDolmetUsercase(repo(h)).call(
                    QString(""), QStringLiteral("No sound"), QStringLiteral("Audio problem"), &h.context, done);
            },
            "POST", "/api/v2/complaints", "", courseLanguage, false,
            R"({"complaint":{"title":"Audio problem","description":"No sound","lesson_id":""}})", {},
            R"({"data":{"id":9}})", [](const ServerHarness&, const QVariant& r) { expectPart(R"({"id":9})", r); }},
        {"contact request cancel",
            [](ServerHarness& h, RemoteApi::Done done) {
                ContactDolmetCancelCase(repo(h)).call(QStringLiteral("5"), &h.context, done);
            },
            "PATCH", "/api/v2/complaints/5/cancel", "", "MR", false, nullptr, {}, R"({"data":"cancelled"})",
            [](const ServerHarness&, const QVariant& r) { expectPart(R"("cancelled")", r); }},
        {"progress page",
            [](ServerHarness& h, RemoteApi::Done done) {
                // The same path serves three calls: a GET with a page, a GET with a lesson id
                // appended, and the POST that uploads rows. Method and path together tell them
                // apart.
                UserLessonProgressStatusListUsecase(repo(h)).call(QStringLiteral("2"), &h.context, done);
            },
            "GET", "/api/v2/user_progress_trackings", "per_page=10&page_no=2", courseLanguage, false, nullptr, {},
            R"({"data":{"user_progress_trackings":[]}})",
            [](const ServerHarness& h, const QVariant& r) {
                expectWholeBody(R"({"data":{"user_progress_trackings":[]}})", r);
                EXPECT_EQ(h.progress.deleteCalls, 0) << "viewing the server's list deletes nothing locally";
            }},
        {"progress attempts of a lesson",
            [](ServerHarness& h, RemoteApi::Done done) {
                UserLessonProgressDetailsUsecase(repo(h)).call(QStringLiteral("31"), &h.context, done);
            },
            "GET", "/api/v2/user_progress_trackings/31", "", courseLanguage, false, nullptr, {},
            R"({"data":{"user_progress_trackings":[]}})",
            [](const ServerHarness&, const QVariant& r) {
                expectWholeBody(R"({"data":{"user_progress_trackings":[]}})", r);
            }},
        {"master test certificate",
            [](ServerHarness& h, RemoteApi::Done done) { GetCertificateUsecase(repo(h)).call(true, &h.context, done); },
            "GET", "/api/v2/generate_certificate", "type=master", courseLanguage, false, nullptr, {},
            R"({"data":{"certificate_url":"https://cdn.example/c.pdf"}})",
            [](const ServerHarness&, const QVariant& r) {
                // The flag given to the use case affects only the query: true adds type=master,
                // while false, in the next case, sends no query at all.
                expectWholeBody(R"({"data":{"certificate_url":"https://cdn.example/c.pdf"}})", r);
            }},
        {"other test certificate",
            [](ServerHarness& h, RemoteApi::Done done) { GetCertificateUsecase(repo(h)).call(false, &h.context, done); },
            "GET", "/api/v2/generate_certificate", "", courseLanguage, false, nullptr, {}, R"({"data":{}})",
            [](const ServerHarness&, const QVariant& r) { expectWholeBody(R"({"data":{}})", r); }},
        {"progress upload",
            [](ServerHarness& h, RemoteApi::Done done) {
                // The row is turned into the server's own form: sublesson_id becomes
                // sub_lesson_id, the completion flag 1 becomes true, and the time is written as
                // 2024-03-05 14:07:09.000Z, with a space and milliseconds. No score is given here
                // and marks goes out as 0. The row's language is not part of the body.
                const QList<UserProgressTableData> rows {progressRow(QStringLiteral("3"), QStringLiteral("31"),
                    QStringLiteral("en_mr"), QStringLiteral("completed"), 1,
                    QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC), 32.5, 90.0)};
                SaveCurrentUserProgressOnServerUseCase(repo(h)).call(rows, &h.context, done);
            },
            "POST", "/api/v2/user_progress_trackings", "", courseLanguage, false,
            R"({"data":[{"lesson_id":"3","sub_lesson_id":"31","status":"completed","lesson_completed":true,
                "created_time":"2024-03-05 14:07:09.000Z","marks":0,"speed":32.5,"accuracy":90}]})",
            {}, R"({"message":"saved"})",
            [](const ServerHarness&, const QVariant& r) { expectWholeBody(R"({"message":"saved"})", r); }},
    };
    return cases;
}

// A signed-in learner with a course language.
void signIn(ServerHarness& h)
{
    h.fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("tok-a"));
    // Storing EN_MR here separates the calls that send the course language as Locale from those
    // that send MR: a call that picks the wrong one fails its header check.
    h.fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QString::fromLatin1(courseLanguage));
}

using ServerCallTest = ::testing::TestWithParam<CallCase>;

// Takes one table entry through a full round: sign in, set the answer, make the call, then compare
// the result and the last request received.
TEST_P(ServerCallTest, SendsItsRequestAndDeliversTheAnswer)
{
    const CallCase& c = GetParam();
    ServerHarness h;
    signIn(h);
    h.server.answer(QString::fromLatin1(c.method), QString::fromLatin1(c.path), Answer::json(object(c.answer)));

    const auto result = awaitResult<APIResponse>([&](auto done) { c.invoke(h, done); });
    ASSERT_TRUE(result.has_value());
    // The streamed text is evaluated only when the assertion fails, so failure() is not called on
    // a successful result.
    ASSERT_TRUE(result->isSuccess()) << result->failure().errorMessage.value_or(QString()).toStdString();
    c.checkSuccess(h, result->success().response);

    // The exact count also catches a repeated or extra request. For the logout it is 2, the upload
    // and the DELETE, and for the other calls it is 1.
    ASSERT_EQ(h.server.requests().size(), 1 + c.requestsBefore);
    const LoopbackServer::Request& r = h.server.requests().last();
    EXPECT_EQ(r.method, QLatin1String(c.method));
    EXPECT_EQ(r.path, QLatin1String(c.path));
    // The query is decoded before the comparison, so the table holds plain text rather than
    // percent escapes.
    EXPECT_EQ(r.query.query(QUrl::FullyDecoded), QLatin1String(c.query));
    // This holds for the logout too, although it forgets the stored token before its first
    // request: the token has to be read before it is removed.
    EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer tok-a"));
    EXPECT_EQ(r.header("Api-Key"), ServerSettings::defaultApiKey.toUtf8());
    if (c.locale)
        EXPECT_EQ(r.header("Locale"), QByteArray(c.locale));
    else
        EXPECT_TRUE(r.header("Locale").isEmpty());
    if (c.contentTypeCall) {
        EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
        EXPECT_TRUE(r.header("Accept").isEmpty());
    } else {
        EXPECT_EQ(r.header("Accept"), QByteArray("application/json"));
    }
    for (const auto& [name, expected] : c.extraHeaders) {
        EXPECT_TRUE(r.hasHeader(name)) << name;
        EXPECT_EQ(r.header(name), QByteArray(expected)) << name;
    }
    if (c.body) {
        // Parsed values are compared, so key order and white space do not count here, and 90.0
        // equals 90. A body whose exact bytes matter needs a test of its own, as the login has
        // below.
        EXPECT_EQ(r.json, value(c.body));
        EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
    } else {
        EXPECT_TRUE(r.body.isEmpty());
    }
}

// One way for a call to go wrong: arrange prepares the harness after sign-in, and expected is the
// message and code that the caller must receive.
struct FailureCase {
    const char* name;
    std::function<void(ServerHarness&)> arrange;
    APIFailedResponse expected;
};

// Tries the failures below on each call of the table, so a new table entry is covered without
// further code. The mapping must be the same for all of them, whichever result type the call has
// on success.
TEST_P(ServerCallTest, MapsEveryFailure)
{
    // The number in the expected result is not the server's status: answers with 201, 422 and 500
    // all come out as 400. A refused connection is the one case that gives 404.
    const std::vector<FailureCase> failures {
        {"201 with a text body",
            [](ServerHarness& h) {
                h.server.setFallback([](const auto&) {
                    Answer a;
                    // A 201 is a failure for these calls, even though HTTP counts it as success,
                    // and the plain body text becomes the message.
                    a.status = 201;
                    a.body = "created elsewhere";
                    a.contentType = "text/plain";
                    return a;
                });
            },
            {QStringLiteral("created elsewhere"), 400}},
        {"error status with a message",
            [](ServerHarness& h) {
                h.server.setFallback([](const auto&) { return Answer::json(object(R"({"message":"Not allowed"})"), 422); });
            },
            {QStringLiteral("Not allowed"), 400}},
        {"error status without a message",
            [](ServerHarness& h) {
                // The body has an error key but no message key, so the general text is used and
                // the server's x is not shown.
                h.server.setFallback([](const auto&) { return Answer::json(object(R"({"error":"x"})"), 500); });
            },
            {QStringLiteral("Something Went Wrong,Please try again"), 400}},
        {"200 that is not JSON",
            [](ServerHarness& h) {
                h.server.setFallback([](const auto&) {
                    Answer a;
                    // The status is left at its default, so what fails here is the parsing of the
                    // body, which has its own message.
                    a.body = "<html>";
                    a.contentType = "text/html";
                    return a;
                });
            },
            {QStringLiteral("Invalid Format"), 400}},
        {"refused connection", [](ServerHarness& h) { h.useRefusedServer(); },
            {QStringLiteral("Please connect to internet"), 404}},
        {"no answer within the transfer time-out",
            [](ServerHarness& h) { h.answerNothing(); },
            {QStringLiteral("Something Went Wrong,Please try again"), 400}},
    };
    for (const FailureCase& failure : failures) {
        SCOPED_TRACE(failure.name);
        // A new harness for each failure keeps tokens, answers and a refused address from reaching
        // the next round. The logout in particular removes its token, so signIn has to run again.
        ServerHarness fresh;
        signIn(fresh);
        // No answer is set for a single path, so the fallback serves both requests of a logout.
        // The failed upload must not add a second result or change the expected one.
        failure.arrange(fresh);
        const auto result = awaitResult<APIResponse>([&](auto done) { GetParam().invoke(fresh, done); });
        ASSERT_TRUE(result.has_value());
        ASSERT_FALSE(result->isSuccess());
        EXPECT_EQ(result->failure(), failure.expected)
            << result->failure().errorMessage.value_or(QStringLiteral("(none)")).toStdString();
        // A logout forgets the token before its first call, whatever the server answers.
        const bool ofLogout = std::string_view(GetParam().name) == "logout";
        EXPECT_EQ(fresh.fake.secrets.read(LocalSfStorage::accessTokenKey),
            ofLogout ? std::nullopt : std::optional<QString>(QStringLiteral("tok-a")))
            << "a failure stores nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCall, ServerCallTest, ::testing::ValuesIn(callCases()),
    [](const ::testing::TestParamInfo<CallCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "sign-up"
        // becomes sign_up. Names must remain distinct after the replacement.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(ServerCalls, WithoutACourseLanguageTheCourseLanguageCallsSendNoLocale)
{
    // signIn is left out on purpose, as it would store a course language.
    ServerHarness h;
    h.server.setFallback([](const auto&) { return Answer::json(object(R"({"data":{}})")); });
    awaitResult<APIResponse>([&](auto done) { h.api.fetchUserLessonProgressList(QStringLiteral("1"), &h.context, done); });
    awaitResult<APIResponse>(
        [&](auto done) { h.api.fetchLessonProgressAttemptsListFromServer(QStringLiteral("4"), &h.context, done); });
    ASSERT_EQ(h.server.requests().size(), 2);
    for (const auto& r : h.server.requests())
        EXPECT_TRUE(r.header("Locale").isEmpty()) << r.path.toStdString();
}

// The answer has a user but no data.token. The call still reports success, leaves tok-old in place
// and writes a line to the log, so a caller cannot tell from the result alone that no new token
// came.
TEST(ServerCalls, LoginWithoutATokenInTheAnswerStillSucceedsAndKeepsTheStoredToken)
{
    ServerHarness h;
    // The capture has to exist before the call, since the line is logged while the answer is
    // handled.
    LogCapture log;
    h.fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("tok-old"));
    h.server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/sessions/login"),
        Answer::json(object(R"({"data":{"user":{"id":7}}})")));
    const auto result = awaitResult<APIResponse>(
        [&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); });
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(h.fake.secrets.read(LocalSfStorage::accessTokenKey), QStringLiteral("tok-old"));
    EXPECT_EQ(h.fake.preferences.getString(LocalSfStorage::fcmTokenKey), QString(""));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Exception occur in loginUser: the answer holds no access token")));
}

// Compares the raw bytes, because a QJsonObject keeps its keys sorted and would start this body
// with device_id. Parsing the received body would hide that difference.
TEST(ServerCalls, LoginBodyKeepsItsKeyOrderAndSendsNullWithoutADeviceId)
{
    ServerHarness h;
    class NoDeviceId final : public DeviceId {
    public:
        // A null string stands for a device without an id and must be sent as JSON null. The key
        // itself stays in the body.
        QString deviceId() const override { return QString(); }
    };
    h.fake.platform.deviceId = std::make_unique<NoDeviceId>();
    h.server.setFallback([](const auto&) { return Answer::json(object(R"({"data":{"token":"t"}})")); });
    awaitResult<APIResponse>(
        [&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); });
    ASSERT_EQ(h.server.requests().size(), 1);
    EXPECT_EQ(h.server.requests().first().body,
        QByteArray(R"({"username":"asha","password":"4321","device_id":null,"notification_token":""})"));
}

TEST(ServerCalls, UsernameCheckWithoutSuggestionsCarriesItsData)
{
    ServerHarness h;
    // Two answers set for the same method and path are used up in order: the first request gets
    // the object without suggestions, the second the empty list.
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/user/unique_username"),
        Answer::json(object(R"({"data":{"available":true}})")));
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/user/unique_username"),
        Answer::json(object(R"({"data":{"suggestions":[]}})")));
    const auto first = awaitResult<APIResponse>(
        [&](auto done) { h.api.checkUserName(asha(), QStringLiteral("asha"), &h.context, done); });
    ASSERT_TRUE(first && first->isSuccess());
    // With no suggestions key the response is the whole data object. An empty suggestions list
    // does count as present, so the second call gives that list and not the object around it.
    expectPart(R"({"available":true})", first->success().response);
    const auto second = awaitResult<APIResponse>(
        [&](auto done) { h.api.checkUserName(asha(), QStringLiteral("asha"), &h.context, done); });
    ASSERT_TRUE(second && second->isSuccess());
    expectPart("[]", second->success().response);
}

TEST(ServerCalls, ContactRequestDetailsThatDoNotParseFailWithTheModelsMessage)
{
    ServerHarness h;
    // The id is a string where the model needs an integer. The server answered properly, so the
    // message comes from the model's parsing and reaches the caller with the prefix "Exception: ".
    h.server.setFallback([](const auto&) { return Answer::json(object(R"({"data":{"complaint":{"id":"five"}}})")); });
    const auto result = awaitResult<APIResponse>(
        [&](auto done) { h.api.fetchComplaintDetails(QStringLiteral("5"), &h.context, done); });
    ASSERT_TRUE(result && !result->isSuccess());
    EXPECT_EQ(result->failure().errorMessage, QStringLiteral("Exception: The value of \"id\" is not an integer"));

    // This replaces the earlier fallback, so the second request on the same harness gets data
    // without a complaint object and fails on that key instead.
    h.server.setFallback([](const auto&) { return Answer::json(object(R"({"data":{}})")); });
    const auto missing = awaitResult<APIResponse>(
        [&](auto done) { h.api.fetchComplaintDetails(QStringLiteral("5"), &h.context, done); });
    ASSERT_TRUE(missing && !missing->isSuccess());
    EXPECT_EQ(missing->failure().errorMessage, QStringLiteral("Exception: The value of \"complaint\" is not an object"));
}

// A contact request or a cancellation answered 200 was taken, whatever the body carries besides:
// the caller only asks whether it succeeded.
TEST(ServerCalls, AContactRequestOrCancellationAnsweredTwoHundredIsASuccessWithOrWithoutData)
{
    struct Case {
        const char* name;
        std::function<void(ServerHarness&, RemoteApi::Done)> call;
        const char* answer;
    };
    const auto send = [](ServerHarness& h, RemoteApi::Done done) {
        // Here the lesson id is a null string, where the table's case passes an empty one; both
        // must be accepted.
        h.api.postComplaintData(QString(), QStringLiteral("No sound"), QStringLiteral("Audio problem"), &h.context, done);
    };
    const auto cancel = [](ServerHarness& h, RemoteApi::Done done) {
        h.api.cancelComplaint(QStringLiteral("5"), &h.context, done);
    };
    const Case cases[] = {
        {"a new request without data", send, R"({"message":"Request created"})"},
        {"a new request with null data", send, R"({"data":null})"},
        {"an empty body for a new request", send, R"({})"},
        {"a cancellation without data", cancel, R"({"message":"Request cancelled"})"},
        {"a cancellation with null data", cancel, R"({"data":null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerHarness h;
        // The answer lambda keeps a reference to the case. That is sound because the harness is
        // declared inside the loop body and is destroyed before the loop moves to the next case.
        h.server.setFallback([&c](const auto&) { return Answer::json(object(c.answer)); });
        const auto result = awaitResult<APIResponse>([&](auto done) { c.call(h, done); });
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->isSuccess()) << result->failure().errorMessage.value_or(QString()).toStdString();
        // One request only: a body without data must not lead to a second attempt, which could
        // file the same contact request twice.
        EXPECT_EQ(h.server.requests().size(), 1);
    }
}

TEST(ServerCalls, ACallWhoseContextIsGoneDeliversNothing)
{
    ServerHarness h;
    h.server.setFallback([](const auto&) { return Answer::json(object(R"({"data":{}})")); });
    auto owner = std::make_unique<QObject>();
    // The callback writes to this variable by reference, so it must outlive the call; it is
    // therefore a local of the whole test.
    bool delivered = false;
    h.api.fetchNotificationList(QStringLiteral("1"), owner.get(), [&](const APIResponse&) { delivered = true; });
    // The context is destroyed right after the call has started and before the answer is handled.
    // Only delivery depends on it: the request is still sent, as the wait on the next line shows.
    owner.reset();
    ASSERT_TRUE(h.server.waitForRequests(1));
    // A second call on a live context finishes after the first; by then the first has been dropped.
    const auto later = awaitResult<APIResponse>(
        [&](auto done) { h.api.fetchNotificationList(QStringLiteral("2"), &h.context, done); });
    ASSERT_TRUE(later && later->isSuccess());
    EXPECT_FALSE(delivered);
}

// ---- profile edit, with its own results ----

struct EditCase {
    const char* name;
    std::function<void(ServerHarness&)> arrange;
    bool success;
    QString message;
};

// Follows a successful edit from the request to the stored record. On success the message carries
// the user's id as text, here 42, and is not meant as a sentence to show.
TEST(ProfileEdit, SendsItsRequestAndStoresTheNewUserRecord)
{
    ServerHarness h;
    h.fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("tok-a"));
    h.server.answer(QStringLiteral("PUT"), QStringLiteral("/api/v2/user"),
        Answer::json(object(R"({"data":{"user":{"id":42,"name":"Asha P","pin":"4321","topics":[]}}})")));
    const auto result = awaitResult<EditProfileAPIResultModel>(
        [&](auto done) { EditUserOnServerUseCase(ServerRepository(h.api)).call(asha(), &h.context, done); });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->success);
    EXPECT_EQ(result->message, QStringLiteral("42"));
    // The record from the answer is saved as part of the call, so it can be read back here without
    // the caller having stored anything.
    const auto stored = LocalSfStorage().getUserObject();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value(QLatin1String("name")).toString(), QStringLiteral("Asha P"));
    // The answer's user object contains a pin, which must be removed before the record is saved.
    // The name check above shows that the rest of the record was kept.
    EXPECT_FALSE(stored->contains(QLatin1String("pin")));

    ASSERT_EQ(h.server.requests().size(), 1);
    const auto& r = h.server.requests().first();
    EXPECT_EQ(r.method, QStringLiteral("PUT"));
    // No course language is stored in this test, and HI is sent nevertheless, unlike the progress
    // calls, which then send no Locale.
    EXPECT_EQ(r.header("Locale"), QByteArray("HI"));
    EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
    EXPECT_EQ(r.header("Api-Key"), ServerSettings::defaultApiKey.toUtf8());
    // The entity also has an email, a password and a user type. They are absent from the expected
    // body, so an edit does not send them.
    EXPECT_EQ(r.json,
        value(R"({"user":{"name":"Asha","mobile":"9800000001","dob":"05/03/2001","gender":"Female",
            "state":"Maharashtra","latitude":"18.5","longitude":"73.8"}})"));
}

// Profile edit words its failures differently from the other calls. A 204 is named with its
// status, while an error status gives the general text and drops the server's own message. A 200
// without a user record also fails, as there is nothing to store.
TEST(ProfileEdit, GivesItsOwnMessageForEveryFailure)
{
    // Shared by most of the cases, among them the refused connection. Only an unknown host is
    // reported as having no internet connection; for that case the address ends in .invalid, a
    // name reserved so that it never resolves.
    const QString failed = QStringLiteral("Something went wrong, error occurred while updating user on the server.");
    const std::vector<EditCase> cases {
        {"204",
            [](ServerHarness& h) {
                h.server.setFallback([](const auto&) {
                    Answer a;
                    a.status = 204;
                    return a;
                });
            },
            false, QStringLiteral("Something went wrong, received response with status code 204.")},
        {"error status", [](ServerHarness& h) {
             h.server.setFallback([](const auto&) { return Answer::json(object(R"({"message":"no"})"), 500); });
         }, false, failed},
        {"200 without a user record",
            [](ServerHarness& h) { h.server.setFallback([](const auto&) { return Answer::json(object(R"({"data":{}})")); }); },
            false, failed},
        {"refused connection", [](ServerHarness& h) { h.useRefusedServer(); }, false, failed},
        {"host not found",
            [](ServerHarness&) { ServerSettings::setBaseUrlOverride(QUrl(QStringLiteral("https://korumbela.invalid"))); },
            false, QStringLiteral("No internet connection.")},
        {"no answer", [](ServerHarness& h) { h.answerNothing(); }, false,
            failed},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case and before arrange runs, since arrange may replace the server
        // address that the harness has set up.
        ServerHarness h;
        c.arrange(h);
        const auto result = awaitResult<EditProfileAPIResultModel>(
            [&](auto done) { h.api.editUserOnServer(asha(), &h.context, done); });
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->success, c.success);
        EXPECT_EQ(result->message, c.message);
        // No failure may leave a user record behind, not even the 200 whose data object is empty.
        EXPECT_FALSE(h.fake.preferences.contains(LocalSfStorage::userObjectKey));
    }
}

} // namespace
