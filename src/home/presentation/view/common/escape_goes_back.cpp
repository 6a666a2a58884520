#include "home/presentation/view/common/escape_goes_back.h"

#include "core/platform/platform.h"

#include <QKeyEvent>

bool escapeGoesBack(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Escape || event.isAutoRepeat())
        return false;
    event.accept();
    Platform::current().navigator->pop();
    return true;
}
