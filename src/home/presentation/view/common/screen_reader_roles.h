#pragma once

class QString;
class QWidget;

// How a screen reader is to present a widget, where the widget's own role makes it say a text twice
// or not at all.

// A focusable read-only line (an AnnouncedField) read as a label: its text once. As a read-only text
// field a screen reader says its name and then the same text as the line at the caret.
void readAsLabel(QWidget& line);

// A focusable line read with a description after its text (a dialog's title with the dialog's
// message): both said as the focus reaches it, without a role name in between.
void readWithDescription(QWidget& line, const QString& description);

// The control says where the learner is after its own words (its description) as it next takes the
// focus, until the focus leaves it: the control a screen's content gives the focus to, when the
// content comes at once and takes the focus from the line that said where, before a screen reader
// has read that line.
void sayWhereWithNextFocus(QWidget& control, const QString& where);

// Every stack of pages (QStackedWidget) and every frame drawn around controls (a plain QFrame) is
// read as a plain container: never named as the focus enters it, never taken for a window. Once,
// before the first window.
void readPageStacksAsContainers();

// Every one-line text field (QLineEdit) is read whole, its last character too, as the focus
// reaches it and at every move of its caret. Once, before the first window.
void readTextFieldsWhole();
