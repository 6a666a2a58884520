/*
 * Checks how the path to a course recording is built: a language code picks the folder, a table
 * row or the caller gives the file name, and contentFilePath joins the two or refuses. The
 * Constants builders take the code from the preferences that FakePlatform supplies, while the
 * Audios builders take it from the static Audios::courseLanguage. The tables of rows in Constants
 * are static too and outlive a test, so the tests that fill them empty them again. A refusal shows
 * as an empty string from a builder and as an empty optional from contentFilePath.
 */
#include "core/resource/audios.h"
#include "core/util/constant.h"
#include "core/util/content_file.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

// The builders read the course language under this same key. If the two drift apart, the tests
// store a code that the builders do not see, and the expected folders come back empty.
const QString kLanguageKey = QStringLiteral("current_course_language_client_release_2");

// The code is matched without regard to case, and the folder takes the upper-case form: "hi" and
// "Hi" both lead to (HI). Blanks are not trimmed here, so " HI" is as unknown as "xx" and yields
// no folder.
TEST(ContentPaths, FoldersFollowTheStoredCourseLanguage)
{
    // The builders take no arguments and find the preferences by themselves, so the fake has to
    // stand before the first of them is called.
    FakePlatform fake;
    const QString support = fake.platform.folders->applicationSupport();
    const struct {
        const char* stored;
        const char* expected; // below the support folder; empty: no folder
    } cases[] = {
        {"hi", "/Korumbela/KorumbelaContent/(HI)/Korumbela-Data(HI)/hindi/sub_lessons/audios/instructions/"},
        {"Hi", "/Korumbela/KorumbelaContent/(HI)/Korumbela-Data(HI)/hindi/sub_lessons/audios/instructions/"},
        {"MR", "/Korumbela/KorumbelaContent/(MR)/Korumbela-Data(MR)/marathi/sub_lessons/audios/instructions/"},
        {"en_kn",
            "/Korumbela/KorumbelaContent/(EN_KN)/Korumbela-Data(EN_KN)/english_typing_kannada_instructions/sub_lessons/"
            "audios/instructions/"},
        {" HI", ""},
        {"xx", ""},
        {"../HI", ""},
    };
    // Each round overwrites the same key, so the table also shows that the code is read afresh:
    // after "en_kn" has given a folder, " HI" must give none instead of the folder before it.
    for (const auto& c : cases) {
        fake.preferences.setString(kLanguageKey, QString::fromUtf8(c.stored));
        // Looks at the first character only: an empty expected text starts with its terminator, so
        // the result is an empty string and not the bare support folder. A null and an empty
        // QString compare equal, so the check does not tell them apart.
        const QString expected = *c.expected ? support + QString::fromUtf8(c.expected) : QString();
        EXPECT_EQ(Constants::getSublessonInstructionsFilePath(), expected) << c.stored;
    }

    // With no code stored there is no folder, and the builder that adds a file name must return
    // nothing as well, not a name without its folder.
    fake.preferences.remove(kLanguageKey);
    EXPECT_EQ(Constants::getCharacterAudioFilePath(), QString());
    EXPECT_EQ(Constants::getAudioPathPressEnterToMoveForward(), QString());
}

TEST(ContentPaths, EachKindHasItsFolders)
{
    FakePlatform fake;
    fake.preferences.setString(kLanguageKey, QStringLiteral("MR"));
    // Ends in a slash, and the tails below start without one, so plain joining gives exactly one
    // slash between them.
    const QString base = fake.platform.folders->applicationSupport()
        + QStringLiteral("/Korumbela/KorumbelaContent/(MR)/Korumbela-Data(MR)/marathi/");
    // Function pointers are kept here instead of results, so each builder runs in the loop below.
    // Two of the tails end in audios/info_success/ and differ only in sub_lessons and sub_tasks,
    // which makes those two builders easy to swap by mistake.
    const std::pair<QString (*)(), const char*> builders[] = {
        {&Constants::getCharacterAudioFilePath, "characters/audios/translated/"},
        {&Constants::getCharacterPositionFilePath, "characters/audios/position/"},
        {&Constants::getLessonNameAudio, "lessons/audios/names/"},
        {&Constants::getSublessonInstructionsFilePath, "sub_lessons/audios/instructions/"},
        {&Constants::getPathForInfoSuccessAudioOfSublesson, "sub_lessons/audios/info_success/"},
        {&Constants::getTaskInstructionsFilePath, "tasks/audios/instructions/"},
        {&Constants::getSubTaskInstructionsFilePath, "sub_tasks/audios/instructions/"},
        {&Constants::getInfoSuccessAudioFilePath, "sub_tasks/audios/info_success/"},
        {&Constants::getDubiousInsAudioFilePath, "dubious_instruction_types/audios/instructions/"},
        {&Constants::getRightWrongAudioMessagePath, "messages/audios/instructions/"},
        {&Constants::getReinforcementAudioPath, "reinforcements/audios/instructions/"},
        {&Constants::getSideAudioFilePath, "sound_configurations/audios/"},
    };
    for (const auto& [build, tail] : builders)
        EXPECT_EQ(build(), base + QString::fromLatin1(tail));

    fake.preferences.setString(kLanguageKey, QStringLiteral(" mr "));
    EXPECT_EQ(Constants::getPathForInfoSuccessAudioOfSublesson(), base + QStringLiteral("sub_lessons/audios/info_success/"))
        << "this one builder tolerates blanks around the code";
    // The same stored " mr " gives this builder no folder, so the trimming is not shared by the
    // two. Moving it into a common lookup would change this result.
    EXPECT_EQ(Constants::getTaskInstructionsFilePath(), QString());
}

TEST(ContentPaths, PressEnterRecordingComesFromTheCharacterRows)
{
    FakePlatform fake;
    fake.preferences.setString(kLanguageKey, QStringLiteral("HI"));
    const QString folder = Constants::getCharacterAudioFilePath();
    // The table is static and could still hold rows from other code in the same process, so the
    // case without a row has to empty it first.
    Constants::otherMasterCharactersTableData.clear();
    EXPECT_EQ(Constants::getAudioPathPressEnterToMoveForward(), QString()) << "no row: no file";

    // Differs from the wanted row only in its capital P and stands before it. A search that
    // ignored case would stop here and return wrong.mp3.
    OtherMasterCharactersTableData other {};
    other.englishCharacter = QStringLiteral("Press_enter_to_move_forward");
    other.translatedAudio = QStringLiteral("wrong.mp3");
    OtherMasterCharactersTableData row {};
    row.englishCharacter = QStringLiteral("press_enter_to_move_forward");
    // The blanks around the name are trimmed before joining: " enter.mp3 " becomes the folder
    // followed by enter.mp3.
    row.translatedAudio = QStringLiteral(" enter.mp3 ");
    Constants::otherMasterCharactersTableData = {other, row};
    EXPECT_EQ(Constants::getAudioPathPressEnterToMoveForward(), folder + QStringLiteral("enter.mp3"));
    Constants::otherMasterCharactersTableData.clear();
}

TEST(ContentFile, OnlyBareNamesNameAFile)
{
    // The folder serves as text only; the test creates neither it nor the files, so a name is
    // judged by its spelling and not by what is on disk.
    const QString folder = QStringLiteral("/support/x/");
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"st1.mp3", true}, {" st1.mp3 ", true}, {"null", false}, {"NULL", false}, {"", false}, {"../st1.mp3", false},
        {"a/b.mp3", false}, {"a\\b.mp3", false}, {"/etc/passwd", false}, {"C:evil.mp3", false}, {"..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contentFilePath(folder, QString::fromUtf8(c.name)).has_value(), c.accepted) << c.name;
    // Accepting a name with blanks is not enough, since the result must carry the trimmed one. An
    // empty optional is unequal to any string, so this also proves that a value came back.
    EXPECT_EQ(contentFilePath(folder, QStringLiteral(" st1.mp3")), folder + QStringLiteral("st1.mp3"));
    EXPECT_FALSE(contentFilePath(QString(), QStringLiteral("st1.mp3"))) << "no folder, no file";
    // A path taken apart again (the replay of the last recording) must not climb through its folder.
    for (const char* climbing : {"/support/x/../../etc/", "/support/x/..", "C:\\support\\..\\etc\\"})
        EXPECT_FALSE(contentFilePath(QLatin1String(climbing), QStringLiteral("hostname"))) << climbing;
}

// Names that content could carry to leave its folder or to name no file at all.
const QStringList& hostileNames()
{
    // "sub/../x.mp3" would end up inside the folder and is still listed, because the rule is that
    // a name holds no separator at all, wherever it leads. The list also covers drive letters, a
    // network share, blank names, "null" in mixed case, and names with a line break or a zero
    // character inside.
    static const QStringList names {QStringLiteral("../x.mp3"), QStringLiteral("../../../../../../etc/hostname"),
        QStringLiteral("/etc/hostname"), QStringLiteral("sub/x.mp3"), QStringLiteral("sub/../x.mp3"),
        QStringLiteral("..\\x.mp3"), QStringLiteral("a\\b.mp3"), QStringLiteral("C:x.mp3"), QStringLiteral("C:\\x.mp3"),
        QStringLiteral("c:/x.mp3"), QStringLiteral("\\\\server\\share\\x.mp3"), QString(), QStringLiteral("   "),
        QStringLiteral("null"), QStringLiteral(" Null "), QStringLiteral("."), QStringLiteral(".."),
        QStringLiteral("x.mp3\nother"), QStringLiteral("x") + QChar(0) + QStringLiteral(".mp3")};
    return names;
}

// Every way a path to a file that content names is built: the folders with contentFilePath, and
// the builders that look their file name up themselves.
TEST(ContentPaths, EveryBuilderRefusesEveryHostileName)
{
    FakePlatform fake;
    fake.preferences.setString(kLanguageKey, QStringLiteral("MR"));
    // The Audios folders follow this static and the Constants folders follow the preference, so
    // both are set. It has to happen before the list below, which calls the builders while it is
    // being filled.
    Audios::courseLanguage = QStringLiteral("MR");
    const QList<std::pair<const char*, QString>> folders {
        {"getCharacterAudioFilePath", Constants::getCharacterAudioFilePath()},
        {"getCharacterPositionFilePath", Constants::getCharacterPositionFilePath()},
        {"getLessonNameAudio", Constants::getLessonNameAudio()},
        {"getSublessonInstructionsFilePath", Constants::getSublessonInstructionsFilePath()},
        {"getPathForInfoSuccessAudioOfSublesson", Constants::getPathForInfoSuccessAudioOfSublesson()},
        {"getTaskInstructionsFilePath", Constants::getTaskInstructionsFilePath()},
        {"getSubTaskInstructionsFilePath", Constants::getSubTaskInstructionsFilePath()},
        {"getInfoSuccessAudioFilePath", Constants::getInfoSuccessAudioFilePath()},
        {"getDubiousInsAudioFilePath", Constants::getDubiousInsAudioFilePath()},
        {"getRightWrongAudioMessagePath", Constants::getRightWrongAudioMessagePath()},
        {"getReinforcementAudioPath", Constants::getReinforcementAudioPath()},
        {"getSideAudioFilePath", Constants::getSideAudioFilePath()},
        {"contentFolderPath keystrokes", Constants::contentFolderPath(QStringLiteral("keystrokes"), QStringLiteral("keys"))},
        {"Audios::soundConfigurationAudiosPath", Audios::soundConfigurationAudiosPath()},
        {"Audios::gameStepAudiosPath", Audios::gameStepAudiosPath()},
        {"Audios::gameInstructionAudiosPath", Audios::gameInstructionAudiosPath()},
        {"Audios::gameGeneralActionAudiosPath", Audios::gameGeneralActionAudiosPath()},
        {"Audios::messageInstructionAudiosPath", Audios::messageInstructionAudiosPath()},
        {"Audios::characterAudioFilePath", Audios::characterAudioFilePath()},
    };

    // The builders that take their file name from the rows of the reference data.
    const QList<std::pair<const char*, QString (*)()>> lookUps {
        {"getAudioPathPressEnterToMoveForward", &Constants::getAudioPathPressEnterToMoveForward},
        {"Audios::clockAudio", &Audios::clockAudio},
        {"Audios::notSavedFallenTextAudio", &Audios::notSavedFallenTextAudio},
        {"Audios::otherHumanSighReliefAudio", &Audios::otherHumanSighReliefAudio},
        {"Audios::otherGameTimeoutAudio", &Audios::otherGameTimeoutAudio},
        {"Audios::tesvinCorrectInputAudio", &Audios::tesvinCorrectInputAudio},
        {"Audios::tesvinWrongInputAudio", &Audios::tesvinWrongInputAudio},
    };
    // Gives every row the same file name, so whichever row a look-up picks, it meets the name
    // under test.
    const auto nameEveryRow = [](const QString& name) {
        OtherMasterCharactersTableData character {};
        character.englishCharacter = QStringLiteral("press_enter_to_move_forward");
        character.translatedAudio = name;
        Constants::otherMasterCharactersTableData = {character};
        // The rows are appended one by one below, and the first row of a purpose wins. Without
        // this clear, the "ok.mp3" rows would stay in front and hide the hostile names.
        Constants::otherMasterSoundConfigurationTableData.clear();
        // If one of the look-ups asks for a purpose that is not listed here, it finds no row and
        // fails the "ok.mp3" check further down.
        for (const char* intent : {"fallingtextstart", "fallingtextend", "fallingtextcorrectinput", "lessonrestart",
                 "appreciation", "warning"}) {
            OtherMasterSoundConfigurationTableData sound {};
            sound.intent = QLatin1String(intent);
            sound.sound_file = name;
            Constants::otherMasterSoundConfigurationTableData.append(sound);
        }
    };
    const QString characters = Constants::getCharacterAudioFilePath();
    const QString sounds = Audios::soundConfigurationAudiosPath();

    // A bare name is accepted by each, so a refusal below is the name's doing.
    nameEveryRow(QStringLiteral("ok.mp3"));
    for (const auto& [name, folder] : folders) {
        // Stops the test at once, because contentFilePath refuses any name for an empty folder and
        // the refusals below would then pass for the wrong reason.
        ASSERT_FALSE(folder.isEmpty()) << name;
        EXPECT_EQ(contentFilePath(folder, QStringLiteral("ok.mp3")), folder + QStringLiteral("ok.mp3")) << name;
    }
    // Only the press-Enter look-up reads the character folder; the others share the sound folder,
    // so comparing the function pointer is enough to choose the expected one.
    for (const auto& [name, build] : lookUps)
        EXPECT_EQ(build(), (build == &Constants::getAudioPathPressEnterToMoveForward ? characters : sounds) + QStringLiteral("ok.mp3"))
            << name;

    for (const QString& hostile : hostileNames()) {
        // The messages below name only the builder; the trace adds which hostile name was in use.
        SCOPED_TRACE(hostile.toStdString());
        for (const auto& [name, folder] : folders)
            EXPECT_EQ(contentFilePath(folder, hostile), std::nullopt) << name;
        // Has to come before the look-ups, which read their names from the tables at the time of
        // the call.
        nameEveryRow(hostile);
        for (const auto& [name, build] : lookUps)
            EXPECT_EQ(build(), QString()) << name;
    }
    Constants::otherMasterCharactersTableData.clear();
    Constants::otherMasterSoundConfigurationTableData.clear();
    Audios::courseLanguage.clear();
}

TEST(Audios, GameFoldersAndSoundsByPurpose)
{
    // No FakePlatform is needed here: these paths start at /Korumbela, without the support folder
    // in front.
    Audios::courseLanguage = QStringLiteral("HI");
    EXPECT_EQ(Audios::gameGeneralActionAudiosPath(),
        QStringLiteral("/Korumbela/KorumbelaContent/(HI)/Korumbela-Data(HI)/hindi/game_instructions/audios/audios/"));
    EXPECT_EQ(Audios::soundConfigurationAudiosPath(),
        QStringLiteral("/Korumbela/KorumbelaContent/(HI)/Korumbela-Data(HI)/hindi/sound_configurations/audios/"));
    Audios::courseLanguage = QStringLiteral("EN");
    EXPECT_EQ(Audios::gameStepAudiosPath(),
        QStringLiteral("/Korumbela/KorumbelaContent/(EN)/Korumbela-Data(EN)//game_steps/audios/instructions/"))
        << "a language the name map lacks leaves its folder empty";
    // Unlike "EN", which is known but has no folder name and leaves a double slash, an unknown
    // code drops the whole path.
    Audios::courseLanguage = QStringLiteral("../x");
    EXPECT_EQ(Audios::characterAudioFilePath(), QString()) << "only a known code names a folder";

    Audios::courseLanguage = QStringLiteral("MR");
    OtherMasterSoundConfigurationTableData first {};
    // Purposes are compared without blanks and case, so " Appreciation " answers to
    // "appreciation", unlike the character rows, where a capital letter already prevents a match.
    first.intent = QStringLiteral(" Appreciation ");
    first.sound_file = QStringLiteral(" yes.mp3 ");
    // A copy with the same purpose and another file: the first row in table order has to win.
    OtherMasterSoundConfigurationTableData second = first;
    second.sound_file = QStringLiteral("later.mp3");
    Constants::otherMasterSoundConfigurationTableData = {first, second};
    EXPECT_EQ(Audios::getSoundConfigurationAudioFileName(QStringLiteral("appreciation")), QStringLiteral("yes.mp3"));
    EXPECT_EQ(Audios::tesvinCorrectInputAudio(), Audios::soundConfigurationAudiosPath() + QStringLiteral("yes.mp3"));
    EXPECT_EQ(Audios::clockAudio(), QString()) << "no row of that purpose: no file";
    Constants::otherMasterSoundConfigurationTableData.clear();
}

} // namespace
