/*
 * Binds the shared text-only body to its controller, then attaches the runner, which draws
 * immediately.
 */
#include "home/presentation/view/lesson_type_based_screens/acquaintance_type_screen/character_editing_acquaintance.h"

CharacterEditingAcquaintance::CharacterEditingAcquaintance(const UseCases& useCases, QWidget* parent)
    : AcquaintanceTextScreen(QStringLiteral("CharacterEditingAcquaintance"), useCases, parent)
{
    attachRunner();
}
