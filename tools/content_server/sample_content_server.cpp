#include "content_server/sample_content_server.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

using Answer = LoopbackServer::Answer;

const QString apiRoot = QStringLiteral("/api/v2");
constexpr int pageSize = 10;

Answer message(const QString& text, int status)
{
    return Answer::json(QJsonObject {{QStringLiteral("message"), text}}, status);
}

Answer notOffered()
{
    return message(QStringLiteral("This is not offered by the local content server"), 404);
}

QJsonObject objectAt(const QJsonValue& value, const QString& key)
{
    return value.toObject().value(key).toObject();
}

QString textAt(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString().trimmed();
}

// A value of an account form: the program sends every field inside "user"; a field beside it
// is taken too.
QJsonValue formValue(const QJsonValue& body, const QString& key)
{
    const QJsonValue inside = objectAt(body, QStringLiteral("user")).value(key);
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
    for (const QString& format : {QStringLiteral("d/MMM/yyyy"), QStringLiteral("d/M/yyyy")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date.startOfDay(Qt::UTC).toString(Qt::ISODateWithMs);
    }
    return QJsonValue::Null;
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

SampleContentServer::SampleContentServer(LoopbackServer& http, Folders folders)
    : http_(http)
    , folders_(std::move(folders))
{
    const QDir course(folders_.course);
    for (const QString& code : course.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile lessons(course.filePath(code + QStringLiteral("/lessons.json")));
        if (!lessons.open(QIODevice::ReadOnly))
            continue;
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
    http_.setFallback([](const Request&) { return notOffered(); });
}

void SampleContentServer::addAccountRoutes()
{
    http_.respond(QStringLiteral("POST"), apiRoot + QStringLiteral("/users"), [this](const Request& r) { return signUp(r); });
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/user/unique_username"),
        [this](const Request& r) { return checkUsername(r); });
    http_.respond(QStringLiteral("POST"), apiRoot + QStringLiteral("/sessions/login"), [this](const Request& r) { return logIn(r); });
    http_.respond(QStringLiteral("POST"), apiRoot + QStringLiteral("/sessions/refresh"), [this](const Request& r) { return refresh(r); });
    http_.respond(QStringLiteral("DELETE"), apiRoot + QStringLiteral("/sessions/destroy"), [this](const Request& r) { return logOut(r); });
    // Lists the program may ask for; nothing is ever posted to them here.
    for (const QString& list : {QStringLiteral("notifications"), QStringLiteral("complaints")}) {
        http_.respond(QStringLiteral("GET"), apiRoot + u'/' + list, [list](const Request&) {
            return Answer::json(QJsonObject {{list, QJsonArray()}, {QStringLiteral("total_count"), 0}});
        });
    }
}

void SampleContentServer::addContentRoutes()
{
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/dictionary/lessons"),
        [this](const Request& r) {
            if (lessonFailures_ > 0) {
                --lessonFailures_;
                return message(QStringLiteral("The lessons are not available now"), 500);
            }
            return courseFile(r, QStringLiteral("lessons.json"));
        });
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/dictionary/other_master"),
        [this](const Request& r) { return courseFile(r, QStringLiteral("other_master.json")); });
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/generate_zip_content"),
        [this](const Request& r) { return archiveAddress(r); });
    for (const QString& code : courseLanguages_) {
        const QString path = QDir(folders_.media).filePath(code + QStringLiteral(".zip"));
        http_.respond(QStringLiteral("GET"), QStringLiteral("/media/") + code + QStringLiteral(".zip"), [path](const Request&) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return message(QStringLiteral("The media archive has not been made"), 404);
            Answer answer;
            answer.body = file.readAll();
            answer.contentType = "application/zip";
            return answer;
        });
    }
}

void SampleContentServer::addProgressRoutes()
{
    http_.respond(QStringLiteral("POST"), apiRoot + QStringLiteral("/user_progress_trackings"),
        [this](const Request& r) { return saveProgress(r); });
    http_.respond(QStringLiteral("GET"), apiRoot + QStringLiteral("/user_progress_trackings"),
        [this](const Request& r) { return progressPage(r); });
}

SampleContentServer::Answer SampleContentServer::signUp(const Request& request)
{
    const QJsonValue& form = request.json;
    const QString username = formText(form, QStringLiteral("username"));
    const QString pin = formValue(form, QStringLiteral("password")).toString();
    const QString name = formText(form, QStringLiteral("name"));
    if (username.isEmpty() || pin.isEmpty() || name.isEmpty())
        return message(QStringLiteral("Name, username and PIN are required"), 422);
    if (accounts_.count(username.toLower()))
        return message(QStringLiteral("Username has already been taken"), 422);

    Account account;
    account.id = nextAccountId_++;
    account.username = username;
    account.pin = pin;
    const QString now = nowText();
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
    const QJsonObject user = account.user;
    accounts_.emplace(username.toLower(), std::move(account));
    return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("user"), user}}}});
}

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

QStringList SampleContentServer::usernameSuggestions(const QString& username) const
{
    if (!accounts_.count(username.toLower()))
        return {};
    QStringList free;
    for (int n = 1; free.size() < 3; ++n) {
        const QString candidate = username + QString::number(n);
        if (!accounts_.count(candidate.toLower()))
            free << candidate;
    }
    return free;
}

SampleContentServer::Answer SampleContentServer::logIn(const Request& request)
{
    const QJsonObject body = request.json.toObject();
    const auto found = accounts_.find(textAt(body, QStringLiteral("username")).toLower());
    if (found == accounts_.end() || found->second.pin != body.value(QStringLiteral("password")).toString())
        return message(QStringLiteral("Invalid username or PIN"), 422);
    const QString token = newToken(found->second.id);
    return Answer::json(QJsonObject {{QStringLiteral("data"),
        QJsonObject {{QStringLiteral("token"), token}, {QStringLiteral("user"), found->second.user}}}});
}

SampleContentServer::Answer SampleContentServer::refresh(const Request& request)
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    tokens_.remove(QString::fromUtf8(request.header("Authorization")).mid(7));
    return Answer::json(QJsonObject {{QStringLiteral("data"), newToken(account->id)}});
}

SampleContentServer::Answer SampleContentServer::logOut(const Request& request)
{
    if (!accountOf(request))
        return message(QStringLiteral("The session has ended"), 410);
    tokens_.remove(QString::fromUtf8(request.header("Authorization")).mid(7));
    return message(QStringLiteral("Signed out"), 200);
}

SampleContentServer::Answer SampleContentServer::saveProgress(const Request& request)
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    const QJsonValue rows = request.json.toObject().value(QStringLiteral("data"));
    if (!rows.isArray())
        return message(QStringLiteral("The progress rows are missing"), 422);
    QJsonArray& stored = progress_[account->id];
    const QString code = courseLanguageOf(request);
    for (const QJsonValue& value : rows.toArray()) {
        const QJsonObject row = value.toObject();
        const qint64 lessonId = row.value(QStringLiteral("lesson_id")).toVariant().toLongLong();
        const qint64 subLessonId = row.value(QStringLiteral("sub_lesson_id")).toVariant().toLongLong();
        int attempts = 1;
        for (const QJsonValue& earlier : std::as_const(stored))
            if (earlier[QStringLiteral("sub_lesson_id")].toInteger() == subLessonId)
                ++attempts;
        const LessonName lesson = lessonNames_.value(code).value(lessonId);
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
    }
    return message(QStringLiteral("Progress saved"), 200);
}

SampleContentServer::Answer SampleContentServer::progressPage(const Request& request) const
{
    const Account* account = accountOf(request);
    if (!account)
        return message(QStringLiteral("The session has ended"), 410);
    const QJsonArray rows = progress_.value(account->id);
    const int page = qMax(1, request.query.queryItemValue(QStringLiteral("page")).toInt());
    QJsonArray slice;
    for (qsizetype i = qsizetype(page - 1) * pageSize; i < rows.size() && slice.size() < pageSize; ++i)
        slice.append(rows.at(i));
    return Answer::json(QJsonObject {{QStringLiteral("user_progress_trackings"), slice},
        {QStringLiteral("total_count"), rows.size()}});
}

SampleContentServer::Answer SampleContentServer::courseFile(const Request& request, const QString& fileName) const
{
    const QString code = courseLanguageOf(request);
    if (!courseLanguages_.contains(code))
        return message(QStringLiteral("No content for this course language"), 404);
    QFile file(QDir(folders_.course).filePath(code + u'/' + fileName));
    if (!file.open(QIODevice::ReadOnly))
        return message(QStringLiteral("No content for this course language"), 404);
    Answer answer;
    answer.body = file.readAll();
    return answer;
}

SampleContentServer::Answer SampleContentServer::archiveAddress(const Request& request) const
{
    const QString code = courseLanguageOf(request);
    if (!courseLanguages_.contains(code) || !QFile::exists(QDir(folders_.media).filePath(code + QStringLiteral(".zip"))))
        return message(QStringLiteral("No media archive for this course language"), 404);
    return Answer::json(
        QJsonObject {{QStringLiteral("zip_file"), http_.url(QStringLiteral("/media/") + code + QStringLiteral(".zip")).toString()}});
}

const SampleContentServer::Account* SampleContentServer::accountOf(const Request& request) const
{
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return nullptr;
    const auto id = tokens_.constFind(QString::fromUtf8(authorization.mid(7)));
    if (id == tokens_.constEnd())
        return nullptr;
    for (const auto& [name, account] : accounts_)
        if (account.id == *id)
            return &account;
    return nullptr;
}

QString SampleContentServer::newToken(qint64 accountId)
{
    // Unguessable enough for a server that lives on this computer for one run.
    const QByteArray seed = QByteArray::number(++tokenCounter_) + QByteArray::number(QRandomGenerator::system()->generate64());
    const QString token = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex());
    tokens_.insert(token, accountId);
    return token;
}

QString SampleContentServer::courseLanguageOf(const Request& request)
{
    return QString::fromUtf8(request.header("Locale")).trimmed().toUpper();
}
