/*
 * Checks how a support folder and a course code become the archive and content paths: the code is
 * matched in either case and put in upper case in the names, and a code outside the accepted set,
 * or an empty folder, gives no result.
 */
#include "home/data/datasource/media_content_paths.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaContentPathsTest, BuildsTheArchiveAndContentPathsOfAKnownCode)
{
    // The folder's trailing slash is not doubled, and en_mr becomes EN_MR.
    const auto paths = MediaContentPaths::of(QStringLiteral("/home/u/support/"), QStringLiteral("en_mr"));
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->archivePath, QStringLiteral("/home/u/support/Korumbela/EN_MR/Korumbela-Data(EN_MR).zip"));
    EXPECT_EQ(paths->extractedDataPath,
        QStringLiteral("/home/u/support/Korumbela/KorumbelaContent/(EN_MR)/Korumbela-Data(EN_MR)/"));
}

TEST(MediaContentPathsTest, LetsOnlyTheSevenCodesIntoAPath)
{
    for (const char* code : {"MR", "hi", "En_Mr", "EN", "de", "EN_HI", "en_kn"})
        EXPECT_TRUE(MediaContentPaths::of(QStringLiteral("/s"), QLatin1String(code))) << code;
    for (const char* code : {"", "FR", "../MR", "MR/..", "EN-MR", " MR", "MR\\x", "KN"})
        EXPECT_FALSE(MediaContentPaths::of(QStringLiteral("/s"), QLatin1String(code))) << code;
    EXPECT_FALSE(MediaContentPaths::of(QString(), QStringLiteral("MR")));
}

} // namespace
