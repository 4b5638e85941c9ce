#pragma once
// The cell editors of a grid by field type (see DataGrid).
class QStyledItemDelegate;

namespace vx::ui {

class DataGrid;

QStyledItemDelegate* makeGridDelegate(DataGrid* grid);

}  // namespace vx::ui
