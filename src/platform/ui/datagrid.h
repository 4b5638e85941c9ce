#pragma once
// The data grid of every list window: a table view over a dataset with an
// optional filter row, footer sums, a grouping box, group footers and a
// navigator.
//
//  - The view's current row and the dataset's current row follow each other;
//    leaving an edited row posts it (the dataset posts on every move), and a
//    row that cannot be posted keeps the view on it.
//  - Filter row: one text box per column above the header; typing filters at
//    once, case-insensitive "contains", all columns together. With a filter,
//    the dataset stays on a shown row when there is one: a row the filter
//    hides gives way to the row shown after its place (else the last).
//  - Footer: sums of chosen columns over the shown rows, "#,##0.00" unless
//    another format is given.
//  - Sorting: a click on a column title sorts by the column, a second click
//    reverses, a third ends it; Shift+click adds a further sort column. The
//    title shows the direction. Sorting is stable and keeps the current row.
//  - Grouping: column titles dropped on the grouping box above the grid group
//    the rows, nested in the order dropped (see SortGroupModel). Group rows
//    show the value and the row count and fold with a click on their arrow,
//    a double click, the row indicator or the keys "+", "-", Right and Left.
//    Group sums show in a footer row under each expanded group. A saved row
//    goes to its place by the order; values edited in a row move it only then.
//    Whatever lays the rows out anew (sorting, grouping, filtering, folding)
//    first writes an open cell editor's text into its row, and so does the
//    dataset before it posts, checks or leaves the row.
//  - Text typed into a cell editor is an edit for the navigator: its post
//    writes and saves it, its cancel drops it.
//  - The navigator counts and moves over the data rows in the order shown;
//    after a delete, the row shown after the deleted one is current (the one
//    before it when it was the last).
//  - A group row (or a group's footer row) made current stands for its group:
//    the dataset stays on its row when that row lies in the group, else goes
//    to the group's first row in the order shown. The row stands for no
//    record of its own (isOnGroupRow()): the navigator deletes nothing while
//    it is highlighted.
//  - Enter moves to the next cell (the next row's first cell after the last).
//    Escape outside a cell editor cancels the row's edit.
//  - Detail level: each master row can be expanded to show its detail rows in
//    a nested table under it (a click on the row indicator, or the keys "+"
//    and "-"); expansions are forgotten when the master rows are read again.
#include <vector>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "platform/data/dataset.h"
#include "platform/ui/datasetmodel.h"
#include "platform/ui/filtermodel.h"
#include "platform/ui/gridheader.h"
#include "platform/ui/navigator.h"
#include "platform/ui/sortgroupmodel.h"

class QLabel;
class QLineEdit;
class QTableView;

namespace vx::ui {

class ColumnStrip;
class DetailLevel;
class GridView;
class GroupingBox;
class RowHeader;

class DataGrid : public QWidget, private NavigationTarget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataset(vx::data::Dataset* ds);
    vx::data::Dataset* dataset() const { return ds_; }
    // Writes the text of an open cell editor into its row and closes it.
    void commitCellEditor();

    // A column for a field of the dataset; width 0 sizes it to its content.
    // Throws "Field '<name>' not found" when the dataset lacks the field.
    GridColumn& addColumn(const QString& fieldName, const QString& caption = {}, int width = 0,
                          const ColumnOptions& options = {});
    int columnCount() const;
    GridColumn& column(int col);
    int columnIndex(const QString& fieldName) const;  // -1 when not shown

    // ---- filter row ----
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    QLineEdit* filterEditor(int col) const;
    void setFilterText(int col, const QString& text);  // as typing does
    QString filterText(int col) const;
    void clearFilter();

    // ---- footer and group sums ----
    void setFooterSum(const QString& fieldName, const QString& format = QStringLiteral("#,##0.00"));
    QString footerText(const QString& fieldName) const;
    void setGroupSum(const QString& fieldName, const QString& format = QStringLiteral("#,##0.00"));
    // The sum and "<caption>: <value>" of the current data row's innermost
    // group; empty without one.
    QString groupFooterText(const QString& fieldName) const;
    QString groupCaption() const;

    // ---- sorting ----
    // A click on a column's title: sorted ascending, then descending, then
    // not sorted by it; Replace drops the other sort columns, Add keeps them.
    // The title of a group column reverses the order of its groups.
    void clickColumnTitle(int col, SortClick how = SortClick::Replace);
    void sortBy(const QString& fieldName, Qt::SortOrder order = Qt::AscendingOrder, SortClick how = SortClick::Replace);
    void clearSort();
    QStringList sortFields() const;  // "name" ascending, "-name" descending, first key first

    // ---- grouping ----
    void addGroupColumn(const QString& fieldName);  // nested inside the present groups
    void removeGroupColumn(int position);
    void setGroupBy(const QString& fieldName);  // the one group column; empty: no grouping
    QString groupBy() const;                    // the outermost group column
    QStringList groupFields() const;
    void clearGrouping();
    void expandAllGroups();
    void collapseAllGroups();
    void setGroupingBoxVisible(bool visible);
    bool isGroupingBoxVisible() const { return groupingBoxVisible_; }
    GroupingBox* groupingBox() const { return groupBox_; }
    SortGroupModel* rowOrder() const { return order_; }

    // ---- navigator ----
    Navigator* navigator() const { return nav_; }
    void setNavigatorVisible(bool visible);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // ---- detail level ----
    // Nested rows: the rows of `detail` whose detailKeys equal the master
    // row's masterKeys. Declare its columns on the returned level.
    DetailLevel* setDetailLevel(vx::data::Dataset* detail, const QStringList& masterKeys,
                                const QStringList& detailKeys);
    DetailLevel* detailLevel() const { return detail_; }
    bool isExpanded(int datasetRow) const;
    void setExpanded(int datasetRow, bool expanded);
    void expandAll();        // every group and master row (shown or filtered out)
    void collapseAll();      // every group and master row
    void collapseDetails();  // every master row; the groups stay open or closed as they are
    int expandedCount() const { return int(expanded_.size()); }
    // The nested view drawn for a master row; nullptr when the row is not
    // expanded or not scrolled into sight.
    QTableView* detailView(int datasetRow) const;

    QTableView* view() const;
    DatasetModel* model() const { return model_; }
    FilterModel* filterModel() const { return filter_; }

    // Rows as shown (under the filter and in order, group rows included;
    // datasetRow() of a group or footer row is -1).
    int shownRowCount() const;
    int datasetRow(int shownRow) const;
    int shownRow(int datasetRow) const;
    // A group row or a group's footer row is highlighted: the row the user
    // chose stands for no record.
    bool isOnGroupRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

signals:
    // A row was double-clicked (pickers accept their choice with it).
    void rowActivated(int datasetRow);

private:
    friend class GridView;
    friend class GridDelegate;
    friend class RowHeader;
    int navigationCount() const override;
    int navigationPosition() const override;
    void navigateTo(int position) override;
    void commitTyping() override { commitCellEditor(); }
    void discardTyping() override;
    bool holdsTyping() const override;
    void watchCellEditor(QWidget* editor);
    bool onRecord() const override { return !isOnGroupRow(); }

    void ensureStrips();
    void rebuildStrips();
    void addStripCells(int column);
    void applyColumnLayout();
    void layoutColumns(int first);
    // A current group row stays current while the dataset's row lies in its
    // group (Keep), or gives way to the data row (Leave: the dataset was moved).
    enum class CurrentGroupRow { Keep, Leave };
    void syncViewToDataset(CurrentGroupRow groupRow = CurrentGroupRow::Keep);
    int recordFor(int shownRow) const;
    void onViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onFilterApplied();
    void onModelReset();
    void onCurrentMoved();
    void applySpans();
    // A span the grid set on one row of the view.
    struct RowSpan {
        int row, column, columns;
        bool operator==(const RowSpan&) const = default;
    };
    std::vector<RowSpan> spans_;  // by row, as the view holds them
    void toggleGroupRow(int shownRow);
    void setGroupRowExpanded(int shownRow, bool expanded);
    void onArrangementChanged();
    void moveDatasetTo(int row);
    void cancelEdit();

    // Detail level: row heights for expanded rows, nested views placed over them.
    int baseRowHeight() const;
    bool isShownRowExpanded(int shownRow) const;
    void scheduleDetailLayout();
    void layoutDetails();
    void placeDetailViews();
    void toggleShownRow(int shownRow);

    struct Sum {
        QString field;
        QString format;
        bool footer = false;
        bool group = false;
    };
    Sum& sumFor(const QString& fieldName);
    void markSumsDirty();
    void computeSums() const;
    void showSums();
    void fitSumColumns();
    void syncGroupSums();
    int currentGroup() const;
    QString formatSum(const Sum& s, double value, bool any) const;

    QPointer<vx::data::Dataset> ds_;
    DatasetModel* model_;
    FilterModel* filter_;
    SortGroupModel* order_;
    GridView* view_;
    GridHeader* header_;
    GroupingBox* groupBox_;
    ColumnStrip* filterRow_;
    ColumnStrip* footer_;
    Navigator* nav_;
    bool readOnly_ = false;
    bool filterRowVisible_ = true;
    bool groupingBoxVisible_ = true;
    bool stripsBuilt_ = false;
    bool syncing_ = false;
    bool editing_ = false;  // the dataset was in edit or insert mode
    bool applyingWidths_ = false;
    std::vector<bool> userSized_;

    std::vector<Sum> sums_;
    mutable bool sumsDirty_ = true;
    mutable std::vector<double> footerValues_;
    mutable std::vector<bool> footerAny_;
    bool sumsDisplayQueued_ = false;
    // Rows of the largest and the most negative value of each number field, in
    // the dataset's rows: read again only when its data changes, not when a
    // filter shows other rows.
    std::vector<std::pair<int, int>> numberExtremes_;
    bool extremesDirty_ = true;
    std::pair<int, int> numberExtremes(int field);

    DetailLevel* detail_ = nullptr;
    QSet<QString> expanded_;                 // master keys of the expanded rows
    std::vector<int> tallRows_;              // shown rows given the height of their details
    std::vector<QTableView*> detailViews_;   // nested views, reused as rows scroll
    QHash<QTableView*, int> detailViewRow_;  // dataset row each placed view shows
    bool detailLayoutQueued_ = false;
};

}  // namespace vx::ui
