#pragma once
// A detail level of a grid: under each master row, the rows of a detail
// dataset whose key fields equal the master row's key fields. The matching is
// done in memory over the detail dataset as it was read, so one query of every
// detail row serves all master rows.
//
// The level's columns are declared like a grid's (captions, formats); the
// rows of one master row come in the detail dataset's order.
#include <vector>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "platform/data/dataset.h"
#include "platform/ui/datasetmodel.h"

namespace vx::ui {

class DetailLevel : public QObject {
    Q_OBJECT
public:
    // Throws "Field '<name>' not found" (at the first match) when a key field is missing;
    // the two key lists must have the same length.
    DetailLevel(vx::data::Dataset* detail, const QStringList& masterKeys, const QStringList& detailKeys,
                QObject* parent = nullptr);

    vx::data::Dataset* dataset() const { return detail_; }
    const QStringList& masterKeys() const { return masterKeys_; }
    const QStringList& detailKeys() const { return detailKeys_; }

    // Columns of the nested view.
    GridColumn& addColumn(const QString& fieldName, const QString& caption = {}, int width = 0,
                          const ColumnOptions& options = {});
    DatasetModel* columns() const { return columns_; }
    int columnCount() const { return columns_->columnCount(); }

    // Style of the nested view (a name of applyGridStyle) and of its titles.
    void setStyle(const QString& style, const QString& headerStyle = {});
    const QString& style() const { return style_; }
    const QString& headerStyle() const { return headerStyle_; }

    // The detail dataset's rows that belong to a master row ([] when either dataset is closed).
    std::vector<int> rowsFor(const vx::data::Dataset& master, int masterRow) const;

    // The key of a master row as one text (equal keys, equal texts).
    QString masterKey(const vx::data::Dataset& master, int masterRow) const;

signals:
    // The detail rows changed (read again, row added, removed or changed).
    void rowsChanged();

private:
    static QString keyText(const vx::data::Dataset& ds, int row, const std::vector<int>& fields);
    std::vector<int> fieldIndexes(const vx::data::Dataset& ds, const QStringList& names) const;
    void invalidate();

    QPointer<vx::data::Dataset> detail_;
    QStringList masterKeys_, detailKeys_;
    DatasetModel* columns_;
    QString style_, headerStyle_;
    mutable bool indexed_ = false;
    mutable QHash<QString, std::vector<int>> index_;
};

}  // namespace vx::ui
