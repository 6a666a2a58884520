#pragma once

#include "core/util/screen_voices.h"

#include <optional>

class QColor;
class QString;
class QWidget;

// A view that speaks for itself (its own text-to-speech) stays out of the accessibility tree, so a
// screen reader does not read it a second time. The widget and everything inside it report no
// role, no text and no children, and count as invisible.
void keepOutOfAccessibilityTree(QWidget* widget);

// Whether the widget or one of its ancestors is kept out of the accessibility tree.
bool isKeptOutOfAccessibilityTree(const QWidget* widget);

// A screen, dialog or part of a screen takes the kind the one table gives its part
// (ScreenVoices::kindOf): kept out of the accessibility tree when it speaks for itself, left to the
// screen reader otherwise. The widget remembers its part.
void voiceAs(QWidget& widget, ScreenPart part);
// The part the widget or its nearest ancestor was voiced as, if any.
std::optional<ScreenPart> voicedPartOf(const QWidget* widget);

// A clear frame in the colour scheme's highlight colour while the widget has the focus, for the
// controls whose own look shows none or too faint a one (a field without a frame, a label that
// takes the focus, a tool button). Set on the widget itself, so no other widget's look changes;
// the colour is the window's when the focus arrives, so a change of scheme is followed.
void showFocusFrame(QWidget& widget);
// The style that showFocusFrame gives a widget of that class, with a frame of that colour.
QString focusFrameStyleOf(const char* className, const QColor& colour);
