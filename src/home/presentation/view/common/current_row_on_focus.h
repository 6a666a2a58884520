#pragma once

class QAbstractItemView;

// A list (or table) that takes the focus tells a screen reader its current row (or cell) as the
// focused item, as it does when the current one changes. Without it a screen reader says the list
// and its number of items, and the row the learner is on goes unheard until the first arrow key.
// Told once the list's own focus has been told, so the row is the last word.
void tellCurrentRowOnFocus(QAbstractItemView& list);
