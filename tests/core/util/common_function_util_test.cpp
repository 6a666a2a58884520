/*
 * Checks the helpers mostly through tables: speech locale by course, characters and codes of key
 * events, formatting of numbers and times, the screen of the current sub-lesson, and reading a
 * recording from disk. The helpers take their input as arguments, except for the sub-lesson route,
 * which reads static lists and an index in Constants that the test fills and then resets. The file
 * test runs once for each form that damagedForms gives, with a watchdog for reads that would
 * block.
 */
#include "core/util/common_function_util.h"
#include "core/util/constant.h"

#include "support/damaged_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>


namespace {

// The label is passed apart from the logical key because the two can differ: Shift+a keeps the
// logical key 97 but carries the label "A".
KeyEvent key(quint64 logical, quint32 physical, const QString& label, bool shift = false, bool control = false)
{
    KeyEvent e;
    e.type = KeyEvent::Type::Up;
    e.logicalKey = logical;
    e.physicalKey = physical;
    e.label = label;
    e.shift = shift;
    e.control = control;
    return e;
}

TEST(CommonFunctionUtil, SpeechLocaleByCourseAndPurpose)
{
    // For a paired course the flag picks the half: EN_MR gives en-US for a character and hi-IN
    // otherwise. The case of the code does not matter, and an unknown or absent course falls back
    // to hi-IN.
    const struct {
        std::optional<QString> course;
        bool character;
        const char* locale;
    } cases[] = {
        {QStringLiteral("EN_MR"), true, "en-US"}, {QStringLiteral("EN_MR"), false, "hi-IN"},
        {QStringLiteral("en_hi"), true, "en-US"}, {QStringLiteral("EN"), false, "en-US"},
        {QStringLiteral("DE"), true, "de-DE"}, {QStringLiteral("EN_KN"), false, "kn-IN"},
        {QStringLiteral("MR"), true, "hi-IN"}, {QStringLiteral("xx"), false, "hi-IN"}, {std::nullopt, true, "hi-IN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonFunctionUtil::ttsLocaleFor(c.course, c.character), QLatin1String(c.locale))
            << c.course.value_or(QStringLiteral("none")).toStdString();
}

TEST(CommonFunctionUtil, CharacterOfAKeyPressPerCourse)
{
    // An empty character means that the key types nothing. Control suppresses the letter in the
    // English course, while the German row with Control+Shift still yields "A"; a course that is
    // not known yields nothing even for a plain letter.
    const struct {
        const char* what;
        const char* course;
        KeyEvent event;
        std::optional<QString> character;
    } cases[] = {
        {"English a", "EN_MR", key(97, 0x70004, QStringLiteral("a")), QStringLiteral("a")},
        {"English Shift+a", "EN", key(97, 0x70004, QStringLiteral("A"), true), QStringLiteral("A")},
        {"English Control+a types nothing", "EN", key(97, 0x70004, QStringLiteral("a"), false, true), std::nullopt},
        {"InScript k", "HI", key(107, 0x7000E, QStringLiteral("क")), QStringLiteral("क")},
        {"German key of z", "DE", key(122, 0x7001C, QStringLiteral("z")), QStringLiteral("z")},
        {"German Control+Shift+a", "de", key(97, 0x70004, QStringLiteral("A"), true, true), QStringLiteral("A")},
        {"unknown course", "xx", key(97, 0x70004, QStringLiteral("a")), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonFunctionUtil::getLanguageSpecificCharacter(c.event, QString::fromUtf8(c.course)), c.character) << c.what;
    EXPECT_EQ(CommonFunctionUtil::getLanguageSpecificCharacter(key(97, 0x70004, QStringLiteral("a")), std::nullopt), std::nullopt);
    // The code is the physical key in decimal, not the logical one: 0x7002C is 458796. Shift puts
    // an S in front, so 0x7001E becomes S458782.
    EXPECT_EQ(CommonFunctionUtil::getLanguageSpecificKeyCode(key(32, 0x7002C, QStringLiteral(" "))), QStringLiteral("458796"));
    EXPECT_EQ(CommonFunctionUtil::getLanguageSpecificKeyCode(key(49, 0x7001E, QStringLiteral("!"), true)), QStringLiteral("S458782"));
}

TEST(CommonFunctionUtil, NumbersTimesNamesAndTheSpaceKey)
{
    EXPECT_EQ(CommonFunctionUtil::cleanDouble(25.0), QVariant::fromValue<qint64>(25));
    // 33.333... is brought to two decimals, while the whole values around it are compared with
    // integers.
    EXPECT_EQ(CommonFunctionUtil::cleanDouble(100.0 / 3.0).toDouble(), 33.33);
    EXPECT_EQ(CommonFunctionUtil::cleanDouble(0.0), QVariant::fromValue<qint64>(0));

    // Covers the turns of the 12-hour clock: hour 0 and hour 12 both read 12, and 13 becomes 1.
    // The hour has no leading zero, but the minutes keep theirs, as in 1:07 PM.
    const struct {
        int h, m;
        const char* text;
    } times[] = {{0, 5, "12:05 AM"}, {13, 7, "1:07 PM"}, {12, 0, "12:00 PM"}, {9, 30, "9:30 AM"}, {23, 59, "11:59 PM"}};
    for (const auto& t : times)
        EXPECT_EQ(CommonFunctionUtil::formatDateTime12Hour(QDateTime(QDate(2026, 1, 1), QTime(t.h, t.m))),
            QLatin1String(t.text));

    EXPECT_EQ(CommonFunctionUtil::getLanguageFromLanguageCode(QStringLiteral("EN_MR")),
        QStringLiteral("English Typing Marathi Instructions"));
    EXPECT_EQ(CommonFunctionUtil::getLanguageFromLanguageCode(QStringLiteral("de")), QString());

    // The code that counts as space depends on the course: MR expects the logical key 32, while DE
    // expects 458796, the physical code that getLanguageSpecificKeyCode gave above. Without a
    // course nothing counts as space.
    EXPECT_TRUE(CommonFunctionUtil::checkSpaceTapped(QStringLiteral("MR"), QStringLiteral("32")));
    EXPECT_FALSE(CommonFunctionUtil::checkSpaceTapped(QStringLiteral("DE"), QStringLiteral("32")));
    EXPECT_TRUE(CommonFunctionUtil::checkSpaceTapped(QStringLiteral("de"), QStringLiteral("458796")));
    EXPECT_FALSE(CommonFunctionUtil::checkSpaceTapped(QStringLiteral("HI"), QStringLiteral("4294967309")));
    EXPECT_FALSE(CommonFunctionUtil::checkSpaceTapped(std::nullopt, QStringLiteral("32")));
}

TEST(Constants, RouteOfTheCurrentSubLesson)
{
    LessonTypeTableData practice {};
    // The spaces and capitals are deliberate: this id must still match the sub-lesson's "lt-7", so
    // the comparison has to ignore both.
    practice.serverId = QStringLiteral(" LT-7 ");
    practice.name = QStringLiteral("LessonTypeName.CHARACTER_PRACTICE");
    Constants::listOfLessonType = {practice};
    SubLessonTableData sub {};
    sub.lessonTypeId = QStringLiteral("lt-7");
    SubLessonTableData other {};
    other.lessonTypeId = QStringLiteral("lt-9");
    Constants::subLessonList = {sub, other};

    Constants::currentSubLessonIndex = 0;
    EXPECT_EQ(Constants::getNextSublessonScreenName(), QStringLiteral("LessonTypeName.CHARACTER_PRACTICE"));
    Constants::currentSubLessonIndex = 1;
    EXPECT_EQ(Constants::getNextSublessonScreenName(), QString()) << "no matching lesson type";
    // The list holds two entries, so index 5 must be caught before the list is accessed.
    Constants::currentSubLessonIndex = 5;
    EXPECT_EQ(Constants::getNextSublessonScreenName(), QString()) << "an index past the list names no screen";
    // These are static and outlive the test, so leftovers would reach whatever runs later in the
    // same process.
    Constants::subLessonList.clear();
    Constants::listOfLessonType.clear();
    Constants::currentSubLessonIndex = 0;
}

TEST(Constants, OptionLists)
{
    const Constants constants;
    EXPECT_EQ(constants.dateList.size(), 32);
    // From 2023 at index 1 down to 1970 there are 54 years; with the entry at index 0 that makes
    // 55.
    EXPECT_EQ(constants.yearList.size(), 55);
    EXPECT_EQ(constants.yearList.at(1), QStringLiteral("2023"));
    EXPECT_EQ(constants.yearList.last(), QStringLiteral("1970"));
    EXPECT_EQ(constants.stateList.size(), 30);
    EXPECT_EQ(Constants::pressEnterTextMap.value(QStringLiteral("EN")), QStringLiteral("Please press enter to continue"));
}

} // namespace

namespace {

class RecordingFileForms : public ::testing::TestWithParam<DamagedForm> {};

// A recording (or the start tune) is played only from a regular file: anything else in its place is
// no recording, which the caller answers with speech, and the window's thread never waits on it.
TEST_P(RecordingFileForms, OnlyARegularFileGivesItsBytesAndNothingWaits)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("st1.mp3"));
    ASSERT_TRUE(GetParam().make(path));
    // Set up before the read, because a read that blocks on a FIFO would not return to let a later
    // line act.
    FifoWatchdog watchdog({path, path + QStringLiteral(".target")});
    const std::optional<QByteArray> bytes = CommonFunctionUtil::getFileFromPath(path);
    ASSERT_TRUE(watchdog.finish()) << "the reading waited on the FIFO";
    // The optional keeps "no recording" apart from a regular file that is empty, which has bytes
    // of length zero.
    EXPECT_EQ(bytes, GetParam().bytes);
}

// The form's name becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, RecordingFileForms, ::testing::ValuesIn(damagedForms("ID3\x04")),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
