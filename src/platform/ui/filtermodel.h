#pragma once
// The rows a grid shows: every row of its DatasetModel, or under a filter the
// rows whose column texts contain the filter texts (case-insensitive, one
// text per column, all columns must match).
//
// Filtering runs over case-folded column texts cached once per data reset and
// kept up to date row by row, so a keystroke costs one pass of string
// searches; a keystroke that only narrows the filter searches the rows still
// shown. Reading a column's texts and a pass over every row are shared out
// among the processor's cores, and are over before the call returns. Rows
// added while a filter is active stay visible until the filter changes again,
// so that a new row is never hidden from the user entering it.
#include <vector>

#include <QAbstractProxyModel>
#include <QStringList>

#include "platform/ui/datasetmodel.h"

namespace vx::ui {

class FilterModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit FilterModel(QObject* parent = nullptr);

    // The source must be a DatasetModel.
    void setSourceModel(QAbstractItemModel* source) override;
    DatasetModel* datasetModel() const { return src_; }

    void setFilterText(int column, const QString& text);
    QString filterText(int column) const;
    void clearFilter();
    bool isFiltered() const { return filtered_; }
    // True while the shown rows change for a new filter text alone: the
    // rows, and their values, are as they were when the shown rows were last
    // computed (a value changed meanwhile, in a hidden row too, makes it false).
    bool isRefiltering() const { return refiltering_; }

    // Dataset row of a shown row (-1 when out of range), shown row of a
    // dataset row (-1 when filtered out).
    int sourceRow(int row) const;
    int proxyRow(int sourceRow) const;

    // Builds a column's text cache ahead of the first keystroke.
    void warmUp(int column);

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& idx) const override;

signals:
    // The shown rows are about to be recomputed for a new filter text (the
    // rows and their values are still as they were).
    void aboutToApply();
    // The shown rows were recomputed for a new filter text.
    void filterApplied();

private:
    void applyFilter();
    void ensureCache(int column);
    void dropCaches();
    int sourceRows() const;
    QString folded(int row, int column) const;
    bool matches(int row) const;
    std::vector<int> matchingRows();
    std::pair<int, int> proxyRange(int first, int last) const;  // shown rows among source rows [first, last]

    void onAboutToReset();
    void onReset();
    void onRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void onHeaderDataChanged(Qt::Orientation orientation, int first, int last);
    void onColumnsChanged();
    void onColumnsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void onColumnsInserted(const QModelIndex& parent, int first, int last);

    // A column's case-folded texts, one after the other in one string: built
    // without an allocation per row, and searched in one stretch of memory.
    class Texts {
    public:
        int size() const { return int(ends_.size()); }
        qsizetype charCount() const { return chars_.size(); }
        QStringView operator[](int row) const;
        void clear();
        void reserve(int rows, qsizetype chars);
        void append(QStringView text);
        void appendUtf8(QByteArrayView utf8);  // case-folded on the way
        void appendFolded(QStringView text);   // the same
        void appendAll(const Texts& other);
        void insert(int row, const std::vector<QString>& texts);
        void erase(int first, int last);
        void set(int row, QStringView text);

    private:
        qsizetype start(int row) const { return row > 0 ? ends_[row - 1] : 0; }
        QString chars_;
        std::vector<qsizetype> ends_;  // where each row's text ends in chars_
    };

    void buildTexts(Texts& texts, int column, int first, int end) const;  // rows [first, end)

    DatasetModel* src_ = nullptr;
    QStringList rawNeedles_;      // as typed, per column
    QStringList needles_;         // case-folded, per column
    QStringList appliedNeedles_;  // the needles rows_ was computed for
    std::vector<Texts> cache_;    // [column][source row], empty until built
    std::vector<bool> cached_;
    std::vector<int> rows_;  // shown source rows, ascending, while filtered
    bool filtered_ = false;
    bool stale_ = false;     // rows changed since rows_ was computed
    int count_ = 0;          // source rows while not filtered
    bool removing_ = false;  // a removal of shown rows was announced
    bool refiltering_ = false;
    bool valuesChanged_ = false;  // since the shown rows were last computed
};

}  // namespace vx::ui
