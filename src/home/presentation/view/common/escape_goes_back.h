#pragma once

class QKeyEvent;
class QWidget;

// Escape leaves a screen pushed over another, as a phone's back key does: the keyboard alone never
// leaves the learner on a screen without a way back. True when the key was Escape (held down, it
// leaves once) and the screen was left.
bool escapeGoesBack(QKeyEvent& event);

// The screen goes back on an Escape that none of its controls took (a closed drop-down, a field and
// a button pass it on to the screen).
void leaveWithEscape(QWidget& screen);
