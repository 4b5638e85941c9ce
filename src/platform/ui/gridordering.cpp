#include "platform/ui/datagrid.h"

// The grid's sorting and grouping: title clicks, the grouping box, group rows.

#include <algorithm>

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTableView>

#include "platform/core/error.h"
#include "platform/ui/groupingbox.h"

namespace vx::ui {

namespace {

int findColumn(const std::vector<OrderColumn>& list, int col)
{
    for (int i = 0; i < int(list.size()); ++i)
        if (list[i].column == col) return i;
    return -1;
}

}  // namespace

// ---- sorting ----

void DataGrid::clickColumnTitle(int col, SortClick how)
{
    if (col < 0 || col >= model_->columnCount()) return;
    // A group column's title reverses the order of its groups.
    std::vector<OrderColumn> groups = order_->groupColumns();
    if (const int g = findColumn(groups, col); g >= 0) {
        groups[g].order = groups[g].order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        order_->setGroupColumns(groups);
        return;
    }
    std::vector<OrderColumn> sort = order_->sortColumns();
    const int at = findColumn(sort, col);
    // Not sorted -> ascending -> descending -> not sorted.
    const bool ascending = at < 0;
    const bool descending = at >= 0 && sort[at].order == Qt::AscendingOrder;
    if (how == SortClick::Replace) {
        sort.clear();
        if (ascending || descending) sort.push_back({col, ascending ? Qt::AscendingOrder : Qt::DescendingOrder});
    } else if (ascending) {
        sort.push_back({col, Qt::AscendingOrder});
    } else if (descending) {
        sort[at].order = Qt::DescendingOrder;
    } else {
        sort.erase(sort.begin() + at);
    }
    order_->setSortColumns(sort);
}

void DataGrid::sortBy(const QString& fieldName, Qt::SortOrder order, SortClick how)
{
    const int col = model_->columnIndex(fieldName);
    if (col < 0) vx::data::raiseFieldNotFound(fieldName);
    std::vector<OrderColumn> sort = how == SortClick::Add ? order_->sortColumns() : std::vector<OrderColumn>{};
    if (const int at = findColumn(sort, col); at >= 0)
        sort[at].order = order;
    else
        sort.push_back({col, order});
    order_->setSortColumns(sort);
}

void DataGrid::clearSort() { order_->setSortColumns({}); }

QStringList DataGrid::sortFields() const
{
    QStringList out;
    for (const OrderColumn& c : order_->sortColumns())
        out << (c.order == Qt::DescendingOrder ? QStringLiteral("-") : QString()) +
                   model_->column(c.column).fieldName();
    return out;
}

// ---- grouping ----

void DataGrid::addGroupColumn(const QString& fieldName)
{
    const int col = model_->columnIndex(fieldName);
    if (col < 0) vx::data::raiseFieldNotFound(fieldName);
    std::vector<OrderColumn> groups = order_->groupColumns();
    if (findColumn(groups, col) >= 0) return;
    // A sorted column keeps its direction as a group column.
    const int sorted = findColumn(order_->sortColumns(), col);
    groups.push_back({col, sorted >= 0 ? order_->sortColumns()[sorted].order : Qt::AscendingOrder});
    order_->setGroupColumns(groups);
}

void DataGrid::removeGroupColumn(int position)
{
    std::vector<OrderColumn> groups = order_->groupColumns();
    if (position < 0 || position >= int(groups.size())) return;
    groups.erase(groups.begin() + position);
    order_->setGroupColumns(groups);
}

void DataGrid::setGroupBy(const QString& fieldName)
{
    if (fieldName.isEmpty()) {
        clearGrouping();
        return;
    }
    const int col = model_->columnIndex(fieldName);
    if (col < 0 && ds_) ds_->fieldByName(fieldName);  // throws when the dataset lacks it
    if (col < 0) vx::data::raiseFieldNotFound(fieldName);
    order_->setGroupColumns({{col, Qt::AscendingOrder}});
}

QString DataGrid::groupBy() const
{
    const QStringList fields = groupFields();
    return fields.isEmpty() ? QString() : fields.first();
}

QStringList DataGrid::groupFields() const
{
    QStringList out;
    for (const OrderColumn& c : order_->groupColumns()) out << model_->column(c.column).fieldName();
    return out;
}

void DataGrid::clearGrouping() { order_->setGroupColumns({}); }

void DataGrid::expandAllGroups() { order_->expandAllGroups(); }

void DataGrid::collapseAllGroups() { order_->collapseAllGroups(); }

void DataGrid::setGroupingBoxVisible(bool visible)
{
    groupingBoxVisible_ = visible;
    groupBox_->setVisible(visible);
    header_->setTitleDragging(visible);
    if (!visible) clearGrouping();
}

void DataGrid::onArrangementChanged()
{
    QStringList titles;
    std::vector<bool> descending;
    for (const OrderColumn& c : order_->groupColumns()) {
        titles << model_->column(c.column).caption();
        descending.push_back(c.order == Qt::DescendingOrder);
    }
    groupBox_->setColumns(titles, descending);
    // A title with an arrow gets the room for it; other widths stay.
    QScopedValueRollback guard(applyingWidths_, true);
    std::vector<OrderColumn> marked = order_->groupColumns();
    marked.insert(marked.end(), order_->sortColumns().begin(), order_->sortColumns().end());
    for (const OrderColumn& c : marked) {
        if (c.column >= 0 && c.column < model_->columnCount() && !header_->isSectionHidden(c.column) &&
            header_->sectionSize(c.column) < header_->sectionSizeHint(c.column))
            header_->resizeSection(c.column, header_->sectionSizeHint(c.column));
    }
    header_->viewport()->update();
}

void DataGrid::applySpans()
{
    // A group row's caption spans the whole row; a footer's caption the
    // columns up to the first sum. The view keeps its spans through a reset.
    QTableView* v = view();
    std::vector<RowSpan> wanted;
    const int cols = model_->columnCount();
    if (!order_->groupColumns().empty() && cols >= 2) {
        const int cap = order_->footerCaptionColumn();
        int capSpan = 1;
        while (cap >= 0 && cap + capSpan < cols && !order_->showsGroupSum(cap + capSpan)) ++capSpan;
        const int rows = order_->rowCount();
        for (int r = 0; r < rows; ++r) {
            const RowKind kind = order_->rowKind(r);
            if (kind == RowKind::Group)
                wanted.push_back({r, 0, cols});
            else if (kind == RowKind::Footer && capSpan > 1)
                wanted.push_back({r, cap, capSpan});
        }
    }
    // The spans set before stay when the view still holds them (its first
    // and last one tell) and the rows want them where they are; the rows'
    // further spans are added. Otherwise all go and come again: the view takes
    // a span away only by a search through all of them.
    const auto held = [&](const RowSpan& s) {
        return v->columnSpan(s.row, s.column) == s.columns && v->rowSpan(s.row, s.column) == 1;
    };
    const bool kept = spans_.size() <= wanted.size() && std::equal(spans_.begin(), spans_.end(), wanted.begin()) &&
                      (spans_.empty() || (held(spans_.front()) && held(spans_.back())));
    if (!kept) {
        v->clearSpans();
        spans_.clear();
    }
    for (size_t i = spans_.size(); i < wanted.size(); ++i)
        v->setSpan(wanted[i].row, wanted[i].column, 1, wanted[i].columns);
    spans_ = std::move(wanted);
}

void DataGrid::setGroupRowExpanded(int shownRow, bool expanded)
{
    const int g = order_->groupOfRow(shownRow);
    if (g < 0 || order_->rowKind(shownRow) != RowKind::Group) return;
    QTableView* v = view();
    const int col = v->currentIndex().isValid() ? v->currentIndex().column() : 0;
    order_->setGroupExpanded(g, expanded);
    // The group's row stays current.
    const int row = order_->groupRow(g);
    if (row >= 0) {
        QScopedValueRollback guard(syncing_, true);
        v->selectionModel()->setCurrentIndex(order_->index(row, col),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        v->scrollTo(order_->index(row, col));
    }
}

void DataGrid::toggleGroupRow(int shownRow)
{
    const int g = order_->groupOfRow(shownRow);
    if (g >= 0) setGroupRowExpanded(shownRow, !order_->isGroupExpanded(g));
}

}  // namespace vx::ui
