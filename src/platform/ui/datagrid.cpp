#include "platform/ui/datagrid.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/columnstrip.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/detaillevel.h"
#include "platform/ui/griddelegate.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/groupingbox.h"
#include "platform/ui/messagebox.h"

namespace vx::ui {

using vx::data::Dataset;
using vx::data::FieldType;

namespace {

// The line edit a cell editor types into: the editor itself, or the one inside it.
QLineEdit* lineEditOf(QWidget* editor)
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    return line ? line : editor->findChild<QLineEdit*>();
}

}  // namespace

// The row indicator: the current row's marker and, with a detail level, a
// box with "+" (collapsed) or "-" (expanded) in front of it.
class RowHeader : public QHeaderView {
public:
    explicit RowHeader(DataGrid* grid) : QHeaderView(Qt::Vertical), grid_(grid) { setSectionsClickable(true); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!grid_->detail_ || grid_->datasetRow(logicalIndex) < 0) {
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

    // Writes the open cell editor's text into its row and closes it, whatever
    // the editor: rows laid out anew would close it and drop what it holds.
    void commitOpenEditor()
    {
        if (state() != EditingState || committing_) return;
        QScopedValueRollback guard(committing_, true);
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            grid_->nav_->refreshState();
        }
    }
    // Closes the open cell editor without writing its text.
    void discardOpenEditor()
    {
        if (state() != EditingState || committing_) return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            grid_->nav_->refreshState();
        }
    }
    // The open cell editor; nullptr when none is open.
    QWidget* openEditor() const { return state() == EditingState ? indexWidget(currentIndex()) : nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // On a group row: "+" or Right expands it, "-" or Left collapses it.
        if (state() != EditingState && currentIndex().isValid() &&
            grid_->order_->rowKind(currentIndex().row()) == RowKind::Group) {
            const int k = event->key();
            if (k == Qt::Key_Plus || k == Qt::Key_Right || k == Qt::Key_Minus || k == Qt::Key_Left) {
                grid_->setGroupRowExpanded(currentIndex().row(), k == Qt::Key_Plus || k == Qt::Key_Right);
                event->accept();
                return;
            }
        }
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

    // A click on a group row's arrow folds the group.
    void mousePressEvent(QMouseEvent* event) override
    {
        const QModelIndex idx = indexAt(event->position().toPoint());
        if (idx.isValid() && event->button() == Qt::LeftButton && grid_->order_->rowKind(idx.row()) == RowKind::Group) {
            const int g = grid_->order_->groupOfRow(idx.row());
            const int arrowStart = columnViewportPosition(0) +
                                   grid_->order_->groupLevel(g) * 4 * fontMetrics().horizontalAdvance(QLatin1Char(' '));
            const int x = event->position().toPoint().x();
            if (x >= arrowStart && x < arrowStart + fontMetrics().horizontalAdvance(QStringLiteral("\u25BC ")) + 6) {
                QTableView::mousePressEvent(event);
                grid_->toggleGroupRow(idx.row());
                return;
            }
        }
        QTableView::mousePressEvent(event);
    }

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        // The key that opened the editor is already typed into it here.
        const bool opened = QTableView::edit(index, trigger, event);
        if (opened && state() == EditingState) grid_->watchCellEditor(indexWidget(index));
        return opened;
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // Enter in a cell editor commits the cell and goes on to the next one.
        if (hint == QAbstractItemDelegate::SubmitModelCache) {
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            moveToNextCell();
        } else {
            QTableView::closeEditor(editor, hint);
        }
        grid_->nav_->refreshState();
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
    bool committing_ = false;
};

// ---- DataGrid ----

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent),
      model_(new DatasetModel(this)),
      filter_(new FilterModel(this)),
      order_(new SortGroupModel(this)),
      view_(new GridView(this))
{
    filter_->setSourceModel(model_);
    order_->setSourceModel(filter_);
    view_->setObjectName("view");
    header_ = new GridHeader(view_);
    header_->setArrangement(order_);
    view_->setHorizontalHeader(header_);
    view_->setModel(order_);
    view_->setItemDelegate(makeGridDelegate(this));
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
    nav_ = new Navigator(this);
    nav_->setObjectName("navigator");
    nav_->setTarget(this);

    groupBox_ = new GroupingBox(this);
    groupBox_->setObjectName("groupingBox");
    groupBox_->setSource(header_);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(groupBox_);
    lay->addWidget(filterRow_);
    lay->addWidget(view_, 1);
    lay->addWidget(footer_);
    lay->addWidget(nav_);

    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::onViewCurrentChanged);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& idx) {
        if (order_->rowKind(idx.row()) == RowKind::Group) {
            toggleGroupRow(idx.row());
            return;
        }
        if (const int r = order_->datasetRow(idx.row()); r >= 0 && !(order_->flags(idx) & Qt::ItemIsEditable))
            emit rowActivated(r);
    });
    connect(filter_, &FilterModel::filterApplied, this, &DataGrid::onFilterApplied);
    connect(order_, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    // Columns are sized to their content when the data is read, not when the filter changes.
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumnLayout);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { extremesDirty_ = true; });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { extremesDirty_ = true; });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { extremesDirty_ = true; });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { extremesDirty_ = true; });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { extremesDirty_ = true; });
    connect(order_, &QAbstractItemModel::rowsInserted, this, [this] {
        markSumsDirty();
        syncViewToDataset();
    });
    connect(order_, &QAbstractItemModel::rowsRemoved, this, [this] {
        markSumsDirty();
        syncViewToDataset();
    });
    connect(order_, &QAbstractItemModel::dataChanged, this, &DataGrid::markSumsDirty);
    // Sorting and grouping: the titles, the grouping box and the group rows' spans.
    connect(header_, &GridHeader::titleClicked, this, [this](int col, SortClick how) {
        try {
            clickColumnTitle(col, how);
        } catch (...) {
            handleCurrentException(this);
        }
    });
    connect(order_, &SortGroupModel::arrangementChanged, this, &DataGrid::onArrangementChanged);
    // Rows laid out anew would close an open cell editor and drop what it
    // holds: it is written into its row first, whatever re-arranges them.
    connect(order_, &SortGroupModel::aboutToRearrange, this, &DataGrid::commitCellEditor);
    connect(order_, &QAbstractItemModel::modelReset, this, &DataGrid::applySpans);
    connect(groupBox_, &GroupingBox::columnDropped, this, [this](int col) {
        if (col >= 0 && col < model_->columnCount()) addGroupColumn(model_->column(col).fieldName());
    });
    connect(groupBox_, &GroupingBox::orderToggled, this, [this](int position) {
        std::vector<OrderColumn> groups = order_->groupColumns();
        if (position < 0 || position >= int(groups.size())) return;
        clickColumnTitle(groups[position].column);
    });
    connect(groupBox_, &GroupingBox::removeRequested, this, &DataGrid::removeGroupColumn);
    connect(model_, &DatasetModel::columnChanged, this, [this] { applyColumnLayout(); });
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col) {
        if (!applyingWidths_ && col >= 0 && col < int(userSized_.size())) userSized_[col] = true;
    });
    // Detail level: the nested views follow the rows they belong to.
    connect(vh, &QHeaderView::sectionClicked, this, [this](int row) {
        if (order_->rowKind(row) == RowKind::Group)
            toggleGroupRow(row);
        else if (detail_)
            toggleShownRow(row);
    });
    connect(filter_, &FilterModel::filterApplied, this, &DataGrid::scheduleDetailLayout);
    connect(order_, &QAbstractItemModel::modelReset, this, &DataGrid::scheduleDetailLayout);
    connect(order_, &QAbstractItemModel::rowsInserted, this, &DataGrid::scheduleDetailLayout);
    connect(order_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::scheduleDetailLayout);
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
        connect(ds_, &Dataset::currentChanged, this, &DataGrid::onCurrentMoved);
        // The row is posted, checked or left: the open cell editor's text goes into it first.
        connect(ds_, &Dataset::typingRequested, this, &DataGrid::commitCellEditor);
        connect(ds_, &Dataset::stateChanged, this, [this] {
            syncViewToDataset();
            // A row saved (or its edit abandoned) in a sorted or grouped grid
            // goes to its place, once the move that saved it is over.
            const bool wasEditing = std::exchange(editing_, ds_->isEditing());
            if (wasEditing && !editing_ && order_->isArranged())
                QTimer::singleShot(0, this, [this] {
                    if (!editing_) order_->rearrangeNow();
                });
        });
    }
    if (stripsBuilt_) rebuildStrips();
    syncGroupSums();  // the group sums' fields in the new dataset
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

// The strips' cells (a filter box and a footer label per column) are made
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
    for (int c = 0; c < cols; ++c) addStripCells(c);
    filterRow_->setVisible(filterRowVisible_ && cols > 0);
    markSumsDirty();
}

// The filter box and the footer cell of one column.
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
    // A number or a sum wider than a width just set widens its column again.
    markSumsDirty();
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

void DataGrid::commitCellEditor() { view_->commitOpenEditor(); }

void DataGrid::discardTyping() { view_->discardOpenEditor(); }

bool DataGrid::holdsTyping() const
{
    // The open editor holds something other than its cell's value.
    QWidget* editor = view_->openEditor();
    if (!editor) return false;
    const QVariant cell = view_->currentIndex().data(Qt::EditRole);
    const bool cellNull = !cell.isValid() || cell.isNull();
    if (auto* date = qobject_cast<NullableDateEdit*>(editor)) {
        const QVariant held = date->value();
        if (!held.isValid() || cellNull) return held.isValid() != !cellNull;
        // Compared as written, whatever time zone each carries.
        const QString shown = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        return held.toDateTime().toString(shown) != cell.toDateTime().toString(shown);
    }
    QLineEdit* line = lineEditOf(editor);
    return line && line->text() != (cellNull ? QString() : cell.toString());
}

// The navigator follows what the user types into an open cell editor: its
// post and cancel apply to the typed text at once.
void DataGrid::watchCellEditor(QWidget* editor)
{
    if (!editor) return;
    if (auto* date = qobject_cast<NullableDateEdit*>(editor)) {
        connect(date, &NullableDateEdit::valueChanged, nav_, &Navigator::refreshState);
    } else if (QLineEdit* line = lineEditOf(editor)) {
        connect(line, &QLineEdit::textChanged, nav_, &Navigator::refreshState);
    }
    // Queued: an editor also goes with the grid, when its rows are gone.
    connect(editor, &QObject::destroyed, nav_, &Navigator::refreshState, Qt::QueuedConnection);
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

}  // namespace vx::ui
