#pragma once

#include "core/database/tables/lesson_table.h"

#include <QList>

#include <optional>

// The content refresh of the lesson list. Each phase is published with isStarted and that phase's
// flag set and every other flag clear; the end with isStarted, isDataReady and the lessons.
struct FetchDataFromServerState {
    bool isStarted = false;
    bool isFetchingLessonData = false;
    bool isSavingLessonData = false;
    bool isFetchingOtherMasterData = false;
    bool isSavingOtherMasterData = false;
    bool isReadingLocalData = false;
    bool isWipingOldData = false;
    bool isDataReady = false;
    std::optional<QList<LessonTableData>> lessonList;
    bool isFetchingMediaUrl = false;
    bool isDownloadingZipFile = false;
    bool isExtractingZipFile = false;
    bool hasZipFileError = false;
    bool isReadingOfflineFile = false;
    // Nothing can be saved: the database file was found damaged in this run.
    bool hasDamagedStore = false;
    // With a failure (failed, or hasZipFileError): the disk had no room for what came.
    bool lacksRoomOnDisk = false;
    // With a failure: the disk refused a write for another reason (read-only), and had room.
    bool diskRefusesWrites = false;
};
