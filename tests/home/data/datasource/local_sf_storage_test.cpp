/*
 * Checks what a LocalSfStorage writes to the preferences file, what it gives to the credential
 * store, and what must reach neither the file nor the log. The fixture puts one storage over a
 * temporary INI file and a fake credential store, and gathers the log lines. Tests write through
 * that storage and often read back through a second QtPreferences on the same path, so a value
 * counts as saved once it is on disk. Session, logout and token tests depend on call order, since
 * each step changes the keys the next one reads.
 */
#include "home/data/datasource/local_sf_storage.h"

#include "core/platform/log.h"
#include "core/platform/preferences.h"
#include "support/fakes.h"
#include "support/file_writes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Text that does not parse gives a null document, whose object() is empty, so a mistake in a
// literal acts like an empty answer instead of stopping the test.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The pin and the secret answer are distinctive enough to be searched for later in the raw file
// and the log.
const char* const kLoginBody = R"({"data": {"user": {"id": 42, "name": "Asha", "user_type": "individual",
    "pin": "918273", "secret_answer": "Ratnagiri"}, "access_token": "tok-a1b2c3d4"}})";

class LocalSfStorageTest : public ::testing::Test {
protected:
    LocalSfStorageTest()
    {
        // The sink captures this fixture, so the former sink is kept for the destructor to put
        // back. The members are already built when this body runs, so logLines is ready for the
        // first line.
        previousSink_ = Log::setSink([this](const QString& line) { logLines.append(line); });
    }
    // A destructor's body runs before the members go, so the sink is replaced while logLines still
    // exists; a line logged later cannot land in a destroyed list.
    ~LocalSfStorageTest() override { Log::setSink(previousSink_); }

    QString iniPath() const { return dir_.filePath(QStringLiteral("preferences.ini")); }
    // What another run of the program would read from the same file.
    std::unique_ptr<QtPreferences> reopened() const { return std::make_unique<QtPreferences>(iniPath()); }
    // The raw bytes show what is on disk whatever key it sits under. A file that cannot be opened
    // reads as empty.
    QByteArray iniBytes() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Looks in the preferences file and the log, not in the credential store, where an access
    // token is expected to be.
    void expectNowhere(const QString& secret) const
    {
        EXPECT_FALSE(iniBytes().contains(secret.toUtf8())) << secret.toStdString();
        for (const QString& line : logLines)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }

    // Declaration order matters from here: preferences takes its path from dir_, and storage is
    // given preferences and secrets. Destruction runs backwards, so the storage goes before its
    // stores and the directory goes last.
    QTemporaryDir dir_;
    QtPreferences preferences {iniPath()};
    FakeSecretStore secrets;
    LocalSfStorage storage {preferences, secrets};
    QStringList logLines;

private:
    Log::Sink previousSink_;
};

} // namespace

TEST_F(LocalSfStorageTest, GettersAnswerNothingForAbsentKeys)
{
    ASSERT_TRUE(dir_.isValid());
    // An absent key must come back as an empty optional and not as a default such as 0 or an empty
    // string, so callers can tell "not set" from a set value.
    EXPECT_FALSE(storage.getCurrentCourseLanguage().has_value());
    EXPECT_FALSE(storage.isUserSessionLive());
    EXPECT_FALSE(storage.fetchCurrentActiveUserId().has_value());
    EXPECT_FALSE(storage.getUserObject().has_value());
    EXPECT_FALSE(storage.getAccessToken().has_value());
    EXPECT_FALSE(storage.getFontSize().has_value());
    EXPECT_FALSE(storage.getForegroundColor().has_value());
    EXPECT_FALSE(storage.getBackgroundColor().has_value());
    EXPECT_FALSE(storage.getBackSlashKeyRowPosition().has_value());
    EXPECT_FALSE(storage.getDeleteKeyRowPosition().has_value());
}

TEST_F(LocalSfStorageTest, CourseLanguageIsStoredAsGiven)
{
    storage.changeCourseLanguage(QStringLiteral("EN_MR"));
    EXPECT_EQ(storage.getCurrentCourseLanguage(), QStringLiteral("EN_MR"));
    // The code keeps its capitals here, unlike the keys of the reinforcement lists, which are
    // trimmed and put in lower case.
    EXPECT_EQ(reopened()->getString(QStringLiteral("current_course_language_client_release_2")),
        QStringLiteral("EN_MR"));
}

TEST_F(LocalSfStorageTest, SessionStartsWithTheUserRecordWithoutPinOrSecretAnswer)
{
    ASSERT_TRUE(storage.createUserSession(json(kLoginBody)));

    EXPECT_TRUE(storage.isUserSessionLive());
    EXPECT_EQ(storage.fetchCurrentActiveUserId(), 42);
    const auto again = reopened();
    EXPECT_EQ(again->getInt(QStringLiteral("user_id_client_release_2")), 42);

    // The record is kept as JSON text under one key, so it is parsed again before its fields are
    // compared.
    const auto storedText = again->getString(QStringLiteral("user_object"));
    ASSERT_TRUE(storedText.has_value());
    const QJsonObject stored = QJsonDocument::fromJson(storedText->toUtf8()).object();
    EXPECT_EQ(stored.value(QLatin1String("name")).toString(), QStringLiteral("Asha"));
    EXPECT_EQ(stored.value(QLatin1String("user_type")).toString(), QStringLiteral("individual"));
    EXPECT_EQ(stored.value(QLatin1String("id")).toInt(), 42);
    EXPECT_FALSE(stored.contains(QLatin1String("pin")));
    EXPECT_FALSE(stored.contains(QLatin1String("secret_answer")));
    // The getter must agree with the text on disk: the fields removed on writing are missing from
    // its answer too.
    EXPECT_EQ(storage.getUserObject(), stored);

    expectNowhere(QStringLiteral("918273"));
    expectNowhere(QStringLiteral("Ratnagiri"));
}

// A session needs an integer at data.user.id, but the record is written even when that fails. With
// id "42" as a string and a pin, the call returns false, no user id is stored, and the record
// becomes {"id":"42"} with the pin removed. Without a user object the text "null" is written.
TEST_F(LocalSfStorageTest, LoginAnswerWithoutIntegerIdStartsNoSession)
{
    const struct {
        const char* body;
        const char* storedUser;
    } cases[] = {
        {R"({})", "null"},
        {R"({"data": {}})", "null"},
        {R"({"data": {"user": "Asha"}})", "null"},
        {R"({"data": {"user": {"name": "Asha"}}})", R"({"name":"Asha"})"},
        {R"({"data": {"user": {"id": "42", "pin": "5555"}}})", R"({"id":"42"})"},
        {R"({"data": {"user": {"id": 4.5}}})", R"({"id":4.5})"},
        {R"({"data": {"user": {"id": null}}})", R"({"id":null})"},
    };
    // The cases share one storage, so each body also has to overwrite the record the previous one
    // left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_FALSE(storage.createUserSession(json(c.body)));
        EXPECT_FALSE(storage.isUserSessionLive());
        EXPECT_FALSE(storage.fetchCurrentActiveUserId().has_value());
        EXPECT_EQ(reopened()->getString(QStringLiteral("user_object")), QString::fromUtf8(c.storedUser));
    }
    expectNowhere(QStringLiteral("5555"));
}

TEST_F(LocalSfStorageTest, SessionEndRemovesSessionKeysAndKeepsTheRest)
{
    storage.changeCourseLanguage(QStringLiteral("MR"));
    storage.setThemeIfEmpty();
    storage.setDubiousKeys(2, 4);
    // Saved under "MR", this list ends up under the key initial_textmr, which is looked up after
    // the session has ended.
    storage.saveReinforcementData(QStringLiteral("MR"), {{QStringLiteral("a")}, {}, {}, {}});
    storage.setAccessToken(QStringLiteral("tok-a1b2c3d4"));
    storage.setFcmToken(QString());
    ASSERT_TRUE(storage.createUserSession(json(kLoginBody)));

    EXPECT_TRUE(storage.terminateUserSession());

    EXPECT_FALSE(storage.isUserSessionLive());
    EXPECT_FALSE(storage.getAccessToken().has_value());
    // The token must leave the credential store itself; the getter alone would not show whether a
    // copy stayed there.
    EXPECT_FALSE(secrets.read(QStringLiteral("access_token")).has_value());
    const auto again = reopened();
    for (const char* gone : {"user_object", "access_token", "fcm_token", "user_id_client_release_2"})
        EXPECT_FALSE(again->contains(QString::fromLatin1(gone))) << gone;
    // These belong to the computer's settings and not to the session: course language, theme, key
    // rows and reinforcement lists outlive the learner.
    EXPECT_EQ(again->getString(QStringLiteral("current_course_language_client_release_2")), QStringLiteral("MR"));
    EXPECT_EQ(again->getDouble(QStringLiteral("font_size_client_release_2")), 26.0);
    EXPECT_EQ(again->getString(QStringLiteral("foreground_color_client_release_2")), QStringLiteral("black"));
    EXPECT_EQ(again->getString(QStringLiteral("background_color_client_release_2")), QStringLiteral("white"));
    EXPECT_EQ(again->getInt(QStringLiteral("delete_key_row_position_client_release_2")), 4);
    EXPECT_EQ(again->getStringList(QStringLiteral("initial_textmr")), QStringList {QStringLiteral("a")});
}

// A logout forgets the session first: the token leaves the credential store, then one write of
// the preferences takes the learner away and marks the logout unfinished for them. Whichever of
// the two a disk refuses, the next start finds no session it could sign in with.
TEST_F(LocalSfStorageTest, ALogoutForgetsTheSessionInOneWriteAfterTheToken)
{
    storage.changeCourseLanguage(QStringLiteral("MR"));
    storage.setAccessToken(QStringLiteral("tok-a1b2c3d4"));
    ASSERT_TRUE(storage.createUserSession(json(kLoginBody)));
    // Watching starts after the setup, so the writes made by signing in are not counted.
    FileWrites writes(iniPath());
    ASSERT_TRUE(writes.watching());

    // The returned value carries the learner and the token out of the storage, which no longer
    // offers them; the server calls of the logout need both.
    const EndingSession ending = storage.beginLogout();

    EXPECT_EQ(writes.take(), 1) << "the learner and the mark go together";
    EXPECT_EQ(ending.learner, 42);
    EXPECT_EQ(ending.token, QStringLiteral("tok-a1b2c3d4"));
    EXPECT_FALSE(secrets.read(QStringLiteral("access_token")).has_value());
    EXPECT_FALSE(storage.isUserSessionLive());
    const auto again = reopened();
    EXPECT_FALSE(again->contains(QStringLiteral("user_id_client_release_2")));
    EXPECT_FALSE(again->contains(QStringLiteral("user_object")));
    EXPECT_TRUE(LocalSfStorage(*again, secrets).isLogoutUnfinished());
    // The user id is gone from the file by now, so 42 can only come from the learner stored with
    // the mark.
    EXPECT_EQ(LocalSfStorage(*again, secrets).unfinishedLogoutLearner(), 42);
    EXPECT_EQ(LocalSfStorage(*again, secrets).learnerTheNextStartFinds(), 42);

    // Finished at a start: the learner of the mark; then the local end takes the mark, in one write.
    EXPECT_EQ(LocalSfStorage(*again, secrets).beginLogout().learner, 42);
    // Drops whatever count the second beginLogout left, so that the next take() counts the writes
    // of terminateUserSession alone.
    writes.take();
    EXPECT_TRUE(storage.terminateUserSession());
    EXPECT_EQ(writes.take(), 1);
    EXPECT_FALSE(reopened()->contains(QStringLiteral("logout_unfinished")));
    EXPECT_FALSE(reopened()->contains(QStringLiteral("logout_unfinished_learner")));
}

// A mark left by an earlier version names no learner: the one stored is the logout's.
TEST_F(LocalSfStorageTest, AMarkWithoutALearnerIsTheStoredLearners)
{
    ASSERT_TRUE(storage.createUserSession(json(kLoginBody)));
    // Sets the mark but not logout_unfinished_learner, so the learner has to be found through the
    // session's user id, 42.
    preferences.setInt(QStringLiteral("logout_unfinished"), 1);
    EXPECT_EQ(storage.unfinishedLogoutLearner(), 42);
    EXPECT_EQ(storage.beginLogout().learner, 42);
    // beginLogout writes the learner beside the mark, because the user id it was taken from is
    // removed in the same step.
    EXPECT_EQ(reopened()->getInt(QStringLiteral("logout_unfinished_learner")), 42);
}

TEST_F(LocalSfStorageTest, ProfileUpdateReplacesTheRecordAndKeepsTheUserId)
{
    ASSERT_TRUE(storage.createUserSession(json(kLoginBody)));
    // The update removes the same two fields as a login does; otherwise a profile edit would bring
    // the pin back to disk.
    ASSERT_TRUE(storage.updateUserData(json(
        R"({"data": {"user": {"id": 42, "name": "Asha Patil", "pin": "918273", "secret_answer": "Ratnagiri"}}})")));

    const auto user = storage.getUserObject();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->value(QLatin1String("name")).toString(), QStringLiteral("Asha Patil"));
    EXPECT_FALSE(user->contains(QLatin1String("pin")));
    EXPECT_FALSE(user->contains(QLatin1String("secret_answer")));
    EXPECT_EQ(storage.fetchCurrentActiveUserId(), 42);
    expectNowhere(QStringLiteral("918273"));

    // An answer without a user record keeps the stored one rather than losing it.
    EXPECT_FALSE(storage.updateUserData(json(R"({"data": {}})")));
    // The refused update must leave the whole record equal to the one read before, not merely
    // present.
    EXPECT_EQ(storage.getUserObject(), user);
    EXPECT_TRUE(storage.isUserSessionLive());
}

TEST_F(LocalSfStorageTest, RecordOfAnEarlierVersionIsReadUnchanged)
{
    // The pin is taken out when a record is written, not when it is read, so a record put straight
    // into the preferences comes back whole.
    preferences.setString(QStringLiteral("user_object"), QStringLiteral(R"({"id":7,"name":"Old","pin":"1111"})"));
    const auto user = storage.getUserObject();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->value(QLatin1String("pin")).toString(), QStringLiteral("1111"));

    // The text "null" is what a login answer without a user leaves behind; it must read as no
    // record and not as an empty object.
    preferences.setString(QStringLiteral("user_object"), QStringLiteral("null"));
    EXPECT_FALSE(storage.getUserObject().has_value());
}

// The theme is treated as one unit. With size 30 and yellow stored but no background, the call
// replaces the stored two as well and leaves 26, black and white; 30, yellow and blue stay as they
// are.
TEST_F(LocalSfStorageTest, ThemeDefaultsUnlessAllThreeKeysExist)
{
    struct Stored {
        std::optional<double> fontSize;
        std::optional<QString> foreground;
        std::optional<QString> background;
    };
    const struct {
        const char* name;
        Stored before;
        Stored after;
    } cases[] = {
        {"first start", {}, {26.0, "black", "white"}},
        {"font size only", {30.0, {}, {}}, {26.0, "black", "white"}},
        {"two of three", {30.0, "yellow", {}}, {26.0, "black", "white"}},
        {"all three", {30.0, "yellow", "blue"}, {30.0, "yellow", "blue"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory and file, as a key left by the previous case would
        // change how many of the three exist.
        QTemporaryDir dir;
        QtPreferences prefs(dir.filePath(QStringLiteral("p.ini")));
        LocalSfStorage local(prefs, secrets);
        // An empty optional means the setter is not called, so the key is truly absent and not
        // stored as an empty value.
        if (c.before.fontSize)
            local.setFontSize(*c.before.fontSize);
        if (c.before.foreground)
            local.setForegroundColor(*c.before.foreground);
        if (c.before.background)
            local.setBackgroundColor(*c.before.background);

        local.setThemeIfEmpty();

        QtPreferences again(dir.filePath(QStringLiteral("p.ini")));
        LocalSfStorage reread(again, secrets);
        EXPECT_EQ(reread.getFontSize(), c.after.fontSize);
        EXPECT_EQ(reread.getForegroundColor(), c.after.foreground);
        EXPECT_EQ(reread.getBackgroundColor(), c.after.background);
    }
}

TEST_F(LocalSfStorageTest, DubiousKeyRows)
{
    FileWrites writes(iniPath());
    ASSERT_TRUE(writes.watching());
    // The backslash row comes first and the delete row second; different numbers make a swap
    // visible.
    storage.setDubiousKeys(2, 4);
    EXPECT_EQ(writes.take(), 1) << "the two rows are saved together";
    EXPECT_EQ(storage.getBackSlashKeyRowPosition(), 2);
    EXPECT_EQ(storage.getDeleteKeyRowPosition(), 4);
    const auto again = reopened();
    EXPECT_EQ(again->getInt(QStringLiteral("backslash_key_row_position_client_release_2")), 2);
    EXPECT_EQ(again->getInt(QStringLiteral("delete_key_row_position_client_release_2")), 4);
}

TEST_F(LocalSfStorageTest, ReinforcementListsPerCourseLanguage)
{
    // Covers shapes a list can lose in a text file: non-ASCII text, commas inside an item, an
    // empty list, and a list holding one empty string. The last two must stay distinct, with sizes
    // 0 and 1.
    const ReinforcementLists marathi {
        {QString::fromUtf8("फिर एक बार"), QString::fromUtf8("और अंत में एक बार, फिर")},
        {QStringLiteral("only one, with a comma")},
        {},
        {QString()},
    };
    const ReinforcementLists hindi {{QStringLiteral("hi-1")}, {QStringLiteral("hi-2")},
        {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}, {QStringLiteral("c.mp3")}};

    FileWrites writes(iniPath());
    ASSERT_TRUE(writes.watching());
    storage.saveReinforcementData(QStringLiteral(" EN_MR "), marathi);
    EXPECT_EQ(writes.take(), 1) << "a course language's four lists are one write of the file";
    // A second language is saved before anything is read, so shared keys would show as the Marathi
    // lists being overwritten.
    storage.saveReinforcementData(QStringLiteral("HI"), hindi);

    // The course language is trimmed and put in lower case before it is appended: " EN_MR " gives
    // the suffix "en_mr". That is why the load below finds the lists under another spelling.
    EXPECT_EQ(LocalSfStorage::reinforcementKeys(QStringLiteral(" EN_MR ")),
        (QStringList {"initial_texten_mr", "final_texten_mr", "initial_audioen_mr", "final_audioen_mr"}));
    const auto again = reopened();
    LocalSfStorage fromDisk(*again, secrets);
    EXPECT_EQ(fromDisk.loadReinforcementData(QStringLiteral("en_mr")), marathi);
    EXPECT_EQ(fromDisk.loadReinforcementData(QStringLiteral("hi")), hindi);
    // A language that was not saved gives four empty lists, not an error.
    EXPECT_EQ(fromDisk.loadReinforcementData(QStringLiteral("de")), ReinforcementLists {});
}

TEST_F(LocalSfStorageTest, LoadingReinforcementListsLogsWhatWasRead)
{
    storage.saveReinforcementData(QStringLiteral("MR"),
        {{QStringLiteral("one"), QStringLiteral("two")}, {}, {QStringLiteral("one.mp3")}, {}});
    // Saving may log too, so the lines are cleared to leave just those of the load for the exact
    // comparison.
    logLines.clear();
    storage.loadReinforcementData(QStringLiteral("mr"));
    EXPECT_EQ(logLines,
        (QStringList {"Initial text is [one, two]", "Final text is []", "Initial Audio is [one.mp3]",
            "Final Audio is []"}));
}

TEST_F(LocalSfStorageTest, AccessTokenLivesOnlyInTheCredentialStore)
{
    storage.setAccessToken(QStringLiteral("tok-a1b2c3d4"));
    EXPECT_EQ(storage.getAccessToken(), QStringLiteral("tok-a1b2c3d4"));
    EXPECT_EQ(secrets.read(QStringLiteral("access_token")), QStringLiteral("tok-a1b2c3d4"));
    EXPECT_FALSE(reopened()->contains(QStringLiteral("access_token")));
    expectNowhere(QStringLiteral("tok-a1b2c3d4"));
}

TEST_F(LocalSfStorageTest, TokenLeftInThePreferencesMovesOnceIntoTheCredentialStore)
{
    preferences.setString(QStringLiteral("access_token"), QStringLiteral("legacy-9f8e7d"));
    // Confirms that a token in the preferences is visible in the raw bytes; without this the final
    // search could pass because it looks in the wrong place.
    ASSERT_TRUE(iniBytes().contains("legacy-9f8e7d"));

    // The read itself does the move: it returns the token, writes it to the credential store and
    // removes the key from the preferences.
    EXPECT_EQ(storage.getAccessToken(), QStringLiteral("legacy-9f8e7d"));
    EXPECT_EQ(secrets.read(QStringLiteral("access_token")), QStringLiteral("legacy-9f8e7d"));
    EXPECT_FALSE(reopened()->contains(QStringLiteral("access_token")));
    const auto moves = logLines.filter(QStringLiteral("credential store"));
    EXPECT_EQ(moves.size(), 1);

    // Once moved, later reads leave the store and the log alone.
    EXPECT_EQ(storage.getAccessToken(), QStringLiteral("legacy-9f8e7d"));
    EXPECT_EQ(logLines.filter(QStringLiteral("credential store")).size(), 1);
    expectNowhere(QStringLiteral("legacy-9f8e7d"));
}

TEST_F(LocalSfStorageTest, TokenInTheCredentialStoreWinsOverOneLeftInThePreferences)
{
    // Written straight to the credential store, so that the plain copy set next is still there
    // when the getter runs.
    secrets.write(QStringLiteral("access_token"), QStringLiteral("fresh-123"));
    preferences.setString(QStringLiteral("access_token"), QStringLiteral("stale-456"));
    EXPECT_EQ(storage.getAccessToken(), QStringLiteral("fresh-123"));
    // The losing copy is deleted by the read, so it cannot come back later if the credential store
    // is emptied.
    EXPECT_FALSE(reopened()->contains(QStringLiteral("access_token")));

    // A new token also clears a plain copy.
    preferences.setString(QStringLiteral("access_token"), QStringLiteral("stale-456"));
    storage.setAccessToken(QStringLiteral("newer-789"));
    EXPECT_FALSE(reopened()->contains(QStringLiteral("access_token")));
    EXPECT_EQ(storage.getAccessToken(), QStringLiteral("newer-789"));
    expectNowhere(QStringLiteral("stale-456"));
    expectNowhere(QStringLiteral("fresh-123"));
    expectNowhere(QStringLiteral("newer-789"));
}

TEST(LocalSfStorageOnPlatformTest, UsesTheCurrentPlatformsStores)
{
    // The fake has to be in place before a LocalSfStorage is built without arguments, since that
    // storage works on the stores of the current platform.
    FakePlatform fake;
    LocalSfStorage storage;
    storage.setAccessToken(QStringLiteral("tok"));
    storage.changeCourseLanguage(QStringLiteral("HI"));
    EXPECT_EQ(fake.secrets.read(QStringLiteral("access_token")), QStringLiteral("tok"));
    EXPECT_EQ(fake.preferences.getString(QStringLiteral("current_course_language_client_release_2")),
        QStringLiteral("HI"));
    // A second storage object sees the value, so the state lives in the platform's stores and not
    // in the object that wrote it.
    EXPECT_EQ(LocalSfStorage().getCurrentCourseLanguage(), QStringLiteral("HI"));
}
