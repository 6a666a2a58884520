#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_navigation_practice.h"

#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_navigation_practice_controller.h"

namespace {

std::unique_ptr<FieldPracticeController> newController()
{
    HomeRepository repository(HomeRemoteDatasource::instance());
    return std::make_unique<CharacterNavigationPracticeController>(FetchListOfSubTaskUsecase(repository), FetchListOfTaskUsecase(repository));
}

} // namespace

CharacterNavigationPractice::CharacterNavigationPractice(QWidget* parent)
    : FieldPracticeScreen(newController(), false, parent)
{
    setObjectName(QStringLiteral("CharacterNavigationPractice"));
}
