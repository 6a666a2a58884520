/*
 * Plays a new learner's keys from the splash to the lessons, games and tests, and reads back the
 * progress that was stored and uploaded. Sign-up comes first, then the course language, and the
 * helpers that open a lesson or list start from the lesson list this leaves on top. They share the
 * run's fake clock and transcript, and the current sub-lesson is read from the program's global
 * Constants. A failed ASSERT returns only from the helper it stands in, so a caller has to check
 * HasFatalFailure before it goes on.
 */
#include "end_to_end/tour.h"

#include <QJsonArray>
#include <QJsonObject>

void FirstRun::signUpFromTheSplash()
{
    // The splash: no course language yet, so no tune; the login screen after one second.
    navigator().replace(RouteNames::splash);
    step(QStringLiteral("splash"));
    ASSERT_TRUE(letUntil([&] { return route() == RouteNames::login; }, 3000)) << route().toStdString();
    step(QStringLiteral("login"));

    // A new learner has no account: the sign-up link.
    ASSERT_TRUE(tabTo(QStringLiteral("signUp"))) << focusPath().toStdString();
    press(Qt::Key_Space);
    // Checked with no wait: the screen has to change while the key press itself is being
    // delivered.
    ASSERT_EQ(route(), QStringLiteral("SignUpScreen1"));
    step(QStringLiteral("sign_up_1"));

    // The account forms move between their fields with Down; a letter picks an option.
    const auto down = [&](const char* name) { return tabTo(QString::fromLatin1(name), Qt::Key_Down); };
    ASSERT_TRUE(down("name"));
    type(QStringLiteral("Asha"));
    ASSERT_TRUE(down("mobile"));
    type(QStringLiteral("9800000001"));
    ASSERT_TRUE(down("email"));
    type(QStringLiteral("asha@example.org"));
    // tabTo accepts the name anywhere on the focus path, so focus on
    // "options/gender/SignUpScreen1" counts as having reached "gender".
    ASSERT_TRUE(down("gender"));
    type(QStringLiteral("F"));
    step(QStringLiteral("sign_up_1_filled"));
    ASSERT_TRUE(down("next"));
    press(Qt::Key_Return);
    ASSERT_EQ(route(), QStringLiteral("SignUpScreen2")) << (dialog() ? "a dialog is open" : "");
    step(QStringLiteral("sign_up_2"));

    ASSERT_TRUE(down("userName"));
    type(QStringLiteral("asha"));
    ASSERT_TRUE(down("pin"));
    type(QStringLiteral("Asha2001"));
    ASSERT_TRUE(down("confirmPin"));
    type(QStringLiteral("Asha2001"));
    for (const auto& [part, letter] : {std::pair {"date", "05"}, std::pair {"month", "Jun"}, std::pair {"year", "2001"}}) {
        ASSERT_TRUE(down(part));
        type(QString::fromLatin1(letter));
    }
    ASSERT_TRUE(down("StateDropDown"));
    type(QStringLiteral("M"));
    let(600); // the username check after a pause in typing
    // The fake clock has to run before this wait, because waitFor leaves it standing and the pause
    // after typing would never end. A recorded request shows that the check was sent, not what the
    // program made of the answer.
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo(QStringLiteral("/api/v2/user/unique_username")).isEmpty(); }));
    step(QStringLiteral("sign_up_2_filled"));
    ASSERT_TRUE(down("signUp"));
    press(Qt::Key_Return);

    // Registered and logged in: the success alert, then the lesson list.
    ASSERT_TRUE(waitFor([&] { return dialog() != nullptr; }));
    step(QStringLiteral("registered"));
    // Exactly one request of each kind: the single Enter must not register or log in twice.
    EXPECT_EQ(http.requestsTo(QStringLiteral("/api/v2/users")).size(), 1);
    EXPECT_EQ(http.requestsTo(QStringLiteral("/api/v2/sessions/login")).size(), 1);
    EXPECT_TRUE(LocalSfStorage().isUserSessionLive());
    ASSERT_TRUE(tabTo(QStringLiteral("okay")));
    press(Qt::Key_Return);
    ASSERT_TRUE(letUntil([&] { return route() == RouteNames::lessonList; }, 2000)) << route().toStdString();
}

void FirstRun::chooseCourseLanguage(const QString& code)
{
    // No course language yet: the lesson list asks for one.
    ASSERT_TRUE(letUntil([&] { return dialog() != nullptr; }, 2000));
    step(QStringLiteral("course_language"));
    ASSERT_TRUE(tabTo(QStringLiteral("languages")));
    auto* languages = qobject_cast<QListWidget*>(QApplication::focusWidget());
    ASSERT_NE(languages, nullptr);
    // Each entry keeps its language code under Qt::UserRole. With no current row the code is
    // empty, so the search goes on.
    const auto chosenRow = [&] {
        const QListWidgetItem* row = languages->currentItem();
        return row ? row->data(Qt::UserRole).toString() : QString();
    };
    // Down from the first row (the prompt to choose) until the language is the current row.
    for (int row = 0; chosenRow() != code; ++row) {
        // Counts the presses, so an unknown code fails instead of looping forever. A language at
        // index 2 takes two presses from the prompt at index 0.
        ASSERT_LT(row, languages->count()) << "the dialog does not offer " << code.toStdString();
        press(Qt::Key_Down);
    }
    ASSERT_TRUE(tabTo(QStringLiteral("ok")));
    press(Qt::Key_Return);
    ASSERT_TRUE(letUntil([&] { return dialog() == nullptr; }, 2000));
    // Read back from the local storage, which shows that the choice was saved and not merely
    // highlighted.
    ASSERT_EQ(LocalSfStorage().getCurrentCourseLanguage(), code);
    step(QStringLiteral("course_chosen"));
}

int lessonRows(FirstRun& run)
{
    auto* list = qobject_cast<LessonListScreen*>(run.navigator().currentScreen());
    // A list that is on top but still empty gives 0, so waiting for more than 0 covers both a late
    // screen and late rows.
    return list ? list->rows().count() : -1;
}

void signUpAndReachTheLessons(FirstRun& run, const QString& courseLanguage)
{
    run.signUpFromTheSplash();
    if (::testing::Test::HasFatalFailure())
        return;
    run.chooseCourseLanguage(courseLanguage);
    if (::testing::Test::HasFatalFailure())
        return;
    // At most 240000 ms of fake time, which is 4800 steps of 50 ms; after that letUntil still
    // waits for real work under way.
    ASSERT_TRUE(run.letUntil([&] { return lessonRows(run) > 0; }, 240000)) << run.route().toStdString();
}

void openTheListFromTheFirstWelcome(FirstRun& run, LessonListCategory category)
{
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.route() == LessonListController::welcomeRouteName; }, 3000));
    run.let(8000);
    // Only games is told apart; every other category takes the F11 way.
    if (category == LessonListCategory::games) {
        run.press(Qt::Key_F10);
    } else {
        run.press(Qt::Key_F11);
        run.let(300);
        run.press(Qt::Key_F11);
    }
    // Both lists open under this one route, so the check does not tell which of them is showing.
    ASSERT_TRUE(run.letUntil([&] { return run.route() == RouteNames::gameAndTestTypeLessonList; }, 3000))
        << run.route().toStdString() << " " << run.fake.transcript.lines().join(u'\n').toStdString();
    run.let(2000);
}

void startTheFirstGame(FirstRun& run)
{
    openTheListFromTheFirstWelcome(run, LessonListCategory::games);
    if (::testing::Test::HasFatalFailure())
        return;
    run.press(Qt::Key_Return);
    ASSERT_TRUE(reachRoute(run, RouteNames::gameScreenName(GameType::character_input), 3000));
    run.let(6000);
    run.press(Qt::Key_Return);
    run.let(3000);
}

::testing::AssertionResult reachRoute(FirstRun& run, const QString& route, qint64 maxMs)
{
    // Returns the result instead of asserting, so the caller's ASSERT_TRUE reports the caller's
    // own line and stops the caller.
    if (run.letUntil([&] { return run.route() == route; }, maxMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited for " << route.toStdString() << ", on top is " << run.route().toStdString()
                                         << (run.dialog() ? " under a dialog" : "");
}

void openLessonAt(FirstRun& run, int row)
{
    // Counts from the current row, so the first row must be current beforehand: row 4 is four
    // presses and opens the fifth lesson. A caller returning to the list further down has to go up
    // first.
    for (int down = 0; down < row; ++down)
        run.press(Qt::Key_Down);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(reachRoute(run, LessonListController::welcomeRouteName, 3000));
}

void startFromTheWelcome(FirstRun& run, const QString& route)
{
    run.let(8000);
    run.press(Qt::Key_Return);
    ASSERT_TRUE(reachRoute(run, route));
    run.let(10000);
    // The step is named after the part behind the first dot: "LessonTypeName.WORD_TEST" is
    // recorded as "word_test".
    run.step(route.section(u'.', 1).toLower());
}

void skipToTheSubLesson(FirstRun& run, const QString& subLessonId)
{
    // Presses nothing when the sub-lesson is already current, and gives up after 20 skips.
    for (int skipped = 0; currentSubLesson() != subLessonId; ++skipped) {
        ASSERT_LT(skipped, 20) << "never reached " << subLessonId.toStdString();
        // The skip key is meant for a welcome screen, so a skip that led elsewhere stops the loop
        // before the next press.
        ASSERT_EQ(run.route(), LessonListController::welcomeRouteName) << skipped;
        run.let(8000);
        run.press(Qt::Key_F2, Qt::ShiftModifier);
        run.let(1000);
    }
    // The loop ends on the id alone, so the screen is checked once more for the last skip.
    ASSERT_EQ(run.route(), LessonListController::welcomeRouteName);
}

QString currentSubLesson()
{
    // value() gives a default entry for an index outside the list, so this can be polled while the
    // list is empty.
    return Constants::subLessonList.value(Constants::currentSubLessonIndex).serverId;
}

QStringList progressOf(FirstRun& run, const QStringList& subLessonIds)
{
    QStringList progress;
    for (const UserProgressTableData& row : run.services.database().getProgressOfCurrentUser())
        if (subLessonIds.contains(row.sublesson_id))
            progress << row.sublesson_id + u' ' + row.status + u' ' + QString::number(row.lesson_completed);
    // Sorted so that the order of the database rows does not matter to a comparison. A row reads
    // like "1194 completed 0", where the last figure is for the whole lesson.
    progress.sort();
    return progress;
}

QStringList uploadedProgressOf(FirstRun& run, const QStringList& subLessonIds)
{
    QStringList progress;
    for (const auto& request : run.http.requestsTo(QStringLiteral("/api/v2/user_progress_trackings"))) {
        // Other requests to the same path are not uploads.
        if (request.method != QLatin1String("POST"))
            continue;
        for (const QJsonValue& value : request.json.toObject().value(QStringLiteral("data")).toArray()) {
            const QJsonObject row = value.toObject();
            // Going through QVariant reads the id whether it was sent as a number or as a string;
            // toString() on a JSON number would give an empty text.
            const QString id = row.value(QStringLiteral("sub_lesson_id")).toVariant().toString();
            // The upload has lesson_completed as a JSON boolean; written as 1 or 0, it matches the
            // text of progressOf.
            if (subLessonIds.contains(id))
                progress << id + u' ' + row.value(QStringLiteral("status")).toString() + u' '
                        + QString::number(row.value(QStringLiteral("lesson_completed")).toBool() ? 1 : 0);
        }
    }
    // Repeated rows are kept, so a test can count how often one was sent.
    progress.sort();
    return progress;
}
