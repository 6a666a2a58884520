#pragma once

// The paged lists the server answers (notifications, contact requests, progress records) and their
// items. Every fromJson throws json::ParseError; the message of an item's failure is
// "Exception: " and the failure's text, and a page that holds a bad item fails with
// "Exception: " and the item's message.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

struct NotificationDetailsModel {
    qint64 id = 0;
    QString title;
    QString description;
    qint64 resourceId = 0; // 0: a notice without a linked contact request
    QDateTime createdAt;

    static NotificationDetailsModel fromJson(const QJsonObject& json);
};

struct NotificationListModel {
    QList<NotificationDetailsModel> notifications;
    qint64 totalCount = 0;

    // Logs the received object before parsing it.
    static NotificationListModel fromJson(const QJsonObject& json);
};

// One contact request to the organisation.
struct ContactDolmetDetailsModel {
    qint64 id = 0;
    QString title;
    QString description;
    QString languageCode;
    QString status; // "pending", "in_progress", "rejected", "resolved" or "cancelled"
    QDateTime createdAt;
    QString uniqueId;
    QString lessonName;
    QString resolveComment;

    static ContactDolmetDetailsModel fromJson(const QJsonObject& json);
};

struct ContactDolmetStatusListModel {
    QList<ContactDolmetDetailsModel> complaints;
    qint64 totalCount = 0;

    static ContactDolmetStatusListModel fromJson(const QJsonObject& json);
};

// One progress record as the server keeps it.
struct UserProgressModel {
    qint64 lessonId = 0;
    qint64 lessonNumber = 0;
    QString lessonName;
    QString languageCode;
    QString status; // "in_progress" or "completed"
    qint64 subLessonId = 0;
    QDateTime lastUpdateAtServer; // local time
    bool lessonCompleted = false;
    qint64 attemptCount = 0;
    double score = 0.0;
    double accuracy = 0.0;
    double speed = 0.0;

    static UserProgressModel fromJson(const QJsonObject& json);
};

struct UserLessonProgressStatusListModel {
    QList<UserProgressModel> userProgressTrackings;
    qint64 totalCount = 0;

    static UserLessonProgressStatusListModel fromJson(const QJsonObject& json);
};

// The media archive answer: the address of the archive.
struct DownloadMediaModel {
    QString zipFile;

    // Throws json::ParseError when `zip_file` is not a text.
    static DownloadMediaModel fromJson(const QJsonObject& json);
};
