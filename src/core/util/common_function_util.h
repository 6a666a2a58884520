#pragma once

#include "core/database/tables/user_progress_table.h"
#include "core/platform/key_event.h"
#include "home/domain/entity/progress_saving.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QObject;
struct UseCases;

// Helpers every lesson, test, game and list screen shares. The static ones need nothing; the
// progress helpers work through the program's use cases, which the object is made over.
class CommonFunctionUtil {
public:
    // Keeps a reference: the use cases outlive every screen and controller.
    explicit CommonFunctionUtil(const UseCases& useCases)
        : useCases_(&useCases)
    {
    }

    // The stored course-language code, as stored.
    static std::optional<QString> getCurrentCourseLanguage();
    // The text-to-speech locale of the stored course; a typed character may be spoken in English.
    static QString getForCurrentLanguageTTS(bool forCharacterSound);
    static QString ttsLocaleFor(const std::optional<QString>& courseLanguage, bool forCharacterSound);

    // The character a key press types in the course language's layout, or nothing.
    static std::optional<QString> getLanguageSpecificCharacter(
        const KeyEvent& event, const std::optional<QString>& courseLanguage);
    // The key code of a key press named by its physical key (the German course).
    static QString getLanguageSpecificKeyCode(const KeyEvent& event);

    // The index in Constants::subLessonList of the sub-lesson at which a lesson resumes; 0 when it
    // cannot be told, and for a test, which is always taken from its start.
    int getCurrentLessonSublessonIndex(const QString& lessonId) const;
    // The lesson's progress in percent (see cleanDouble); 0 when it cannot be told.
    QVariant getCurrentLessonProgressInPercentage(const QString& lessonId) const;

    // Saves the progress row of a finished sub-lesson locally, and on the server only for a
    // certificate. done (if given) runs once the row is saved and, for a certificate, once the
    // server has answered; it is dropped when context dies first.
    void saveCurrentUserProgressOnServerAndDatabase(bool lessonCompleted, const QString& sublessonId, double accuracy,
        double score, double speed, bool forCertificate = false, const QObject* context = nullptr,
        std::function<void()> done = {}) const;
    // Saves a progress row (a sub-lesson's start or completion) locally. A row that this computer
    // can keep nowhere (the database and the pending progress both refuse it) is also sent to the
    // server at once while a learner is signed in. done (if given) runs once the row is saved,
    // without waiting for the server.
    void saveProgressRow(const UserProgressTableData& row, const QObject* context = nullptr,
        std::function<void()> done = {}) const;

    // A file's bytes, for the audio player; nothing when the file cannot be read or is not a
    // regular file.
    static std::optional<QByteArray> getFileFromPath(const QString& path);

    // x as a whole number when it has no fraction, else rounded to two decimals.
    static QVariant cleanDouble(double x);
    // "9:30 AM", "12:05 AM", "1:07 PM".
    static QString formatDateTime12Hour(const QDateTime& time);
    static QString getLanguageFromLanguageCode(const QString& code);
    // Whether the key code is the Space key of the course language.
    static bool checkSpaceTapped(const std::optional<QString>& courseLanguage, const QString& keyCode);

private:
    ProgressSaving saveLocally(const UserProgressTableData& row) const;
    // -1 when the lesson has no resume sub-lesson or it is not in the session's list.
    int resumeIndexOf(const QString& lessonId) const;

    const UseCases* useCases_;
};

// Push messaging has no token on the desktop.
class PushNotificationService {
public:
    static std::optional<QString> getDeviceToken();
};
