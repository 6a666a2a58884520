#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// One user as the server keeps it.
struct FinalUserDetailsEntity {
    qint64 id = 0;
    QString name;
    QString email;
    QString mobile;
    QDateTime createdAt;
    QString deviceId;
    QString pin;
    QString gender;
    QJsonValue latitude = QString();
    QJsonValue longitude = QString();
    QString userType = QStringLiteral("Individual");
    QDateTime dob;
    QString state;
    QStringList topics;
    bool lessonLockingFlag = false;
};

// The result of a profile edit: on success the user's id as decimal text, else the failure message.
struct EditProfileAPIResultEntity {
    bool success = false;
    QString message;
};
