/*
 * Answers the program's calls from the course files on disk and from accounts, progress,
 * notifications and complaints held in memory, which are gone when the process ends. The
 * constructor scans the course folder and registers a handler for each fixed path; paths that
 * carry an id are matched in the fallback. Signing in hands out a token, and the handlers for a
 * learner's own data turn the request's token back into an account with accountOf, answering 410
 * when there is none. The records are lists of JSON objects kept by account id, so they can be
 * sent almost as they are stored. The delays and failures set from outside are applied around the
 * finished answers.
 */
#include "content_server/sample_content_server.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace {

using Answer = LoopbackServer::Answer;

// The patterns in the constructor's fallback spell this prefix out again, so the two have to be
// changed together.
const QString apiRoot = QStringLiteral("/api/v2");

// The body is an object with the one key "message". It serves for errors and also for successes
// that have no data to give back.
Answer message(const QString& text, int status)
{
    return Answer::json(QJsonObject {{QStringLiteral("message"), text}}, status);
}

Answer notOffered()
{
    return message(QStringLiteral("This is not offered by the local content server"), 404);
}

// A missing key or a value of another kind gives an empty object, so lookups can be chained
// without checks between them.
QJsonObject objectAt(const QJsonValue& value, const QString& key)
{
    return value.toObject().value(key).toObject();
}

// A value that is not a string, such as a number, gives the empty text here, just as a missing one
// does.
QString textAt(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString().trimmed();
}

// A value of an account form: the program sends every field inside "user"; a field beside it
// is taken too.
QJsonValue formValue(const QJsonValue& body, const QString& key)
{
    const QJsonValue inside = objectAt(body, QStringLiteral("user")).value(key);
    // Only a missing key falls back to the outer object. A field that is present inside "user"
    // wins even when it is null or empty, so an emptied field is not filled from beside it.
    return inside.isUndefined() ? body.toObject().value(key) : inside;
}

QString formText(const QJsonValue& body, const QString& key)
{
    return formValue(body, key).toString().trimmed();
}

// The sign-up form sends the date of birth as day/month/year ("05/Jun/2001"); the record carries
// a date-time.
QJsonValue dateOfBirth(const QString& text)
{
    // Both "5/Jun/2001" and "5/6/2001" give 2001-06-05T00:00:00.000Z; the day comes first in
    // either form. UTC keeps the date from shifting with the computer's time zone.
    for (const QString& format : {QStringLiteral("d/MMM/yyyy"), QStringLiteral("d/M/yyyy")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date.startOfDay(Qt::UTC).toString(Qt::ISODateWithMs);
    }
    // Text in neither form, the empty text included, becomes null and does not make the sign-up
    // fail.
    return QJsonValue::Null;
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

// The languages are gathered before the routes are added, because addContentRoutes makes one media
// route for each of them. The handlers keep `this` and the server keeps a reference to http, so
// http must outlive this object and must not dispatch requests after it is gone.
SampleContentServer::SampleContentServer(LoopbackServer& http, Folders folders)
    : http_(http)
    , folders_(std::move(folders))
{
    const QDir course(folders_.course);
    for (const QString& code : course.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile lessons(course.filePath(code + QStringLiteral("/lessons.json")));
        // A folder without a readable lessons.json does not count as a course language.
        if (!lessons.open(QIODevice::ReadOnly))
            continue;
        // Codes are kept in upper case, the form in which courseLanguageOf gives the code of a
        // request.
        courseLanguages_ << code.toUpper();
        // The progress list names each lesson as the course does.
        const QJsonArray list = QJsonDocument::fromJson(lessons.readAll()).object().value(QStringLiteral("lessons")).toArray();
        for (const QJsonValue& lesson : list)
            lessonNames_[code.toUpper()].insert(lesson[QStringLiteral("id")].toInteger(),
                {lesson[QStringLiteral("number")].toInteger(), lesson[QStringLiteral("name")].toString()});
    }

    addAccountRoutes();
    addContentRoutes();
    addProgressRoutes();
    addCertificateRoutes();
    addComplaintRoutes();
    // The calls whose path carries an id.
    http_.setFallback([this](const Request& r) {
        // The patterns are tied to both ends of the path, so "/api/v2/complaints/7/cancel" is not
        // taken for the details of complaint 7. A PATCH to it reaches cancelComplaint with id 7.
        static const QRegularExpression attempts(QStringLiteral("^/api/v2/user_progress_trackings/(\\d+)$"));
        static const QRegularExpression markRead(QStringLiteral("^/api/v2/notifications/(\\d+)/mark_read$"));
        static const QRegularExpression complaint(QStringLiteral("^/api/v2/complaints/(\\d+)$"));
        static const QRegularExpression cancel(QStringLiteral("^/api/v2/complaints/(\\d+)/cancel$"));
        // The method is part of each condition: a known path with another method falls through to
        // the 404 at the end.
        if (const auto match = attempts.match(r.path); match.hasMatch() && r.method == QLatin1String("GET"))
            return attemptsOf(r, match.captured(1).toLongLong());
        if (const auto match = markRead.match(r.path); match.hasMatch() && r.method == QLatin1String("PATCH"))
            return markNotificationRead(r, match.captured(1).toLongLong());
        if (const auto match = complaint.match(r.path); match.hasMatch() && r.method == QLatin1String("GET"))
            return complaintDetails(r, match.captured(1).toLongLong());
        if (const auto match = cancel.match(r.path); match.hasMatch() && r.method == QLatin1String("PATCH"))
            return cancelComplaint(r, match.captured(1).toLongLong());
        return notOffered();
    });
}

// Holds back a finished answer by slowListsMs_. The handler has already run when this is called,
// so a change made during the wait does not show in the answer.
SampleContentServer::Answer SampleContentServer::late(Answer answer)
{
    if (slowListsMs_ <= 0)
        return answer;
    // The timer can fire only once control is back in the event loop, so the held answer has been
    // returned by then. With http_ as its context, the timer is dropped if http_ is destroyed
    // first.
    QTimer::singleShot(slowListsMs_, &http_, [http = &http_] { http->releaseHeld(); });
    return Answer::held(std::move(answer));
}

// Of the account routes only the list of notifications goes through late(); signing in and out is
// answered at once.
void SampleContentServer::addAccountRoutes()
{
    http_.respond(QStringLiteral("POST"), apiRoot + QStringLiteral("/users"), [this](const Request& r) { return signUp(r); });
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/user/unique_username"),
        [this](const Request& r) { return checkUsername(r); });
    http_.respond(QStringLiteral("POST"), apiRoot + QStringLiteral("/sessions/login"), [this](const Request& r) { return logIn(r); });
    http_.respond(QStringLiteral("POST"), apiRoot + QStringLiteral("/sessions/refresh"), [this](const Request& r) { return refresh(r); });
    http_.respond(QStringLiteral("DELETE"), apiRoot + QStringLiteral("/sessions/destroy"), [this](const Request& r) { return logOut(r); });
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/notifications"),
        [this](const Request& r) { return late(notificationPage(r)); });
}

void SampleContentServer::addComplaintRoutes()
{
    http_.respond(QStringLiteral("POST"), apiRoot + QStringLiteral("/complaints"), [this](const Request& r) { return createComplaint(r); });
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/complaints"), [this](const Request& r) { return late(complaintPage(r)); });
}

// The lessons can be made to fail or to wait and the archives to arrive in halves, while the other
// course file and the archive address are answered directly.
void SampleContentServer::addContentRoutes()
{
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/dictionary/lessons"),
        [this](const Request& r) {
            // Failures are counted down before the request is looked at, so a request for an
            // unknown language uses one up too. With a count of 2 the first two requests get 500
            // and the third gets the lessons.
            if (lessonFailures_ > 0) {
                --lessonFailures_;
                return message(QStringLiteral("The lessons are not available now"), 500);
            }
            return heldFor(courseFile(r, QStringLiteral("lessons.json")), lessonHoldMs_);
        });
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/dictionary/other_master"),
        [this](const Request& r) { return courseFile(r, QStringLiteral("other_master.json")); });
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/generate_zip_content"),
        [this](const Request& r) { return archiveAddress(r); });
    // One exact path per language found at the start. A missing archive does not prevent the
    // route: the file is opened at each request, so an archive made later is served without a
    // restart.
    for (const QString& code : courseLanguages_) {
        const QString path = QDir(folders_.media).filePath(code + QStringLiteral(".zip"));
        // path is captured by value because it ends with this turn of the loop, long before the
        // handler runs.
        http_.respond(QStringLiteral("GET"), QStringLiteral("/media/") + code + QStringLiteral(".zip"), [this, path](const Request&) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return message(QStringLiteral("The media archive has not been made"), 404);
            Answer answer;
            answer.body = file.readAll();
            answer.contentType = "application/zip";
            // The place of the pause, in bytes from the start: 500 for an archive of 1001 bytes,
            // which leaves 501 for the second part.
            answer.pauseAt = {answer.body.size() / 2};
            return heldFor(answer, mediaHoldMs_);
        });
    }
}

// Holds back an answer and sets one timer for each of its parts; a body with n pauses has n + 1
// parts. Without a delay the pauses are removed as well, since no timer would release the rest of
// the body.
SampleContentServer::Answer SampleContentServer::heldFor(Answer answer, int ms)
{
    if (ms <= 0) {
        answer.pauseAt.clear();
        return answer;
    }
    // With 200 ms and one pause the releases come at 200 and 400 ms. An answer without pauses,
    // such as the lessons, gets a single release at 200 ms.
    for (qsizetype part = 0; part <= answer.pauseAt.size(); ++part)
        QTimer::singleShot(ms * int(part + 1), &http_, [http = &http_] { http->releaseHeld(); });
    return Answer::held(std::move(answer));
}

void SampleContentServer::addProgressRoutes()
{
    http_.respond(QStringLiteral("POST"), apiRoot + QStringLiteral("/user_progress_trackings"),
        [this](const Request& r) { return saveProgress(r); });
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/user_progress_trackings"),
        [this](const Request& r) { return late(progressPage(r)); });
}

// The file itself lies outside the API prefix, at the address that certificateAddress hands out.
void SampleContentServer::addCertificateRoutes()
{
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/generate_certificate"),
        [this](const Request& r) { return certificateAddress(r); });
    http_.respond(QStringLiteral("GET"), QStringLiteral("/certificate.pdf"), [this](const Request& r) { return certificateFile(r); });
}

// Creates the account and returns its user record, but no token: the program still has to call
// logIn. A missing field or a taken name is answered with 422 before anything is stored.
SampleContentServer::Answer SampleContentServer::signUp(const Request& request)
{
    const QJsonValue& form = request.json;
    const QString username = formText(form, QStringLiteral("username"));
    // The PIN is not trimmed, and logIn compares it untrimmed as well, so spaces count. A PIN sent
    // as a JSON number reads as empty and is refused.
    const QString pin = formValue(form, QStringLiteral("password")).toString();
    const QString name = formText(form, QStringLiteral("name"));
    if (username.isEmpty() || pin.isEmpty() || name.isEmpty())
        return message(QStringLiteral("Name, username and PIN are required"), 422);
    // Accounts are keyed by the lower-case name, so "Anna" and "anna" are the same learner. The
    // spelling typed at sign-up is kept in the record.
    if (accounts_.count(username.toLower()))
        return message(QStringLiteral("Username has already been taken"), 422);

    Account account;
    account.id = nextAccountId_++;
    account.username = username;
    account.pin = pin;
    const QString now = nowText();
    // This object is what sign-up and login send to the program, so the PIN stays out of it and is
    // kept in account.pin alone.
    account.user = QJsonObject {
        {QStringLiteral("id"), account.id},
        {QStringLiteral("name"), name},
        {QStringLiteral("email"), formText(form, QStringLiteral("email"))},
        {QStringLiteral("mobile"), formText(form, QStringLiteral("mobile"))},
        {QStringLiteral("created_at"), now},
        {QStringLiteral("updated_at"), now},
        {QStringLiteral("device_id"), formValue(form, QStringLiteral("device_id")).toString()},
        {QStringLiteral("pin"), QJsonValue::Null}, // never given back
        {QStringLiteral("gender"), formText(form, QStringLiteral("gender"))},
        {QStringLiteral("latitude"), formValue(form, QStringLiteral("latitude"))},
        {QStringLiteral("longitude"), formValue(form, QStringLiteral("longitude"))},
        {QStringLiteral("user_type"), QStringLiteral("Individual")},
        {QStringLiteral("dob"), dateOfBirth(formText(form, QStringLiteral("dob")))},
        {QStringLiteral("state"), formText(form, QStringLiteral("state"))},
        {QStringLiteral("username"), username},
        {QStringLiteral("topics"), QJsonArray()},
        {QStringLiteral("lesson_locking_flag"), false},
        {QStringLiteral("role_id"), 2},
        {QStringLiteral("language_id"), 1},
    };
    notify(account.id, QStringLiteral("Welcome"), QStringLiteral("Welcome, ") + name + QStringLiteral(". Your progress will be listed here."));
    // The copy has to be taken before the next line moves account into the map.
    const QJsonObject user = account.user;
    accounts_.emplace(username.toLower(), std::move(account));
    return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("user"), user}}}});
}

// The form is read from the body of the request although this is a GET. An empty list of
// suggestions means that the name is free.
SampleContentServer::Answer SampleContentServer::checkUsername(const Request& request) const
{
    const QString username = formText(request.json, QStringLiteral("username"));
    if (username.isEmpty())
        return message(QStringLiteral("A username is required"), 422);
    QJsonArray suggestions;
    for (const QString& suggestion : usernameSuggestions(username))
        suggestions.append(suggestion);
    return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("suggestions"), suggestions}}}});
}

// Returns nothing for a free name, otherwise three free ones made by adding numbers. With "anna"
// and "anna1" taken the result is anna2, anna3 and anna4.
QStringList SampleContentServer::usernameSuggestions(const QString& username) const
{
    if (!accounts_.count(username.toLower()))
        return {};
    QStringList free;
    // The loop ends because the accounts are finite in number, so free candidates are reached
    // sooner or later.
    for (int n = 1; free.size() < 3; ++n) {
        const QString candidate = username + QString::number(n);
        if (!accounts_.count(candidate.toLower()))
            free << candidate;
    }
    return free;
}

// Unlike the sign-up form, the fields are read from the top of the body. Each login adds a token
// and leaves earlier ones valid, so a learner can be signed in several times at once.
SampleContentServer::Answer SampleContentServer::logIn(const Request& request)
{
    const QJsonObject body = request.json.toObject();
    const auto found = accounts_.find(textAt(body, QStringLiteral("username")).toLower());
    // An unknown name and a wrong PIN get the same answer. The name is tested first because there
    // is no record to compare with when it is not found.
    if (found == accounts_.end() || found->second.pin != body.value(QStringLiteral("password")).toString())
        return message(QStringLiteral("Invalid username or PIN"), 422);
    const QString token = newToken(found->second.id);
    return Answer::json(QJsonObject {{QStringLiteral("data"),
        QJsonObject {{QStringLiteral("token"), token}, {QStringLiteral("user"), found->second.user}}}});
}

// Exchanges the token of the request for a new one, which is sent as plain text directly under
// "data". The old token stops working at once.
SampleContentServer::Answer SampleContentServer::refresh(const Request& request)
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    // Skips the 7 characters of "Bearer ", whose presence accountOf has already checked. The
    // lookup must come before this removal, or the token would no longer lead to an account.
    tokens_.remove(QString::fromUtf8(request.header("Authorization")).mid(7));
    return Answer::json(QJsonObject {{QStringLiteral("data"), newToken(account->id)}});
}

SampleContentServer::Answer SampleContentServer::logOut(const Request& request)
{
    if (!accountOf(request))
        return message(QStringLiteral("The session has ended"), 410);
    // Ends just this session; other tokens of the same learner stay valid.
    tokens_.remove(QString::fromUtf8(request.header("Authorization")).mid(7));
    return message(QStringLiteral("Signed out"), 200);
}

// Appends one record for each row sent and never overwrites an earlier one. progressPage and
// attemptsOf build their answers from this history.
SampleContentServer::Answer SampleContentServer::saveProgress(const Request& request)
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    const QJsonValue rows = request.json.toObject().value(QStringLiteral("data"));
    if (!rows.isArray())
        return message(QStringLiteral("The progress rows are missing"), 422);
    // The operator creates an empty list at the learner's first save. The reference stays usable
    // through the loop because notify changes another container.
    QJsonArray& stored = progress_[account->id];
    const QString code = courseLanguageOf(request);
    for (const QJsonValue& value : rows.toArray()) {
        const QJsonObject row = value.toObject();
        // Going through QVariant accepts an id sent as a number or as text: 12 and "12" both give
        // 12.
        const qint64 lessonId = row.value(QStringLiteral("lesson_id")).toVariant().toLongLong();
        const qint64 subLessonId = row.value(QStringLiteral("sub_lesson_id")).toVariant().toLongLong();
        // Counts the records of the same sub-lesson, this one included: two earlier ones make this
        // attempt 3. Rows are stored one by one, so a repeated sub-lesson within one request is
        // counted too.
        int attempts = 1;
        for (const QJsonValue& earlier : std::as_const(stored))
            if (earlier[QStringLiteral("sub_lesson_id")].toInteger() == subLessonId)
                ++attempts;
        // An unknown language or lesson gives a default LessonName, and the row is stored all the
        // same.
        const LessonName lesson = lessonNames_.value(code).value(lessonId);
        // Records are not removed from the list, so its size plus one gives an id that is unique
        // for this learner. What the program sends as "marks" is kept as "score".
        stored.append(QJsonObject {
            {QStringLiteral("id"), stored.size() + 1},
            {QStringLiteral("lesson_id"), lessonId},
            {QStringLiteral("lesson_number"), lesson.number},
            {QStringLiteral("lesson_name"), lesson.name},
            {QStringLiteral("language_code"), code},
            {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
            {QStringLiteral("sub_lesson_id"), subLessonId},
            {QStringLiteral("last_update_at_server"), nowText()},
            {QStringLiteral("lesson_completed"), row.value(QStringLiteral("lesson_completed")).toBool()},
            {QStringLiteral("attempt_count"), attempts},
            {QStringLiteral("score"), row.value(QStringLiteral("marks")).toDouble()},
            {QStringLiteral("accuracy"), row.value(QStringLiteral("accuracy")).toDouble()},
            {QStringLiteral("speed"), row.value(QStringLiteral("speed")).toDouble()},
        });
        // Each completed row gives a notification, also when the lesson had been completed before.
        if (row.value(QStringLiteral("lesson_completed")).toBool())
            notify(account->id, QStringLiteral("Lesson %1 completed").arg(lesson.number),
                QStringLiteral("You have completed lesson %1, %2.").arg(lesson.number).arg(lesson.name));
    }
    return message(QStringLiteral("Progress saved"), 200);
}

namespace {

constexpr int pageSize = 10;

// Page page_no of ten, and the count of all, under "data" as the program reads a list.
QJsonObject pageOf(const QJsonArray& all, const QString& listKey, const LoopbackServer::Request& request)
{
    // A missing page number or one that is no number reads as 0 and is raised to 1, the first
    // page.
    const int page = qMax(1, request.query.queryItemValue(QStringLiteral("page_no")).toInt());
    QJsonArray slice;
    // With 23 entries page 3 starts at index 20 and holds 3 of them; page 4 would start at 30 and
    // is empty, while total_count stays 23. The cast comes before the multiplication so that a
    // huge page number is not multiplied as an int.
    for (qsizetype i = qsizetype(page - 1) * pageSize; i < all.size() && slice.size() < pageSize; ++i)
        slice.append(all.at(i));
    return QJsonObject {{QStringLiteral("data"), QJsonObject {{listKey, slice}, {QStringLiteral("total_count"), all.size()}}}};
}

} // namespace

// Looks the learner up by name in any letter case and needs no token. An unknown name and a
// learner without records both give an empty list.
QJsonArray SampleContentServer::progressOf(const QString& username) const
{
    const auto found = accounts_.find(username.toLower());
    return found == accounts_.end() ? QJsonArray() : progress_.value(found->second.id);
}

SampleContentServer::Answer SampleContentServer::progressPage(const Request& request) const
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    // One row per lesson: its latest record, with the number of records as its attempts.
    QJsonArray lessons;
    // Maps a lesson id to the index of its row in lessons. Rows are replaced in place and never
    // removed, so an index stays right.
    QHash<qint64, qsizetype> rowOfLesson;
    for (const QJsonValue& value : progress_.value(account->id)) {
        QJsonObject record = value.toObject();
        const qint64 lessonId = record.value(QStringLiteral("lesson_id")).toInteger();
        const auto found = rowOfLesson.constFind(lessonId);
        if (found == rowOfLesson.constEnd()) {
            // Overwrites the count per sub-lesson that saveProgress stored, but only in this copy;
            // attemptsOf still shows the stored one.
            record.insert(QStringLiteral("attempt_count"), 1);
            rowOfLesson.insert(lessonId, lessons.size());
            lessons.append(record);
        } else {
            // Records of lessons 1, 2, 1 give two rows: lesson 1 with its later record and 2
            // attempts, then lesson 2 with 1. The old count has to be read before the row is
            // replaced.
            record.insert(QStringLiteral("attempt_count"), lessons.at(*found)[QStringLiteral("attempt_count")].toInt() + 1);
            lessons.replace(*found, record);
        }
    }
    return Answer::json(pageOf(lessons, QStringLiteral("user_progress_trackings"), request));
}

// Gives every record of one lesson, oldest first and not cut into pages. A lesson without records
// gives an empty list, not a 404.
SampleContentServer::Answer SampleContentServer::attemptsOf(const Request& request, qint64 lessonId) const
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    QJsonArray records;
    for (const QJsonValue& value : progress_.value(account->id))
        if (value[QStringLiteral("lesson_id")].toInteger() == lessonId)
            records.append(value);
    return Answer::json(QJsonObject {{QStringLiteral("data"),
        QJsonObject {{QStringLiteral("user_progress_trackings"), records}, {QStringLiteral("total_count"), records.size()}}}});
}

SampleContentServer::Answer SampleContentServer::notificationPage(const Request& request) const
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    // Read ones are left out before the paging, so total_count is the number of unread ones.
    // Marking one as read therefore moves the later ones forward across the pages.
    QJsonArray unread;
    for (const QJsonValue& value : notifications_.value(account->id))
        if (!value[QStringLiteral("read")].toBool())
            unread.append(value);
    return Answer::json(pageOf(unread, QStringLiteral("notifications"), request));
}

// Only the list of the signed-in learner is searched, so the id of another learner's notification
// gives 404. Marking the same one twice succeeds both times.
SampleContentServer::Answer SampleContentServer::markNotificationRead(const Request& request, qint64 id)
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    QJsonArray& notifications = notifications_[account->id];
    for (qsizetype i = 0; i < notifications.size(); ++i) {
        QJsonObject notification = notifications.at(i).toObject();
        if (notification.value(QStringLiteral("id")).toInteger() == id) {
            notification.insert(QStringLiteral("read"), true);
            // The object taken from the array is a copy, so the change has to be put back.
            notifications.replace(i, notification);
            return message(QStringLiteral("Notification marked as read"), 200);
        }
    }
    return message(QStringLiteral("No such notification"), 404);
}

// Puts the new entry first, which makes the pages run from newest to oldest. The ids come from one
// counter for all accounts, so no two notifications share one.
void SampleContentServer::notify(qint64 accountId, const QString& title, const QString& description)
{
    QJsonArray& notifications = notifications_[accountId];
    notifications.prepend(QJsonObject {{QStringLiteral("id"), ++notificationCounter_},
        {QStringLiteral("title"), title}, {QStringLiteral("description"), description},
        {QStringLiteral("resource_id"), QJsonValue::Null}, {QStringLiteral("created_at"), nowText()},
        {QStringLiteral("read"), false}});
}

// Stores a new request with the status "pending" and answers with the full record. The counter is
// raised only after the form has passed its checks, so a refused form uses up no id.
SampleContentServer::Answer SampleContentServer::createComplaint(const Request& request)
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    const QJsonObject form = request.json.toObject().value(QStringLiteral("complaint")).toObject();
    const QString title = textAt(form, QStringLiteral("title"));
    // The description is trimmed only for the check below and stored as it was typed, while the
    // title is stored trimmed.
    const QString description = form.value(QStringLiteral("description")).toString();
    if (title.isEmpty() || description.trimmed().isEmpty())
        return message(QStringLiteral("A reason and a description are required"), 422);
    // The form sends the lesson id as text, empty when the request is not about a lesson.
    const QJsonValue lessonValue = form.value(QStringLiteral("lesson_id"));
    // "12" and 12 both give 12; the empty text and a missing value give 0, which the record below
    // turns into a null lesson id and an empty lesson name.
    const qint64 lessonId = lessonValue.isString() ? lessonValue.toString().toLongLong() : lessonValue.toInteger();
    const QString code = courseLanguageOf(request);
    const qint64 id = ++complaintCounter_;
    const QString now = nowText();
    const QJsonObject complaint {
        {QStringLiteral("id"), id},
        {QStringLiteral("unique_id"), QStringLiteral("R%1").arg(id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("lesson_id"), lessonId > 0 ? QJsonValue(lessonId) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("lesson_name"), lessonId > 0 ? lessonNames_.value(code).value(lessonId).name : QString()},
        {QStringLiteral("language_code"), code},
        {QStringLiteral("status"), QStringLiteral("pending")},
        {QStringLiteral("resolve_comment"), QString()},
        {QStringLiteral("rejection_reason"), QJsonValue::Null},
        {QStringLiteral("student_id"), account->id},
        {QStringLiteral("created_by_id"), account->id},
        {QStringLiteral("created_at"), now},
        {QStringLiteral("updated_at"), now},
    };
    // Newest first, the order in which complaintPage lists them.
    complaints_[account->id].prepend(complaint);
    return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("complaint"), complaint}}},
        {QStringLiteral("message"), QStringLiteral("Request created")}});
}

// Taking the list with value() does not add an empty entry for a learner who has no requests.
SampleContentServer::Answer SampleContentServer::complaintPage(const Request& request) const
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    return Answer::json(pageOf(complaints_.value(account->id), QStringLiteral("complaints"), request));
}

SampleContentServer::Answer SampleContentServer::complaintDetails(const Request& request, qint64 id) const
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    // Only the learner's own requests: another learner's id is not found.
    for (const QJsonValue& value : complaints_.value(account->id))
        if (value[QStringLiteral("id")].toInteger() == id)
            return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("complaint"), value}}}});
    return message(QStringLiteral("No such request"), 404);
}

// Changes the status and keeps the record, so a cancelled request still appears in the list. As
// with the details, an id outside the learner's own list gives 404.
SampleContentServer::Answer SampleContentServer::cancelComplaint(const Request& request, qint64 id)
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    QJsonArray& complaints = complaints_[account->id];
    for (qsizetype i = 0; i < complaints.size(); ++i) {
        QJsonObject complaint = complaints.at(i).toObject();
        if (complaint.value(QStringLiteral("id")).toInteger() != id)
            continue;
        // Cancelling the same request a second time ends here with 422, since its status is then
        // "cancelled".
        if (complaint.value(QStringLiteral("status")).toString() != QLatin1String("pending"))
            return message(QStringLiteral("Only a pending request can be cancelled"), 422);
        complaint.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
        complaint.insert(QStringLiteral("updated_at"), nowText());
        // The array holds its own copy, so without this the answer would show the change but the
        // next list would not.
        complaints.replace(i, complaint);
        return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("complaint"), complaint}}},
            {QStringLiteral("message"), QStringLiteral("Request cancelled")}});
    }
    return message(QStringLiteral("No such request"), 404);
}

// Reads the file anew at each request, so an edited course is served without a restart. No token
// is needed.
SampleContentServer::Answer SampleContentServer::courseFile(const Request& request, const QString& fileName) const
{
    const QString code = courseLanguageOf(request);
    // The code comes from a request header and becomes part of a path below, so it is first
    // compared with the folders found at the start.
    if (!courseLanguages_.contains(code))
        return message(QStringLiteral("No content for this course language"), 404);
    QFile file(QDir(folders_.course).filePath(code + u'/' + fileName));
    if (!file.open(QIODevice::ReadOnly))
        return message(QStringLiteral("No content for this course language"), 404);
    Answer answer;
    answer.body = file.readAll();
    return answer;
}

// The address is complete, with the port in use, and names the route that addContentRoutes made
// for the language. The file is looked for here so that the program gets a 404 before it starts a
// download.
SampleContentServer::Answer SampleContentServer::archiveAddress(const Request& request) const
{
    const QString code = courseLanguageOf(request);
    if (!courseLanguages_.contains(code) || !QFile::exists(QDir(folders_.media).filePath(code + QStringLiteral(".zip"))))
        return message(QStringLiteral("No media archive for this course language"), 404);
    return Answer::json(
        QJsonObject {{QStringLiteral("zip_file"), http_.url(QStringLiteral("/media/") + code + QStringLiteral(".zip")).toString()}});
}

// Makes a new address at each call and remembers what it stands for; the PDF itself is built only
// when certificateFile is asked for it.
SampleContentServer::Answer SampleContentServer::certificateAddress(const Request& request)
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    // Any other type, or none, gives the certificate of the first test.
    const bool isMaster = request.query.queryItemValue(QStringLiteral("type")) == QLatin1String("master");
    const QByteArray seed = QByteArray::number(++tokenCounter_) + QByteArray::number(QRandomGenerator::system()->generate64());
    const QString signature = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex());
    // The name is copied as it is now, so the address works without going back to the account.
    certificates_.insert(signature, {account->user.value(QStringLiteral("name")).toString(), isMaster});
    QUrl address = http_.url(QStringLiteral("/certificate.pdf"));
    // The signature consists of hex digits, which need no escaping in a query.
    address.setQuery(QStringLiteral("signature=") + signature);
    return Answer::json(QJsonObject {
        {QStringLiteral("data"), QJsonObject {{QStringLiteral("certificate_url"), address.toString()}}}});
}

// The entry is not used up, so the same address can be fetched again, also after the learner has
// signed out.
SampleContentServer::Answer SampleContentServer::certificateFile(const Request& request) const
{
    // The signature is the only key: the address is fetched without the learner's token.
    const auto found = certificates_.constFind(request.query.queryItemValue(QStringLiteral("signature")));
    if (found == certificates_.constEnd())
        return message(QStringLiteral("No such certificate"), 404);
    Answer answer;
    answer.body = certificatePdf(found->learnerName, found->isMaster);
    answer.contentType = "application/pdf";
    return answer;
}

// Writes a one-page PDF by hand: a header, five numbered objects, a table of their byte offsets
// and a trailer that points to the table. Readers find the objects by these offsets, so bytes
// added later in front of an object would make the table wrong.
QByteArray SampleContentServer::certificatePdf(const QString& learnerName, bool isMaster)
{
    // The text is written in plain ASCII for the standard font; other letters show as '?'.
    // Parentheses and backslashes are escaped in a PDF string.
    const auto pdfText = [](const QString& text) {
        QByteArray out;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Works on UTF-16 units, so a character outside the basic plane shows as two question
            // marks. The test for brackets comes after this, on the byte that is really written.
            const char byte = (u >= 0x20 && u < 0x7F) ? char(u) : '?';
            if (byte == '(' || byte == ')' || byte == '\\')
                out += '\\';
            out += byte;
        }
        return out;
    };
    const QByteArray title = isMaster ? "Korumbela master test" : "Korumbela first test";
    // Positions are in points from the lower left corner of the page, so the lines at 700, 650 and
    // 610 run downwards.
    const QByteArray content = "BT /F1 28 Tf 72 700 Td (Certificate) Tj ET\n"
                               "BT /F1 18 Tf 72 650 Td ("
        + pdfText(learnerName) + ") Tj ET\nBT /F1 14 Tf 72 610 Td (" + title + ") Tj ET\n";
    // An object's number is its place in this list plus one, and references such as "4 0 R" rely
    // on it. Moving an entry means changing the references too.
    const QList<QByteArray> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Noted before the object is added, so it is the position of the object's first byte. The
        // first one is 9, the length of the header line.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, for the free object 0, which the format
    // requires; five objects give "0 6".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The number after startxref is the offset of the table, taken before the table was added.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Gives a null pointer when the header is missing, has another scheme or carries an unknown token.
// Otherwise the result points at the record inside accounts_, not at a copy.
const SampleContentServer::Account* SampleContentServer::accountOf(const Request& request) const
{
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return nullptr;
    const auto id = tokens_.constFind(QString::fromUtf8(authorization.mid(7)));
    if (id == tokens_.constEnd())
        return nullptr;
    // The map is keyed by username while tokens hold the account id, so the accounts are searched
    // one by one.
    for (const auto& [name, account] : accounts_)
        if (account.id == *id)
            return &account;
    return nullptr;
}

// The token is a SHA-256 hash as 64 hex digits, taken over a counter and a random number. The
// counter is shared with the certificate signatures.
QString SampleContentServer::newToken(qint64 accountId)
{
    // Unguessable enough for a server that lives on this computer for one run.
    const QByteArray seed = QByteArray::number(++tokenCounter_) + QByteArray::number(QRandomGenerator::system()->generate64());
    const QString token = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex());
    tokens_.insert(token, accountId);
    return token;
}

// The language comes from the Locale header: " en " gives "EN". Without the header the result is
// empty, which matches no course folder, so the course files answer 404.
QString SampleContentServer::courseLanguageOf(const Request& request)
{
    return QString::fromUtf8(request.header("Locale")).trimmed().toUpper();
}
