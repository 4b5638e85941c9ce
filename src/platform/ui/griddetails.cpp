/*
 * Lays out the grid's detail level, in which master rows whose key is in expanded_ grow tall
 * enough to hold a nested table view of their detail rows. Expansion is stored by master key
 * rather than by shown position. setExpanded and expandAll lay out at once, while rowsChanged
 * batches a layout onto the event loop through scheduleDetailLayout. layoutDetails shrinks the
 * rows it grew last time (tallRows_) and grows the rows expanded now. placeDetailViews then reuses
 * a pool of views (detailViews_) for the tall rows in sight, hides the rest and records each shown
 * view's dataset row in detailViewRow_.
 */
#include "platform/ui/datagrid.h"

// The grid's detail level: nested views over expanded master rows.

#include <algorithm>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "platform/ui/detaillevel.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/sortgroupmodel.h"

namespace vx::ui {

using vx::data::Dataset;

namespace {

// The rows of one master row in a nested view, read through the detail
// level's columns.
class DetailRowsModel : public QAbstractTableModel {
public:
    DetailRowsModel(DetailLevel* level, QObject* parent) : QAbstractTableModel(parent), level_(level) {}

    // A full reset makes a reused view reread its row count when it moves to another master row.
    void setRows(std::vector<int> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : level_->columnCount();
    }
    // rows_ holds row numbers of the level's columns model; display text comes from cellText,
    // alignment and check state from that model, and any other role is empty.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows_.size())) return {};
        DatasetModel* cols = level_->columns();
        const QModelIndex src = cols->index(rows_[index.row()], index.column());
        if (role == Qt::DisplayRole) return cols->cellText(rows_[index.row()], index.column());
        if (role == Qt::TextAlignmentRole || role == Qt::CheckStateRole) return cols->data(src, role);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return level_->columns()->headerData(section, orientation, role);
    }

private:
    DetailLevel* level_;
    std::vector<int> rows_;
};

}  // namespace

DetailLevel* DataGrid::setDetailLevel(Dataset* detail, const QStringList& masterKeys, const QStringList& detailKeys)
{
    // Replacing the level drops the old one together with its views, their row map and every
    // expansion.
    delete detail_;
    for (QTableView* v : detailViews_) delete v;
    detailViews_.clear();
    detailViewRow_.clear();
    expanded_.clear();
    detail_ = new DetailLevel(detail, masterKeys, detailKeys, this);
    connect(detail_, &DetailLevel::rowsChanged, this, &DataGrid::scheduleDetailLayout);
    QHeaderView* vh = view()->verticalHeader();
    vh->setFixedWidth(vh->fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 28);
    scheduleDetailLayout();
    return detail_;
}

int DataGrid::baseRowHeight() const { return view()->verticalHeader()->defaultSectionSize(); }

bool DataGrid::isExpanded(int datasetRow) const
{
    // The empty-set test spares computing a master key when nothing is expanded.
    return detail_ && ds_ && !expanded_.isEmpty() && expanded_.contains(detail_->masterKey(*ds_, datasetRow));
}

bool DataGrid::isShownRowExpanded(int shownRow) const
{
    const int r = order_->datasetRow(shownRow);
    return r >= 0 && isExpanded(r);
}

void DataGrid::setExpanded(int datasetRow, bool expanded)
{
    // Inactive datasets and out-of-range rows are ignored; otherwise the layout is redone at once
    // rather than queued.
    if (!detail_ || !ds_ || !ds_->isActive() || datasetRow < 0 || datasetRow >= ds_->recordCount()) return;
    const QString key = detail_->masterKey(*ds_, datasetRow);
    if (expanded)
        expanded_.insert(key);
    else
        expanded_.remove(key);
    layoutDetails();
}

void DataGrid::toggleShownRow(int shownRow)
{
    const int r = order_->datasetRow(shownRow);
    if (r >= 0) setExpanded(r, !isExpanded(r));
}

void DataGrid::expandAll()
{
    // Groups are expanded even without a detail level; detail rows also need an open dataset.
    if (!order_->groupColumns().empty()) order_->expandAllGroups();
    if (!detail_ || !ds_ || !ds_->isActive()) return;
    const int n = ds_->recordCount();
    for (int r = 0; r < n; ++r) expanded_.insert(detail_->masterKey(*ds_, r));
    layoutDetails();
}

void DataGrid::collapseAll()
{
    if (!order_->groupColumns().empty()) order_->collapseAllGroups();
    collapseDetails();
}

void DataGrid::collapseDetails()
{
    expanded_.clear();
    layoutDetails();
}

QTableView* DataGrid::detailView(int datasetRow) const
{
    // Only views placed in the last layout are in the map, so a collapsed row or one scrolled out
    // of sight yields null.
    for (auto it = detailViewRow_.cbegin(); it != detailViewRow_.cend(); ++it) {
        if (it.value() == datasetRow && it.key()->isVisible()) return it.key();
    }
    return nullptr;
}

void DataGrid::scheduleDetailLayout()
{
    // The flag folds any number of rowsChanged signals into one layout on the next event-loop
    // pass; layoutDetails clears it.
    if (!detail_ || detailLayoutQueued_) return;
    detailLayoutQueued_ = true;
    QTimer::singleShot(0, this, [this] { layoutDetails(); });
}

void DataGrid::layoutDetails()
{
    detailLayoutQueued_ = false;
    if (!detail_) return;
    QHeaderView* vh = view()->verticalHeader();
    const int base = baseRowHeight();
    const int shown = order_->rowCount();
    // Last layout's tall rows go back to base height first; positions past the current row count
    // are skipped.
    for (int p : tallRows_) {
        if (p < shown) vh->resizeSection(p, base);
    }
    tallRows_.clear();
    if (ds_ && ds_->isActive() && !expanded_.isEmpty()) {
        // A nested view: its titles and its rows (one empty line when none),
        // at most twelve lines before it scrolls.
        const int titles = view()->horizontalHeader()->sizeHint().height();
        for (int p = 0; p < shown; ++p) {
            const int r = order_->datasetRow(p);
            if (r < 0 || !expanded_.contains(detail_->masterKey(*ds_, r))) continue;
            // Example: 30 detail rows give 12 lines, none gives 1; with base 20, titles 24 and 3
            // rows the section is 20+24+60+8 = 112.
            const int lines = std::clamp(int(detail_->rowsFor(*ds_, r).size()), 1, 12);
            vh->resizeSection(p, base + titles + lines * base + 8);
            tallRows_.push_back(p);
        }
    }
    // Views are placed after the heights change, so their positions match the new rows.
    placeDetailViews();
    vh->viewport()->update();
}

void DataGrid::placeDetailViews()
{
    if (!detail_) return;
    detailViewRow_.clear();
    size_t used = 0;
    const int base = baseRowHeight();
    const int height = view()->viewport()->height();
    const int indent = 16;
    for (int p : tallRows_) {
        const int y = view()->rowViewportPosition(p);
        const int h = view()->rowHeight(p);
        // Rows wholly above or below the viewport get no view, so the pool grows only to the
        // expanded rows in sight at once.
        if (y + h < 0 || y > height || p >= order_->rowCount()) continue;
        const int r = order_->datasetRow(p);
        if (used == detailViews_.size()) {
            // New views are read-only, unselectable and take no focus, leaving selection and keys
            // with the grid.
            auto* v = new QTableView(view()->viewport());
            v->setObjectName(QStringLiteral("detailView"));
            v->setModel(new DetailRowsModel(detail_, v));
            v->verticalHeader()->hide();
            v->verticalHeader()->setDefaultSectionSize(base);
            v->setEditTriggers(QAbstractItemView::NoEditTriggers);
            v->setSelectionMode(QAbstractItemView::NoSelection);
            v->setFocusPolicy(Qt::NoFocus);
            v->setAlternatingRowColors(true);
            v->setWordWrap(false);
            v->horizontalHeader()->setHighlightSections(false);
            if (const GridStyle* s = findGridStyle(detail_->style())) {
                const GridStyle* t = findGridStyle(detail_->headerStyle());
                // The header part falls back to the body style when the level gives no header
                // style.
                v->setStyleSheet((t ? t : s)->headerStyleSheet() + s->styleSheet());
            }
            detailViews_.push_back(v);
        }
        QTableView* v = detailViews_[used++];
        static_cast<DetailRowsModel*>(v->model())->setRows(detail_->rowsFor(*ds_, r));
        v->resizeColumnsToContents();
        // Content-sized columns plus frame, capped at the viewport width less 20 but never below
        // 80; example: 300 wide in a 250 viewport gives 230.
        int width = v->frameWidth() * 2 + 2;
        for (int c = 0; c < v->model()->columnCount(); ++c) width += v->columnWidth(c);
        // Subtracting the horizontal scroll keeps the view aligned with the scrolled grid.
        const int x = indent - view()->horizontalScrollBar()->value();
        width = std::min(width, std::max(view()->viewport()->width() - indent - 4, 80));
        // The view starts 2 pixels below the master row's own line and ends 4 pixels above the
        // row's bottom.
        v->setGeometry(x, y + base + 2, width, h - base - 6);
        v->show();
        detailViewRow_.insert(v, r);
    }
    // Unused views are hidden rather than deleted, so later layouts reuse them.
    for (size_t i = used; i < detailViews_.size(); ++i) detailViews_[i]->hide();
}

}  // namespace vx::ui
