#include "platform/ui/datagrid.h"

// The grid's current row: the view's row and the dataset's row follow each
// other, group rows stand for their group, and the filter keeps the dataset
// on a shown row.

#include <algorithm>

#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>

#include "platform/ui/messagebox.h"

namespace vx::ui {

int DataGrid::shownRowCount() const { return order_->rowCount(); }

int DataGrid::datasetRow(int shownRow) const { return order_->datasetRow(shownRow); }

int DataGrid::shownRow(int datasetRow) const { return order_->rowOf(datasetRow); }

// The navigator counts and moves over the data rows in their order, the rows
// of collapsed groups included.
int DataGrid::navigationCount() const { return order_->dataRowCount(); }

int DataGrid::navigationPosition() const { return ds_ && ds_->isActive() ? order_->orderPosition(ds_->recNo()) : -1; }

void DataGrid::navigateTo(int position)
{
    const int r = order_->orderedRow(position);
    if (ds_ && r >= 0) ds_->moveTo(r);
}

void DataGrid::onCurrentMoved()
{
    if (syncing_) return;
    // A data row made current by the program or the navigator is shown,
    // inside collapsed groups too.
    if (ds_ && ds_->isActive() && order_->isArranged()) order_->reveal(ds_->recNo());
    syncViewToDataset(CurrentGroupRow::Leave);
}

bool DataGrid::isOnGroupRow() const
{
    const QModelIndex cur = view()->currentIndex();
    return cur.isValid() && order_->rowKind(cur.row()) != RowKind::Data;
}

// The dataset row that a shown row stands for: a data row its own; a group
// row or a group's footer row the dataset's row when that lies in the group,
// else the group's first row.
int DataGrid::recordFor(int shownRow) const
{
    const int g = order_->groupOfRow(shownRow);
    if (g < 0) return order_->datasetRow(shownRow);
    return order_->groupHolds(g, ds_->recNo()) ? ds_->recNo() : order_->groupFirstRow(g);
}

void DataGrid::syncViewToDataset(CurrentGroupRow groupRow)
{
    if (syncing_) return;
    QScopedValueRollback guard(syncing_, true);
    QTableView* v = view();
    QItemSelectionModel* sel = v->selectionModel();
    const bool active = ds_ && ds_->isActive();
    if (active && groupRow == CurrentGroupRow::Keep && isOnGroupRow() &&
        recordFor(v->currentIndex().row()) == ds_->recNo()) {
        nav_->refreshState();
        return;
    }
    int row = active ? order_->rowOf(ds_->recNo()) : -1;
    if (row < 0 && active && order_->orderPosition(ds_->recNo()) >= 0) {
        // The current data row lies in a collapsed group: the row of the
        // group that hides it.
        for (int g = order_->innermostGroup(ds_->recNo()); g >= 0 && row < 0; g = order_->outerGroup(g))
            row = order_->groupRow(g);
    }
    if (row < 0) {
        sel->clear();
        nav_->refreshState();
        return;
    }
    int col = v->currentIndex().isValid() ? v->currentIndex().column() : -1;
    if (col < 0 || v->isColumnHidden(col)) {
        col = 0;
        while (col < order_->columnCount() && v->isColumnHidden(col)) ++col;
    }
    const QModelIndex idx = order_->index(row, col);
    if (idx.isValid() && idx != v->currentIndex()) {
        sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        v->scrollTo(idx);
    } else if (idx.isValid() && !sel->isRowSelected(row)) {
        sel->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    nav_->refreshState();
}

void DataGrid::moveDatasetTo(int row)
{
    try {
        QScopedValueRollback guard(syncing_, true);
        ds_->moveTo(row);
    } catch (...) {
        handleCurrentException(this);
    }
    // The view goes where the dataset is (back to the row that could not be
    // left, when the move failed); later, outside the selection change.
    QTimer::singleShot(0, this, [this] { syncViewToDataset(); });
}

void DataGrid::onViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (syncing_ || !ds_ || !ds_->isActive() || !current.isValid() || model_->isChanging()) return;
    const int r = recordFor(current.row());
    if (r >= 0 && r != ds_->recNo()) moveDatasetTo(r);
    // A group row highlighted or left: the navigator's delete follows.
    if (current.row() != previous.row()) nav_->refreshState();
}

void DataGrid::onFilterApplied()
{
    // Keep the dataset on a shown row: the one shown after the place of the
    // row the filter hid, else the last.
    const int shown = order_->dataRowCount();
    if (ds_ && ds_->isActive() && ds_->recNo() >= 0 && shown > 0 && order_->orderPosition(ds_->recNo()) < 0) {
        const int target = order_->orderedRow(std::min(order_->placeInOrder(ds_->recNo()), shown - 1));
        try {
            QScopedValueRollback guard(syncing_, true);
            ds_->moveTo(target);
        } catch (...) {
            handleCurrentException(this);
        }
    }
    syncViewToDataset();
    markSumsDirty();
}

void DataGrid::onModelReset()
{
    syncViewToDataset();
    markSumsDirty();
}

}  // namespace vx::ui
