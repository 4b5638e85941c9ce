#include "platform/ui/gridchoice.h"

#include <QDialog>

#include "platform/ui/datagrid.h"
#include "platform/ui/filtermodel.h"

namespace vx::ui {

bool hasChoice(const DataGrid& grid)
{
    const vx::data::Dataset* ds = grid.dataset();
    if (!ds || !ds->isActive())
        return false;
    const int row = ds->recNo();
    // A row the filter lets through, whether or not a collapsed group hides
    // it; a highlighted group row stands for no row of its own.
    return row >= 0 && row < ds->recordCount() && grid.filterModel()->proxyRow(row) >= 0 && !grid.isOnGroupRow();
}

void acceptChoice(QDialog& picker, std::initializer_list<const DataGrid*> grids)
{
    for (const DataGrid* g : grids) {
        if (g && hasChoice(*g)) {
            picker.accept();
            return;
        }
    }
    picker.reject();
}

}  // namespace vx::ui
