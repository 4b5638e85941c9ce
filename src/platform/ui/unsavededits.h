#pragma once
// Edits a window holds and has not saved: the rows of its datasets being
// edited with changes, and the text of an open cell editor of its grids. A
// window the user closes is only hidden and keeps its edits; before the
// program ends, the user says what becomes of them.
#include <QList>

class QWidget;

namespace vx::ui {

// Before the program ends: for each window that holds unsaved rows, asks,
// naming the window, whether to save them, discard them or stay in the
// program. True when the program may end; false when the user chose to stay
// or a row could not be saved (its error is shown, the row stays edited). An
// open window with the edit comes to the front; a hidden one stays hidden.
bool settleUnsavedEdits(const QList<QWidget*>& windows);

}  // namespace vx::ui
