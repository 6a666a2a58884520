// A contact request by keys alone: F5 on a welcome screen opens the form, the lesson is found by
// its number and chosen in the spoken picker, the request goes to the local content server; then
// the list shows it and "Create Request" sends a second one, after which the list is loaded again.

#include "end_to_end/tour.h"

#include "home/presentation/view/base_screens/contact_dolmet_screen.h"
#include "home/presentation/view/components/reason_dropdown.h"
#include "home/presentation/view/server_lists/contact_dolmet_status_list_screen.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>

namespace {

ContactDolmetScreen* theForm(FirstRun& run) { return qobject_cast<ContactDolmetScreen*>(run.navigator().currentScreen()); }

// The complaints the program posted, as "<title> | <lesson_id> | <description>".
QStringList postedRequests(FirstRun& run)
{
    QStringList posted;
    for (const auto& request : run.http.requestsTo(QStringLiteral("/api/v2/complaints")))
        if (request.method == QLatin1String("POST")) {
            const QJsonObject complaint = request.json.toObject().value(QLatin1String("complaint")).toObject();
            posted << complaint.value(QLatin1String("title")).toString() + QStringLiteral(" | ")
                    + complaint.value(QLatin1String("lesson_id")).toString() + QStringLiteral(" | ")
                    + complaint.value(QLatin1String("description")).toString();
        }
    return posted;
}

// On the form: Tab to Submit, Enter, and "OK" on the confirmation; the form closes.
void submitAndAcknowledge(FirstRun& run, const QString& routeBelow)
{
    ASSERT_TRUE(run.tabTo(QStringLiteral("submit")));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.waitFor([&] { return run.dialog() != nullptr; }));
    run.step(QStringLiteral("request_submitted"));
    ASSERT_TRUE(run.tabTo(QStringLiteral("okay")));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(reachRoute(run, routeBelow, 2000));
    EXPECT_EQ(run.dialog(), nullptr);
}

TEST(FirstRun, ALearnerSendsAContactRequestWithF5AndAnotherFromTheList)
{
    FirstRun run;
    signUpAndReachTheLessons(run);
    if (::testing::Test::HasFatalFailure())
        return;
    openLessonAt(run, 0);
    if (::testing::Test::HasFatalFailure())
        return;
    run.let(2000);

    // F5: the form, which names itself first; Tab reaches the reason.
    run.press(Qt::Key_F5);
    ASSERT_TRUE(reachRoute(run, RouteNames::contactDolmet));
    ContactDolmetScreen* form = theForm(run);
    ASSERT_TRUE(form);
    run.let(500);
    run.step(QStringLiteral("contact_form"));
    EXPECT_EQ(run.focusPath().section(u'/', 0, 0), QStringLiteral("heading"));

    // Submit at once: the reason is missing; the alert's Okay puts the focus back on it.
    ASSERT_TRUE(run.tabTo(QStringLiteral("submit")));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.dialog() != nullptr; }, 2000));
    ASSERT_TRUE(run.tabTo(QStringLiteral("okay")));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return QApplication::focusWidget() == &form->reasonDropdown().comboBox(); }, 2000))
        << run.focusPath().toStdString();
    EXPECT_TRUE(postedRequests(run).isEmpty());

    // Down twice: "Lesson related issue", the focus still on the reason; Tab to the lesson search,
    // lesson 1 by its number.
    run.press(Qt::Key_Down);
    run.press(Qt::Key_Down);
    run.let(300);
    ASSERT_TRUE(form->showsLessonSection());
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(&form->reasonDropdown().comboBox()))
        << run.focusPath().toStdString();
    ASSERT_TRUE(run.tabTo(QStringLiteral("search")));
    run.type(QStringLiteral("1"));
    EXPECT_EQ(form->lessonField().text(), QString::fromUtf8("1-घरची ओळ: उजवा हात"));

    // The picker from the lesson field: Down speaks the next lesson, Enter chooses it and the field
    // says what was chosen.
    ASSERT_TRUE(run.tabTo(QStringLiteral("lessonField")));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.dialog() != nullptr; }, 1000));
    run.let(200);
    run.step(QStringLiteral("lesson_picker"));
    run.press(Qt::Key_Down);
    run.let(100);
    EXPECT_FALSE(run.fake.transcript.lines().filter(QString::fromUtf8("\"2सरावाचे प्रकार\"")).isEmpty())
        << run.fake.transcript.lines().join(u'\n').toStdString();
    run.press(Qt::Key_Return);
    ASSERT_TRUE(run.letUntil([&] { return run.dialog() == nullptr; }, 1000));
    run.let(300);
    EXPECT_EQ(form->lessonField().text(), QString::fromUtf8("2-सरावाचे प्रकार"));
    EXPECT_FALSE(run.fake.transcript.lines().filter(QString::fromUtf8("\"Selected Lesson 2-सरावाचे प्रकार\"")).isEmpty())
        << run.fake.transcript.lines().join(u'\n').toStdString();

    ASSERT_TRUE(run.tabTo(QStringLiteral("description")));
    run.type(QStringLiteral("  No sound in this lesson"));
    submitAndAcknowledge(run, LessonListController::welcomeRouteName);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(postedRequests(run), QStringList {QStringLiteral("Lesson related issue | 1002 |   No sound in this lesson")});

    // The welcome screen listens again: F4 twice goes back to the lesson list.
    run.press(Qt::Key_F4);
    run.let(300);
    run.press(Qt::Key_F4);
    ASSERT_TRUE(reachRoute(run, RouteNames::lessonList, 3000));

    // The list of requests holds it, pending; "Create Request" sends an app request.
    run.navigator().push(Route(RouteNames::contactDolmetStatusList), nullptr, {});
    auto* list = qobject_cast<ContactDolmetStatusListScreen*>(run.navigator().currentScreen());
    ASSERT_TRUE(list);
    ASSERT_TRUE(run.waitFor([&] { return list->rows().count() == 1; }));
    run.step(QStringLiteral("request_list"));
    EXPECT_TRUE(list->rows().item(0)->data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("Status: pending")));
    ASSERT_TRUE(run.tabTo(QStringLiteral("createRequest")));
    run.press(Qt::Key_Return);
    ASSERT_TRUE(reachRoute(run, RouteNames::contactDolmet));
    form = theForm(run);
    ASSERT_TRUE(form);
    run.let(300);
    ASSERT_TRUE(run.tabTo(QStringLiteral("ReasonDropdown")));
    run.press(Qt::Key_Down); // "App  related issue"
    ASSERT_FALSE(form->showsLessonSection());
    ASSERT_TRUE(run.tabTo(QStringLiteral("description")));
    run.type(QStringLiteral("The voice is too fast"));
    submitAndAcknowledge(run, RouteNames::contactDolmetStatusList);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(postedRequests(run).value(1), QStringLiteral("App  related issue |  | The voice is too fast"));
    ASSERT_TRUE(run.waitFor([&] { return list->rows().count() == 2; })) << "loaded again";
}

} // namespace
