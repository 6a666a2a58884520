#include "core/platform/preferences.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(QtPreferences, KeepsTypedValuesAcrossInstances)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.ini"));
    {
        QtPreferences prefs(file);
        prefs.setString(QStringLiteral("current_course_language_client_release_2"), QStringLiteral("MR"));
        prefs.setDouble(QStringLiteral("font_size_client_release_2"), 22.5);
        prefs.setInt(QStringLiteral("delete_key_row_position_client_release_2"), 3);
        prefs.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b, c")});
        prefs.setString(QStringLiteral("gone"), QStringLiteral("x"));
        prefs.remove(QStringLiteral("gone"));
    }
    QtPreferences prefs(file);
    EXPECT_EQ(prefs.getString(QStringLiteral("current_course_language_client_release_2")), QStringLiteral("MR"));
    EXPECT_EQ(prefs.getDouble(QStringLiteral("font_size_client_release_2")), 22.5);
    EXPECT_EQ(prefs.getInt(QStringLiteral("delete_key_row_position_client_release_2")), 3);
    EXPECT_EQ(prefs.getStringList(QStringLiteral("list")), (QStringList {QStringLiteral("a"), QStringLiteral("b, c")}));
    EXPECT_FALSE(prefs.contains(QStringLiteral("gone")));
    EXPECT_FALSE(prefs.getInt(QStringLiteral("current_course_language_client_release_2")).has_value())
        << "a text is no number";
}
