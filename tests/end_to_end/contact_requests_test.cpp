// Contact requests end to end: the program's own screens and dialogs on the program's navigator,
// its HTTP client against the local content server, a signed-in learner with one request.

#include "content_server/sample_content_server.h"

#include "app_services.h"
#include "core/util/route_names.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/server_lists/contact_dolmet_details_screen.h"
#include "home/presentation/view/server_lists/contact_dolmet_status_list_screen.h"
#include "home/presentation/view/server_lists/status_badge.h"
#include "support/real_screens.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Drives one contact request from its making to its cancellation. The setup goes through the HTTP
// client: sign-up, login, then a complaint on lesson 1001. Only then are the services and screens
// built, so the list finds the request waiting. From there the test acts through widgets, and
// since loading is asynchronous it waits on visible state before touching what a load brings in.
const QString kCourseFolder = QStringLiteral(KORUMBELA_FIXTURES_DIR "/sample_course");
const QString kMediaFolder = QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR);

// Sends the press and release straight to the widget, so it need not have focus; both are handled
// before this returns.
void pressOn(QWidget* target, Qt::Key key)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// Searches the widgets of the whole application, because a dialog's button is not reached through
// the screen under test. The text must match exactly, and null means none is visible yet, which
// lets callers poll it.
QPushButton* shownButton(const QString& text)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* button = qobject_cast<QPushButton*>(widget); button && button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

TEST(ContactRequestsEndToEnd, ARequestIsOpenedFromTheListCancelledAndTheListShowsItCancelled)
{
    ServerHarness h;
    SampleContentServer content {h.server, {kCourseFolder, kMediaFolder}};
    // Turns a callback request into a blocking one: start receives the callback that ends the
    // wait, so each request finishes before the next begins.
    const auto call = [&](const std::function<void(RemoteApi::Done)>& start) {
        return awaitResult<APIResponse>([&](std::function<void(const APIResponse&)> done) { start(done); });
    };
    UserDetailsEntity asha;
    asha.name = QStringLiteral("Asha");
    asha.password = QStringLiteral("4321");
    asha.dob = QStringLiteral("5/6/2001");
    call([&](auto done) { h.api.signupUser(asha, QStringLiteral("asha"), &h.context, done); });
    ASSERT_TRUE(call([&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); })->isSuccess());
    LocalSfStorage(h.fake.preferences, h.fake.secrets).changeCourseLanguage(QStringLiteral("MR"));
    ASSERT_TRUE(call([&](auto done) {
        h.api.postComplaintData(QStringLiteral("1001"), QStringLiteral("No sound"), QStringLiteral("Lesson related issue"), &h.context, done);
    })->isSuccess());

    AppServices services;
    RealScreens screens(h.fake.platform, services);
    screens.navigator().push(Route(RouteNames::contactDolmetStatusList), nullptr, {});
    auto* list = qobject_cast<ContactDolmetStatusListScreen*>(screens.current());
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->rows().count() == 1; }));
    // Finds the badge anew at each call, so the last wait can see the status change after the list
    // reloads.
    const auto badgeText = [&] {
        auto* badge = list->rows().itemWidget(list->rows().item(0))->findChild<StatusBadge*>();
        return badge ? badge->text() : QString();
    };
    EXPECT_EQ(badgeText(), QStringLiteral("pending"));

    list->rows().setCurrentRow(0);
    pressOn(&list->rows(), Qt::Key_Return);
    // Read without a wait, so Return has to open the details within the key event itself.
    auto* details = qobject_cast<ContactDolmetDetailsScreen*>(screens.current());
    ASSERT_TRUE(details);
    ASSERT_TRUE(waitUntil([&] { return details->deleteRequest() != nullptr; }));
    ASSERT_TRUE(details->lessonName());
    EXPECT_EQ(details->lessonName()->text(), QString::fromUtf8("घरची ओळ: उजवा हात"));

    pressOn(details->deleteRequest(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shownButton(QStringLiteral("OK")) != nullptr; }));
    shownButton(QStringLiteral("OK"))->click();
    // Compares the whole stack: a details screen left open, or a second list pushed over the
    // first, would fail here.
    ASSERT_TRUE(waitUntil([&] { return screens.navigator().routeStack() == QStringList {RouteNames::contactDolmetStatusList}; }));
    EXPECT_FALSE(screens.navigator().hasDialog());
    ASSERT_TRUE(waitUntil([&] { return badgeText() == QStringLiteral("cancelled"); })) << "loaded again";
}

} // namespace
