/*
 * Binds the shared text-only body to its controller and attaches the runner once built.
 */
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/navigation_acquaintance.h"

NavigationAcquaintance::NavigationAcquaintance(const UseCases& useCases, QWidget* parent)
    : AcquaintanceTextScreen(QStringLiteral("NavigationAcquaintance"), useCases, parent)
{
    attachRunner();
}
