/*
 * Binds the shared text-only body to its controller, then attaches the runner, which starts key
 * handling.
 */
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/character_navigation_acquaintance.h"

CharacterNavigationAcquaintance::CharacterNavigationAcquaintance(const UseCases& useCases, QWidget* parent)
    : AcquaintanceTextScreen(QStringLiteral("CharacterNavigationAcquaintance"), useCases, parent)
{
    attachRunner();
}
