/*
 * Keeps the grid's sum settings in sums_, one entry per field, and produces the footer totals over
 * the filtered rows, the group footer texts and the column widths that keep those numbers
 * readable. Any change calls markSumsDirty, which sets a flag and queues a single deferred
 * showSums. showSums recomputes through computeSums only while the flag is set, writes each footer
 * label and then widens columns with fitSumColumns. Group sums are not computed here:
 * syncGroupSums hands the wanted fields and formats to order_, which returns each group's value
 * and text. numberExtremes caches, per field, the rows holding the largest and the smallest value.
 */
#include "platform/ui/datagrid.h"

// The grid's footer sums and the sums of its group footers.

#include <algorithm>
#include <optional>

#include <QLabel>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include "platform/ui/columnstrip.h"
#include "platform/ui/filtermodel.h"
#include "platform/ui/sortgroupmodel.h"

namespace vx::ui {

using vx::data::FieldType;

DataGrid::Sum& DataGrid::sumFor(const QString& fieldName)
{
    // Field names match without regard to case; a new entry starts with neither a footer nor a
    // group sum.
    for (Sum& s : sums_) {
        if (s.field.compare(fieldName, Qt::CaseInsensitive) == 0) return s;
    }
    // Called only for its throw, so an unknown field adds no entry. With no dataset, any name is
    // accepted.
    if (ds_) ds_->fieldByName(fieldName);  // throws when absent
    sums_.push_back(Sum{fieldName, {}, false, false});
    return sums_.back();
}

void DataGrid::setFooterSum(const QString& fieldName, const QString& format)
{
    Sum& s = sumFor(fieldName);
    s.footer = true;
    s.format = format;
    // The footer strip shows from the first footer sum on.
    footer_->show();
    markSumsDirty();
}

void DataGrid::setGroupSum(const QString& fieldName, const QString& format)
{
    Sum& s = sumFor(fieldName);
    s.group = true;
    // A footer sum's format wins: the group format replaces the format only when it is empty or no
    // footer sum set it.
    if (s.format.isEmpty() || !s.footer) s.format = format;
    syncGroupSums();
}

void DataGrid::syncGroupSums()
{
    std::vector<GroupSumColumn> wanted;
    for (const Sum& s : sums_) {
        // Fields not in the dataset, and all of them when there is no dataset, are left out, so
        // order_ gets only valid field indexes, possibly none.
        const vx::data::Field* f = s.group && ds_ ? ds_->findField(s.field) : nullptr;
        if (f) wanted.push_back({f->index(), s.format});
    }
    order_->setGroupSums(wanted);
}

void DataGrid::markSumsDirty()
{
    sumsDirty_ = true;
    // Number columns follow their values as the sums do.
    bool numbers = false;
    // Stops at the first number column.
    for (int c = 0; c < model_->columnCount() && !numbers; ++c)
        numbers = vx::data::isNumber(model_->column(c).fieldType());
    // Nothing is queued when there are no sums and no number columns to fit. A call made while a
    // display is already queued only marks the sums dirty, so a burst of changes gives one
    // showSums.
    if ((sums_.empty() && !numbers) || sumsDisplayQueued_) return;
    sumsDisplayQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before showSums, so a change made during it queues a fresh display.
        sumsDisplayQueued_ = false;
        showSums();
    });
}

void DataGrid::computeSums() const
{
    // The fields it writes change inside a const method; the scan runs only once after each
    // markSumsDirty.
    if (!sumsDirty_) return;
    sumsDirty_ = false;
    const int n = int(sums_.size());
    // Sized even when nothing is summed, so footerText can index them by the sum's position in
    // sums_.
    footerValues_.assign(n, 0.0);
    footerAny_.assign(n, false);
    if (!ds_ || !ds_->isActive() || sums_.empty()) return;
    std::vector<int> fields(n, -1);
    for (int i = 0; i < n; ++i) {
        if (const vx::data::Field* f = ds_->findField(sums_[i].field)) fields[i] = f->index();
    }
    // Only the rows the filter shows are summed, read by their dataset row.
    const int rows = filter_->rowCount();
    QVariant read;
    for (int p = 0; p < rows; ++p) {
        const int r = filter_->sourceRow(p);
        for (int i = 0; i < n; ++i) {
            if (fields[i] < 0) continue;
            const QVariant& v = ds_->valueAt(r, fields[i], read);
            // Null values are skipped. A field whose values are all null keeps any false, and
            // formatSum then gives an empty text instead of 0.
            if (!v.isValid() || v.isNull()) continue;
            footerValues_[i] += v.toDouble();
            footerAny_[i] = true;
        }
    }
}

QString DataGrid::formatSum(const Sum& s, double value, bool any) const
{
    if (!any) return {};
    // Every sum is formatted as Float, whatever the field's own type.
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

int DataGrid::currentGroup() const
{
    if (!ds_ || !ds_->isActive()) return -1;
    return order_->innermostGroup(ds_->recNo());
}

QString DataGrid::groupFooterText(const QString& fieldName) const
{
    // The group is the innermost one holding the dataset's current row, so the text changes as the
    // current row moves.
    const int g = currentGroup();
    const vx::data::Field* f = ds_ ? ds_->findField(fieldName) : nullptr;
    if (g < 0 || !f) return {};
    for (const Sum& s : sums_) {
        if (s.group && s.field.compare(fieldName, Qt::CaseInsensitive) == 0) return order_->groupSumText(g, f->index());
    }
    return {};
}

QString DataGrid::groupCaption() const
{
    const int g = currentGroup();
    if (g < 0) return {};
    // groupLevel indexes groupColumns; that entry's model column gives the caption, for example
    // "Caption: value".
    const int col = order_->groupColumns()[order_->groupLevel(g)].column;
    return model_->column(col).caption() + QStringLiteral(": ") + order_->groupValue(g);
}

void DataGrid::showSums()
{
    computeSums();
    const int cols = model_->columnCount();
    for (int c = 0; c < cols; ++c) {
        if (auto* l = qobject_cast<QLabel*>(footer_->cell(c))) l->setText(footerText(model_->column(c).fieldName()));
    }
    fitSumColumns();
}

std::pair<int, int> DataGrid::numberExtremes(int field)
{
    if (extremesDirty_) {
        extremesDirty_ = false;
        numberExtremes_.clear();
    }
    // -2 marks a field not yet scanned and -1 a field with no non-null value. Example: values 5,
    // null and -7 in rows 0 to 2 give {0, 2}.
    if (field >= int(numberExtremes_.size())) numberExtremes_.resize(field + 1, {-2, -2});
    std::pair<int, int>& found = numberExtremes_[field];
    if (found.first != -2) return found;
    found = {-1, -1};
    double high = 0, low = 0;
    QVariant read;
    // Scans every dataset record, the filtered-out ones too.
    for (int r = 0, rows = ds_->recordCount(); r < rows; ++r) {
        const QVariant& value = ds_->valueAt(r, field, read);
        if (!value.isValid() || value.isNull()) continue;
        const double d = value.toDouble();
        // Strict comparisons keep the first row among equal values.
        if (found.first < 0 || d > high) found.first = r, high = d;
        if (found.second < 0 || d < low) found.second = r, low = d;
    }
    return found;
}

// A number or a sum is never cut: a column sized by its data cells or by the
// form widens to its widest value shown, to its footer's sum and to its
// widest group sum, both drawn in bold. A column the user sized keeps the
// user's width.
void DataGrid::fitSumColumns()
{
    // applyingWidths_ is true while the widths below are set and goes back to its old value on
    // every exit.
    QScopedValueRollback guard(applyingWidths_, true);
    QTableView* v = view();
    const int cols = model_->columnCount();
    // Grows the list with false for new columns and never shrinks it.
    userSized_.resize(cols, false);
    QFont bold = v->font();
    bold.setBold(true);
    const QFontMetrics cellFont(bold);
    // The focus frame margin plus one on each side, plus 2: a margin of 2 gives 2 * (2 + 1) + 2 =
    // 8 pixels.
    const int cellMargins = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1) + 2;
    const bool grouped = !order_->groupColumns().empty();
    for (int c = 0; c < cols; ++c) {
        if (v->isColumnHidden(c) || userSized_[c]) continue;
        int need = 0;
        if (auto* l = qobject_cast<QLabel*>(footer_->cell(c)); l && !l->text().isEmpty()) {
            QFont f = l->font();
            f.setBold(true);
            const QMargins m = l->contentsMargins();
            // The label's text in bold plus its content margins plus 2.
            need = QFontMetrics(f).horizontalAdvance(l->text()) + m.left() + m.right() + 2;
        }
        // The widest number is the largest or the most negative one: its text
        // as the cell shows it. Only those two rows are formatted.
        const int field = model_->column(c).fieldIndex();
        if (field >= 0 && ds_ && ds_->isActive() && vx::data::isNumber(model_->column(c).fieldType())) {
            const auto [largest, smallest] = numberExtremes(field);
            const QString& format = model_->column(c).options().displayFormat;
            // Data cells are measured in the view's normal font; without a displayFormat the
            // dataset's own display text is used.
            for (int r : {largest, smallest})
                if (r >= 0)
                    need =
                        std::max(need, v->fontMetrics().horizontalAdvance(
                                           format.isEmpty() ? ds_->displayTextAt(r, field)
                                                            : vx::data::formatValue(model_->column(c).fieldType(),
                                                                                    ds_->valueAt(r, field), format)) +
                                           cellMargins);
        }
        // The widest group sum is that of the largest or of the most negative value.
        if (grouped && order_->showsGroupSum(c)) {
            int largest = -1, smallest = -1;
            for (int g = 0; g < order_->groupCount(); ++g) {
                const std::optional<double> sum = order_->groupSum(g, field);
                if (!sum) continue;
                // Groups without a sum for the field are skipped; each comparison fetches the
                // current best group's sum again.
                if (largest < 0 || *sum > *order_->groupSum(largest, field)) largest = g;
                if (smallest < 0 || *sum < *order_->groupSum(smallest, field)) smallest = g;
            }
            for (int g : {largest, smallest})
                if (g >= 0)
                    need = std::max(need, cellFont.horizontalAdvance(order_->groupSumText(g, field)) + cellMargins);
        }
        // Widths only grow: a column that is already wide enough keeps its width.
        if (need > v->columnWidth(c)) v->setColumnWidth(c, need);
    }
}

}  // namespace vx::ui
