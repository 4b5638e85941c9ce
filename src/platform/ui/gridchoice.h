#pragma once
// What a picker's grid offers as the user's choice. The grid keeps its
// dataset on a row the filter row shows while there is one; a filter that
// hides every row leaves the dataset on a row the user no longer sees, which
// is no choice. Every picker takes its result through these rules, so that
// an OK over an emptied list changes nothing, and a double click chooses the
// row clicked.
#include <functional>
#include <initializer_list>

class QDialog;
class QObject;

namespace vx::ui {

class DataGrid;

// True when the grid's dataset is open and its current row is one the grid
// shows, with no group row highlighted in its place.
bool hasChoice(const DataGrid& grid);

// The picker's OK: closes it as accepted when at least one of its grids holds
// a choice, otherwise as cancelled.
void acceptChoice(QDialog& picker, std::initializer_list<const DataGrid*> grids);

// A double click on a data row of the grid: the list moves to that row and
// the picker closes through acceptChoice.
void acceptOnDoubleClick(QDialog& picker, DataGrid& grid);

// Runs `picked` whenever the user clicks a data row of the grid, the row that
// is already current included: a row the user points at is chosen as much as
// one the list moves to.
void onRowClicked(DataGrid& grid, QObject* context, std::function<void()> picked);

}  // namespace vx::ui
