#include "home/presentation/view_state/fetch_config_state.h"
#include "home/presentation/view_state/fetch_sub_lesson_list_state.h"
#include "home/presentation/view_state/key_strokes_view_state.h"
#include "home/presentation/view_state/save_current_sublesson_progress_state.h"

#include <gtest/gtest.h>

// A screen starts from these values: nothing running, nothing read.
TEST(LocalViewStateTest, StartValuesAndWholeValueComparison)
{
    const KeyStrokesViewState keyStrokes;
    EXPECT_FALSE(keyStrokes.isInitialised);
    EXPECT_FALSE(keyStrokes.isLoading);
    EXPECT_FALSE(keyStrokes.isSuccess);
    EXPECT_FALSE(keyStrokes.keyStrokes.has_value());
    EXPECT_FALSE(FetchSubLessonListState {}.isBusy);
    EXPECT_FALSE(SaveCurrentSublessonProgressState {}.isSaving);
    EXPECT_FALSE(FetchConfigState {}.isBusy);

    // A published value is replaced whole; a change in the rows alone makes another value.
    const KeyStrokesViewState loaded {.isInitialised = true, .isSuccess = true,
        .keyStrokes = QList<OtherMasterKeyStrokesTableData> {{.serverId = QStringLiteral("771")}}};
    KeyStrokesViewState other = loaded;
    EXPECT_EQ(other, loaded);
    other.keyStrokes->first().key = QStringLiteral("F1");
    EXPECT_NE(other, loaded);
}
