/*
 * Binds the shared text-only body to its controller, then attaches the runner for the first draw.
 */
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/word_navigation_acquaintance.h"

WordNavigationAcquaintance::WordNavigationAcquaintance(const UseCases& useCases, QWidget* parent)
    : AcquaintanceTextScreen(QStringLiteral("WordNavigationAcquaintance"), useCases, parent)
{
    attachRunner();
}
