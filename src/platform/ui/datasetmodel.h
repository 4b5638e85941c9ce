#pragma once
// A table model over a dataset: it reads the dataset's rows where they are
// (no copy) and follows its signals. Columns are chosen fields of the
// dataset, each with its caption, display format and alignment.
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

#include "platform/data/dataset.h"

namespace vx::ui {

class DatasetModel;

struct ColumnOptions {
    QString displayFormat = {};    // overrides the field's display format
    Qt::Alignment alignment = {};  // default: numbers right, Booleans centred, others left
    bool readOnly = false;
    bool visible = true;
};

// One column of a grid: a field of the dataset shown under a caption.
class GridColumn {
public:
    const QString& fieldName() const { return fieldName_; }
    int fieldIndex() const { return fieldIndex_; }  // -1 until a dataset is set
    QString caption() const;                        // the field's caption when none was given
    int width() const { return width_; }            // 0: sized to the content
    const ColumnOptions& options() const { return options_; }
    vx::data::FieldType fieldType() const;
    Qt::Alignment alignment() const;

    GridColumn& setCaption(const QString& caption);
    GridColumn& setWidth(int width);
    GridColumn& setDisplayFormat(const QString& format);
    GridColumn& setAlignment(Qt::Alignment alignment);
    GridColumn& setReadOnly(bool readOnly);
    GridColumn& setVisible(bool visible);

private:
    friend class DatasetModel;
    GridColumn(DatasetModel* model, QString fieldName, QString caption, int width, ColumnOptions options);
    void changed();

    DatasetModel* model_;
    QString fieldName_;
    QString caption_;
    int width_;
    ColumnOptions options_;
    int fieldIndex_ = -1;
};

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);
    ~DatasetModel() override;

    // Without declared columns the model shows every visible field.
    void setDataset(vx::data::Dataset* ds);
    vx::data::Dataset* dataset() const { return ds_; }

    // Throws "Field '<name>' not found" when the dataset lacks the field.
    GridColumn& addColumn(const QString& fieldName, const QString& caption = {}, int width = 0,
                          const ColumnOptions& options = {});
    void clearColumns();
    GridColumn& column(int col) { return *columns_[col]; }
    const GridColumn& column(int col) const { return *columns_[col]; }
    int columnIndex(const QString& fieldName) const;  // -1 when not shown; case-insensitive

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    bool isColumnEditable(int col) const;

    // Raw access for the grid's filter and footers (model rows, which are the
    // dataset's rows outside change notifications).
    QString cellText(int row, int col) const;
    QVariant cellValue(int row, int col) const;
    // The text a filter searches: the shown text (plain text fields are read
    // without conversion).
    QString filterText(int row, int col) const;
    // The filter text as the server's UTF-8 bytes when it is the raw text of
    // an unedited row read from the server; false otherwise (filterText).
    bool rawFilterBytes(int row, int col, QByteArrayView& bytes) const;
    // The same as the text a row holds in memory (a memory table's row, an
    // edited one), without a copy; false otherwise.
    bool heldFilterText(int row, int col, QStringView& text) const;
    // The filter text of a number shown with a display format, in a row read
    // from the server and not edited, written straight from the server's
    // text into out (room for 96 characters): its length; -1 otherwise
    // (filterText then).
    int numberFilterText(int row, int col, char* out) const;

    // The row marker of the row indicator for a dataset row: "▶" current,
    // "✎" current in edit, "*" current in insert, empty otherwise.
    QString indicator(int row) const;

    // True while an insertion or removal is being announced: views move
    // their current row then on their own, which is no move of the user.
    bool isChanging() const { return pendingDelta_ != 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A column's appearance changed (width, visibility, caption).
    void columnChanged(int col);

private:
    friend class GridColumn;
    void columnChangedFrom(const GridColumn* c);
    void resolveColumns();
    void autoColumns();
    int dsRow(int row) const;  // dataset row of a model row, -1 when none
    bool plainTextCell(int row, int col, int& datasetRow, int& field) const;
    void resync();

    void onReset();
    void onRowChanged(int row);
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onCurrentChanged(int row);
    void onStateChanged();
    void onFieldChanged(int row, int field);

    QPointer<vx::data::Dataset> ds_;
    std::vector<std::unique_ptr<GridColumn>> columns_;
    bool autoColumns_ = false;
    bool readOnly_ = false;
    int rows_ = 0;
    int markedRow_ = -1;
    int pendingAt_ = -1;  // row being inserted (+1) or removed (-1) while its "about to" signal runs
    int pendingDelta_ = 0;
};

}  // namespace vx::ui
