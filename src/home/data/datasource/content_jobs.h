#pragma once

// The bodies of the content jobs, run on the thread that owns the writers' database. They throw
// on the first failure and leave the transaction to their caller (RemoteIsolateDatasource).

#include "home/data/datasource/content_writers.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/domain/entity/content_body.h"
#include "home/domain/entity/lesson_model_base_entity.h"
#include "home/domain/entity/other_master_model_base_entity.h"

#include <QString>

#include <functional>
#include <stdexcept>

namespace content_jobs {

// Receives the progress of a job as fractions between 0 and 1.
using FractionSink = std::function<void(double)>;

// A lessons body without a lesson: storing it would leave the course language empty.
class NoLessons : public std::runtime_error {
public:
    NoLessons();
};

// The 38 deletes of the wipe, each followed by its fixed fraction.
void wipeAllData(ContentWriters& writers, const QString& courseLanguage, const FractionSink& sendFraction);

// Writes the lesson tree (the lesson list must not be empty: NoLessons) and sends (i + 1) / n
// after lesson i. Returns the reinforcement texts and recordings collected from the tasks, for
// the preferences. The body is read while it is written, one lesson at a time; a body that does
// not read throws its ContentJsonException (what was written before stays to the transaction).
ReinforcementLists saveLessonData(ContentWriters& writers, const QString& courseLanguage,
    const LessonModelBaseEntity& lessonModel, const FractionSink& sendFraction);
ReinforcementLists saveLessonData(
    ContentWriters& writers, const QString& courseLanguage, const LessonContentBody& body, const FractionSink& sendFraction);

// Writes the reference data in nineteen steps, each followed by its fixed fraction; a body is
// read while it is written, as above.
void saveOtherMasterData(ContentWriters& writers, const QString& courseLanguage,
    const OtherMasterModelBaseEntity& otherMaster, const FractionSink& sendFraction);
void saveOtherMasterData(
    ContentWriters& writers, const QString& courseLanguage, const OtherMasterContentBody& body, const FractionSink& sendFraction);

// The reinforcement texts and recordings of one task appended to the lists: Initial types feed
// the initial lists, Last types the final lists; an empty value, "null" or a repeat is left out.
void collectReinforcements(const TaskBaseEntity& task, ReinforcementLists& lists);

} // namespace content_jobs
