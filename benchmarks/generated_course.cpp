/*
 * Builds, wholly in memory, two JSON documents of a fixed shape: a lessons tree whose length the
 * caller chooses, and a reference data body of constant size. Both work from the inside out: the
 * innermost arrays are filled first, then placed in the object that owns them, and the finished
 * root is serialized once. The two builders share a small helper for embedded id and name pairs
 * but no state, so they can be called in any order. No clock or random source is involved, so the
 * same argument gives the same bytes on every call.
 */
#include "generated_course.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace generated_course {

namespace {

// Callers that also write a matching id field, such as character_type_id 61 beside type(61,
// "Character"), must keep the two numbers in step by hand.
QJsonObject type(int id, const char* name)
{
    return {{"id", id}, {"name", name}};
}

} // namespace

// A count of zero or less skips the loop and still gives a valid document, {"lessons":[]}.
QByteArray lessonBody(int lessonCount)
{
    // One counter serves lessons, sub-lessons, tasks and sub-tasks, so an id is unique across the
    // whole body. The first lesson gets 1, its first sub-lesson 2, the first task 3 and that
    // task's sub-tasks 4 to 23. A lesson uses 1 + 5 * (1 + 10 * 21) = 1056 ids, so the second
    // lesson gets 1057.
    int id = 1;
    QJsonArray lessons;
    for (int l = 0; l < lessonCount; ++l) {
        QJsonArray subLessons;
        // Taken before the children are built, because each sub-lesson stores it as lesson_id.
        const int lessonId = id++;
        // The limits 5, 10 and 20 of these loops are repeated in the constants of
        // generated_course.h, which do not drive them; change both together.
        for (int s = 0; s < 5; ++s) {
            QJsonArray tasks;
            const int subLessonId = id++;
            for (int t = 0; t < 10; ++t) {
                QJsonArray subTasks;
                const int taskId = id++;
                for (int st = 0; st < 20; ++st) {
                    // Braced initializers run from left to right, so id has already moved on when
                    // the audio name is formed: the sub-task with id 4 names st_5.mp3. The name
                    // therefore differs for each sub-task.
                    subTasks.append(QJsonObject {{"id", id++}, {"task_id", taskId}, {"character_type_id", 61},
                        {"expected_input_type_id", 71}, {"number", st + 1}, {"starting_cursor_pos", 0}, {"expected_cursor_pos", 1},
                        {"dictation_applicable", false}, {"keystrokes_count", 1}, {"language_id", 2},
                        {"instruction", QStringLiteral("Type the letter number %1").arg(st)}, {"character_type", type(61, "Character")},
                        {"expected_input_type", type(71, "Exact")}, {"expected_input", QStringLiteral("k")},
                        {"typing_feedback_supplement", ""}, {"info_success", "Right"},
                        {"instruction_audio", QStringLiteral("st_%1.mp3").arg(id)}, {"feedback_audio", "fb.mp3"},
                        {"info_success_audio", QJsonValue::Null}});
                }
                // The object takes the array by value, so it can be built only once subTasks is
                // full; a later append would not reach it.
                tasks.append(QJsonObject {{"id", taskId}, {"sub_lesson_id", subLessonId}, {"number", t + 1},
                    {"reinforcement_applicable", true}, {"reinforcement_count", 2}, {"language_id", 2}, {"instruction", "Type"},
                    {"preloaded_text", ""}, {"instruction_audio", "t.mp3"}, {"preloaded_text_audio", QJsonValue::Null},
                    {"reinforcement_types",
                        QJsonArray {QJsonObject {{"id", 1}, {"name", "Initial"},
                            {"reinforcements", QJsonArray {QJsonObject {{"id", 1}, {"instruction", "again"}, {"instruction_audio", "again.mp3"}}}}}}},
                    {"sub_tasks", subTasks}});
            }
            subLessons.append(QJsonObject {{"id", subLessonId}, {"lesson_id", lessonId}, {"lesson_type_id", 31}, {"number", s + 1},
                {"title", "Keys"}, {"lesson_type", type(31, "Character Practice")}, {"instruction", "Listen"}, {"info_success", "Good"},
                {"info_quitting", " "}, {"instruction_audio", "sl.mp3"}, {"info_success_audio", "ok.mp3"}, {"tasks", tasks}});
        }
        lessons.append(QJsonObject {{"id", lessonId}, {"number", l + 1}, {"name", QStringLiteral("Lesson %1").arg(l + 1)},
            {"info_quitting", " "}, {"info_success", "Done"}, {"name_audio", "l.mp3"}, {"practice_only", false},
            {"lesson_type_name", "Practice"}, {"sub_lessons", subLessons}});
    }
    return QJsonDocument(QJsonObject {{"lessons", lessons}}).toJson(QJsonDocument::Compact);
}

// Unlike the lessons body, ids here start again under each parent: every game has levels 0 to 9,
// and every level has steps 0 to 49. That makes 20 * 10 * 50 = 10000 steps.
QByteArray otherMasterBody()
{
    QJsonArray characters;
    for (int c = 0; c < 1000; ++c)
        characters.append(QJsonObject {{"id", c}, {"character_type_id", 61}, {"english_character", "k"}, {"uses_shift?", false},
            {"hand", "Left"}, {"finger", "Index"}, {"language_id", 2}, {"translated_character", "k"}, {"tts_text", "k"},
            {"symbol", "k"}, {"position", "home"}, {"translated_audio", "k.mp3"}, {"position_audio", "kp.mp3"},
            {"character_type", type(61, "Character")}});
    QJsonArray games;
    for (int g = 0; g < 20; ++g) {
        QJsonArray levels;
        for (int l = 0; l < 10; ++l) {
            QJsonArray steps;
            for (int s = 0; s < 50; ++s)
                steps.append(QJsonObject {{"id", s}, {"number", s}, {"instruction", "Type"}, {"expected_input", "k"}, {"instruction_audio", "s.mp3"}});
            levels.append(QJsonObject {{"id", l}, {"number", l}, {"instruction", "Level"}, {"steps", steps}});
        }
        games.append(QJsonObject {{"id", g}, {"number", g}, {"name", "Game"}, {"published", true},
            {"difficulty_type", type(81, "Character Falling")},
            {"game_instructions", QJsonArray {QJsonObject {{"id", 1}, {"number", 1}, {"game_instruction_type", type(91, "Text")}}}},
            {"levels", levels}});
    }
    // slab, grade and threshold are each embedded twice below, so changing a number here changes
    // both places, for example accuracy and speed for slab.
    const QJsonObject slab {{"id", 1}, {"lower_level_slab", 40}, {"middle_level_slab", 70}, {"high_level_slab", 90}};
    const QJsonObject grade {{"id", 1}, {"A", 90}, {"B", 75}, {"C", 60}};
    const QJsonObject threshold {{"id", 1}, {"enough", 3}, {"some", 2}, {"little", 1}};
    const QJsonObject configuration {{"id", 1}, {"idle_scenario", QJsonObject {{"id", 1}, {"repeat_interval", 10}}},
        {"configuration_lesson", QJsonObject {{"id", 1}, {"reinforcement_count", 2}}},
        {"feedback_message", QJsonObject {{"id", 1}, {"human_help", 5}}},
        {"configuration_game", QJsonObject {{"id", 1}, {"configuration_game_time", threshold}, {"configuration_game_point", threshold}}},
        {"evaluation", QJsonObject {{"id", 1}, {"accuracy", slab}, {"speed", slab},
                           {"certificate_grade", QJsonObject {{"id", 1}, {"accuracy_grade", grade}, {"certificate_grade_speed", grade}}}}}};
    // The empty arrays keep their keys in the output, as in "keystrokes":[], instead of leaving
    // them out.
    return QJsonDocument(QJsonObject {{"characters", characters}, {"keystrokes", QJsonArray {}}, {"games", games},
                             {"dubious_key", QJsonArray {}}, {"message_categories", QJsonArray {}},
                             {"sound_configurations", QJsonArray {}}, {"configuration", configuration}})
        .toJson(QJsonDocument::Compact);
}

} // namespace generated_course
