#pragma once

class QAbstractItemView;

// A list that takes the focus tells a screen reader its current row as the focused item, as it does
// when the current row changes. Without it a screen reader says the list and its number of items,
// and the row the learner is on goes unheard until the first arrow key. Told once the list's own
// focus has been told, so the row is the last word.
void tellCurrentRowOnFocus(QAbstractItemView& list);
