/*
 * Runs the help controller on the shared text-only body, drawing on construction.
 */
#include "home/presentation/view/lesson_type_based_screens/help_type_screen/help.h"

Help::Help(const UseCases& useCases, QWidget* parent)
    : AcquaintanceTextScreen(QStringLiteral("Help"), useCases, parent)
{
    attachRunner();
}
