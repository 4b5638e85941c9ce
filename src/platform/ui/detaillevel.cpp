/*
 * Matches detail rows to a master row by turning each row's key fields into one text and looking
 * it up in a hash from key text to detail row numbers. The hash is built lazily by the first
 * rowsFor() after construction or after a reset, insert, remove or change of the detail dataset,
 * each of which drops it through invalidate() and emits rowsChanged(). Column declarations go to a
 * DatasetModel over the detail dataset, and the two style texts are only stored for callers to
 * read.
 */
#include "platform/ui/detaillevel.h"

#include "platform/core/error.h"

namespace vx::ui {

using vx::data::Dataset;

DetailLevel::DetailLevel(Dataset* detail, const QStringList& masterKeys, const QStringList& detailKeys,
                         QObject* parent)
    : QObject(parent), detail_(detail), masterKeys_(masterKeys), detailKeys_(detailKeys),
      columns_(new DatasetModel(this))
{
    // Master and detail key fields pair up by position, so the lists must match in length and hold
    // at least one field.
    if (masterKeys_.size() != detailKeys_.size() || masterKeys_.isEmpty())
        throw vx::Error(QStringLiteral("A detail level needs as many master key fields as detail key fields"));
    columns_->setDataset(detail);
    if (detail_) {
        // Any change may shift row numbers, so the whole index is dropped rather than patched.
        connect(detail_, &Dataset::reset, this, &DetailLevel::invalidate);
        connect(detail_, &Dataset::rowInserted, this, &DetailLevel::invalidate);
        connect(detail_, &Dataset::rowRemoved, this, &DetailLevel::invalidate);
        connect(detail_, &Dataset::rowChanged, this, &DetailLevel::invalidate);
    }
}

GridColumn& DetailLevel::addColumn(const QString& fieldName, const QString& caption, int width,
                                   const ColumnOptions& options)
{
    return columns_->addColumn(fieldName, caption, width, options);
}

void DetailLevel::setStyle(const QString& style, const QString& headerStyle)
{
    style_ = style;
    headerStyle_ = headerStyle;
}

void DetailLevel::invalidate()
{
    indexed_ = false;
    index_.clear();
    emit rowsChanged();
}

std::vector<int> DetailLevel::fieldIndexes(const Dataset& ds, const QStringList& names) const
{
    std::vector<int> out;
    out.reserve(names.size());
    // fieldByName() throws for a missing name, which surfaces at the first match, not at
    // construction.
    for (const QString& n : names) out.push_back(ds.fieldByName(n).index());
    return out;
}

QString DetailLevel::keyText(const Dataset& ds, int row, const std::vector<int>& fields)
{
    // Values of the same meaning compare equal across the two datasets
    // whatever their declared types (a date and a date-time at midnight, an
    // integer and a large integer).
    QString key;
    for (int f : fields) {
        const QVariant v = ds.valueAt(row, f);
        QString part;
        // A null becomes \x01 so it matches only another null, not an empty string, and each part
        // ends with a 0x1f separator so the keys ("ab","c") and ("a","bc") stay different.
        if (!v.isValid() || v.isNull())
            part = QStringLiteral("\x01");
        else if (v.userType() == QMetaType::QDate)
            part = v.toDate().toString(Qt::ISODate);
        else if (v.userType() == qMetaTypeId<vx::data::Timestamp>())
            part = v.value<vx::data::Timestamp>().toString();
        else
            part = v.toString();
        key += part;
        key += QChar(0x1f);
    }
    return key;
}

QString DetailLevel::masterKey(const Dataset& master, int masterRow) const
{
    // A closed master or an out-of-range row gives an empty key; since every detail key text holds
    // at least one separator, that key matches no rows.
    if (!master.isActive() || masterRow < 0 || masterRow >= master.recordCount()) return {};
    return keyText(master, masterRow, fieldIndexes(master, masterKeys_));
}

std::vector<int> DetailLevel::rowsFor(const Dataset& master, int masterRow) const
{
    if (!detail_ || !detail_->isActive() || !master.isActive()) return {};
    if (!indexed_) {
        index_.clear();
        const std::vector<int> fields = fieldIndexes(*detail_, detailKeys_);
        const int n = detail_->recordCount();
        // Rows are appended in ascending order, so each list keeps the detail dataset's order.
        for (int r = 0; r < n; ++r) index_[keyText(*detail_, r, fields)].push_back(r);
        indexed_ = true;
    }
    auto it = index_.constFind(masterKey(master, masterRow));
    // A key with no detail rows gives an empty vector.
    return it == index_.constEnd() ? std::vector<int>{} : *it;
}

}  // namespace vx::ui
