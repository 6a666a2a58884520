/*
 * Marks a dialog through a dynamic property on the widget itself; an unmarked one reads as false.
 */
#include "core/platform/navigator.h"

#include <QWidget>

namespace {
const char* const leavesKeysProperty = "leavesKeysBeneath";
}

void Navigator::leaveKeysBeneath(QWidget& dialog)
{
    dialog.setProperty(leavesKeysProperty, true);
}

bool Navigator::leavesKeysBeneath(const QWidget& dialog)
{
    return dialog.property(leavesKeysProperty).toBool();
}
