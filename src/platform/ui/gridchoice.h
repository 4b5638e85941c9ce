#pragma once
// What a picker's grid offers as the user's choice. The grid keeps its
// dataset on a row the filter row shows while there is one; a filter that
// hides every row leaves the dataset on a row the user no longer sees, which
// is no choice. Every picker takes its result through these two rules, so
// that an OK over an emptied list changes nothing.
#include <initializer_list>

class QDialog;

namespace vx::ui {

class DataGrid;

// True when the grid's dataset is open and its current row is one the grid
// shows, with no group row highlighted in its place.
bool hasChoice(const DataGrid& grid);

// The picker's OK: closes it as accepted when at least one of its grids holds
// a choice, otherwise as cancelled.
void acceptChoice(QDialog& picker, std::initializer_list<const DataGrid*> grids);

}  // namespace vx::ui
