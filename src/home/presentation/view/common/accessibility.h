#pragma once

class QWidget;

// A view that speaks for itself (its own text-to-speech) stays out of the accessibility tree, so a
// screen reader does not read it a second time. The widget and everything inside it report no
// role, no text and no children, and count as invisible.
void keepOutOfAccessibilityTree(QWidget* widget);

// Whether the widget or one of its ancestors is kept out of the accessibility tree.
bool isKeptOutOfAccessibilityTree(const QWidget* widget);
