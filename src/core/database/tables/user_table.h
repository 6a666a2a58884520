/*
 * Lists the columns of a table that keeps two identities apart: id is the local integer key,
 * serverId a required text. Everything except id is Text, including the birth date, the creation
 * time and the coordinates, so code that calculates with them has to parse them first. As no
 * column is nullable, an unknown value has to be held as text, such as an empty string.
 */
#pragma once

#include "core/database/generated_table.h"

// A local record of the signed-in user's profile; created and read, never written.
#define KORUMBELA_USER_TABLE_COLUMNS(C)                            \
    C(id, "id", Integer, AutoIncrementKey)                         \
    C(userType, "user_type", Text, NotNull)                        \
    C(userName, "user_name", Text, NotNull)                        \
    C(userMobileNo, "user_mobile_no", Text, NotNull)               \
    C(userEmail, "user_email", Text, NotNull)                      \
    C(userGender, "user_gender", Text, NotNull)                    \
    C(userPin, "user_pin", Text, NotNull)                          \
    C(serverId, "server_id", Text, NotNull)                        \
    C(userState, "user_state", Text, NotNull)                      \
    C(userDob, "user_dob", Text, NotNull)                          \
    C(createdAt, "created_at", Text, NotNull)                      \
    C(deviceId, "device_id", Text, NotNull)                        \
    C(theme, "user_theme", Text, NotNull)                          \
    C(lastLessonCompleted, "last_lesson_completed", Text, NotNull) \
    C(latitude, "latitude", Text, NotNull)                         \
    C(longitude, "longitude", Text, NotNull)

// The member theme maps to the column "user_theme", so a query written by hand needs the longer
// name.
#define KORUMBELA_USER_TABLE(T) T(UserTable, "user_table", IdTable, NoCompanion, KORUMBELA_USER_TABLE_COLUMNS)

KORUMBELA_USER_TABLE(KORUMBELA_TABLE)
