#include "platform/ui/datagrid.h"

#include <algorithm>

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/columnstrip.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/detaillevel.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/messagebox.h"

namespace vx::ui {

using vx::data::Dataset;
using vx::data::FieldType;

namespace {

bool isInteger(FieldType t) { return t == FieldType::Integer || t == FieldType::LargeInt; }
bool isDecimal(FieldType t) { return t == FieldType::Float || t == FieldType::Numeric; }

// Validators for typed text: integers, and decimals with a point or a comma.
QValidator* numberValidator(FieldType t, QObject* parent)
{
    if (isInteger(t)) return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), parent);
    if (isDecimal(t))
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*([.,]\\d*)?")), parent);
    return nullptr;
}

}  // namespace

// Cell editors by field type: dates get a date editor that can be empty,
// numbers a text box that takes digits only, texts a text box limited to the
// field's size. An empty text writes null.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const GridColumn& c = grid_->column(index.column());
        const FieldType t = c.fieldType();
        if (t == FieldType::Boolean) return nullptr;
        if (t == FieldType::Date || t == FieldType::DateTime)
            return new NullableDateEdit(parent, t == FieldType::DateTime);
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        e->setAlignment(c.alignment());
        if (QValidator* v = numberValidator(t, e)) e->setValidator(v);
        if (Dataset* ds = grid_->dataset(); ds && c.fieldIndex() >= 0 && ds->fieldAt(c.fieldIndex()).def().size > 0)
            e->setMaxLength(ds->fieldAt(c.fieldIndex()).def().size);
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        if (auto* d = qobject_cast<NullableDateEdit*>(editor)) {
            d->setValue(v);
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setText(v.isValid() && !v.isNull() ? v.toString() : QString());
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QVariant v;
        if (auto* d = qobject_cast<NullableDateEdit*>(editor)) {
            v = d->value();
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            const FieldType t = grid_->column(index.column()).fieldType();
            QString text = e->text();
            if (isInteger(t) || isDecimal(t)) {
                text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
                if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("."))
                    v = QVariant();
                else if (isInteger(t))
                    v = text.toLongLong();
                else
                    v = text.toDouble();
            } else if (!text.isEmpty()) {
                v = text;
            }
        }
        // Writing an unchanged value would put the row in edit mode for nothing.
        const QVariant old = index.data(Qt::EditRole);
        if (old.isNull() == v.isNull() && (v.isNull() || old == v || old.toString() == v.toString())) return;
        model->setData(index, v, Qt::EditRole);
    }

    // An expanded row keeps its values in its first line; its nested view
    // covers the rest.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (grid_->detail_ && option.rect.height() > grid_->baseRowHeight()) {
            QStyleOptionViewItem o(option);
            o.rect.setHeight(grid_->baseRowHeight());
            QStyledItemDelegate::paint(painter, o, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    DataGrid* grid_;
};

// The row indicator: the current row's marker and, with a detail level, a
// box with "+" (collapsed) or "-" (expanded) in front of it.
class RowHeader : public QHeaderView {
public:
    explicit RowHeader(DataGrid* grid) : QHeaderView(Qt::Vertical), grid_(grid) { setSectionsClickable(true); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!grid_->detail_) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        QRect line = rect;
        line.setHeight(std::min(rect.height(), grid_->baseRowHeight()));
        QHeaderView::paintSection(painter, line, logicalIndex);
        painter->save();
        painter->setClipRect(line);  // the section's painting may leave an empty clip behind
        const QRect box(line.left() + 3, line.center().y() - 4, 8, 8);
        painter->setPen(palette().color(QPalette::WindowText));
        painter->setBrush(palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        if (!grid_->isShownRowExpanded(logicalIndex))
            painter->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        painter->restore();
    }

private:
    DataGrid* grid_;
};

// The rows of one master row in a nested view, read through the detail
// level's columns.
class DetailRowsModel : public QAbstractTableModel {
public:
    DetailRowsModel(DetailLevel* level, QObject* parent) : QAbstractTableModel(parent), level_(level) {}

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

class GridView : public QTableView {
public:
    explicit GridView(DataGrid* grid) : QTableView(grid), grid_(grid) {}

    void moveToNextCell()
    {
        const QModelIndex cur = currentIndex();
        if (!cur.isValid()) return;
        QHeaderView* h = horizontalHeader();
        for (int v = h->visualIndex(cur.column()) + 1; v < h->count(); ++v) {
            const int col = h->logicalIndex(v);
            if (!isColumnHidden(col)) {
                setCurrentIndex(model()->index(cur.row(), col));
                return;
            }
        }
        if (cur.row() + 1 >= model()->rowCount()) return;
        for (int v = 0; v < h->count(); ++v) {
            const int col = h->logicalIndex(v);
            if (!isColumnHidden(col)) {
                setCurrentIndex(model()->index(cur.row() + 1, col));
                return;
            }
        }
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState &&
            event->modifiers() == Qt::NoModifier) {
            moveToNextCell();
            event->accept();
            return;
        }
        if (grid_->detail_ && state() != EditingState &&
            (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus) && currentIndex().isValid()) {
            if (grid_->isShownRowExpanded(currentIndex().row()) != (event->key() == Qt::Key_Plus))
                grid_->toggleShownRow(currentIndex().row());
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape && state() != EditingState) {
            grid_->cancelEdit();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // Enter in a cell editor commits the cell and goes on to the next one.
        if (hint == QAbstractItemDelegate::SubmitModelCache) {
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            moveToNextCell();
            return;
        }
        QTableView::closeEditor(editor, hint);
    }

    // The headers' size hints measure every caption: until the view is first
    // shown they are worked out once, when it is, not for every column added.
    void updateGeometries() override
    {
        geometriesPending_ = !shown_;
        if (!geometriesPending_) QTableView::updateGeometries();
    }
    void showEvent(QShowEvent* event) override
    {
        shown_ = true;
        if (geometriesPending_) updateGeometries();
        QTableView::showEvent(event);
    }

private:
    DataGrid* grid_;
    bool shown_ = false;
    bool geometriesPending_ = false;
};

// ---- DataGrid ----

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), model_(new DatasetModel(this)), filter_(new FilterModel(this)), view_(new GridView(this))
{
    filter_->setSourceModel(model_);
    view_->setObjectName("view");
    view_->setModel(filter_);
    view_->setItemDelegate(new GridDelegate(this));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setAlternatingRowColors(true);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideRight);
    view_->horizontalHeader()->setHighlightSections(false);
    // Sizing a column to its content looks at the first rows only.
    view_->horizontalHeader()->setResizeContentsPrecision(100);
    view_->horizontalHeader()->setSectionsMovable(false);
    // The row indicator: a narrow fixed column with the current row's marker.
    view_->setVerticalHeader(new RowHeader(this));
    QHeaderView* vh = view_->verticalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultSectionSize(vh->fontMetrics().height() + 6);
    vh->setFixedWidth(vh->fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 10);
    vh->setHighlightSections(false);

    filterRow_ = new ColumnStrip(view_, this);
    filterRow_->setObjectName("filterRow");
    footer_ = new ColumnStrip(view_, this);
    footer_->setObjectName("footer");
    footer_->hide();
    groupFooter_ = new ColumnStrip(view_, this);
    groupFooter_->setObjectName("groupFooter");
    groupFooter_->hide();
    nav_ = new Navigator(this);
    nav_->setObjectName("navigator");
    nav_->setTarget(this);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(filterRow_);
    lay->addWidget(view_, 1);
    lay->addWidget(footer_);
    lay->addWidget(groupFooter_);
    lay->addWidget(nav_);

    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::onViewCurrentChanged);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& idx) {
        if (const int r = filter_->sourceRow(idx.row());
            r >= 0 && !(model_->flags(filter_->mapToSource(idx)) & Qt::ItemIsEditable))
            emit rowActivated(r);
    });
    connect(filter_, &FilterModel::filterApplied, this, &DataGrid::onFilterApplied);
    connect(filter_, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    // Columns are sized to their content when the data is read, not when the filter changes.
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumnLayout);
    connect(filter_, &QAbstractItemModel::rowsInserted, this, [this] {
        markSumsDirty();
        syncViewToDataset();
    });
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, [this] {
        markSumsDirty();
        syncViewToDataset();
    });
    connect(filter_, &QAbstractItemModel::dataChanged, this, &DataGrid::markSumsDirty);
    connect(model_, &DatasetModel::columnChanged, this, [this] { applyColumnLayout(); });
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col) {
        if (!applyingWidths_ && col >= 0 && col < int(userSized_.size())) userSized_[col] = true;
    });
    // Detail level: the nested views follow the rows they belong to.
    connect(vh, &QHeaderView::sectionClicked, this, [this](int row) {
        if (detail_) toggleShownRow(row);
    });
    connect(filter_, &FilterModel::filterApplied, this, &DataGrid::scheduleDetailLayout);
    connect(filter_, &QAbstractItemModel::modelReset, this, &DataGrid::scheduleDetailLayout);
    connect(filter_, &QAbstractItemModel::rowsInserted, this, &DataGrid::scheduleDetailLayout);
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::scheduleDetailLayout);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeDetailViews(); });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeDetailViews(); });
    view_->viewport()->installEventFilter(this);
}

DataGrid::~DataGrid() = default;

QTableView* DataGrid::view() const { return view_; }

void DataGrid::setDataset(Dataset* ds)
{
    if (ds_) disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    model_->setDataset(ds);
    nav_->setDataset(ds);
    expanded_.clear();
    if (ds_) {
        // Master rows read again: every row starts collapsed.
        connect(ds_, &Dataset::reset, this, [this] {
            if (!detail_ || expanded_.isEmpty()) return;
            expanded_.clear();
            scheduleDetailLayout();
        });
        connect(ds_, &Dataset::currentChanged, this, [this] {
            syncViewToDataset();
            if (!groupField_.isEmpty()) showSums();
        });
        connect(ds_, &Dataset::stateChanged, this, [this] { syncViewToDataset(); });
    }
    if (stripsBuilt_) rebuildStrips();
    onModelReset();
}

GridColumn& DataGrid::addColumn(const QString& fieldName, const QString& caption, int width,
                                const ColumnOptions& options)
{
    GridColumn& c = model_->addColumn(fieldName, caption, width, options);
    const int added = model_->columnCount() - 1;
    if (stripsBuilt_ && added == 0) {
        rebuildStrips();  // the first column replaces the dataset's own ones
    } else if (stripsBuilt_) {
        addStripCells(added);
        filterRow_->setVisible(filterRowVisible_);
        markSumsDirty();
    }
    // The columns before keep their place and width.
    layoutColumns(added);
    return c;
}

int DataGrid::columnCount() const { return model_->columnCount(); }

GridColumn& DataGrid::column(int col) { return model_->column(col); }

int DataGrid::columnIndex(const QString& fieldName) const { return model_->columnIndex(fieldName); }

// ---- layout of columns and strips ----

// The strips' cells (a filter box and two footer labels per column) are made
// when the grid is first shown or a cell is asked for: most grids of a window
// are never shown at all, or only on a later page.
void DataGrid::ensureStrips()
{
    if (!stripsBuilt_) rebuildStrips();
}

void DataGrid::showEvent(QShowEvent* event)
{
    ensureStrips();
    QWidget::showEvent(event);
}

void DataGrid::rebuildStrips()
{
    stripsBuilt_ = true;
    const int cols = model_->columnCount();
    userSized_.resize(cols, false);
    filterRow_->clearCells();
    footer_->clearCells();
    groupFooter_->clearCells();
    for (int c = 0; c < cols; ++c) addStripCells(c);
    filterRow_->setVisible(filterRowVisible_ && cols > 0);
    markSumsDirty();
}

// The filter box and the two footer cells of one column.
void DataGrid::addStripCells(int c)
{
    const GridColumn& col = model_->column(c);
    auto* e = new QLineEdit;
    e->setObjectName(QStringLiteral("filter_") + col.fieldName());
    e->setClearButtonEnabled(true);
    e->setToolTip(QStringLiteral("Filtru: ") + col.caption());
    e->setText(filter_->filterText(c));
    if (col.fieldType() == FieldType::Boolean) e->setEnabled(false);
    connect(e, &QLineEdit::textChanged, this, [this, c](const QString& t) {
        try {
            filter_->setFilterText(c, t);
        } catch (...) {
            handleCurrentException(this);
        }
    });
    e->setProperty("vxColumn", c);
    e->installEventFilter(this);
    filterRow_->setCell(c, e);

    auto* f = new QLabel;
    f->setObjectName(QStringLiteral("footer_") + col.fieldName());
    f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setContentsMargins(2, 2, 4, 2);
    footer_->setCell(c, f);

    auto* g = new QLabel;
    g->setObjectName(QStringLiteral("groupFooter_") + col.fieldName());
    g->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setContentsMargins(2, 2, 4, 2);
    groupFooter_->setCell(c, g);
}

void DataGrid::applyColumnLayout() { layoutColumns(0); }

// Hides, sizes or fits to their content the columns from `first` on.
void DataGrid::layoutColumns(int first)
{
    QScopedValueRollback guard(applyingWidths_, true);
    const int cols = model_->columnCount();
    userSized_.resize(cols, false);
    for (int c = std::max(first, 0); c < cols; ++c) {
        const GridColumn& col = model_->column(c);
        view_->setColumnHidden(c, !col.options().visible);
        if (!col.options().visible) continue;
        if (col.width() > 0)
            view_->setColumnWidth(c, col.width());
        else if (!userSized_[c])
            view_->resizeColumnToContents(c);
    }
    filterRow_->relayout();
    footer_->relayout();
    groupFooter_->relayout();
}

void DataGrid::setFilterRowVisible(bool visible)
{
    filterRowVisible_ = visible;
    filterRow_->setVisible(visible && model_->columnCount() > 0);
    if (!visible) clearFilter();
}

bool DataGrid::isFilterRowVisible() const { return filterRowVisible_; }

QLineEdit* DataGrid::filterEditor(int col) const
{
    const_cast<DataGrid*>(this)->ensureStrips();
    return qobject_cast<QLineEdit*>(filterRow_->cell(col));
}

void DataGrid::setFilterText(int col, const QString& text)
{
    if (QLineEdit* e = filterEditor(col))
        e->setText(text);
    else
        filter_->setFilterText(col, text);
}

QString DataGrid::filterText(int col) const { return filter_->filterText(col); }

void DataGrid::clearFilter()
{
    for (int c = 0; stripsBuilt_ && c < model_->columnCount(); ++c) {
        if (QLineEdit* e = filterEditor(c)) {
            const QSignalBlocker block(e);
            e->clear();
        }
    }
    filter_->clearFilter();
}

void DataGrid::setNavigatorVisible(bool visible) { nav_->setVisible(visible); }

void DataGrid::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    model_->setReadOnly(readOnly);
    nav_->setReadOnly(readOnly);
    view_->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The column's texts are cached when its filter box gets the focus, so
    // that the first keystroke costs no more than the next ones.
    if (event->type() == QEvent::FocusIn && watched->property("vxColumn").isValid())
        filter_->warmUp(watched->property("vxColumn").toInt());
    if (event->type() == QEvent::Resize && watched == view_->viewport() && detail_) placeDetailViews();
    return QWidget::eventFilter(watched, event);
}

// ---- rows ----

int DataGrid::shownRowCount() const { return filter_->rowCount(); }

int DataGrid::datasetRow(int shownRow) const { return filter_->sourceRow(shownRow); }

int DataGrid::shownRow(int datasetRow) const { return filter_->proxyRow(datasetRow); }

int DataGrid::navigationCount() const { return filter_->rowCount(); }

int DataGrid::navigationPosition() const { return ds_ && ds_->isActive() ? filter_->proxyRow(ds_->recNo()) : -1; }

void DataGrid::navigateTo(int position)
{
    const int r = filter_->sourceRow(position);
    if (ds_ && r >= 0) ds_->moveTo(r);
}

void DataGrid::syncViewToDataset()
{
    if (syncing_) return;
    QScopedValueRollback guard(syncing_, true);
    QItemSelectionModel* sel = view_->selectionModel();
    const int row = ds_ && ds_->isActive() ? filter_->proxyRow(ds_->recNo()) : -1;
    if (row < 0) {
        sel->clear();
        nav_->refreshState();
        return;
    }
    int col = view_->currentIndex().isValid() ? view_->currentIndex().column() : -1;
    if (col < 0 || view_->isColumnHidden(col)) {
        col = 0;
        while (col < filter_->columnCount() && view_->isColumnHidden(col)) ++col;
    }
    const QModelIndex idx = filter_->index(row, col);
    if (idx.isValid() && idx != view_->currentIndex()) {
        sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view_->scrollTo(idx);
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

void DataGrid::onViewCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    if (syncing_ || !ds_ || !ds_->isActive() || !current.isValid() || model_->isChanging()) return;
    const int r = filter_->sourceRow(current.row());
    if (r < 0 || r == ds_->recNo()) return;
    moveDatasetTo(r);
    nav_->refreshState();
}

void DataGrid::cancelEdit()
{
    if (!ds_ || !ds_->isEditing()) return;
    try {
        ds_->cancel();
    } catch (...) {
        handleCurrentException(this);
    }
}

void DataGrid::onFilterApplied()
{
    // Keep the dataset on a shown row: the next shown one, else the last.
    if (ds_ && ds_->isActive() && filter_->rowCount() > 0 && filter_->proxyRow(ds_->recNo()) < 0) {
        int target = filter_->rowCount() - 1;
        for (int p = 0; p < filter_->rowCount(); ++p) {
            if (filter_->sourceRow(p) > ds_->recNo()) {
                target = p;
                break;
            }
        }
        try {
            QScopedValueRollback guard(syncing_, true);
            ds_->moveTo(filter_->sourceRow(target));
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

// ---- detail level ----

DetailLevel* DataGrid::setDetailLevel(Dataset* detail, const QStringList& masterKeys, const QStringList& detailKeys)
{
    delete detail_;
    for (QTableView* v : detailViews_) delete v;
    detailViews_.clear();
    detailViewRow_.clear();
    expanded_.clear();
    detail_ = new DetailLevel(detail, masterKeys, detailKeys, this);
    connect(detail_, &DetailLevel::rowsChanged, this, &DataGrid::scheduleDetailLayout);
    QHeaderView* vh = view_->verticalHeader();
    vh->setFixedWidth(vh->fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 28);
    scheduleDetailLayout();
    return detail_;
}

int DataGrid::baseRowHeight() const { return view_->verticalHeader()->defaultSectionSize(); }

bool DataGrid::isExpanded(int datasetRow) const
{
    return detail_ && ds_ && !expanded_.isEmpty() && expanded_.contains(detail_->masterKey(*ds_, datasetRow));
}

bool DataGrid::isShownRowExpanded(int shownRow) const
{
    const int r = filter_->sourceRow(shownRow);
    return r >= 0 && isExpanded(r);
}

void DataGrid::setExpanded(int datasetRow, bool expanded)
{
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
    const int r = filter_->sourceRow(shownRow);
    if (r >= 0) setExpanded(r, !isExpanded(r));
}

void DataGrid::expandAll()
{
    if (!detail_ || !ds_ || !ds_->isActive()) return;
    const int n = ds_->recordCount();
    for (int r = 0; r < n; ++r) expanded_.insert(detail_->masterKey(*ds_, r));
    layoutDetails();
}

void DataGrid::collapseAll()
{
    expanded_.clear();
    layoutDetails();
}

QTableView* DataGrid::detailView(int datasetRow) const
{
    for (auto it = detailViewRow_.cbegin(); it != detailViewRow_.cend(); ++it) {
        if (it.value() == datasetRow && it.key()->isVisible()) return it.key();
    }
    return nullptr;
}

void DataGrid::scheduleDetailLayout()
{
    if (!detail_ || detailLayoutQueued_) return;
    detailLayoutQueued_ = true;
    QTimer::singleShot(0, this, [this] { layoutDetails(); });
}

void DataGrid::layoutDetails()
{
    detailLayoutQueued_ = false;
    if (!detail_) return;
    QHeaderView* vh = view_->verticalHeader();
    const int base = baseRowHeight();
    const int shown = filter_->rowCount();
    for (int p : tallRows_) {
        if (p < shown) vh->resizeSection(p, base);
    }
    tallRows_.clear();
    if (ds_ && ds_->isActive() && !expanded_.isEmpty()) {
        // A nested view: its titles and its rows (one empty line when none),
        // at most twelve lines before it scrolls.
        const int titles = view_->horizontalHeader()->sizeHint().height();
        for (int p = 0; p < shown; ++p) {
            const int r = filter_->sourceRow(p);
            if (!expanded_.contains(detail_->masterKey(*ds_, r))) continue;
            const int lines = std::clamp(int(detail_->rowsFor(*ds_, r).size()), 1, 12);
            vh->resizeSection(p, base + titles + lines * base + 8);
            tallRows_.push_back(p);
        }
    }
    placeDetailViews();
    vh->viewport()->update();
}

void DataGrid::placeDetailViews()
{
    if (!detail_) return;
    detailViewRow_.clear();
    size_t used = 0;
    const int base = baseRowHeight();
    const int height = view_->viewport()->height();
    const int indent = 16;
    for (int p : tallRows_) {
        const int y = view_->rowViewportPosition(p);
        const int h = view_->rowHeight(p);
        if (y + h < 0 || y > height || p >= filter_->rowCount()) continue;
        const int r = filter_->sourceRow(p);
        if (used == detailViews_.size()) {
            auto* v = new QTableView(view_->viewport());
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
                v->setStyleSheet((t ? t : s)->headerStyleSheet() + s->styleSheet());
            }
            detailViews_.push_back(v);
        }
        QTableView* v = detailViews_[used++];
        static_cast<DetailRowsModel*>(v->model())->setRows(detail_->rowsFor(*ds_, r));
        v->resizeColumnsToContents();
        int width = v->frameWidth() * 2 + 2;
        for (int c = 0; c < v->model()->columnCount(); ++c) width += v->columnWidth(c);
        const int x = indent - view_->horizontalScrollBar()->value();
        width = std::min(width, std::max(view_->viewport()->width() - indent - 4, 80));
        v->setGeometry(x, y + base + 2, width, h - base - 6);
        v->show();
        detailViewRow_.insert(v, r);
    }
    for (size_t i = used; i < detailViews_.size(); ++i) detailViews_[i]->hide();
}

// ---- sums ----

DataGrid::Sum& DataGrid::sumFor(const QString& fieldName)
{
    for (Sum& s : sums_) {
        if (s.field.compare(fieldName, Qt::CaseInsensitive) == 0) return s;
    }
    if (ds_) ds_->fieldByName(fieldName);  // throws when absent
    sums_.push_back(Sum{fieldName, {}, false, false});
    return sums_.back();
}

void DataGrid::setFooterSum(const QString& fieldName, const QString& format)
{
    Sum& s = sumFor(fieldName);
    s.footer = true;
    s.format = format;
    footer_->show();
    markSumsDirty();
}

void DataGrid::setGroupBy(const QString& fieldName)
{
    if (!fieldName.isEmpty() && ds_) ds_->fieldByName(fieldName);  // throws when absent
    groupField_ = fieldName;
    groupFooter_->setVisible(!groupField_.isEmpty());
    markSumsDirty();
}

void DataGrid::setGroupSum(const QString& fieldName, const QString& format)
{
    Sum& s = sumFor(fieldName);
    s.group = true;
    if (s.format.isEmpty() || !s.footer) s.format = format;
    markSumsDirty();
}

void DataGrid::markSumsDirty()
{
    sumsDirty_ = true;
    if (sums_.empty() || sumsDisplayQueued_) return;
    sumsDisplayQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        sumsDisplayQueued_ = false;
        showSums();
    });
}

QString DataGrid::groupKeyAt(int row) const
{
    const vx::data::Field* f = ds_ ? ds_->findField(groupField_) : nullptr;
    return f ? ds_->displayTextAt(row, f->index()) : QString();
}

QString DataGrid::currentGroupKey() const
{
    if (!ds_ || !ds_->isActive() || groupField_.isEmpty() || filter_->proxyRow(ds_->recNo()) < 0) return {};
    return groupKeyAt(ds_->recNo());
}

void DataGrid::computeSums() const
{
    if (!sumsDirty_) return;
    sumsDirty_ = false;
    const int n = int(sums_.size());
    footerValues_.assign(n, 0.0);
    footerAny_.assign(n, false);
    groupValues_.clear();
    if (!ds_ || !ds_->isActive() || sums_.empty()) return;
    std::vector<int> fields(n, -1);
    for (int i = 0; i < n; ++i) {
        if (const vx::data::Field* f = ds_->findField(sums_[i].field)) fields[i] = f->index();
    }
    const vx::data::Field* groupField = groupField_.isEmpty() ? nullptr : ds_->findField(groupField_);
    const int rows = filter_->rowCount();
    for (int p = 0; p < rows; ++p) {
        const int r = filter_->sourceRow(p);
        GroupTotals* g = nullptr;
        if (groupField) {
            g = &groupValues_[ds_->displayTextAt(r, groupField->index())];
            if (g->values.empty()) {
                g->values.assign(n, 0.0);
                g->any.assign(n, false);
            }
        }
        for (int i = 0; i < n; ++i) {
            if (fields[i] < 0) continue;
            const QVariant v = ds_->valueAt(r, fields[i]);
            if (!v.isValid() || v.isNull()) continue;
            const double d = v.toDouble();
            footerValues_[i] += d;
            footerAny_[i] = true;
            if (g) {
                g->values[i] += d;
                g->any[i] = true;
            }
        }
    }
}

QString DataGrid::formatSum(const Sum& s, double value, bool any) const
{
    if (!any) return {};
    return vx::data::formatValue(FieldType::Float, value, s.format);
}

QString DataGrid::footerText(const QString& fieldName) const
{
    computeSums();
    for (int i = 0; i < int(sums_.size()); ++i) {
        if (sums_[i].footer && sums_[i].field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return formatSum(sums_[i], footerValues_[i], footerAny_[i]);
    }
    return {};
}

QString DataGrid::groupFooterText(const QString& fieldName) const
{
    computeSums();
    const QString key = currentGroupKey();
    if (groupField_.isEmpty() || !ds_ || !ds_->isActive() || filter_->proxyRow(ds_->recNo()) < 0) return {};
    auto it = groupValues_.constFind(key);
    if (it == groupValues_.constEnd()) return {};
    for (int i = 0; i < int(sums_.size()); ++i) {
        if (sums_[i].group && sums_[i].field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return formatSum(sums_[i], it->values[i], it->any[i]);
    }
    return {};
}

QString DataGrid::groupCaption() const
{
    if (groupField_.isEmpty() || !ds_ || !ds_->isActive() || filter_->proxyRow(ds_->recNo()) < 0) return {};
    const int col = model_->columnIndex(groupField_);
    const vx::data::Field* f = ds_->findField(groupField_);
    const QString caption = col >= 0 ? model_->column(col).caption() : f ? f->caption() : groupField_;
    return caption + QStringLiteral(": ") + currentGroupKey();
}

void DataGrid::showSums()
{
    computeSums();
    const int cols = model_->columnCount();
    QString caption = groupCaption();
    bool captionPlaced = false;
    for (int c = 0; c < cols; ++c) {
        const QString field = model_->column(c).fieldName();
        if (auto* l = qobject_cast<QLabel*>(footer_->cell(c))) l->setText(footerText(field));
        auto* g = qobject_cast<QLabel*>(groupFooter_->cell(c));
        if (!g) continue;
        const QString text = groupFooterText(field);
        bool isSum = false;
        for (const Sum& s : sums_) isSum = isSum || (s.group && s.field.compare(field, Qt::CaseInsensitive) == 0);
        if (!isSum && !captionPlaced && !view_->isColumnHidden(c)) {
            g->setText(caption);
            g->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            g->setToolTip(caption);
            captionPlaced = true;
        } else {
            g->setText(text);
        }
    }
}

}  // namespace vx::ui
