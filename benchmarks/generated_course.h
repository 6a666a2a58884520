#pragma once

#include <QByteArray>

// Generated content bodies of the shape the content server sends, for the benchmarks.
namespace generated_course {

// Each lesson has 5 sub-lessons of 10 tasks with 20 sub-tasks each.
constexpr int subTasksPerSubLesson = 10 * 20;
constexpr int subTasksPerLesson = 5 * subTasksPerSubLesson;

// The lessons body: every sub-lesson a character practice of 10 tasks with 20 sub-tasks each;
// each sub-task gives three rows (the sub-task, its character type and its expected input type).
QByteArray lessonBody(int lessonCount);
// The reference data body: 1000 characters, 20 games of 10 levels of 50 steps, a configuration.
QByteArray otherMasterBody();

} // namespace generated_course
