// The walk of every screen and dialog a screen reader reads: the account forms, the server lists and
// details, the contact form and the dialogs, each in every waiting state the server can cause, with
// every navigation key (and letters where the learner types), judged as the Orca roads judge (see
// support/read_screen_walk.h). A screen with a title says it as the learner arrives, whether the
// server answers at once or late.
#include "core/util/route_names.h"
#include "home/presentation/logic/other_controller/account_use_cases.h"
#include "home/presentation/view/base_screens/change_password_screen.h"
#include "home/presentation/view/base_screens/forgot_pin_screen.h"
#include "home/presentation/view/base_screens/sign_up_screen.h"
#include "home/presentation/view/common/show_progress_dialog.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"
#include "support/read_screen_walk.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

namespace {

QList<WalkKey> withTyped(const QString& characters)
{
    QList<WalkKey> keys = navigationKeys();
    for (const QChar c : characters)
        keys << typed(c);
    return keys;
}

QList<WalkKey> withoutEnter(QList<WalkKey> keys)
{
    keys.removeIf([](const WalkKey& key) { return key.name == QLatin1String("Enter"); });
    return keys;
}

const QList<ServerWait> everyWait {ServerWait::answers, ServerWait::slow, ServerWait::fails, ServerWait::sessionEnds};

std::function<void(WalkWorld&)> route(const QString& name, QVariantMap arguments = {})
{
    return [name, arguments](WalkWorld& world) { world.navigator().push(Route(name, arguments), nullptr, {}); };
}

template <typename Screen, typename... Args>
std::function<void(WalkWorld&)> accountScreen(Args... args)
{
    return [args...](WalkWorld& world) {
        world.navigator().pushScreen(Screen::screenName,
            [&world, args...] { return std::make_unique<Screen>(args..., AccountUseCases::of(world.useCases())); }, nullptr, {});
    };
}

std::function<void(WalkWorld&)> dialog(std::function<void(Dialogs&, QObject&)> open)
{
    return [open = std::move(open)](WalkWorld& world) { open(world.dialogs(), world.caller()); };
}

// Every screen and dialog of the walk.
const QList<WalkEntry>& entries()
{
    static const QList<WalkEntry> all {
        // ---- the account forms ----
        {QStringLiteral("login"), route(RouteNames::login), withTyped(QStringLiteral("a")), everyWait},
        {QStringLiteral("forgot PIN"), accountScreen<ForgotPinScreen>(), withTyped(QStringLiteral("a")), everyWait,
            QStringLiteral("Forgot Password Screen")},
        {QStringLiteral("sign-up page 1"), accountScreen<SignUpScreen1>(), withTyped(QStringLiteral("aF")), everyWait,
            QStringLiteral("Sign Up Screen 1")},
        {QStringLiteral("sign-up page 2"), accountScreen<SignUpScreen2>(UserDetailsEntity {}), withTyped(QStringLiteral("a5M")),
            everyWait, QStringLiteral("Sign Up Screen 2")},
        {QStringLiteral("change PIN"), accountScreen<ChangePasswordScreen>(), withTyped(QStringLiteral("a")), everyWait,
            QStringLiteral("Change Password Screen")},
        {QStringLiteral("edit profile"), route(RouteNames::editProfile), withTyped(QStringLiteral("a5")), everyWait,
            QStringLiteral("Edit Profile Screen")},
        // ---- the server lists, the details and the contact form ----
        {QStringLiteral("Your Progress"), route(RouteNames::userLessonProgressStatusList), withTyped(QStringLiteral("3")), everyWait,
            QStringLiteral("Your Progress Screen")},
        {QStringLiteral("attempt details"), route(RouteNames::userLessonProgressDetails, {{RouteArguments::lessonId, QStringLiteral("31")}}),
            navigationKeys(), everyWait, QStringLiteral("Attempt Details Screen")},
        {QStringLiteral("Notifications"), route(RouteNames::notificationList), navigationKeys(), everyWait,
            QStringLiteral("Notifications list screen")},
        {QStringLiteral("contact requests"), route(RouteNames::contactDolmetStatusList), navigationKeys(), everyWait,
            QStringLiteral("Contact Dolmet Request's List Screen")},
        {QStringLiteral("request details"), route(RouteNames::contactDolmetDetails, {{RouteArguments::complaintId, QStringLiteral("1")}}),
            navigationKeys(), everyWait, QStringLiteral("Contact Dolmet Request Details Screen")},
        {QStringLiteral("contact form"), route(RouteNames::contactDolmet), withTyped(QStringLiteral("a1")), everyWait,
            QStringLiteral("Contact Dolmet Screen")},
        // ---- the lesson list: its rows, course language and learner speak for themselves beside the
        // search field and More Options, which a screen reader reads ----
        {QStringLiteral("lesson list"),
            [](WalkWorld& world) {
                seedCourse(world.services().database());
                world.navigator().pushScreen(RouteNames::lessonList,
                    [&world] { return std::make_unique<LessonListScreen>(LessonListUseCases::of(world.useCases())); }, nullptr, {});
            },
            // Enter on a row opens the lesson: the lesson's screens are walked by their own tests.
            withoutEnter(withTyped(QStringLiteral("1")))},
        // ---- the dialogs ----
        {QStringLiteral("alert"),
            dialog([](Dialogs& d, QObject& c) { d.showAlert(false, QStringLiteral("Please enter name"), &c, {}); }), navigationKeys()},
        {QStringLiteral("success alert"),
            dialog([](Dialogs& d, QObject& c) { d.showAlert(true, QStringLiteral("User Registered Successfully"), &c, {}); }),
            navigationKeys()},
        {QStringLiteral("logout question"),
            dialog([](Dialogs& d, QObject& c) { d.confirm(QStringLiteral("Are you sure, you want to logout"), &c, {}); }),
            navigationKeys()},
        {QStringLiteral("certificate offer"),
            dialog([](Dialogs& d, QObject& c) {
                d.offerDownload(QStringLiteral("Would you like to download the certificate now?"), &c, {});
            }),
            navigationKeys()},
        {QStringLiteral("connectivity prompt"), dialog([](Dialogs& d, QObject& c) { d.showInternetConnectivity(&c, {}, {}); }),
            navigationKeys()},
        {QStringLiteral("course language"), dialog([](Dialogs& d, QObject& c) { d.chooseCourseLanguage(false, &c, {}); }),
            navigationKeys()},
        {QStringLiteral("first course language"), dialog([](Dialogs& d, QObject& c) { d.chooseCourseLanguage(true, &c, {}); }),
            navigationKeys()},
        {QStringLiteral("dubious keys"), dialog([](Dialogs& d, QObject& c) { d.openDubiousKeys(&c, {}); }), withTyped(QStringLiteral("r"))},
        {QStringLiteral("notification alert"),
            dialog([](Dialogs& d, QObject& c) { d.showNotificationAlert(QStringLiteral("You have completed lesson 1."), &c, {}); }),
            navigationKeys()},
        {QStringLiteral("acknowledgement"),
            dialog([](Dialogs& d, QObject& c) { d.showAcknowledgement(QStringLiteral("Request Submitted Successfully"), &c, {}); }),
            navigationKeys()},
        {QStringLiteral("no lessons"), dialog([](Dialogs& d, QObject& c) { d.showNoLessons(&c, {}); }), navigationKeys()},
        {QStringLiteral("profile updated"),
            [](WalkWorld& world) { ShowProgressDialog::open(world.navigator(), {false, true}, QStringLiteral("Profile updated")); },
            navigationKeys()},
    };
    return all;
}

const WalkEntry* entryNamed(const QString& name)
{
    for (const WalkEntry& entry : entries())
        if (entry.name == name)
            return &entry;
    return nullptr;
}

struct EntryInWait {
    QString entry;
    ServerWait wait;
};

void PrintTo(const EntryInWait& p, std::ostream* out)
{
    *out << p.entry.toStdString() << " while the server " << nameOf(p.wait).toStdString();
}

QList<EntryInWait> everyEntryInEveryWait()
{
    QList<EntryInWait> all;
    for (const WalkEntry& entry : entries())
        for (const ServerWait wait : entry.waits)
            all << EntryInWait {entry.name, wait};
    return all;
}

// The seed of an entry's sequences: the same cases in every run.
quint32 seedOf(const EntryInWait& p)
{
    quint32 hash = 2166136261u; // FNV-1a
    for (const char c : (p.entry + nameOf(p.wait)).toUtf8()) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return hash;
}

class ReadScreenWalk : public ::testing::TestWithParam<EntryInWait> {};

TEST_P(ReadScreenWalk, EveryLineOnceNothingSilentNoRoleNoise)
{
    const WalkEntry* entry = entryNamed(GetParam().entry);
    ASSERT_NE(entry, nullptr);
    QStringList faults;
    const QList<WalkCase> cases = casesOf(*entry, GetParam().wait, walkSequences(), seedOf(GetParam()));
    for (const WalkCase& walkCase : cases)
        faults << walk(*entry, walkCase);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults in " << cases.size() << " cases:\n"
                                  << faults.join(u'\n').toStdString();
}

std::string testNameOf(const ::testing::TestParamInfo<EntryInWait>& info)
{
    std::string name;
    for (const QChar c : info.param.entry + u'_' + nameOf(info.param.wait))
        name += c.isLetterOrNumber() ? char(c.toLatin1()) : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Walk, ReadScreenWalk, ::testing::ValuesIn(everyEntryInEveryWait()), testNameOf);

// Every control's neighbours, both ways, and the drop-downs' open lists: each move heard once, by
// one voice. The server answers at once.
class NeighbourWalk : public ::testing::TestWithParam<EntryInWait> {};

TEST_P(NeighbourWalk, EveryMoveToANeighbourHeardOnceByOneVoice)
{
    const WalkEntry* entry = entryNamed(GetParam().entry);
    ASSERT_NE(entry, nullptr);
    QStringList faults;
    const QList<WalkCase> cases = neighbourCasesOf(*entry, GetParam().wait);
    EXPECT_FALSE(cases.isEmpty()) << "no Tab stop found";
    for (const WalkCase& walkCase : cases)
        faults << walk(*entry, walkCase);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults in " << cases.size() << " cases:\n"
                                  << faults.join(u'\n').toStdString();
}

QList<EntryInWait> everyEntryAnswered()
{
    QList<EntryInWait> all;
    for (const WalkEntry& entry : entries())
        all << EntryInWait {entry.name, ServerWait::answers};
    return all;
}

INSTANTIATE_TEST_SUITE_P(Walk, NeighbourWalk, ::testing::ValuesIn(everyEntryAnswered()), testNameOf);

// Cases that once failed, kept as they were printed.
const WalkCase keptCases[] = {
    {QStringLiteral("Notifications"), ServerWait::answers, {QStringLiteral("Down"), QStringLiteral("End")}},
    // The rows came while the title had the focus: their table took it hidden, untold.
    {QStringLiteral("attempt details"), ServerWait::slow, {QStringLiteral("Shift+Tab"), QStringLiteral("answer"), QStringLiteral("Shift+Tab")}},
};

template <std::size_t n>
void walkEach(const WalkCase (&cases)[n])
{
    for (const WalkCase& walkCase : cases) {
        SCOPED_TRACE(walkCase.replay().toStdString());
        const WalkEntry* entry = entryNamed(walkCase.entry);
        ASSERT_NE(entry, nullptr);
        const QStringList faults = walk(*entry, walkCase);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
}

// The control that said the title as the learner arrived, left and come back to by keys: it says
// what it is, no more.
const WalkCase cameBackTo[] = {
    {QStringLiteral("Your Progress"), ServerWait::answers, {QStringLiteral("Shift+Tab"), QStringLiteral("Tab")}},
    {QStringLiteral("Your Progress"), ServerWait::slow, {QStringLiteral("answer"), QStringLiteral("Shift+Tab"), QStringLiteral("Tab")}},
    {QStringLiteral("contact requests"), ServerWait::answers, {QStringLiteral("Shift+Tab"), QStringLiteral("Tab")}},
    {QStringLiteral("contact requests"), ServerWait::slow,
        {QStringLiteral("answer"), QStringLiteral("Shift+Tab"), QStringLiteral("Tab")}},
};

TEST(ReadScreenWalk, TitleOnlyAsTheLearnerArrives)
{
    walkEach(cameBackTo);
}

TEST(ReadScreenWalk, KeptCases)
{
    walkEach(keptCases);
}

} // namespace
