/*
 * Decides whether a picker dialog's grids hold a real choice and closes the dialog from that
 * answer. hasChoice tests the dataset's current row against the filter and against a highlighted
 * group row. acceptChoice turns that test into accept or reject, and the two connectors route
 * double clicks and single clicks on data rows into the same rules.
 */
#include "platform/ui/gridchoice.h"

#include <QDialog>
#include <QTableView>

#include "platform/ui/datagrid.h"
#include "platform/ui/filtermodel.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/sortgroupmodel.h"

namespace vx::ui {

bool hasChoice(const DataGrid& grid)
{
    const vx::data::Dataset* ds = grid.dataset();
    if (!ds || !ds->isActive())
        return false;
    const int row = ds->recNo();
    // A row the filter lets through; a highlighted group row stands for no
    // row of its own.
    return row >= 0 && row < ds->recordCount() && grid.filterModel()->proxyRow(row) >= 0 && !grid.isOnGroupRow();
}

// Stops at the first grid with a choice and skips null entries, so an empty list or all-null list
// rejects.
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

void acceptOnDoubleClick(QDialog& picker, DataGrid& grid)
{
    QObject::connect(&grid, &DataGrid::rowActivated, &picker, guarded(&picker, [&picker, &grid](int row) {
        vx::data::Dataset* ds = grid.dataset();
        // Moving first makes hasChoice judge the double-clicked row rather than the row that was
        // current before.
        if (ds && ds->isActive() && ds->recNo() != row) ds->moveTo(row);
        acceptChoice(picker, {&grid});
    }));
}

void onRowClicked(DataGrid& grid, QObject* context, std::function<void()> picked)
{
    QObject::connect(grid.view(), &QAbstractItemView::clicked, context,
                     guarded(context, [&grid, picked = std::move(picked)](const QModelIndex& index) {
                         if (grid.rowOrder()->datasetRow(index.row()) >= 0) picked();
                     }));
}

}  // namespace vx::ui
