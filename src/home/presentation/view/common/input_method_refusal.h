#pragma once

class QWidget;

// The lessons, tests and games name keys by the key pressed and make the Devanagari themselves.
// An input method (an InScript engine of IBus) would take those keys and hand over its own text
// instead, which the screens cannot judge. On a screen (or a field) given here, it and every
// widget inside it, made now or later, refuse input methods: each key reaches the keyboard hub as
// the key pressed, whatever input method the desktop has on. The account forms keep theirs.
void refuseInputMethods(QWidget& screen);
