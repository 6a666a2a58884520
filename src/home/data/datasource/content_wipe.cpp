/*
 * Expands the one list of wipe steps twice: first into a delete method for each step, then into a
 * table of member pointers that can be walked in list order. Since both expansions read the same
 * list, a step cannot have a table entry without its method.
 */
#include "home/data/datasource/content_writers.h"

// Every delete is the same statement on another table: the rows whose course_language_id equals
// the code, bound as a parameter.
#define KORUMBELA_DEFINE_WIPE_STEP(operation, getter, fraction)                                                   \
    int ContentWriters::operation(const QString& courseLanguage)                                                  \
    {                                                                                                             \
        const auto& table = database_.getter();                                                                   \
        return database_.deleteWhere(table, db::equals(table.courseLanguageId(), courseLanguage));                \
    }
KORUMBELA_CONTENT_WIPE_STEPS(KORUMBELA_DEFINE_WIPE_STEP)
#undef KORUMBELA_DEFINE_WIPE_STEP

const std::array<ContentWriters::WipeStep, 38>& ContentWriters::wipeSteps()
{
#define KORUMBELA_WIPE_STEP_ENTRY(operation, getter, fraction) WipeStep {#operation, &ContentWriters::operation, fraction},
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // until the program ends.
    static const std::array<WipeStep, 38> steps {{KORUMBELA_CONTENT_WIPE_STEPS(KORUMBELA_WIPE_STEP_ENTRY)}};
#undef KORUMBELA_WIPE_STEP_ENTRY
    return steps;
}
