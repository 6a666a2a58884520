/*
 * Turns a route, which is a name with arguments, into the widget that shows it, and falls back to
 * an error page. generateRoute tries the individually named screens and the games first, then
 * looks in a table of lesson screens keyed by screen type. Arguments arrive as QVariants and are
 * converted here, so a missing one reads as false, 0 or an empty string; only the request id is
 * checked. The table holds builders, not widgets, so each route gets a fresh widget that the
 * caller owns. The error page listens to the keyboard only while it is shown.
 */
#include "home/presentation/view/route_generator.h"

#include "app_services.h"
#include "core/platform/keyboard_hub.h"
#include "core/platform/platform.h"
#include "core/util/route_names.h"
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_runner.h"
#include "home/presentation/logic/other_controller/account_use_cases.h"
#include "home/presentation/logic/other_controller/splash_controller.h"
#include "home/presentation/logic/parent_controllers/user_data_update_controller.h"
#include "home/presentation/view/base_screens/contact_dolmet_screen.h"
#include "home/presentation/view/base_screens/edit_profile_screen.h"
#include "home/presentation/view/base_screens/login_screen.h"
#include "home/presentation/view/base_screens/splash_screen.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/data/model/othermaster_data_model/score_model.h"
#include "home/presentation/view/game_type_based_screens/game_and_test_type_lesson_list_screen.h"
#include "home/presentation/view/game_type_based_screens/game_screen.h"
#include "home/presentation/view/game_type_based_screens/game_summary_screen.h"
#include "home/presentation/view/game_type_based_screens/game_type_walker_screen.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/character_acquaintance.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/character_editing_acquaintance.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/character_navigation_acquaintance.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/key_acquaintance.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/navigation_acquaintance.h"
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/word_navigation_acquaintance.h"
#include "home/presentation/view/lesson_type_based_screens/help_type_screen/help.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_editing_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_without_kana_matra_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/line_navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/sentence_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_editing_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_practice_reinforcement.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_practice_with_steps.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/character_editing_test.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/character_navigation_test.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/character_test.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/line_editing_test.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/line_navigation_test.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/sentence_test.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/word_editing_test.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/word_navigation_test.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/test_summary_screen.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/word_test.h"
#include "home/presentation/view/server_lists/contact_dolmet_details_screen.h"
#include "home/presentation/view/server_lists/contact_dolmet_status_list_screen.h"
#include "home/presentation/view/server_lists/notification_list_screen.h"
#include "home/presentation/view/server_lists/user_lesson_progress_details_screen.h"
#include "home/presentation/view/server_lists/user_lesson_progress_status_list_screen.h"
#include "home/presentation/view/welcome/welcome_to_sub_lesson_screen.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>

namespace {

using Build = std::function<std::unique_ptr<QWidget>(const UseCases&)>;

// Makes a builder for a screen that needs nothing but the use cases. Screen must be constructible
// from them alone, with the parent left at its default, and must derive from QWidget so that its
// unique_ptr converts to the type Build returns.
template <class Screen>
Build screen()
{
    return [](const UseCases& useCases) { return std::make_unique<Screen>(useCases); };
}

// The lesson screens that are part of the program, by the screen type their route stands for.
const QHash<QString, Build>& lessonScreens()
{
    // Filled on the first call and shared by later ones. Filling it creates no screen; a widget is
    // made only when a builder is run. A new lesson screen needs a row here, or its route ends on
    // the error page, and the key has to equal what RouteNames::screenNameOf gives for that route.
    // GameSummary has a lambda of its own because its constructor is called without the use cases.
    static const QHash<QString, Build> screens {
        {QStringLiteral("CharacterPractice"), screen<CharacterPractice>()},
        {QStringLiteral("CharacterWithoutKanaMatraPractice"), screen<CharacterWithoutKanaMatraPractice>()},
        {QStringLiteral("CharacterEditingPractice"), screen<CharacterEditingPractice>()},
        {QStringLiteral("CharacterNavigationPractice"), screen<CharacterNavigationPractice>()},
        {QStringLiteral("LineNavigationPractice"), screen<LineNavigationPractice>()},
        {QStringLiteral("NavigationPractice"), screen<NavigationPractice>()},
        {QStringLiteral("WordPractice"), screen<WordPractice>()},
        {QStringLiteral("WordPracticeReinforcement"), screen<WordPracticeReinforcement>()},
        {QStringLiteral("WordPracticeWithSteps"), screen<WordPracticeWithSteps>()},
        {QStringLiteral("WordEditingPractice"), screen<WordEditingPractice>()},
        {QStringLiteral("WordNavigationPractice"), screen<WordNavigationPractice>()},
        {QStringLiteral("SentencePractice"), screen<SentencePractice>()},
        {QStringLiteral("WordTest"), screen<WordTest>()},
        {QStringLiteral("CharacterTest"), screen<CharacterTest>()},
        {QStringLiteral("SentenceTest"), screen<SentenceTest>()},
        {QStringLiteral("KeyAcquaintance"), screen<KeyAcquaintance>()},
        {QStringLiteral("CharacterAcquaintance"), screen<CharacterAcquaintance>()},
        {QStringLiteral("CharacterEditingAcquaintance"), screen<CharacterEditingAcquaintance>()},
        {QStringLiteral("CharacterNavigationAcquaintance"), screen<CharacterNavigationAcquaintance>()},
        {QStringLiteral("NavigationAcquaintance"), screen<NavigationAcquaintance>()},
        {QStringLiteral("WordNavigationAcquaintance"), screen<WordNavigationAcquaintance>()},
        {QStringLiteral("Help"), screen<Help>()},
        {QStringLiteral("CharacterEditingTest"), screen<CharacterEditingTest>()},
        {QStringLiteral("LineEditingTest"), screen<LineEditingTest>()},
        {QStringLiteral("CharacterNavigationTest"), screen<CharacterNavigationTest>()},
        {QStringLiteral("LineNavigationTest"), screen<LineNavigationTest>()},
        {QStringLiteral("WordEditingTest"), screen<WordEditingTest>()},
        {QStringLiteral("WordNavigationTest"), screen<WordNavigationTest>()},
        {QStringLiteral("CharacterFalling"), screen<CharacterFalling>()},
        {QStringLiteral("CharacterInput"), screen<CharacterInput>()},
        {QStringLiteral("WordInput"), screen<WordInput>()},
        {QStringLiteral("WordPuzzle"), screen<WordPuzzle>()},
        {QStringLiteral("GameSummary"), [](const UseCases&) { return std::make_unique<GameSummary>(); }},
    };
    return screens;
}

} // namespace

// Only a reference is kept, so the services must outlive the generator.
RouteGenerator::RouteGenerator(AppServices& services)
    : services_(services)
{
}

// Compares the name step by step, and the first match wins. The result is never null: an unknown
// name ends in errorRoute, as does a request id that is not a number. The widget has no parent
// yet, so the caller owns it until it is placed somewhere.
std::unique_ptr<QWidget> RouteGenerator::generateRoute(const Route& route) const
{
    const UseCases& useCases = services_.useCases();
    const QString& name = route.name;
    if (name == RouteNames::splash)
        return std::make_unique<SplashScreen>(SplashUseCases::of(useCases));
    if (name == RouteNames::login)
        return std::make_unique<LoginScreen>(AccountUseCases::of(useCases));
    // This screen takes the services as a whole, where the others get the use cases or a part of
    // them.
    if (name == RouteNames::lessonList)
        return std::make_unique<LessonListScreen>(services_);
    // Without the argument toBool gives false, so the screen is told that no new lesson starts.
    if (name == RouteNames::welcomeToSubLesson)
        return std::make_unique<WelcomeToSubLEssonScreen>(
            route.arguments.value(RouteArguments::startsNewLesson).toBool(), useCases);
    // The category travels as its int value and is cast back here. A missing argument reads as 0
    // and so stands for the category with that value.
    if (name == RouteNames::gameAndTestTypeLessonList)
        return std::make_unique<GameAndTestTypeLessonListScreen>(
            LessonListCategory(route.arguments.value(RouteArguments::category).toInt()), LessonListUseCases::of(useCases));
    if (name == RouteNames::testSummary) {
        // The test's controller is gone by now: the summary goes on through the test family's own steps.
        const UseCases* cases = &useCases;
        // The lambda holds a plain pointer to the use cases, so they must live at least as long as
        // the summary screen. Retry needs no such pointer and is passed as a function. Accuracy
        // and speed are read as doubles, and a missing one gives 0.0.
        return std::make_unique<TestSummaryScreen>([cases] { TestRunner::moveToNextLesson(*cases); }, &TestRunner::retry,
            route.arguments.value(RouteArguments::accuracy).toDouble(),
            route.arguments.value(RouteArguments::wordsPerMinute).toDouble(), useCases);
    }
    if (name == RouteNames::editProfile) {
        // A saved profile reloads the learner's data, and with it the name in the app bar.
        return std::make_unique<EditProfileScreen>(AccountUseCases::of(useCases), [] {
            // The shared controller is looked up when the callback runs, not when the screen is
            // built. If there is none at that moment, nothing is reloaded.
            if (UserDataUpdateController* userData = UserDataUpdateController::shared())
                userData->fetchUserData();
        });
    }
    if (name == RouteNames::userLessonProgressStatusList)
        return std::make_unique<UserLessonProgressStatusListScreen>(useCases);
    if (name == RouteNames::userLessonProgressDetails)
        return std::make_unique<UserLessonProgressDetailsScreen>(
            route.arguments.value(RouteArguments::lessonId).toString(), useCases);
    if (name == RouteNames::notificationList)
        return std::make_unique<NotificationListScreen>(useCases);
    if (name == RouteNames::contactDolmetStatusList)
        return std::make_unique<ContactDolmetStatusListScreen>(useCases);
    if (name == RouteNames::contactDolmetDetails) {
        // The id is a number or the route names no request.
        bool isNumber = false;
        // Going through a string accepts the id as a number or as text: 42 and "42" both give 42.
        // A missing argument becomes an empty string, and that fails to convert, as "12a" does.
        const qint64 id = route.arguments.value(RouteArguments::complaintId).toString().toLongLong(&isNumber);
        // The flag is tested rather than the value, because a failed conversion returns 0, which
        // is also what a genuine "0" gives.
        if (!isNumber)
            return errorRoute();
        return std::make_unique<ContactDolmetDetailsScreen>(id, useCases);
    }
    if (name == RouteNames::contactDolmet)
        return std::make_unique<ContactDolmetScreen>(useCases);
    // For a game the route's name itself carries the type, so only the id, the name and the number
    // are read from the arguments. All three stay strings, the number included. An empty optional
    // means the name is no game's, and the search goes on.
    if (const std::optional<GameType> game = RouteNames::gameTypeOfScreenName(name)) {
        const QVariantMap& arguments = route.arguments;
        return std::make_unique<GameScreen>(*game, arguments.value(RouteArguments::gameId).toString(),
            arguments.value(RouteArguments::gameName).toString(), arguments.value(RouteArguments::gameNumber).toString(),
            useCases);
    }
    // Unlike the game screens, this route has one name for all games, so the game type has to come
    // as an argument, as an int that is cast back.
    if (name == RouteNames::gameSummaryScreen) {
        const QVariantMap& arguments = route.arguments;
        // The score is put together again from two separate arguments: score 7 with totalScore 10
        // gives a model holding 7 and 10. Other members of the model are left as its constructor
        // made them.
        ScoreModel score;
        score.score = arguments.value(RouteArguments::score).toInt();
        score.totalScore = arguments.value(RouteArguments::totalScore).toInt();
        return std::make_unique<GameSummaryScreen>(GameType(arguments.value(RouteArguments::gameType).toInt()),
            arguments.value(RouteArguments::gameId).toString(), arguments.value(RouteArguments::gameName).toString(),
            arguments.value(RouteArguments::gameNumber).toString(), score, useCases);
    }
    // The last resort before the error page. The route's name is first reduced to its screen type,
    // and the look-up is exact, upper and lower case included: "WordTest" is found, "wordtest" is
    // not.
    const auto lesson = lessonScreens().constFind(RouteNames::screenNameOf(name));
    // Comparing against constEnd() from a second call is valid because lessonScreens() returns a
    // reference to the same table each time.
    if (lesson != lessonScreens().constEnd())
        return (*lesson)(useCases);
    return errorRoute();
}

// Serves both an unknown route name and an unusable request id, so the user sees the same page in
// either case.
std::unique_ptr<QWidget> RouteGenerator::errorRoute()
{
    return std::make_unique<ErrorRouteScreen>();
}

// Builds the page from two labels with the same text, a bold title and a centred body. No
// controller or keyboard handler is set up yet; both wait for the first showEvent.
ErrorRouteScreen::ErrorRouteScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ErrorRouteScreen"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(ErrorRouteController::pageText, this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* body = new QLabel(ErrorRouteController::pageText, this);
    body->setObjectName(QStringLiteral("body"));
    body->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    // The stretch of 1 gives the body the spare height, so the title stays at the top at its
    // natural height.
    layout->addWidget(body, 1);
    // The page takes the focus (nothing on it to act on) and says itself, as the lessons it
    // stands in for do.
    setFocusPolicy(Qt::StrongFocus);
    voiceAs(*this, ScreenPart::errorPage);
}

// A page destroyed while still visible gets no hideEvent of this class any more, so the handler,
// which captures this, has to be removed here. After an earlier hide the removal just runs once
// more. Without a controller the page was never shown and registered nothing, so the platform is
// left alone.
ErrorRouteScreen::~ErrorRouteScreen()
{
    if (controller_)
        Platform::current().keyboard->removeHandler(this);
}

// Runs at each showing, not just the first. The controller is kept from one showing to the next,
// but the handler is registered again after hideEvent took it off, and the page is announced
// again.
void ErrorRouteScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Made when first shown: a page that is only built (the route table's tests) needs no platform.
    if (!controller_)
        controller_ = std::make_unique<ErrorRouteController>();
    // Its keys only while it is on top: the hub hands every key to every handler.
    Platform::current().keyboard->addHandler(this, [this](const KeyEvent& key) { return controller_->onKeyPressedByUser(key); });
    // Comes last, when the controller exists and the keys already reach it.
    controller_->announce();
}

// Takes the keys away while the page is out of sight, so that it does not react to keys meant for
// another screen. The controller stays for the next showing; it is null only if the page has not
// been shown yet, and then there is no handler to remove.
void ErrorRouteScreen::hideEvent(QHideEvent* event)
{
    if (controller_)
        Platform::current().keyboard->removeHandler(this);
    QWidget::hideEvent(event);
}
