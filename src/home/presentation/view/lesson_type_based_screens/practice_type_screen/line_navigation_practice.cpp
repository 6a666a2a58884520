#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/line_navigation_practice.h"

#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"
#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/line_navigation_practice_controller.h"

namespace {

std::unique_ptr<FieldPracticeController> newController()
{
    HomeRepository repository(HomeRemoteDatasource::instance());
    return std::make_unique<LineNavigationPracticeController>(FetchListOfSubTaskUsecase(repository), FetchListOfTaskUsecase(repository));
}

} // namespace

LineNavigationPractice::LineNavigationPractice(QWidget* parent)
    : FieldPracticeScreen(newController(), true, parent)
{
    setObjectName(QStringLiteral("LineNavigationPractice"));
}
