/*
 * Sits over a FilterModel and, while sort or group columns are set, replaces the filter's rows
 * with its own list. Every dataset row is sorted once by per-column keys into allOrdered_. The
 * rows the filter shows are picked out of that order into order_, and groups are cut from runs of
 * equal values. layoutRows then turns groups, data rows and footers into rows_, the rows the view
 * sees. The cached keys and order survive a new filter text and are dropped when rows come, go or
 * are read again. Each change of arrangement is a model reset announced first by aboutToRearrange;
 * unarranged, rows and notifications pass through from the filter unchanged.
 */
#include "platform/ui/sortgroupmodel.h"

#include <algorithm>

#include <QBrush>
#include <QColor>
#include <QFont>

#include "platform/data/dataset.h"
#include "platform/ui/datasetmodel.h"
#include "platform/ui/filtermodel.h"
#include "platform/ui/sortkeys.h"

namespace vx::ui {

using vx::data::FieldType;

SortGroupModel::SortGroupModel(QObject* parent) : QAbstractProxyModel(parent) {}

SortGroupModel::~SortGroupModel() = default;

void SortGroupModel::setSourceModel(QAbstractItemModel* source)
{
    // The reset spans the whole swap, so no view reads state built from the old source.
    beginResetModel();
    // Only this model's own connections to the old filter are cut.
    if (filter_) disconnect(filter_, nullptr, this, nullptr);
    // A source that is not a FilterModel leaves filter_ null, and the model then shows no rows or
    // columns.
    filter_ = qobject_cast<FilterModel*>(source);
    QAbstractProxyModel::setSourceModel(filter_);
    if (filter_) {
        // Arranged, every change of the rows arranges them again; otherwise
        // the filter's own notifications pass through.
        using Begin = void (SortGroupModel::*)(const QModelIndex&, int, int);
        using End = void (SortGroupModel::*)();
        // Relays one begin/end pair of the filter's signals. Arranged, the begin opens a single
        // reset and the end rebuilds the rows; otherwise the pair becomes this model's matching
        // begin/end calls. The end side tests changing_, so it closes whatever kind of change its
        // begin opened.
        auto follow = [this](auto aboutToChange, auto changed, Begin begin, End end) {
            // Unarranged rows map one to one onto the filter's, so parent, first and last pass
            // through unchanged.
            connect(filter_, aboutToChange, this, [this, begin](const QModelIndex& p, int a, int b) {
                if (isArranged())
                    onAboutToChange();
                else
                    (this->*begin)(p, a, b);
            });
            connect(filter_, changed, this, [this, end] {
                if (changing_)
                    onChanged();
                else
                    (this->*end)();
            });
        };
        // Gives holders of an open edit the chance to write it before the filter lays its rows out
        // anew.
        connect(filter_, &FilterModel::aboutToApply, this, &SortGroupModel::aboutToRearrange);
        connect(filter_, &QAbstractItemModel::modelAboutToBeReset, this, &SortGroupModel::onAboutToChange);
        connect(filter_, &QAbstractItemModel::modelReset, this, &SortGroupModel::onChanged);
        follow(&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsInserted,
               &SortGroupModel::beginInsertRows, &SortGroupModel::endInsertRows);
        follow(&QAbstractItemModel::rowsAboutToBeRemoved, &QAbstractItemModel::rowsRemoved,
               &SortGroupModel::beginRemoveRows, &SortGroupModel::endRemoveRows);
        // A column added to the grid: the rows stay as they are (an arranged
        // grid is laid out again, its group rows span the new column too).
        follow(&QAbstractItemModel::columnsAboutToBeInserted, &QAbstractItemModel::columnsInserted,
               &SortGroupModel::beginInsertColumns, &SortGroupModel::endInsertColumns);
        connect(filter_, &QAbstractItemModel::dataChanged, this, &SortGroupModel::onDataChanged);
        connect(filter_, &QAbstractItemModel::headerDataChanged, this, &SortGroupModel::onHeaderDataChanged);
    }
    // Keys and the order of all rows belong to the old source's data.
    dropKeys();
    rearrange();
    endResetModel();
}

DatasetModel* SortGroupModel::dsModel() const { return filter_ ? filter_->datasetModel() : nullptr; }

// ---- arrangement ----

void SortGroupModel::setSortColumns(const std::vector<OrderColumn>& columns)
{
    // Equal columns skip the reset, so the view keeps its scroll position, selection and open
    // editors.
    if (columns == sort_) return;
    emit aboutToRearrange();
    beginResetModel();
    sort_ = columns;
    // Only the order of all rows depends on the chosen columns; the per-column keys stay valid and
    // are reused.
    allOrdered_.clear();
    rearrange();
    endResetModel();
    emit arrangementChanged();
}

void SortGroupModel::setGroupColumns(const std::vector<OrderColumn>& columns)
{
    if (columns == group_) return;
    emit aboutToRearrange();
    beginResetModel();
    group_ = columns;
    allOrdered_.clear();
    rearrange();
    endResetModel();
    emit arrangementChanged();
}

void SortGroupModel::setGroupSums(const std::vector<GroupSumColumn>& sums)
{
    // Rows stay where they are, so a dataChanged over every cell stands in for a reset.
    sums_ = sums;
    computeSums();
    if (!groups_.empty() && rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void SortGroupModel::rearrangeNow()
{
    // Unarranged rows are the filter's own and have nothing to re-sort.
    if (!isArranged()) return;
    emit aboutToRearrange();
    beginResetModel();
    // Clearing the cached order makes buildOrder sort again by the present values.
    allOrdered_.clear();
    rearrange();
    endResetModel();
}

const ColumnSortKeys& SortGroupModel::keys(int column) const
{
    // Grows on demand, since columns can be added after the model is set up.
    if (int(keys_.size()) <= column) keys_.resize(column + 1);
    const DatasetModel* m = dsModel();
    const vx::data::Dataset* ds = m->dataset();
    // Keys are rebuilt when missing or when built for another number of rows. For example, a key
    // built over 10 records is replaced once the dataset holds 12. An inactive dataset counts as 0
    // rows.
    if (!keys_[column] || keys_[column]->rowCount() != (ds->isActive() ? ds->recordCount() : 0)) {
        keys_[column] = std::make_unique<ColumnSortKeys>(*m->dataset(), m->column(column).fieldIndex());
    }
    return *keys_[column];
}

void SortGroupModel::dropKeys()
{
    keys_.clear();
    allOrdered_.clear();
}

void SortGroupModel::rearrange()
{
    // Every derived table is cleared first, so the early return below leaves an empty arrangement.
    order_.clear();
    position_.clear();
    groups_.clear();
    leafGroup_.clear();
    rows_.clear();
    rowOf_.clear();
    groupRow_.clear();
    if (!filter_ || !isArranged()) return;
    buildOrder();
    if (!group_.empty()) {
        leafGroup_.assign(order_.size(), -1);
        // An empty order yields no groups; the recursion starts at level 0 over every position,
        // with an empty outer path.
        if (!order_.empty()) buildGroups(0, 0, int(order_.size()), QString());
        computeSums();
    }
    layoutRows();
}

void SortGroupModel::buildOrder()
{
    const DatasetModel* m = dsModel();
    const int total = m && m->dataset() && m->dataset()->isActive() ? m->dataset()->recordCount() : 0;
    // Sorts only when the cached order is missing or sized for another record count; a new filter
    // text reuses it.
    if (int(allOrdered_.size()) != total) sortAllRows(total);
    // The shown rows, in the order of all rows (a stable order of every row
    // holds the same order of any of them).
    position_.assign(total, -1);
    const int n = filter_->rowCount();
    // The shown rows are marked with 0 in position_ and collected in allOrdered_'s sequence. For
    // example, allOrdered_ 4,1,3,0,2 with rows {0,3} shown gives order_ 3,0.
    if (filter_->isFiltered() || n != total) {
        for (int p = 0; p < n; ++p) {
            const int r = filter_->sourceRow(p);
            // Rows the filter names outside the dataset's range are skipped.
            if (r >= 0 && r < total) position_[r] = 0;
        }
        order_.reserve(n);
        for (int r : allOrdered_)
            if (position_[r] == 0) order_.push_back(r);
    } else {
        order_ = allOrdered_;
    }
    // Positions overwrite the marks; rows never marked keep -1.
    for (int i = 0; i < int(order_.size()); ++i) position_[order_[i]] = i;
}

void SortGroupModel::sortAllRows(int total)
{
    std::vector<int>& rows = allOrdered_;
    rows.resize(total);
    // Rows start in dataset order, the order that rows with equal keys keep.
    for (int r = 0; r < total; ++r) rows[r] = r;
    sortRows(rows, orderKeys());
    // Runs are read off allOrdered_, so they must be marked after the sort.
    markRuns();
}

void SortGroupModel::markRuns()
{
    // A run of a level ends where its value, or that of an outer level,
    // changes in the order of all rows; the rows a filter shows keep that
    // order, so two of them that follow each other are in one group exactly
    // when they are in one run.
    runOf_.assign(group_.size(), {});
    // The first row of each level gets run 0 from assign; a new id starts wherever this level's
    // value or an outer level's run changes. For example, with level 0 values A,A,B and level 1
    // values x,y,y, level 0 gets runs 0,0,1 and level 1 gets runs 0,1,2.
    runs_.assign(group_.size(), {});
    for (size_t level = 0; level < group_.size(); ++level) {
        const int column = group_[level].column;
        // A group column without a field has no key and splits only where an outer level does.
        const ColumnSortKeys* k = hasField(column) ? &keys(column) : nullptr;
        std::vector<int>& run = runOf_[level];
        run.assign(allOrdered_.size(), 0);
        int id = 0;
        for (size_t p = 1; p < allOrdered_.size(); ++p) {
            const int r = allOrdered_[p], before = allOrdered_[p - 1];
            if ((level > 0 && runOf_[level - 1][r] != runOf_[level - 1][before]) ||
                (k && k->compare(before, r) != 0))
                ++id;
            run[r] = id;
        }
        // A run table with no entries when there are no rows; otherwise it has one entry per run
        // id.
        runs_[level].resize(allOrdered_.empty() ? 0 : size_t(id) + 1);
    }
}

bool SortGroupModel::hasField(int column) const
{
    const DatasetModel* m = dsModel();
    // The column must exist in the DatasetModel and show a dataset field.
    return column >= 0 && column < m->columnCount() && m->column(column).fieldIndex() >= 0;
}

std::vector<SortKey> SortGroupModel::orderKeys() const
{
    // Group columns first, then the sort columns that are not group columns;
    // a column without a field orders nothing.
    std::vector<OrderColumn> columns = group_;
    for (const OrderColumn& c : sort_)
        if (std::none_of(group_.begin(), group_.end(), [&](const OrderColumn& g) { return g.column == c.column; }))
            columns.push_back(c);
    std::vector<SortKey> by;
    for (const OrderColumn& c : columns)
        if (hasField(c.column))
            by.emplace_back(&keys(c.column), c.order == Qt::DescendingOrder);
    return by;
}

void SortGroupModel::buildGroups(int level, int first, int last, const QString& path)
{
    const DatasetModel* m = dsModel();
    const int column = group_[level].column;
    const bool shown = hasField(column);
    const std::vector<int>& run = runOf_[level];
    // Each group is a maximal span of positions sharing this level's run id. Shown rows keep the
    // order of all rows, so the spans split exactly where the runs do.
    for (int i = first; i < last;) {
        int j = i + 1;
        while (j < last && run[order_[j]] == run[order_[i]]) ++j;
        const int g = int(groups_.size());
        Group grp;
        grp.level = level;
        grp.first = i;
        grp.last = j;
        // A run's caption and path are read once, while its order holds.
        Run& r = runs_[level][size_t(run[order_[i]])];
        if (!r.read) {
            r.value = shown ? m->cellText(order_[i], column) : QString();
            r.path = path + r.value + QChar(0x1f);
            r.read = true;
        }
        grp.value = r.value;
        grp.path = r.path;
        groups_.push_back(std::move(grp));
        if (level + 1 < int(group_.size())) {
            // Copied because the recursion appends to groups_, which could leave a reference into
            // it dangling.
            const QString p = groups_[g].path;
            buildGroups(level + 1, i, j, p);
        } else {
            // Only the innermost level records which group holds each position.
            for (int x = i; x < j; ++x) leafGroup_[x] = g;
        }
        // Set after the subgroups are appended, so groups_ lists each group before its subgroups
        // and end skips the whole subtree. For example, A with subgroups A/x and A/y, then B: A's
        // end is 3.
        groups_[g].end = int(groups_.size());
        i = j;
    }
}

void SortGroupModel::computeSums()
{
    const DatasetModel* m = dsModel();
    const vx::data::Dataset* ds = m ? m->dataset() : nullptr;
    const int n = int(sums_.size());
    // Totals are cleared even when nothing is summed, so each group ends with exactly one total
    // and one any flag per declared sum.
    for (Group& g : groups_) {
        g.sums.assign(n, 0.0);
        g.any.assign(n, false);
    }
    // Without a dataset, declared sums or groups there is nothing to add; every total stays 0 and
    // no any flag is set.
    if (!ds || n == 0 || groups_.empty()) return;
    // Each group over its own rows.
    QVariant read;
    // Each group adds its own rows, so a row counts once at each level that holds it.
    for (Group& g : groups_) {
        for (int p = g.first; p < g.last; ++p) {
            for (int i = 0; i < n; ++i) {
                const QVariant& v = ds->valueAt(order_[p], sums_[i].field, read);
                // Invalid or null values are skipped and leave any unset, so a group with only
                // empty values shows no sum.
                if (!v.isValid() || v.isNull()) continue;
                g.sums[i] += v.toDouble();
                g.any[i] = true;
            }
        }
    }
}

void SortGroupModel::layoutRows()
{
    rows_.clear();
    const int total = int(position_.size());
    // Sized to every dataset row; rows that are filtered out or inside a collapsed group keep -1.
    rowOf_.assign(total, -1);
    groupRow_.assign(groups_.size(), -1);
    if (group_.empty()) {
        rows_.reserve(order_.size());
        for (int r : order_) {
            rowOf_[r] = int(rows_.size());
            rows_.push_back({RowKind::Data, r});
        }
        return;
    }
    // Walks only the outermost groups, jumping over each subtree through end.
    for (int g = 0; g < int(groups_.size()); g = groups_[g].end) emitRows(g);
}

void SortGroupModel::emitRows(int g)
{
    const Group& grp = groups_[g];
    // A group's own row shows whenever this is reached; its contents show only while its path is
    // in expanded_, which survives rearranging.
    groupRow_[g] = int(rows_.size());
    rows_.push_back({RowKind::Group, g});
    if (!expanded_.contains(grp.path)) return;
    // A group with subgroups lists them; an innermost group lists its data rows.
    if (grp.end > g + 1) {
        for (int c = g + 1; c < grp.end; c = groups_[c].end) emitRows(c);
    } else {
        for (int p = grp.first; p < grp.last; ++p) {
            rowOf_[order_[p]] = int(rows_.size());
            rows_.push_back({RowKind::Data, order_[p]});
        }
    }
    // The footer follows the contents, and only when sums are declared and the group is expanded.
    if (!sums_.empty()) rows_.push_back({RowKind::Footer, g});
}

void SortGroupModel::relayout()
{
    emit aboutToRearrange();
    beginResetModel();
    // The order and the groups stay as they are; only the shown rows are rebuilt.
    layoutRows();
    endResetModel();
}

// ---- rows ----

RowKind SortGroupModel::rowKind(int row) const
{
    // Unarranged or out-of-range rows count as data, so data() hands them to the filter.
    if (!isArranged() || row < 0 || row >= int(rows_.size())) return RowKind::Data;
    return rows_[row].kind;
}

int SortGroupModel::datasetRow(int row) const
{
    if (!filter_) return -1;
    if (!isArranged()) return filter_->sourceRow(row);
    if (row < 0 || row >= int(rows_.size()) || rows_[row].kind != RowKind::Data) return -1;
    return rows_[row].index;
}

int SortGroupModel::rowOf(int datasetRow) const
{
    if (!filter_) return -1;
    if (!isArranged()) return filter_->proxyRow(datasetRow);
    return datasetRow >= 0 && datasetRow < int(rowOf_.size()) ? rowOf_[datasetRow] : -1;
}

int SortGroupModel::dataRowCount() const
{
    if (!filter_) return 0;
    return isArranged() ? int(order_.size()) : filter_->rowCount();
}

int SortGroupModel::orderedRow(int position) const
{
    if (!filter_) return -1;
    if (!isArranged()) return filter_->sourceRow(position);
    return position >= 0 && position < int(order_.size()) ? order_[position] : -1;
}

int SortGroupModel::orderPosition(int datasetRow) const
{
    if (!filter_) return -1;
    if (!isArranged()) return filter_->proxyRow(datasetRow);
    return datasetRow >= 0 && datasetRow < int(position_.size()) ? position_[datasetRow] : -1;
}

int SortGroupModel::placeInOrder(int datasetRow) const
{
    // Shown rows answer from position_; others are placed by a binary search over the order.
    if (const int p = orderPosition(datasetRow); p >= 0 || !filter_) return p;
    // Rows come by the group and sort columns, equal keys in the dataset's order.
    const std::vector<SortKey> by = orderKeys();
    // True when the row at position sorts before datasetRow. A descending key compares the other
    // way round, and full ties fall back to the dataset row number, as the stable sort leaves
    // them.
    const auto before = [&](int position) {
        const int r = orderedRow(position);
        for (const auto& [k, desc] : by)
            if (const int c = desc ? k->compare(datasetRow, r) : k->compare(r, datasetRow); c != 0) return c < 0;
        return r < datasetRow;
    };
    int lo = 0, hi = dataRowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (before(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    // For example, with keys 1,3,5 ascending and datasetRow's key 4, the search ends at 2.
    return lo;
}

// ---- model ----

QModelIndex SortGroupModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!filter_ || !proxyIndex.isValid()) return {};
    if (!isArranged()) return filter_->index(proxyIndex.row(), proxyIndex.column());
    const int r = datasetRow(proxyIndex.row());
    // Goes through the dataset row, so a row that the filter hides maps to an invalid index.
    const int p = r < 0 ? -1 : filter_->proxyRow(r);
    return p < 0 ? QModelIndex() : filter_->index(p, proxyIndex.column());
}

QModelIndex SortGroupModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!filter_ || !sourceIndex.isValid()) return {};
    if (!isArranged()) return createIndex(sourceIndex.row(), sourceIndex.column());
    const int row = rowOf(filter_->sourceRow(sourceIndex.row()));
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

QModelIndex SortGroupModel::index(int row, int column, const QModelIndex& parent) const
{
    // The list is flat: no row has children.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return createIndex(row, column);
}

QModelIndex SortGroupModel::parent(const QModelIndex&) const { return {}; }

QModelIndex SortGroupModel::sibling(int row, int column, const QModelIndex&) const { return index(row, column); }

int SortGroupModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !filter_) return 0;
    return isArranged() ? int(rows_.size()) : filter_->rowCount();
}

int SortGroupModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !filter_ ? 0 : filter_->columnCount();
}

QVariant SortGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !filter_) return {};
    const RowKind kind = rowKind(index.row());
    if (kind == RowKind::Data) return filter_->data(mapToSource(index), role);
    // For group and footer rows, the entry's index is a group in groups_.
    const int g = rows_[index.row()].index;
    // A footer's caption says which group it sums, under the nested groups too.
    const bool footerCaptionCell = kind == RowKind::Footer && index.column() == footerCaptionColumn();
    switch (role) {
        case Qt::DisplayRole:
            if (kind == RowKind::Group) {
                // The caption stands in the first column; the view spans it over the row.
                if (index.column() != 0) return {};
                // Indents by 4 spaces per level, followed by a marker showing whether the group is
                // expanded.
                return QString(groups_[g].level * 4, QLatin1Char(' ')) +
                       (isGroupExpanded(g) ? QStringLiteral("\u25BC ") : QStringLiteral("\u25B6 ")) + groupCaption(g);
            } else if (footerCaptionCell) {
                // A footer's caption is indented 2 spaces further than its group's row.
                return QString(groups_[g].level * 4 + 2, QLatin1Char(' ')) + footerCaption(g);
            } else {
                const DatasetModel* m = dsModel();
                const int field = m->column(index.column()).fieldIndex();
                // The other footer cells show the sum of their column's field.
                return groupSumText(g, field);
            }
        case Qt::ToolTipRole:
            return kind == RowKind::Footer ? QVariant(footerCaption(g)) : QVariant();
        case Qt::TextAlignmentRole:
            if (kind == RowKind::Group || footerCaptionCell)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        case Qt::BackgroundRole:
            return QBrush(kind == RowKind::Group ? QColor(0xE4, 0xE8, 0xEE) : QColor(0xF3, 0xF1, 0xE6));
        default:
            return {};
    }
}

bool SortGroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only data rows are edited, through the filter.
    if (!filter_ || rowKind(index.row()) != RowKind::Data) return false;
    const QModelIndex src = mapToSource(index);
    return src.isValid() && filter_->setData(src, value, role);
}

Qt::ItemFlags SortGroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !filter_) return Qt::NoItemFlags;
    // Group and footer rows can be selected but not edited.
    if (rowKind(index.row()) != RowKind::Data) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return filter_->flags(mapToSource(index));
}

QVariant SortGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!filter_) return {};
    if (orientation == Qt::Horizontal) return filter_->headerData(section, orientation, role);
    // Vertical headers belong to dataset rows; group and footer rows have none.
    const int r = datasetRow(section);
    if (r < 0) return {};
    return dsModel()->headerData(r, orientation, role);
}

// ---- source changes ----

void SortGroupModel::onAboutToChange()
{
    // Several about-to-change signals in a row open only one reset; changing_ marks it as open.
    if (!changing_) {
        changing_ = true;
        beginResetModel();
    }
}

void SortGroupModel::onChanged()
{
    // Rows came, went or were read again: their keys are stale. A new filter
    // text alone leaves them, and the order of all rows, as they were.
    if (!filter_->isRefiltering()) dropKeys();
    // Opens the reset itself when no about-to-change signal did, so begin and end stay paired.
    if (!changing_) beginResetModel();
    changing_ = false;
    rearrange();
    endResetModel();
}

void SortGroupModel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (!topLeft.isValid()) return;
    // Keys of the changed columns are rebuilt when next needed. The cleared order is sorted again
    // only at the next rearrangement, so rows do not move now.
    for (int c = topLeft.column(); c <= bottomRight.column() && c < int(keys_.size()); ++c) keys_[c].reset();
    allOrdered_.clear();
    if (!isArranged()) {
        emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
        return;
    }
    // A changed value keeps its row in place until the rows are arranged
    // again; the group sums follow at once.
    if (!groups_.empty()) computeSums();
    // Arranged rows do not map range for range, so whole columns are reported.
    if (rowCount() > 0)
        emit dataChanged(index(0, topLeft.column()), index(rowCount() - 1, bottomRight.column()), roles);
    // Group and footer rows can show a sum in any column, so every cell is reported.
    if (!groups_.empty() && !sums_.empty() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void SortGroupModel::onHeaderDataChanged(Qt::Orientation orientation, int first, int last)
{
    if (orientation == Qt::Horizontal || !isArranged()) {
        emit headerDataChanged(orientation, first, last);
        return;
    }
    // The row marker moved: the rows of the dataset rows named.
    if (last - first > 64) {
        if (rowCount() > 0) emit headerDataChanged(orientation, 0, rowCount() - 1);
        return;
    }
    for (int p = first; p <= last; ++p) {
        const int row = rowOf(filter_->sourceRow(p));
        if (row >= 0) emit headerDataChanged(orientation, row, row);
    }
}

}  // namespace vx::ui
