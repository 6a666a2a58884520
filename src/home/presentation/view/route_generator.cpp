#include "home/presentation/view/route_generator.h"

#include "app_services.h"
#include "core/util/route_names.h"
#include "home/presentation/logic/lesson_list/lesson_list_controller.h"
#include "home/presentation/logic/other_controller/account_use_cases.h"
#include "home/presentation/logic/other_controller/splash_controller.h"
#include "home/presentation/logic/parent_controllers/user_data_update_controller.h"
#include "home/presentation/view/base_screens/edit_profile_screen.h"
#include "home/presentation/view/base_screens/login_screen.h"
#include "home/presentation/view/base_screens/splash_screen.h"
#include "home/presentation/view/game_type_based_screens/game_and_test_type_lesson_list_screen.h"
#include "home/presentation/view/lesson_list/lesson_list_screen.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_editing_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_without_kana_matra_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/line_navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/navigation_practice.h"
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_practice.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/character_test.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/sentence_test.h"
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/word_test.h"
#include "home/presentation/view/welcome/welcome_to_sub_lesson_screen.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>

namespace {

using Build = std::function<std::unique_ptr<QWidget>(const UseCases&)>;

template <class Screen>
Build screen()
{
    return [](const UseCases& useCases) { return std::make_unique<Screen>(useCases); };
}

// The lesson screens that are part of the program, by the screen type their route stands for.
const QHash<QString, Build>& lessonScreens()
{
    static const QHash<QString, Build> screens {
        {QStringLiteral("CharacterPractice"), screen<CharacterPractice>()},
        {QStringLiteral("CharacterWithoutKanaMatraPractice"), screen<CharacterWithoutKanaMatraPractice>()},
        {QStringLiteral("CharacterEditingPractice"), screen<CharacterEditingPractice>()},
        {QStringLiteral("CharacterNavigationPractice"), screen<CharacterNavigationPractice>()},
        {QStringLiteral("LineNavigationPractice"), screen<LineNavigationPractice>()},
        {QStringLiteral("NavigationPractice"), screen<NavigationPractice>()},
        {QStringLiteral("WordPractice"), screen<WordPractice>()},
        {QStringLiteral("WordTest"), screen<WordTest>()},
        {QStringLiteral("CharacterTest"), screen<CharacterTest>()},
        {QStringLiteral("SentenceTest"), screen<SentenceTest>()},
    };
    return screens;
}

} // namespace

RouteGenerator::RouteGenerator(AppServices& services)
    : services_(services)
{
}

std::unique_ptr<QWidget> RouteGenerator::generateRoute(const Route& route) const
{
    const UseCases& useCases = services_.useCases();
    const QString& name = route.name;
    if (name == RouteNames::splash)
        return std::make_unique<SplashScreen>(SplashUseCases::of(useCases));
    if (name == RouteNames::login)
        return std::make_unique<LoginScreen>(AccountUseCases::of(useCases));
    if (name == RouteNames::lessonList)
        return std::make_unique<LessonListScreen>(services_);
    if (name == RouteNames::welcomeToSubLesson)
        return std::make_unique<WelcomeToSubLEssonScreen>(
            route.arguments.value(RouteArguments::startsNewLesson).toBool(), useCases);
    if (name == RouteNames::gameAndTestTypeLessonList)
        return std::make_unique<GameAndTestTypeLessonListScreen>(
            LessonListCategory(route.arguments.value(RouteArguments::category).toInt()), LessonListUseCases::of(useCases));
    if (name == RouteNames::editProfile) {
        // A saved profile reloads the learner's data, and with it the name in the app bar.
        return std::make_unique<EditProfileScreen>(AccountUseCases::of(useCases), [] {
            if (UserDataUpdateController* userData = UserDataUpdateController::shared())
                userData->fetchUserData();
        });
    }
    // The game screens (kept under their game type's name) are not part of the program yet.
    if (RouteNames::gameTypeOfScreenName(name))
        return errorRoute();
    const auto lesson = lessonScreens().constFind(RouteNames::screenNameOf(name));
    if (lesson != lessonScreens().constEnd())
        return (*lesson)(useCases);
    return errorRoute();
}

std::unique_ptr<QWidget> RouteGenerator::errorRoute()
{
    return std::make_unique<ErrorRouteScreen>();
}

ErrorRouteScreen::ErrorRouteScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ErrorRouteScreen"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Error route"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* body = new QLabel(QStringLiteral("Error route"), this);
    body->setObjectName(QStringLiteral("body"));
    body->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(body, 1);
}
