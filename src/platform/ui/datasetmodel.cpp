/*
 * Presents a dataset's rows to Qt views as a table model that reads values from the dataset on
 * demand and reacts to its signals. GridColumn keeps one column's settings, and each of its
 * setters reports back through columnChangedFrom, which refreshes that column's header and cells.
 * setDataset connects the dataset's signals. Single-row insertions and removals become Qt
 * begin/end pairs; anything else becomes a full reset. While a "begin" signal is running,
 * pendingAt_/pendingDelta_ let dsRow map the rows views still show onto the dataset's new rows.
 * Columns are either declared through addColumn or created automatically from the visible fields,
 * and the automatic set is dropped as soon as a column is declared or another dataset is set.
 */
#include "platform/ui/datasetmodel.h"

#include "platform/core/error.h"
#include "platform/ui/messagebox.h"

namespace vx::ui {

using vx::data::Dataset;
using vx::data::DatasetState;
using vx::data::FieldType;

// ---- GridColumn ----

GridColumn::GridColumn(DatasetModel* model, QString fieldName, QString caption, int width, ColumnOptions options)
    : model_(model),
      fieldName_(std::move(fieldName)),
      caption_(std::move(caption)),
      width_(width),
      options_(std::move(options))
{
}

QString GridColumn::caption() const
{
    // The caption falls back from the given caption to the field's caption (once the field is
    // resolved) and then to the field name.
    if (!caption_.isEmpty()) return caption_;
    if (Dataset* ds = model_->dataset(); ds && fieldIndex_ >= 0) return ds->fieldAt(fieldIndex_).caption();
    return fieldName_;
}

FieldType GridColumn::fieldType() const
{
    Dataset* ds = model_->dataset();
    // Without a dataset or a resolved field the column counts as a String, so it is left-aligned
    // and never shown as a checkbox.
    return ds && fieldIndex_ >= 0 ? ds->fieldAt(fieldIndex_).type() : FieldType::String;
}

Qt::Alignment GridColumn::alignment() const
{
    // An empty alignment (the default) falls through to the choice by field type.
    if (options_.alignment) return options_.alignment;
    const FieldType t = fieldType();
    if (vx::data::isNumber(t)) return Qt::AlignRight | Qt::AlignVCenter;
    if (t == FieldType::Boolean) return Qt::AlignCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

GridColumn& GridColumn::setCaption(const QString& caption)
{
    caption_ = caption;
    changed();
    return *this;
}

GridColumn& GridColumn::setWidth(int width)
{
    width_ = width;
    changed();
    return *this;
}

GridColumn& GridColumn::setDisplayFormat(const QString& format)
{
    options_.displayFormat = format;
    changed();
    return *this;
}

GridColumn& GridColumn::setAlignment(Qt::Alignment alignment)
{
    options_.alignment = alignment;
    changed();
    return *this;
}

GridColumn& GridColumn::setReadOnly(bool readOnly)
{
    options_.readOnly = readOnly;
    changed();
    return *this;
}

GridColumn& GridColumn::setVisible(bool visible)
{
    options_.visible = visible;
    changed();
    return *this;
}

// The model finds this column by pointer; it emits nothing for a column it does not hold.
void GridColumn::changed() { model_->columnChangedFrom(this); }

// ---- DatasetModel ----

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasetModel::~DatasetModel() = default;

void DatasetModel::setDataset(Dataset* ds)
{
    // Setting the same dataset again does nothing, so columns are not resolved a second time.
    if (ds_ == ds) return;
    beginResetModel();
    // Drops every connection from the old dataset to this model, the destroyed handler included.
    if (ds_) disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    // Automatic columns describe the old dataset's fields, so they go; declared columns stay and
    // are matched by name against the new dataset.
    if (autoColumns_) {
        columns_.clear();
        autoColumns_ = false;
    }
    if (ds_) {
        connect(ds_, &Dataset::reset, this, &DatasetModel::onReset);
        connect(ds_, &Dataset::rowChanged, this, &DatasetModel::onRowChanged);
        connect(ds_, &Dataset::rowInserted, this, &DatasetModel::onRowInserted);
        connect(ds_, &Dataset::rowRemoved, this, &DatasetModel::onRowRemoved);
        connect(ds_, &Dataset::currentChanged, this, &DatasetModel::onCurrentChanged);
        connect(ds_, &Dataset::stateChanged, this, &DatasetModel::onStateChanged);
        connect(ds_, &Dataset::fieldChanged, this, &DatasetModel::onFieldChanged);
        // Once the dataset is destroyed, ds_ is null, and even declared columns are cleared
        // because their field indexes no longer mean anything.
        connect(ds_, &QObject::destroyed, this, [this] {
            beginResetModel();
            columns_.clear();
            rows_ = 0;
            endResetModel();
        });
    }
    // resolveColumns throws for a declared field the new dataset lacks; the reset is then closed
    // with zero rows before rethrowing, so views are not left inside an unfinished reset. ds_
    // stays set and connected.
    try {
        if (columns_.empty())
            autoColumns();
        else
            resolveColumns();
    } catch (...) {
        rows_ = 0;
        endResetModel();
        throw;
    }
    // An inactive dataset shows no rows and no current row.
    rows_ = ds_ && ds_->isActive() ? ds_->recordCount() : 0;
    markedRow_ = ds_ && ds_->isActive() ? ds_->recNo() : -1;
    endResetModel();
}

void DatasetModel::autoColumns()
{
    if (!ds_) return;
    for (int i = 0; i < ds_->fieldCount(); ++i) {
        const auto& f = ds_->fieldAt(i);
        if (!f.def().visible) continue;
        auto* c = new GridColumn(this, f.name(), {}, 0, {});
        c->fieldIndex_ = i;
        columns_.emplace_back(c);
    }
    // The flag is only set when at least one column was made, so a dataset without visible fields
    // leaves no automatic set to drop later.
    autoColumns_ = !columns_.empty();
}

void DatasetModel::resolveColumns()
{
    if (!ds_) return;
    // fieldByName throws for an unknown name, which aborts the whole resolution.
    for (auto& c : columns_) c->fieldIndex_ = ds_->fieldByName(c->fieldName_).index();
}

GridColumn& DatasetModel::addColumn(const QString& fieldName, const QString& caption, int width,
                                    const ColumnOptions& options)
{
    int fieldIndex = -1;
    // The field is checked before anything changes, so a failed add leaves the columns untouched.
    // Without a dataset the index stays -1 until setDataset resolves it.
    if (ds_) fieldIndex = ds_->fieldByName(fieldName).index();  // throws when absent
    // The first declared column replaces the whole automatic set, which takes a full reset.
    if (autoColumns_) {
        beginResetModel();
        columns_.clear();
        autoColumns_ = false;
        endResetModel();
    }
    const int col = int(columns_.size());
    beginInsertColumns({}, col, col);
    auto* c = new GridColumn(this, fieldName, caption, width, options);
    c->fieldIndex_ = fieldIndex;
    columns_.emplace_back(c);
    endInsertColumns();
    return *c;
}

void DatasetModel::clearColumns()
{
    beginResetModel();
    columns_.clear();
    autoColumns_ = false;
    endResetModel();
}

int DatasetModel::columnIndex(const QString& fieldName) const
{
    for (int i = 0; i < int(columns_.size()); ++i) {
        // Names compare case-insensitively; with duplicates, the first matching column wins.
        if (columns_[i]->fieldName_.compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

void DatasetModel::columnChangedFrom(const GridColumn* c)
{
    for (int i = 0; i < int(columns_.size()); ++i) {
        if (columns_[i].get() == c) {
            emit headerDataChanged(Qt::Horizontal, i, i);
            // Every cell of the column is refreshed, since a new format or alignment changes how
            // each one looks.
            if (rows_ > 0) emit dataChanged(index(0, i), index(rows_ - 1, i));
            emit columnChanged(i);
            return;
        }
    }
}

void DatasetModel::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    // Read-only changes the flags of every cell, so all cells are announced as changed and views
    // ask for the flags again.
    if (rows_ > 0 && !columns_.empty()) emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
}

bool DatasetModel::isColumnEditable(int col) const
{
    // A cell is editable only if the model, the column option, the dataset and the field
    // definition all allow it, and the column's field is resolved.
    if (readOnly_ || !ds_ || col < 0 || col >= int(columns_.size())) return false;
    const GridColumn& c = *columns_[col];
    if (c.options_.readOnly || c.fieldIndex_ < 0 || ds_->isReadOnly()) return false;
    return !ds_->fieldAt(c.fieldIndex_).def().readOnly;
}

int DatasetModel::dsRow(int row) const
{
    if (!ds_ || row < 0 || row >= rows_ || !ds_->isActive()) return -1;
    // Between the "about to" and the "done" signal of an insertion or removal
    // the model still shows the rows as they were; the dataset already changed.
    if (pendingDelta_ > 0 && row >= pendingAt_)
        ++row;
    else if (pendingDelta_ < 0 && row >= pendingAt_)
        row = row == pendingAt_ ? -1 : row - 1;
    // Example: removing dataset row 3 sets pending -1, so model row 3 maps to -1 (it is gone) and
    // model row 5 maps to dataset row 4. Inserting at row 2 sets pending +1, so model row 2 maps
    // to dataset row 3 and the new row stays unseen until the insertion ends.
    return row >= 0 && row < ds_->recordCount() ? row : -1;
}

QString DatasetModel::cellText(int row, int col) const
{
    const int r = dsRow(row);
    if (r < 0 || col < 0 || col >= int(columns_.size())) return {};
    const GridColumn& c = *columns_[col];
    if (c.fieldIndex_ < 0) return {};
    // The column's own format takes precedence over the dataset's display text for the field.
    if (!c.options_.displayFormat.isEmpty())
        return vx::data::formatValue(c.fieldType(), ds_->valueAt(r, c.fieldIndex_), c.options_.displayFormat);
    return ds_->displayTextAt(r, c.fieldIndex_);
}

// A cell of a text field shown as it is, without a display format: its
// dataset row and field.
bool DatasetModel::plainTextCell(int row, int col, int& datasetRow, int& field) const
{
    const int r = dsRow(row);
    if (r < 0 || col < 0 || col >= int(columns_.size())) return false;
    const GridColumn& c = *columns_[col];
    const FieldType t = c.fieldType();
    // A cell counts as plain only for String or Memo fields where neither the column nor the field
    // definition sets a display format.
    const bool plain = (t == FieldType::String || t == FieldType::Memo) && c.options_.displayFormat.isEmpty() &&
                       ds_->fieldAt(c.fieldIndex_).def().displayFormat.isEmpty();
    if (!plain) return false;
    datasetRow = r;
    field = c.fieldIndex_;
    return true;
}

QString DatasetModel::filterText(int row, int col) const
{
    int r, field;
    // Plain text cells are searched in their raw text, skipping any display conversion; every
    // other cell is searched in its shown text.
    if (plainTextCell(row, col, r, field)) return ds_->rawTextAt(r, field);
    return cellText(row, col);
}

bool DatasetModel::rawFilterBytes(int row, int col, QByteArrayView& bytes) const
{
    int r, field;
    return plainTextCell(row, col, r, field) && ds_->rawBytesAt(r, field, bytes);
}

bool DatasetModel::heldFilterText(int row, int col, QStringView& text) const
{
    int r, field;
    if (!plainTextCell(row, col, r, field)) return false;
    const QVariant* v = ds_->heldValueAt(r, field);
    // Only a held QString gives a view. The view points at the dataset's held value, so it stays
    // valid only while that value is held unchanged.
    if (!v || v->typeId() != QMetaType::QString) return false;
    text = *static_cast<const QString*>(v->constData());
    return true;
}

int DatasetModel::numberFilterText(int row, int col, char* out) const
{
    const int r = dsRow(row);
    if (r < 0 || col < 0 || col >= int(columns_.size())) return -1;
    const GridColumn& c = *columns_[col];
    const FieldType t = c.fieldType();
    QByteArrayView bytes;
    // Only the column's own display format qualifies here, not the field's. Any other case returns
    // -1 and leaves the caller to use filterText.
    if (c.fieldIndex_ < 0 || c.options_.displayFormat.isEmpty() || (t != FieldType::Float && t != FieldType::Numeric) ||
        !ds_->rawBytesAt(r, c.fieldIndex_, bytes))
        return -1;
    // Empty raw bytes stand for null, which searches as zero-length text.
    if (bytes.isEmpty()) return 0;  // null
    return vx::data::formatDecimalText(bytes, c.options_.displayFormat, out);
}

QVariant DatasetModel::cellValue(int row, int col) const
{
    const int r = dsRow(row);
    if (r < 0 || col < 0 || col >= int(columns_.size()) || columns_[col]->fieldIndex_ < 0) return {};
    return ds_->valueAt(r, columns_[col]->fieldIndex_);
}

QString DatasetModel::indicator(int row) const
{
    const int r = dsRow(row);
    // Only the dataset's current row gets a marker; the glyph follows the dataset's state.
    if (r < 0 || r != ds_->recNo()) return {};
    switch (ds_->state()) {
        case DatasetState::Edit:
            return QStringLiteral("\u270E");
        case DatasetState::Insert:
            return QStringLiteral("*");
        default:
            return QStringLiteral("\u25B6");
    }
}

// A flat table: a valid parent has no children.
int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    // A row that maps to no dataset row, such as one being removed, returns no data for any role.
    if (!index.isValid() || dsRow(index.row()) < 0 || index.column() >= int(columns_.size())) return {};
    const GridColumn& c = *columns_[index.column()];
    const bool isBool = c.fieldType() == FieldType::Boolean;
    switch (role) {
        case Qt::DisplayRole:
            // Boolean cells show no text; their value is shown through CheckStateRole.
            return isBool ? QVariant() : QVariant(cellText(index.row(), index.column()));
        case Qt::EditRole:
            return cellValue(index.row(), index.column());
        case Qt::CheckStateRole:
            if (!isBool) return {};
            return cellValue(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(c.alignment());
        default:
            return {};
    }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int row = dsRow(index.row());
    if (!index.isValid() || row < 0 || !isColumnEditable(index.column())) return false;
    const GridColumn& c = *columns_[index.column()];
    const bool isBool = c.fieldType() == FieldType::Boolean;
    QVariant v;
    // A checkbox click arrives as a CheckState and is stored as a bool. Editor values pass through
    // unchanged, and any other role is refused.
    if (role == Qt::CheckStateRole && isBool)
        v = value.value<Qt::CheckState>() == Qt::Checked;
    else if (role == Qt::EditRole)
        v = value;
    else
        return false;
    try {
        // The dataset first moves to the edited row, which may post the row it leaves, then enters
        // edit mode, then takes the value. A failure at any of these steps goes to
        // handleCurrentException and returns false.
        if (ds_->recNo() != row) ds_->moveTo(row);
        if (!ds_->isEditing()) ds_->edit();
        ds_->fieldAt(c.fieldIndex_).setValue(v);
        return true;
    } catch (...) {
        handleCurrentException(this);
        return false;
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (isColumnEditable(index.column())) {
        // Boolean cells are toggled with a checkbox, not through a cell editor.
        if (columns_[index.column()]->fieldType() == FieldType::Boolean)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= int(columns_.size())) return {};
        if (role == Qt::DisplayRole) return columns_[section]->caption();
        return {};
    }
    // The vertical header shows the row marker in its text.
    if (role == Qt::DisplayRole) return indicator(section);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

// ---- dataset signals ----

void DatasetModel::resync()
{
    // Reads the row count and the current row again from scratch, discarding all incremental
    // state.
    beginResetModel();
    rows_ = ds_ && ds_->isActive() ? ds_->recordCount() : 0;
    markedRow_ = ds_ && ds_->isActive() ? ds_->recNo() : -1;
    endResetModel();
}

void DatasetModel::onReset() { resync(); }

void DatasetModel::onRowChanged(int row)
{
    if (row >= 0 && row < rows_ && !columns_.empty())
        emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

void DatasetModel::onRowInserted(int row)
{
    // Anything other than exactly one row added at a valid place falls back to a full reset.
    // Example: with 10 rows, an insert at 10 (appending) is accepted only if the dataset now holds
    // 11.
    if (row < 0 || row > rows_ || !ds_->isActive() || ds_->recordCount() != rows_ + 1) return resync();
    // The offset holds only while the "about to insert" signal runs; slots reached from it read
    // rows through dsRow. It is cleared before rows_ grows, because the model then already shows
    // the new row.
    pendingAt_ = row;
    pendingDelta_ = 1;
    beginInsertRows({}, row, row);
    pendingDelta_ = 0;
    ++rows_;
    // The marked row shifts down when the new row comes at or before it.
    if (markedRow_ >= row) ++markedRow_;
    endInsertRows();
}

void DatasetModel::onRowRemoved(int row)
{
    if (row < 0 || row >= rows_ || !ds_->isActive() || ds_->recordCount() != rows_ - 1) return resync();
    pendingAt_ = row;
    pendingDelta_ = -1;
    beginRemoveRows({}, row, row);
    pendingDelta_ = 0;
    --rows_;
    // When the marked row itself is removed, no row is marked until the next currentChanged.
    if (markedRow_ == row)
        markedRow_ = -1;
    else if (markedRow_ > row)
        --markedRow_;
    endRemoveRows();
}

void DatasetModel::onCurrentChanged(int row)
{
    const int old = markedRow_;
    markedRow_ = row;
    // Both the old and the new current row get their indicator repainted; if they are the same
    // row, it is repainted once.
    if (old >= 0 && old < rows_ && old != row) emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rows_) emit headerDataChanged(Qt::Vertical, row, row);
}

void DatasetModel::onStateChanged()
{
    if (!ds_) return;
    if (!ds_->isActive()) {
        if (rows_ != 0) resync();
        return;
    }
    // Entering or leaving edit or insert mode changes the current row's glyph, so its header is
    // refreshed through onCurrentChanged.
    onCurrentChanged(ds_->recNo());
}

void DatasetModel::onFieldChanged(int row, int field)
{
    if (row < 0 || row >= rows_) return;
    for (int i = 0; i < int(columns_.size()); ++i) {
        // A field shown in several columns updates each of those cells.
        if (columns_[i]->fieldIndex_ == field) emit dataChanged(index(row, i), index(row, i));
    }
}

}  // namespace vx::ui
