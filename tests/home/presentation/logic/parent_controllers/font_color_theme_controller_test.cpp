/*
 * Checks how the font and colour controller reads its choice from the preferences, stores it and
 * announces changes. The platform fake is set up before each controller is built, because the
 * constructor reads the stored values through it. The first test covers reading, the second counts
 * writes to a real preferences file, and the third records what the store holds at the moment the
 * change signal arrives.
 */
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "support/fakes.h"
#include "support/file_writes.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Compares plain ARGB values, since QColor's own equality also takes the colour spec and its
// 16-bit components into account.
QRgb rgba(const QColor& c)
{
    return c.rgba();
}

TEST(FontColorThemeController, ReadsTheStoredChoiceAndUsesTheDefaultsUnlessAllOfItIsStored)
{
    const struct {
        const char* what;
        // An empty optional leaves the key unset, which differs from storing a default value.
        std::optional<double> size;
        std::optional<QString> foreground;
        std::optional<QString> background;
        double expectedSize;
        QRgb expectedForeground;
        QRgb expectedBackground;
        // In these cases it goes with the text colour: black on black counts as light, white on
        // grey does not.
        bool light;
    } cases[] = {
        {"first start", {}, {}, {}, 26.0, 0xFF000000, 0xFFFFFFFF, true},
        {"only a size: all defaults", 22.0, {}, {}, 26.0, 0xFF000000, 0xFFFFFFFF, true},
        {"white on grey", 18.0, QStringLiteral("white"), QStringLiteral("grey"), 18.0, 0xFFFFFFFF, 0xFF9E9E9E, false},
        {"black on orange", 22.0, QStringLiteral("black"), QStringLiteral("orange"), 22.0, 0xFF000000, 0xFFFFF3E0, true},
        {"an unknown colour name", 20.0, QStringLiteral("red"), QStringLiteral("black"), 20.0, 0xFF000000, 0xFF000000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new platform for each case, so no key stored by the case before is found.
        FakePlatform fake;
        if (c.size)
            fake.preferences.setDouble(LocalSfStorage::fontSizeKey, *c.size);
        if (c.foreground)
            fake.preferences.setString(LocalSfStorage::foregroundColorKey, *c.foreground);
        if (c.background)
            fake.preferences.setString(LocalSfStorage::backgroundColorKey, *c.background);

        FontColorThemeController theme;
        EXPECT_EQ(theme.fontSize, c.expectedSize);
        EXPECT_EQ(rgba(theme.foregroundColor), c.expectedForeground);
        EXPECT_EQ(rgba(theme.backgroundColor), c.expectedBackground);
        EXPECT_EQ(theme.theme().isLight(), c.light);
        // With only a size of 22 stored, the controller uses 26 but 22 stays in the store.
        EXPECT_EQ(fake.preferences.getDouble(LocalSfStorage::fontSizeKey), c.size) << "reading writes nothing";
        // Matters most for "red": it is shown as black, yet the stored name stays "red".
        if (c.foreground) {
            EXPECT_EQ(fake.preferences.getString(LocalSfStorage::foregroundColorKey), c.foreground)
                << "a stored name is never rewritten by reading it";
        }
    }
}

// A first start writes no preferences before the window's first frame: the defaults in force are
// stored afterwards in one write, and only while a key of them is missing. A change that comes
// first stores them before itself, so the stored choice is the one in force.
TEST(FontColorThemeController, StoresTheDefaultsInOneWriteOnlyWhenAsked)
{
    const struct {
        const char* what;
        bool allStored;
        bool colorsChosen;
        // Counts the first storeIfMissing call alone. It is 0 after a colour choice because that
        // change already stored the default size of 26 along with the colours.
        int writesOfTheStore;
        const char* stored; // size/foreground/background afterwards
    } cases[] = {
        {"first start", false, false, 1, "26/black/white"},
        {"colours chosen before the store", false, true, 0, "26/white/grey"},
        {"all of it stored", true, false, 0, "18/white/black"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlatform fake;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("preferences.ini"));
        // The writes can be counted only on a real file, so the fake store is swapped out and kept
        // alive here until it is put back at the end of the pass.
        auto keptFake = std::exchange(fake.platform.preferences, std::make_unique<QtPreferences>(file));
        if (c.allStored)
            fake.platform.preferences->setValues({{LocalSfStorage::fontSizeKey, 18.0},
                {LocalSfStorage::foregroundColorKey, QStringLiteral("white")},
                {LocalSfStorage::backgroundColorKey, QStringLiteral("black")}});
        // Begins watching after the stored case has been prepared, so that preparation is not
        // counted.
        FileWrites writes(file);
        ASSERT_TRUE(writes.watching());

        FontColorThemeController theme;
        EXPECT_EQ(writes.take(), 0) << "nothing is written before the first frame";
        if (c.colorsChosen) {
            // The background comes first and the text colour second, while the expected string has
            // them the other way round: "white/grey".
            theme.setColors(QColor(0xFF9E9E9E), QColor(0xFFFFFFFF));
            // Drops the writes made by the change itself, so the next count belongs to
            // storeIfMissing.
            writes.take();
        }
        theme.storeIfMissing();
        EXPECT_EQ(writes.take(), c.writesOfTheStore);
        theme.storeIfMissing();
        EXPECT_EQ(writes.take(), 0) << "stored once";

        // Read through a separate object and not the controller's. A missing key would show as 0
        // or as an empty part, so "0//" would mean that nothing was stored.
        const QtPreferences reread(file);
        EXPECT_EQ(QString::number(reread.getDouble(LocalSfStorage::fontSizeKey).value_or(0)) + u'/'
                + reread.getString(LocalSfStorage::foregroundColorKey).value_or(QString()) + u'/'
                + reread.getString(LocalSfStorage::backgroundColorKey).value_or(QString()),
            QLatin1String(c.stored));
        fake.platform.preferences = std::move(keptFake);
    }
}

TEST(FontColorThemeController, StoresAChangeBeforeItTellsTheListenersAndIgnoresNoChange)
{
    FakePlatform fake;
    FontColorThemeController theme;
    QStringList seenInStore;
    // The slot runs directly inside the emit, so it sees the store as it is at that moment. A
    // signal sent before the write would record the old or missing values.
    QObject::connect(&theme, &FontColorThemeController::changed, [&] {
        seenInStore << fake.preferences.getString(LocalSfStorage::foregroundColorKey).value_or(QString()) + u'/'
                + fake.preferences.getString(LocalSfStorage::backgroundColorKey).value_or(QString()) + u'/'
                + QString::number(fake.preferences.getDouble(LocalSfStorage::fontSizeKey).value_or(0));
    });

    // The first change also stores the default size, hence "black/orange/26". The identical second
    // call adds no entry.
    theme.setColors(QColor(0xFFFFF3E0), QColor(0xFF000000));
    theme.setColors(QColor(0xFFFFF3E0), QColor(0xFF000000));
    theme.setFontSize(18);
    theme.setFontSize(18);
    // Neither colour has a name, so the entry becomes "black/white/18", with the size kept from
    // the change before. Five calls thus leave three entries.
    theme.setColors(QColor(0xFF123456), QColor(0xFF654321));
    EXPECT_EQ(seenInStore, (QStringList {QStringLiteral("black/orange/26"), QStringLiteral("black/orange/18"),
                               QStringLiteral("black/white/18")}))
        << "colours without a name are stored as black text on white";
    EXPECT_EQ(FontColorThemeController::getStringValueForColor(QColor(0xFF9E9E9E)), QStringLiteral("grey"));
    // One step in the blue channel, 9E to 9F, is enough to have no name: the match is exact, not
    // the nearest colour.
    EXPECT_EQ(FontColorThemeController::getStringValueForColor(QColor(0xFF9E9E9F)), std::nullopt);
}

} // namespace
