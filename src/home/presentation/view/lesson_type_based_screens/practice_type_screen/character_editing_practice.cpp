#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_editing_practice.h"

#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_editing_practice_controller.h"

namespace {

std::unique_ptr<FieldPracticeController> newController()
{
    HomeRepository repository(HomeRemoteDatasource::instance());
    return std::make_unique<CharacterEditingPracticeController>(FetchListOfSubTaskUsecase(repository), FetchListOfTaskUsecase(repository));
}

} // namespace

CharacterEditingPractice::CharacterEditingPractice(QWidget* parent)
    : FieldPracticeScreen(newController(), false, parent)
{
    setObjectName(QStringLiteral("CharacterEditingPractice"));
}
