#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class QLayout;

// The widgets that Tab stops at, in reading order: as laid out, top to bottom and left to right.
// A widget that takes the focus by Tab is one stop; a composite (a drop-down with its label, a
// field with its button) gives its own stops in its own reading order. Hidden and disabled widgets
// are listed too: whether a stop can take the focus now is asked when Tab is pressed.
std::vector<QPointer<QWidget>> tabStopsInReadingOrder(const QLayout& layout);

// Whether Tab may stop at this widget now (it takes the focus by Tab, is enabled and shown
// within `within`, and has no focus proxy).
bool isTabStopNow(const QWidget& widget, const QWidget& within);
