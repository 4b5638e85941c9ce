#pragma once
// The order of a grid's rows: the rows its filter lets through, sorted by
// chosen columns and grouped by others, as the view shows them.
//
//  - Sorting is stable: rows with equal keys keep the dataset's order. Keys
//    follow the column's value type (see ColumnSortKeys).
//  - Grouping nests in the order of the group columns; groups come in the
//    order of their values (ascending unless the group column says
//    otherwise), and the sort columns order the rows inside a group.
//  - A group row carries its value and its number of rows; a group's rows and
//    subgroups show while it is expanded, followed by its footer row when the
//    grid declares group sums. Groups start collapsed; expansions are kept by
//    value across a new sort, filter or reading of the data.
//  - Without sort or group columns the rows are the filter's, one to one, and
//    every change of the filter passes through as it is.
//
// Data rows are the dataset's rows (DatasetModel rows); group and footer rows
// belong to no dataset row (datasetRow() -1).
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractProxyModel>
#include <QSet>
#include <QStringList>

#include "platform/ui/sortkeys.h"

namespace vx::ui {

class DatasetModel;
class FilterModel;

enum class RowKind { Data, Group, Footer };

struct OrderColumn {
    int column = -1;  // column of the DatasetModel
    Qt::SortOrder order = Qt::AscendingOrder;
    friend bool operator==(const OrderColumn&, const OrderColumn&) = default;
};

// A sum shown in the group footers.
struct GroupSumColumn {
    int field = -1;  // dataset field
    QString format;
};

class SortGroupModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit SortGroupModel(QObject* parent = nullptr);
    ~SortGroupModel() override;

    // The source must be a FilterModel.
    void setSourceModel(QAbstractItemModel* source) override;
    FilterModel* filterModel() const { return filter_; }

    void setSortColumns(const std::vector<OrderColumn>& columns);
    const std::vector<OrderColumn>& sortColumns() const { return sort_; }
    void setGroupColumns(const std::vector<OrderColumn>& columns);
    const std::vector<OrderColumn>& groupColumns() const { return group_; }
    void setGroupSums(const std::vector<GroupSumColumn>& sums);
    bool isArranged() const { return !sort_.empty() || !group_.empty(); }
    // Arranges the rows again by their present values (a saved row moves to
    // its place); changed values alone leave rows where they are.
    void rearrangeNow();

    // ---- rows as shown ----
    RowKind rowKind(int row) const;
    int datasetRow(int row) const;    // -1 for group and footer rows and out of range
    int rowOf(int datasetRow) const;  // -1 when filtered out or inside a collapsed group

    // ---- every data row in order, collapsed groups included ----
    int dataRowCount() const;
    int orderedRow(int position) const;       // dataset row at a position of the order
    int orderPosition(int datasetRow) const;  // -1 when filtered out
    // The position at which a data row stands in the order, or would stand
    // were the filter to show it.
    int placeInOrder(int datasetRow) const;

    // ---- groups (in the order shown, outer before inner) ----
    int groupCount() const { return int(groups_.size()); }
    int groupOfRow(int row) const;  // group of a group or footer row, else -1
    int groupLevel(int group) const;
    int groupSize(int group) const;  // data rows
    int groupFirstRow(int group) const;  // dataset row of its first row in order
    bool groupHolds(int group, int datasetRow) const;
    QString groupValue(int group) const;
    QString groupCaption(int group) const;  // "<title>: <value> (<rows>)"
    // What a group's footer row says it sums: "Total <title>: <value>". It
    // stands in the first visible column when that column shows no sum
    // (footerCaptionColumn, else -1), and is every footer cell's tool tip.
    QString footerCaption(int group) const;
    int footerCaptionColumn() const;
    bool showsGroupSum(int column) const;   // a column of the DatasetModel
    int groupRow(int group) const;          // -1 when an outer group is collapsed
    int innermostGroup(int datasetRow) const;
    int outerGroup(int group) const;  // the group holding it, -1 for an outermost group
    bool isGroupExpanded(int group) const;
    void setGroupExpanded(int group, bool expanded);
    void expandAllGroups();
    void collapseAllGroups();
    // Expands the groups around a data row; true when one was collapsed.
    bool reveal(int datasetRow);
    // A group sum, and as text ("" when the group has no value in that field).
    std::optional<double> groupSum(int group, int field) const;
    QString groupSumText(int group, int field) const;

    // Every row with every group expanded, in order: what an export writes.
    struct Entry {
        RowKind kind;
        int index;  // dataset row, or group
    };
    std::vector<Entry> allRows() const;

    // ---- QAbstractProxyModel ----
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& idx) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The sort or group columns changed.
    void arrangementChanged();
    // The rows are about to be laid out anew: new sort or group columns, a
    // group folded or unfolded, a saved row put in its place, the filter
    // applied. Every row is still where it was, so that what holds an edit of
    // a row (a grid's open cell editor) can write it first.
    void aboutToRearrange();

private:
    struct Group {
        int level = 0;
        int first = 0, last = 0;  // positions in order_, [first, last)
        int end = 0;              // index after the group's subgroups in groups_
        QString value;
        QString path;  // values of the group and its outer groups
        std::vector<double> sums;
        std::vector<bool> any;
    };

    DatasetModel* dsModel() const;
    QString levelTitle(int level) const;  // the caption of a group level's column
    const ColumnSortKeys& keys(int column) const;
    void dropKeys();
    void rearrange();  // order, groups, rows
    void buildOrder();
    void sortAllRows(int total);
    void markRuns();  // runOf_ from allOrdered_
    // A model column that shows a field of the dataset: one that can order and group rows.
    bool hasField(int column) const;
    std::vector<SortKey> orderKeys() const;  // the keys rows are ordered by, first key first
    void buildGroups(int level, int first, int last, const QString& path);
    void computeSums();
    void layoutRows();
    void emitRows(int group);
    void relayout();  // rows again after an expansion, in a reset

    void onAboutToChange();
    void onChanged();
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void onHeaderDataChanged(Qt::Orientation orientation, int first, int last);

    FilterModel* filter_ = nullptr;
    std::vector<OrderColumn> sort_, group_;
    std::vector<GroupSumColumn> sums_;
    mutable std::vector<std::unique_ptr<ColumnSortKeys>> keys_;  // per column, built when first needed

    // Every dataset row in order, the filtered-out ones too: kept while the
    // keys hold, so that a new filter text only picks the shown rows out.
    std::vector<int> allOrdered_;
    // Per group level, each dataset row's run of equal values in allOrdered_,
    // and each run's caption and path once a group has shown it.
    std::vector<std::vector<int>> runOf_;
    struct Run {
        QString value, path;
        bool read = false;
    };
    std::vector<std::vector<Run>> runs_;
    std::vector<int> order_;     // dataset rows in order
    std::vector<int> position_;  // dataset row -> position in order_, -1 when filtered out
    std::vector<Group> groups_;
    std::vector<int> leafGroup_;  // position in order_ -> innermost group
    std::vector<Entry> rows_;     // rows shown
    std::vector<int> rowOf_;      // dataset row -> row shown, -1 when hidden
    std::vector<int> groupRow_;   // group -> row shown, -1 when hidden
    QSet<QString> expanded_;      // paths of the expanded groups
    bool changing_ = false;       // a source change is being taken while arranged
};

}  // namespace vx::ui
