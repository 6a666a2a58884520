/*
 * Holds the helpers that lessons, tests and games share: the choice of speech locale and key table
 * by course language, the saving and reading of lesson progress, and small formatting functions.
 * Progress rows go through saveLocally, whose result decides whether the server is called as well.
 * Reading progress depends on the session lists in Constants, which must be filled for the lesson
 * first. Exceptions from the progress use cases that derive from std::exception are caught and
 * logged here, so a failed read or local save does not stop a lesson.
 */
#include "core/util/common_function_util.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/regular_file.h"
#include "core/util/constant.h"
#include "core/util/guarded_callback.h"
#include "core/util/kecode_mapping_german.h"
#include "core/util/key_code.h"
#include "core/util/keycode_mapping.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/domain/usecase/use_cases.h"


#include <algorithm>
#include <cmath>

std::optional<QString> CommonFunctionUtil::getCurrentCourseLanguage()
{
    return Constants::getCurrentCourseLanguage();
}

QString CommonFunctionUtil::getForCurrentLanguageTTS(bool forCharacterSound)
{
    return ttsLocaleFor(getCurrentCourseLanguage(), forCharacterSound);
}

// The flag matters only for "en_mr" and "en_hi", where a typed character is spoken in "en-US" and
// the rest in "hi-IN". A missing or unlisted code also ends at "hi-IN", as do "mr" and "hi". Case
// is ignored, so "EN_MR" and "en_mr" are the same.
QString CommonFunctionUtil::ttsLocaleFor(const std::optional<QString>& courseLanguage, bool forCharacterSound)
{
    const QString code = courseLanguage.value_or(QString()).toLower();
    if (code == QLatin1String("en_mr") || code == QLatin1String("en_hi"))
        return forCharacterSound ? QStringLiteral("en-US") : QStringLiteral("hi-IN");
    if (code == QLatin1String("en"))
        return QStringLiteral("en-US");
    if (code == QLatin1String("de"))
        return QStringLiteral("de-DE");
    if (code == QLatin1String("en_kn"))
        return QStringLiteral("kn-IN");
    return QStringLiteral("hi-IN");
}

// The course language picks both the way the key code is made and the table it is looked up in,
// and the two must fit together: a code made for the German table is not meant for the others.
// Nothing is returned for a missing or unlisted language and for a key the table does not hold.
std::optional<QString> CommonFunctionUtil::getLanguageSpecificCharacter(
    const KeyEvent& event, const std::optional<QString>& courseLanguage)
{
    if (!courseLanguage)
        return std::nullopt;
    const QString code = courseLanguage->toLower();
    const auto lookUp = [](const QHash<QString, QString>& table, const QString& key) -> std::optional<QString> {
        // The key code is trimmed before the lookup, so the table's own keys must have no spaces
        // around them.
        const auto it = table.constFind(key.trimmed());
        if (it == table.constEnd())
            return std::nullopt;
        return *it;
    };
    if (code == QLatin1String("de"))
        return lookUp(KeyCodeMappingGerman().keyCodeToGermanCharacterMap, KeyCode::forGermanCharacter(event));
    const QString keyCode = KeyCode::fromLogicalKey(event, KeyCode::Modifiers::ControlOverShift);
    if (code == QLatin1String("en_mr") || code == QLatin1String("en_hi") || code == QLatin1String("en")
        || code == QLatin1String("en_kn"))
        return lookUp(KeyCodeMapping(*courseLanguage).keyCodeToEnglishCharacterMap, keyCode);
    if (code == QLatin1String("mr") || code == QLatin1String("hi"))
        return lookUp(KeyCodeMapping(*courseLanguage).keyCodeToInscriptCharacterMap, keyCode);
    return std::nullopt;
}

QString CommonFunctionUtil::getLanguageSpecificKeyCode(const KeyEvent& event)
{
    return KeyCode::fromPhysicalKey(event);
}

namespace {
// Shared by the failures of reading and of saving progress; the exception's text behind it tells
// them apart.
const QString progressFailure = QStringLiteral("Exception occur in creating user on server ");
} // namespace

// Gives a position in the whole session list, not one counted within the lesson. Exceptions of the
// use case are let through, so a caller has to catch them.
int CommonFunctionUtil::resumeIndexOf(const QString& lessonId) const
{
    const auto resume = useCases_->fetchLessonProgress.call(lessonId);
    if (!resume)
        return -1;
    for (int i = 0; i < Constants::subLessonList.size(); ++i)
        if (Constants::subLessonList.at(i).serverId == resume->serverId)
            return i;
    return -1;
}

int CommonFunctionUtil::getCurrentLessonSublessonIndex(const QString& lessonId) const
{
    try {
        // The index can be -1, so the condition below has to test it before it reads the list at
        // that place.
        const int index = resumeIndexOf(lessonId);
        // A test is taken whole: its marks count only from its first sub-lesson, so it starts there
        // again rather than resume half way. A resume sub-lesson missing from the list starts the
        // lesson from the beginning as well.
        if (index < 0 || Constants::isTestLessonType(Constants::lessonTypeNameOf(Constants::subLessonList.at(index))))
            return 0;
        return index;
    } catch (const std::exception& e) {
        Log::write(progressFailure + QString::fromUtf8(e.what()));
        return 0;
    }
}

QVariant CommonFunctionUtil::getCurrentLessonProgressInPercentage(const QString& lessonId) const
{
    try {
        const int index = resumeIndexOf(lessonId);
        // The index is a place in the whole session list while this counts only the lesson's own
        // rows, so the share is right when the list holds this lesson alone. Index 3 of 8 rows
        // gives 37.5, and index 1 of 3 gives 33.33. Testing for a count of 0 avoids a division by
        // zero.
        const auto count = std::count_if(Constants::subLessonList.begin(), Constants::subLessonList.end(),
            [&](const SubLessonTableData& s) { return s.lessonId == lessonId; });
        if (index < 0 || count == 0)
            return cleanDouble(0);
        return cleanDouble(double(index) / double(count) * 100.0);
    } catch (const std::exception& e) {
        Log::write(progressFailure + QString::fromUtf8(e.what()));
        return cleanDouble(0);
    }
}

// Builds the completion row from the current lesson and saves it. Without a certificate the rest
// is left to saveProgressRow. With one, the row is saved locally, read back from the table if it
// went there, and uploaded, and done waits for the server's answer.
void CommonFunctionUtil::saveCurrentUserProgressOnServerAndDatabase(bool lessonCompleted, const QString& sublessonId,
    double accuracy, double score, double speed, bool forCertificate, const QObject* context,
    std::function<void()> done) const
{
    const QString language = getCurrentCourseLanguage().value_or(QString()).toLower();
    UserProgressTableData row {};
    // With an index outside the list the row is still saved, with an empty lesson id and name.
    const bool hasLesson
        = Constants::currentLessonIndex >= 0 && Constants::currentLessonIndex < Constants::listOfLessonTableData.size();
    const QDateTime localTime = QDateTime::currentDateTime();
    const QDateTime serverTime = QDateTime::currentDateTime();
    row.lesson_id = hasLesson ? Constants::listOfLessonTableData.at(Constants::currentLessonIndex).serverId : QString();
    row.lesson_name = hasLesson ? Constants::listOfLessonTableData.at(Constants::currentLessonIndex).name : QString();
    row.language = language;
    row.status = QStringLiteral("completed");
    row.sublesson_id = sublessonId;
    row.lesson_completed = lessonCompleted ? 1 : 0;
    row.last_update_at_server = serverTime;
    row.last_update_at_local = localTime;
    row.speed = speed;
    row.accuracy = accuracy;
    row.score = score;
    if (!forCertificate) {
        // done is moved away here, so the return below must follow: the certificate path would
        // find it empty.
        saveProgressRow(row, context, std::move(done));
        return;
    }
    // The certificate's upload carries the row whatever became of it here.
    const ProgressSaving saved = saveLocally(row);
    // The row the table holds for this completion goes, so that once the server has taken it the
    // logout does not send it again.
    std::optional<UserProgressTableData> stored;
    // Only a row that reached the table can be read back. In the other cases, or when the read
    // fails, stored stays empty and the upload takes the row built above.
    if (saved == ProgressSaving::inTable) {
        try {
            stored = useCases_->fetchLatestCompletion.call(row.lesson_id, row.sublesson_id);
        } catch (const std::exception& e) {
            Log::write(progressFailure + QString::fromUtf8(e.what()));
        }
    }
    // An empty std::function throws when called, so a missing done is replaced by one that does
    // nothing. The answer's content is not looked at: done is due after a refusal as well as after
    // a success.
    const std::function<void()> finish = guarded<>(context, done ? std::move(done) : [] {});
    useCases_->saveCurrentUserProgressOnServer.call(
        QList<UserProgressTableData> {stored.value_or(row)}, context, [finish](const APIResponse&) { finish(); });
}

void CommonFunctionUtil::saveProgressRow(
    const UserProgressTableData& row, const QObject* context, std::function<void()> done) const
{
    // The local save is the left operand, so it runs in every case and the session is asked about
    // only if the row is held in memory alone. A rejected row is not sent from here.
    if (saveLocally(row) == ProgressSaving::inMemoryOnly && LocalSfStorage().isUserSessionLive()) {
        Log::write(QStringLiteral("The progress row cannot be kept on this computer: it is sent to the server now"));
        // The lesson does not wait for the answer: a row the server does not take stays held, and
        // the logout sends it.
        useCases_->saveCurrentUserProgressOnServer.call(
            QList<UserProgressTableData> {row}, static_cast<const QObject*>(nullptr), RemoteApi::Done());
    }
    // Reached after every outcome of the save, a rejected row included, so the lesson can go on.
    guarded<>(context, done ? std::move(done) : [] {})();
}

// Copies the row field by field, so a field added to the row must be added here too or it will not
// be stored. An exception becomes ProgressSaving::rejected, which spares both callers a catch of
// their own.
ProgressSaving CommonFunctionUtil::saveLocally(const UserProgressTableData& row) const
{
    UserProgressTableCompanion companion;
    companion.lesson_id = row.lesson_id;
    companion.lesson_name = row.lesson_name;
    companion.language = row.language;
    companion.status = row.status;
    companion.sublesson_id = row.sublesson_id;
    companion.lesson_completed = row.lesson_completed;
    companion.last_update_at_server = row.last_update_at_server;
    companion.last_update_at_local = row.last_update_at_local;
    companion.speed = row.speed;
    companion.accuracy = row.accuracy;
    companion.score = row.score;
    try {
        return useCases_->saveUserProgressInDb.call(companion);
    } catch (const std::exception& e) {
        Log::write(progressFailure + QString::fromUtf8(e.what()));
        return ProgressSaving::rejected;
    }
}

std::optional<QByteArray> CommonFunctionUtil::getFileFromPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // A FIFO in a recording's place would hold the window's thread for ever.
    regular_file::Contents file = regular_file::readWhole(path);
    if (!file.isRead())
        return std::nullopt;
    return std::move(file.bytes);
}

// The type of the result varies: 50.0 comes back as the integer 50, 33.333 as the double 33.33.
// The test is made before the rounding, so 99.999 becomes the double 100.0 and not an integer. A
// whole x must fit into qint64.
QVariant CommonFunctionUtil::cleanDouble(double x)
{
    if (std::fmod(x, 1.0) == 0.0)
        return QVariant::fromValue<qint64>(qint64(x));
    return std::round(x * 100.0) / 100.0;
}

QString CommonFunctionUtil::formatDateTime12Hour(const QDateTime& time)
{
    const int hour = time.time().hour();
    // The remainder is 0 at midnight and at noon, when the clock shows 12; hour 13 gives 1.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(shown)
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString CommonFunctionUtil::getLanguageFromLanguageCode(const QString& code)
{
    const QString lower = code.toLower();
    if (lower == QLatin1String("hi"))
        return QStringLiteral("Hindi");
    if (lower == QLatin1String("mr"))
        return QStringLiteral("Marathi");
    if (lower == QLatin1String("en_mr"))
        return QStringLiteral("English Typing Marathi Instructions");
    // Other codes, "en" and "de" among them, have no name here and give the empty text.
    return {};
}

// Space has another code in the German course than in the others, so keyCode must be made the way
// the given course makes its codes. The comparison is by exact text, without trimming, and without
// a course language the answer is false.
bool CommonFunctionUtil::checkSpaceTapped(const std::optional<QString>& courseLanguage, const QString& keyCode)
{
    if (!courseLanguage)
        return false;
    if (courseLanguage->toLower() == QLatin1String("de"))
        return keyCode == QLatin1String("458796");
    return keyCode == QLatin1String("32");
}

std::optional<QString> PushNotificationService::getDeviceToken()
{
    // The platform object and its pushToken must be set up before this is called.
    return Platform::current().pushToken->token();
}
