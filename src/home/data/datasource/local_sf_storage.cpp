/*
 * Keeps the learner's session, theme, keyboard layout and progress marks in the preferences, and
 * the access token with its owner in the secret store. A stored user id is what makes a session
 * live: createUserSession writes it after a login. Logging out takes two steps, so that an
 * interrupted one can be resumed: beginLogout clears the session but leaves a marker naming the
 * learner, and terminateUserSession clears the marker as well.
 */
#include "home/data/datasource/local_sf_storage.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/secret_store.h"
#include "home/data/model/json_reader.h"

#include <QJsonDocument>
#include <QJsonValue>


// These texts name entries already written on learners' computers, so changing one makes the
// stored value unreachable. The access token key is used in both stores: in the preferences it
// marks only an old copy that is waiting to be moved.
const QString LocalSfStorage::currentCourseLanguageKey = QStringLiteral("current_course_language_client_release_2");
const QString LocalSfStorage::userIdKey = QStringLiteral("user_id_client_release_2");
const QString LocalSfStorage::userObjectKey = QStringLiteral("user_object");
const QString LocalSfStorage::accessTokenKey = QStringLiteral("access_token");
const QString LocalSfStorage::tokenLearnerKey = QStringLiteral("access_token_learner");
const QString LocalSfStorage::fcmTokenKey = QStringLiteral("fcm_token");
const QString LocalSfStorage::fontSizeKey = QStringLiteral("font_size_client_release_2");
const QString LocalSfStorage::foregroundColorKey = QStringLiteral("foreground_color_client_release_2");
const QString LocalSfStorage::backgroundColorKey = QStringLiteral("background_color_client_release_2");
const QString LocalSfStorage::deleteKeyRowPositionKey = QStringLiteral("delete_key_row_position_client_release_2");
const QString LocalSfStorage::backslashKeyRowPositionKey
    = QStringLiteral("backslash_key_row_position_client_release_2");
const QString LocalSfStorage::progressOnServerKey = QStringLiteral("progress_rows_on_server");
const QString LocalSfStorage::progressLeftInTableKey = QStringLiteral("progress_rows_left_in_table");
const QString LocalSfStorage::logoutUnfinishedKey = QStringLiteral("logout_unfinished");
const QString LocalSfStorage::logoutLearnerKey = QStringLiteral("logout_unfinished_learner");
const QString LocalSfStorage::defaultForegroundColor = QStringLiteral("black");
const QString LocalSfStorage::defaultBackgroundColor = QStringLiteral("white");

namespace {

// `data`.`user` of a login or profile-update body, when it is a JSON object.
std::optional<QJsonObject> userRecordOf(const QJsonObject& body)
{
    // toObject() gives an empty object for a missing or differently typed value, so a body without
    // "data" simply ends at the isObject test below.
    const QJsonValue user = body.value(QLatin1String("data")).toObject().value(QLatin1String("user"));
    if (!user.isObject())
        return std::nullopt;
    return user.toObject();
}

// Nothing reads the PIN or the secret answer back, so they are never written to disk.
QString storableUserText(const std::optional<QJsonObject>& user)
{
    // getUserObject reads this "null" back as no record, because it is not a JSON object.
    if (!user)
        return QStringLiteral("null");
    QJsonObject stripped = *user;
    stripped.remove(QLatin1String("pin"));
    stripped.remove(QLatin1String("secret_answer"));
    return QString::fromUtf8(QJsonDocument(stripped).toJson(QJsonDocument::Compact));
}

QString listText(const QStringList& list)
{
    return u'[' + list.join(QStringLiteral(", ")) + u']';
}

// A learner's id as the preferences keep it; nothing when none is stored or it is not a number.
std::optional<qint64> idIn(const std::optional<QVariant>& stored)
{
    // ok stays false when nothing is stored, so a stored 0 still counts as an id while a missing
    // one gives nothing.
    bool ok = false;
    const qint64 id = stored ? stored->toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

// Platform::current() must already hold both stores, because they are dereferenced right here.
LocalSfStorage::LocalSfStorage()
    : LocalSfStorage(*Platform::current().preferences, *Platform::current().secrets)
{
}

LocalSfStorage::LocalSfStorage(Preferences& preferences, SecretStore& secrets)
    : preferences_(preferences)
    , secrets_(secrets)
{
}

std::optional<QString> LocalSfStorage::getCurrentCourseLanguage() const
{
    return preferences_.getString(currentCourseLanguageKey);
}

void LocalSfStorage::changeCourseLanguage(const QString& courseLanguageCode)
{
    preferences_.setString(currentCourseLanguageKey, courseLanguageCode);
}

// Only the presence of the id counts. A stored id that is not a number still makes the session
// live, although fetchCurrentActiveUserId then returns nothing.
bool LocalSfStorage::isUserSessionLive() const
{
    return preferences_.contains(userIdKey);
}

std::optional<qint64> LocalSfStorage::fetchCurrentActiveUserId() const
{
    return idIn(preferences_.value(userIdKey));
}

// The user record is written before the id is checked. When the body holds no usable id, the
// result is false and the stored id stays as it was, but the record has been replaced by then.
bool LocalSfStorage::createUserSession(const QJsonObject& loginBody)
{
    const auto user = userRecordOf(loginBody);
    preferences_.setString(userObjectKey, storableUserText(user));

    const auto id = user ? json::wholeNumber(user->value(QLatin1String("id"))) : std::nullopt;
    if (!id) {
        Log::write(QStringLiteral("Exception occur in createUserSession: the login answer holds no integer user id"));
        return false;
    }
    preferences_.setValue(userIdKey, *id);
    // The id is read back, so true means that the preferences really return it: after writing 42,
    // only 42 passes.
    return fetchCurrentActiveUserId() == id;
}

// Replaces the record only. The user id is not touched, so an update neither starts a session nor
// moves it to another learner.
bool LocalSfStorage::updateUserData(const QJsonObject& profileUpdateBody)
{
    const auto user = userRecordOf(profileUpdateBody);
    // Overwriting the record with "null" would lose the learner's name while the session stays live.
    if (!user) {
        Log::write(QStringLiteral("Exception occur in updateUserData: the answer holds no user record; kept the stored one"));
        return false;
    }
    preferences_.setString(userObjectKey, storableUserText(user));
    return true;
}

// Missing text, text that does not parse and the stored "null" all give nothing, so callers cannot
// tell them apart.
std::optional<QJsonObject> LocalSfStorage::getUserObject() const
{
    const auto text = preferences_.getString(userObjectKey);
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

bool LocalSfStorage::terminateUserSession()
{
    secrets_.remove(accessTokenKey);
    secrets_.remove(tokenLearnerKey);
    // An empty value stands for removal: the result below relies on the user id no longer being
    // contained. The logout marker goes in the same call, which ends a logout begun by
    // beginLogout.
    preferences_.setValues({{userObjectKey, {}}, {accessTokenKey, {}}, {fcmTokenKey, {}}, {userIdKey, {}},
        {logoutUnfinishedKey, {}}, {logoutLearnerKey, {}}});
    return !isUserSessionLive();
}

EndingSession LocalSfStorage::beginLogout()
{
    // Taken before anything is removed, since the lines below erase both the id and the token.
    // After an interrupted logout the user id is already gone, so the marker is asked first: if
    // learner 7 was logging out, a second call returns 7 again.
    const EndingSession ending {isLogoutUnfinished() ? unfinishedLogoutLearner() : fetchCurrentActiveUserId(),
        getAccessToken()};
    secrets_.remove(accessTokenKey);
    secrets_.remove(tokenLearnerKey);
    // The removals and the marker go out in one setValues call. Were they split, a stop in between
    // could clear the user id before the marker names the learner.
    QList<std::pair<QString, QVariant>> values {{userObjectKey, {}}, {accessTokenKey, {}}, {fcmTokenKey, {}}, {userIdKey, {}}};
    // Nobody's session has nothing left to finish.
    if (ending.learner)
        values << std::pair {logoutUnfinishedKey, QVariant(1)} << std::pair {logoutLearnerKey, QVariant(*ending.learner)};
    preferences_.setValues(values);
    return ending;
}

// The presence of the marker counts, not its value.
bool LocalSfStorage::isLogoutUnfinished() const
{
    return preferences_.contains(logoutUnfinishedKey);
}

// The user id is the fallback for a marker that names no readable learner.
std::optional<qint64> LocalSfStorage::unfinishedLogoutLearner() const
{
    if (const auto learner = idIn(preferences_.value(logoutLearnerKey)))
        return learner;
    return fetchCurrentActiveUserId();
}

// Once the old entry is gone, further calls return at the first check, so this can run before
// every read of the token.
void LocalSfStorage::moveAccessTokenOutOfPreferences()
{
    const auto legacy = preferences_.getString(accessTokenKey);
    if (!legacy)
        return;
    // A token already in the credential store was written later than the one left behind.
    if (!secrets_.read(accessTokenKey) && !legacy->isEmpty())
        secrets_.write(accessTokenKey, *legacy);
    // Removed only after the write above, so a stop between the two leaves the token in at least
    // one place. An old copy that was empty or outdated is dropped here without being moved.
    preferences_.remove(accessTokenKey);
    Log::write(QStringLiteral("Moved the access token from the preferences file into the credential store"));
}

// Not const, because reading may first move an old token. Callers therefore need not call
// moveAccessTokenOutOfPreferences themselves.
std::optional<QString> LocalSfStorage::getAccessToken()
{
    moveAccessTokenOutOfPreferences();
    return secrets_.read(accessTokenKey);
}

void LocalSfStorage::setAccessToken(const QString& token, std::optional<qint64> learner)
{
    // A copy still lying in the preferences is older than this token, so it is dropped instead of
    // being moved later.
    preferences_.remove(accessTokenKey);
    secrets_.write(accessTokenKey, token);
    // Without a learner, the owner noted for an earlier token stays in place, and
    // tokenIsTheStoredLearners goes on comparing with that one.
    if (learner)
        secrets_.write(tokenLearnerKey, QString::number(*learner));
}

// A token without a noted owner counts as a match. With owner 7 noted, the answer is true for the
// stored user id 7, and false for 8 or when no id is stored.
bool LocalSfStorage::tokenIsTheStoredLearners() const
{
    const std::optional<QString> learner = secrets_.read(tokenLearnerKey);
    return !learner || idIn(QVariant(*learner)) == fetchCurrentActiveUserId();
}

void LocalSfStorage::setFcmToken(const QString& token)
{
    preferences_.setString(fcmTokenKey, token);
}

void LocalSfStorage::setFontSize(double size)
{
    preferences_.setDouble(fontSizeKey, size);
}

std::optional<double> LocalSfStorage::getFontSize() const
{
    return preferences_.getDouble(fontSizeKey);
}

void LocalSfStorage::setForegroundColor(const QString& colorName)
{
    preferences_.setString(foregroundColorKey, colorName);
}

std::optional<QString> LocalSfStorage::getForegroundColor() const
{
    return preferences_.getString(foregroundColorKey);
}

void LocalSfStorage::setBackgroundColor(const QString& colorName)
{
    preferences_.setString(backgroundColorKey, colorName);
}

std::optional<QString> LocalSfStorage::getBackgroundColor() const
{
    return preferences_.getString(backgroundColorKey);
}

// The theme is treated as a whole: if one of the three entries is missing, all three get their
// defaults. A stored font size without a stored background color is thus overwritten too.
void LocalSfStorage::setThemeIfEmpty()
{
    if (preferences_.contains(fontSizeKey) && preferences_.contains(foregroundColorKey)
        && preferences_.contains(backgroundColorKey))
        return;
    preferences_.setValues({{fontSizeKey, defaultFontSize}, {foregroundColorKey, defaultForegroundColor},
        {backgroundColorKey, defaultBackgroundColor}});
}

// The backslash row comes first here and the delete row second. Both are plain integers, so the
// compiler does not notice swapped arguments.
void LocalSfStorage::setDubiousKeys(int backslashKeyRow, int deleteKeyRow)
{
    preferences_.setValues({{deleteKeyRowPositionKey, deleteKeyRow}, {backslashKeyRowPositionKey, backslashKeyRow}});
}

// A missing entry reads as an empty list, which matches the setter: it removes the entry when the
// list is empty.
QStringList LocalSfStorage::getProgressRowsOnServer() const
{
    return preferences_.getStringList(progressOnServerKey).value_or(QStringList());
}

void LocalSfStorage::setProgressRowsOnServer(const QStringList& marks)
{
    setListOrRemove(progressOnServerKey, marks);
}

bool LocalSfStorage::isSaved() const
{
    return preferences_.isSaved();
}

// Asks for saved values instead of current ones, since only those survive a restart. The order is
// that of beginLogout: with an unfinished logout of learner 7 saved, the answer is 7 even if user
// id 9 is saved as well. A marker without a readable learner falls through to the user id.
std::optional<qint64> LocalSfStorage::learnerTheNextStartFinds() const
{
    if (preferences_.savedValue(logoutUnfinishedKey))
        if (const auto learner = idIn(preferences_.savedValue(logoutLearnerKey)))
            return learner;
    return idIn(preferences_.savedValue(userIdKey));
}

QStringList LocalSfStorage::getProgressRowsLeftInTable() const
{
    return preferences_.getStringList(progressLeftInTableKey).value_or(QStringList());
}

void LocalSfStorage::setProgressRowsLeftInTable(const QStringList& entries)
{
    setListOrRemove(progressLeftInTableKey, entries);
}

// Storing no entry for an empty list loses nothing, because both progress getters turn a missing
// entry back into an empty list.
void LocalSfStorage::setListOrRemove(const QString& key, const QStringList& list)
{
    if (list.isEmpty())
        preferences_.remove(key);
    else
        preferences_.setStringList(key, list);
}

std::optional<int> LocalSfStorage::getBackSlashKeyRowPosition() const
{
    return preferences_.getInt(backslashKeyRowPositionKey);
}

std::optional<int> LocalSfStorage::getDeleteKeyRowPosition() const
{
    return preferences_.getInt(deleteKeyRowPositionKey);
}

// Saving and loading address these keys by index, so their order must stay initial text, final
// text, initial audio, final audio. Trimming and lower case make " EN " and "en" share the same
// entries, such as "initial_texten".
QStringList LocalSfStorage::reinforcementKeys(const QString& courseLanguageCode)
{
    const QString language = courseLanguageCode.trimmed().toLower();
    return {QStringLiteral("initial_text") + language, QStringLiteral("final_text") + language,
        QStringLiteral("initial_audio") + language, QStringLiteral("final_audio") + language};
}

// All four lists are replaced in one call, so lists of an earlier save do not remain beside new
// ones.
void LocalSfStorage::saveReinforcementData(const QString& courseLanguageCode, const ReinforcementLists& lists)
{
    const QStringList keys = reinforcementKeys(courseLanguageCode);
    preferences_.setValues({{keys[0], lists.initialText}, {keys[1], lists.finalText}, {keys[2], lists.initialAudio},
        {keys[3], lists.finalAudio}});
}

ReinforcementLists LocalSfStorage::loadReinforcementData(const QString& courseLanguageCode) const
{
    const QStringList keys = reinforcementKeys(courseLanguageCode);
    const auto read = [this](const QString& key) { return preferences_.getStringList(key).value_or(QStringList()); };
    // The values are assigned by position, so the fields of ReinforcementLists must be declared in
    // the order of the keys. A list that was never saved comes back empty.
    ReinforcementLists lists {read(keys[0]), read(keys[1]), read(keys[2]), read(keys[3])};
    Log::write(QStringLiteral("Initial text is ") + listText(lists.initialText));
    Log::write(QStringLiteral("Final text is ") + listText(lists.finalText));
    Log::write(QStringLiteral("Initial Audio is ") + listText(lists.initialAudio));
    Log::write(QStringLiteral("Final Audio is ") + listText(lists.finalAudio));
    return lists;
}
