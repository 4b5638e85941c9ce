/*
 * Opens, closes, refreshes and moves through a Dataset whose rows come from a query on its
 * connection. doOpen runs the SQL with the current parameters, binds each field to an answer
 * column and builds a row list that indexes the answer. open, refresh and the moves then set the
 * current row, the bof/eof flags and the state. They report in a fixed order: signals, then detail
 * datasets, then the after-hooks. Every move first calls prepareMove, which applies
 * checkBrowseMode to this dataset and, recursively, to its active details.
 */
#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/core/error.h"
#include "platform/data/convert_p.h"
#include "platform/data/dataset_p.h"

namespace vx::data {

namespace {

const char* const kClosed = "Cannot perform this operation on a closed dataset";

}  // namespace

// ============================================================ Dataset: open / close / refresh

void Dataset::checkActive() const
{
    if (!isActive())
        throw vx::Error(kClosed);
}

void Dataset::checkEditing() const
{
    if (!isEditing())
        throw vx::Error(QStringLiteral("Setul de date nu este in modificare sau adaugare."));
}

void Dataset::checkWritable() const
{
    if (isReadOnly())
        throw vx::Error(QStringLiteral("Setul de date este doar pentru citire si nu se poate modifica."));
}

void Dataset::checkConnected() const
{
    if (!conn_)
        throw vx::Error(QString("Setul de date \"%1\" nu are o conexiune la baza de date.").arg(objectName()));
}

void Dataset::setState(DatasetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    if (signalsOn())
        emit stateChanged(s);
}

// When fetchNone_ is set, the query is wrapped so that the server returns its columns but no rows.
// Trailing semicolons are stripped first, since one inside the parentheses would break the
// statement. For example, "select a from t;;" becomes "select * from (\nselect a from t\n) q where
// false".
QString Dataset::executedSql() const
{
    if (!fetchNone_)
        return sql_;
    QString s = sql_;
    for (;;) {
        s = s.trimmed();
        if (!s.endsWith(';'))
            break;
        s.chop(1);
    }
    return "select * from (\n" + s + "\n) q where false";
}

void Dataset::bindFields(Storage& st)
{
    const Result& r = st.res;
    // With no declared fields, one field is made per answer column and marked as a default field,
    // so that close removes them again.
    if (fields_.empty()) {
        for (int c = 0; c < r.columnCount(); ++c) {
            FieldDef d;
            d.name = r.columnName(c);
            d.type = detail::typeForOid(r.columnType(c));
            fields_.push_back(std::make_unique<Field>(this, d, int(fields_.size())));
        }
        defaultFields_ = true;
    }
    st.col.assign(fields_.size(), -1);
    st.oid.assign(fields_.size(), 0);
    for (size_t f = 0; f < fields_.size(); ++f) {
        const FieldDef& d = fields_[f]->def();
        // A field is matched by its column name, or by its own name when it has none. An answer
        // without that column raises before the storage is installed.
        const int c = r.columnIndex(d.column.isEmpty() ? d.name : d.column);
        if (c < 0)
            raiseFieldNotFound(d.name);
        st.col[f] = c;
        st.oid[f] = r.columnType(c);
    }
}

void Dataset::doOpen()
{
    checkConnected();
    applyMasterParams();
    auto st = std::make_unique<Storage>();
    // The answer is built in a local Storage and moved into st_ only after the query and binding
    // succeed.
    st->res = conn_->exec(executedSql(), params_, openAccess_);
    bindFields(*st);
    const int n = st->res.rowCount();
    st->rows.resize(n);
    // Each row starts with no own values and reads row i of the answer, in the server's order.
    for (int i = 0; i < n; ++i)
        st->rows[i].src = i;
    st_ = std::move(st);
}

void Dataset::open()
{
    if (isActive())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    try {
        doOpen();
    } catch (...) {
        // Drops any storage left by a failure, then rethrows to the caller.
        st_.reset();
        throw;
    }
    modified_ = false;
    // The current row is 0 when there are rows and -1 when there are none. bof is always set, and
    // eof is set only for an empty answer.
    cur_ = recordCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = recordCount() == 0;
    state_ = DatasetState::Browse;
    if (signalsOn()) {
        emit reset();
        emit stateChanged(state_);
        emit currentChanged(cur_);
    }
    notifyDetails();
    if (afterOpen)
        afterOpen(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::close()
{
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this);
    // A pending edit is abandoned, as closing a window abandons it.
    st_.reset();
    state_ = DatasetState::Inactive;
    modified_ = false;
    cur_ = -1;
    bof_ = eof_ = true;
    // Forces ensureTableColumns to read the table's columns and key uniqueness again on the next
    // write.
    tableColumnsKnown_ = false;
    if (defaultFields_) {
        fields_.clear();
        defaultFields_ = false;
    }
    if (signalsOn()) {
        emit reset();
        emit stateChanged(state_);
        emit currentChanged(cur_);
    }
    notifyDetails();
    if (afterClose)
        afterClose(*this);
}

void Dataset::openOrRefresh()
{
    if (isActive())
        refresh();
    else
        open();
}

void Dataset::refresh()
{
    checkActive();
    prepareMove();
    // A memory dataset is not queried again. It only resets its views and runs afterRefresh.
    if (isMemory()) {
        if (signalsOn())
            emit reset();
        if (afterRefresh)
            afterRefresh(*this);
        return;
    }
    const int oldPos = cur_;
    QVariantList oldKey;
    // The key values of the current row are taken before the storage is replaced, so the same row
    // can be found in the new answer.
    if (oldPos >= 0 && !keyFields_.isEmpty()) {
        for (const QString& k : keyFields_)
            oldKey << valueAt(oldPos, fieldByName(k).index());
    }
    // The old rows are kept aside and restored if the query fails, which leaves the previous rows
    // and position in place.
    std::unique_ptr<Storage> old = std::move(st_);
    try {
        doOpen();
    } catch (...) {
        st_ = std::move(old);
        throw;
    }
    const int n = recordCount();
    int pos = oldKey.isEmpty() ? -1 : findRow(keyFields_, oldKey);
    const bool sameRow = pos >= 0;
    // Without a key match, the old position is clamped to the new count. Old row 7 with 5 new rows
    // gives 4; with 0 rows it gives -1.
    if (pos < 0)
        pos = n == 0 ? -1 : std::clamp(oldPos, 0, n - 1);
    cur_ = pos;
    bof_ = eof_ = n == 0;
    if (signalsOn()) {
        emit reset();
        emit currentChanged(cur_);
    }
    notifyDetails();
    if (afterRefresh)
        afterRefresh(*this);
    // afterScroll fires only when the row may differ. With no key, old row 3 and 10 rows, pos
    // stays 3 and nothing fires. With a key that is no longer found, it fires even at the same
    // position.
    const bool moved = !sameRow && !(oldPos < 0 && pos < 0) && (!oldKey.isEmpty() || pos != oldPos);
    if (moved && afterScroll)
        afterScroll(*this);
}

// ============================================================ Dataset: navigation

void Dataset::prepareMove()
{
    checkBrowseMode();
    for (Dataset* d : std::vector<Dataset*>(details_))
        if (d->isActive())
            d->prepareMove();
}

void Dataset::notifyMove(int oldRow)
{
    Q_UNUSED(oldRow);
    if (signalsOn())
        emit currentChanged(cur_);
    notifyDetails();
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::first()
{
    checkActive();
    prepareMove();
    if (beforeScroll)
        beforeScroll(*this);
    const int old = cur_;
    cur_ = recordCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = recordCount() == 0;
    notifyMove(old);
}

void Dataset::last()
{
    checkActive();
    prepareMove();
    if (beforeScroll)
        beforeScroll(*this);
    const int old = cur_;
    // On an empty dataset this sets cur_ to -1, and bof and eof are both true.
    cur_ = recordCount() - 1;
    eof_ = true;
    bof_ = recordCount() == 0;
    notifyMove(old);
}

void Dataset::next()
{
    checkActive();
    prepareMove();
    // At the last row only eof is set: no hooks, signals or detail updates run.
    if (cur_ + 1 >= recordCount()) {
        eof_ = true;
        return;
    }
    if (beforeScroll)
        beforeScroll(*this);
    const int old = cur_++;
    bof_ = eof_ = false;
    notifyMove(old);
}

void Dataset::prior()
{
    checkActive();
    prepareMove();
    // At the first row, or with no row, only bof is set.
    if (cur_ <= 0) {
        bof_ = true;
        return;
    }
    if (beforeScroll)
        beforeScroll(*this);
    const int old = cur_--;
    bof_ = eof_ = false;
    notifyMove(old);
}

void Dataset::moveTo(int row)
{
    checkActive();
    if (row == cur_)
        return;
    // Leaving an untouched new row cancels it; the rows after it move up.
    const int dropped = state_ == DatasetState::Insert ? st_->editRow : -1;
    const int countBefore = recordCount();
    prepareMove();
    // Example: inserting at row 2 of 10 and moving to 5. The new row is dropped, leaving 9 rows,
    // so the target becomes 4.
    if (dropped >= 0 && recordCount() < countBefore && row > dropped)
        --row;
    const int n = recordCount();
    if (n == 0)
        return;
    // Out-of-range targets are pinned: -3 goes to row 0, and 50 goes to row n-1.
    row = std::clamp(row, 0, n - 1);
    if (row == cur_)
        return;
    if (beforeScroll)
        beforeScroll(*this);
    const int old = cur_;
    cur_ = row;
    bof_ = eof_ = false;
    notifyMove(old);
}

int Dataset::findRow(const QStringList& fields, const QVariantList& values) const
{
    if (fields.size() != values.size())
        throw vx::Error(QStringLiteral("Cautarea cere cate o valoare pentru fiecare camp."));
    std::vector<int> idx;
    QVariantList want;
    for (int i = 0; i < fields.size(); ++i) {
        const int f = fieldIndex(fields[i]);
        if (f < 0)
            raiseFieldNotFound(fields[i]);
        idx.push_back(f);
        // Each wanted value is first converted to its field's type, so that a text "5" can match
        // an integer field.
        want << convertTo(fields_[f]->type(), values[i]);
    }
    const int n = recordCount();
    // Returns the first row whose every field equals its value by detail::sameValue, or -1 when no
    // row matches.
    for (int r = 0; r < n; ++r) {
        bool all = true;
        for (size_t i = 0; i < idx.size() && all; ++i)
            all = detail::sameValue(valueAt(r, idx[i]), want[int(i)]);
        if (all)
            return r;
    }
    return -1;
}

bool Dataset::locate(const QStringList& fields, const QVariantList& values)
{
    checkActive();
    prepareMove();
    const int r = findRow(fields, values);
    if (r < 0)
        return false;
    // When the found row is already current, no scroll hooks or signals run, but the call still
    // returns true.
    if (r != cur_) {
        if (beforeScroll)
            beforeScroll(*this);
        const int old = cur_;
        cur_ = r;
        bof_ = eof_ = false;
        notifyMove(old);
    }
    return true;
}

}  // namespace vx::data
