#pragma once

// The program's own database in a fresh file, and a small course to read from it.
//
// LocalDatabase: while it lives, a fake platform is in force, and the program's services
// (AppServices: the database object over a new file in the fake platform's folder, the repository,
// the HTTP client and the use cases) are made over it as main makes them.
//
// seedCourse() writes one course of the language "MR" and, around it, two noise copies under "HI"
// (written before) and "mr" (written after). A noise copy has the same server ids and numbers as
// MR, but every text carries " [HI]" or " [mr]" and every number setting is 100 or 200 higher, so
// a read that ignores the language, or takes another row than the first, shows at once.
//
// The MR course (ids are server ids; rows listed in stored order):
//   lessons        104 #4 "Help" (practice only), 101 #1 "Keys" (practice only), 103 #3 "Game",
//                  102 #2 "Tests", 105 #5 "Words"
//   sub-lessons    1011, 1012, 1013 of 101 (types 201, 202, 202); 1021, 1022 of 102 (203, 204);
//                  1051 of 105 (206); 1041 of 104 (205). Lesson 103 has none: it is a game.
//   lesson types   one row per sub-lesson, in that order: 201 KEY_ACQUAINTANCE, 202 CHARACTER_PRACTICE
//                  (twice), 203 CHARACTER_TEST, 204 WORD_TEST, 206 WORD_PRACTICE, 205 HELP
//                  (names "LessonTypeName.<VALUE>")
//   tasks          3011, 3012 of 1011; 3021 of 1012; 3031 of 1013; 3041 of 1021; 3051 of 1022;
//                  3061 of 1051; 3071 of 1041
//   sub-tasks      4011, 4012 of 3011; 4021 of 3012; 4031 of 3021; 4041 of 3031; then one per task
//                  (40n1 of 30n1) for the rest
//   expected input types, one per sub-task, ids in order: 501 EXACT, 501 ANY_OF, "null", "",
//                  502 ATLEAST_OF, then 501 EXACT for the rest
//   configuration  701, then 702 (lesson_locked, mr_first_test 1, mr_master_test 2)
//   idle scenario  repeat_interval "15", repetition_count "3"; a second row "99"/"9"
//   feedback       human_help "4", position_guidance "2"; a second row "8"/"8"
//   lesson config  reinforcement_count "3"; a second row "7"
//   evaluation     slabs "40", "60", "80", passing "37.5"; a second row "1", "2", "3", "4"
//   characters     751 a, 752 b, 753 c
//   dubious-key instructions (type, text, recording):
//                  KEY_ACQUAINTANCE "Find the delete key in row five" del1.mp3;
//                  KEY_ACQUAINTANCE "Find the backslash key above enter" bs1.mp3;
//                  KEY_ACQUAINTANCE "The delete key and the backslash key swap rows" both.mp3;
//                  KEY_ACQUAINTANCE "Delete is on the right" cap.mp3;
//                  CHARACTER_PRACTICE "Press delete to erase" cp.mp3; "null" "delete backslash" n.mp3
//   key strokes    771 F1, 772 F3
//   messages       categories Appreciation, Warning, " Warning ", Objective, Encouragement,
//                  "warning", Other; see seeded_course.cpp for groups and texts
//   sounds         SubLessonStart start_old.mp3, UserSignsUp signup.mp3, PoorAttemptLesson
//                  " poor1.mp3 " and poor2.mp3, " AverageAttemptLesson" average.mp3,
//                  ExcellentAttemptLesson excellent.mp3, "SubLessonStart " "start.mp3 ",
//                  "AppStart " " tune.mp3 ", appstart second_tune.mp3, lessonrestart restart.mp3
//   games          851 #"3" g1, 852 #"3" g2, 853 #"x" g3; difficulty g1 CHARACTER_FALLING,
//                  g2 WORD_PUZZLE; instructions of g1 numbered "2", "10", "1" (871, 872, 873),
//                  of g2 "1" (874); levels 881, 882 of g1, 883 of g2; steps of 881 numbered
//                  10, 1, 2 (891, 892, 893), of 882 1 (894)

#include "app_services.h"
#include "core/platform/key_event.h"
#include "home/data/datasource/remote_datasource.h"
#include "support/fakes.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>

class LocalDatabase {
public:
    LocalDatabase();
    ~LocalDatabase();
    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    HomeRemoteDatasource& datasource() { return services_->database(); }
    AppServices& services() { return *services_; }
    const UseCases& useCases() { return services_->useCases(); }
    // The stored course language, as the preferences hold it.
    void setCourseLanguage(const QString& code);
    void clearCourseLanguage();
    // Replaces the database file by something that cannot be opened, and the services by new ones
    // over it: every later statement fails. What was taken from the old services is gone.
    void breakDatabaseFile();
    // Closes the services (every row is then in the main file), zeroes the table's first page in
    // the file, as a disk or a crash in the middle of a write can, and makes new services over it.
    // The opening reads no page of the table, so the damage is met only by the first read of it.
    void damageFirstPageOf(const QString& table);
    // Closes the services, hands the closed file's path to damage, and makes new services over it.
    void reopenAfter(const std::function<void(const QString& path)>& damage);

    FakePlatform platform;

private:
    std::unique_ptr<AppServices> services_;
};

// Zeroes the table's first page in the closed database file (its rows all in the main file), as a
// disk or a crash in the middle of a write can: the first read of the table meets the damage.
void zeroFirstPageOf(const QString& databasePath, const QString& table);

// Writes the MR course between its two noise copies.
void seedCourse(HomeRemoteDatasource& datasource);
// Writes one copy of the course under a language code (MR is the plain one).
void writeCourse(HomeRemoteDatasource& datasource, const QString& code);

// A test over the seeded course, with "MR" stored as the course language, the shared state reset
// before and after, and the log captured.
class SeededCourseTest : public ::testing::Test {
protected:
    SeededCourseTest();
    ~SeededCourseTest() override;

    HomeRemoteDatasource& db() { return local.datasource(); }
    FakePlatform& fake() { return local.platform; }
    // Writes a small file (a stand-in recording) into the folder, made if missing; returns its path.
    static QString writeFile(const QString& folder, const QString& name);
    // The "press enter to move forward" prompt as the lists load it, with its recording written;
    // returns the recording's path.
    static QString usePressEnterPrompt();
    // A key going down or up, named by its logical key.
    static KeyEvent keyEvent(quint64 logicalKey, KeyEvent::Type type, bool shift = false);

    LocalDatabase local;
    LogCapture log;
};

// The server ids of rows, in their order.
template <typename Rows>
QStringList serverIdsOf(const Rows& rows)
{
    QStringList ids;
    for (const auto& row : rows)
        ids.append(row.serverId);
    return ids;
}
