/*
 * Runs the editing cycle of a Dataset's rows. edit copies the current row into st_->buf, and
 * insert and append add an empty row and an empty buffer for it. post checks required fields,
 * calls doPost and moves the buffer into the row. cancel drops the buffer, and for an insert it
 * also drops the added row. deleteRecord removes the current row. When editing ends, the buffer,
 * orig, assigned, editRow, modified_ and state_ are cleared together. Hooks run around each step,
 * and signals go out only while signalsOn() holds.
 */
#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/core/error.h"
#include "platform/data/dataset_p.h"

namespace vx::data {

namespace {

// Invalid or null values are empty for any field, but an empty text counts only for String and
// Memo fields, so a zero number or false boolean passes the required check in post.
bool isEmptyValue(const Field& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return (f.type() == FieldType::String || f.type() == FieldType::Memo) && v.toString().isEmpty();
}

}  // namespace

// ============================================================ Dataset: editing

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    checkWritable();
    // With no rows there is nothing to copy, so edit becomes append and leaves the dataset in
    // Insert state.
    if (recordCount() == 0) {
        append();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    // buf holds the values being edited, orig keeps them as loaded, and assigned marks which
    // fields were set; all three are sized to the field count.
    st_->buf = rowValues(cur_);
    st_->orig = st_->buf;
    st_->assigned.assign(fields_.size(), 0);
    st_->editRow = cur_;
    modified_ = false;
    setState(DatasetState::Edit);
    if (afterEdit)
        afterEdit(*this);
}

void Dataset::insert() { startNewRow(NewRowAt::Cursor); }
void Dataset::append() { startNewRow(NewRowAt::End); }

void Dataset::startNewRow(NewRowAt at)
{
    checkActive();
    checkWritable();
    prepareMove();
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    const int n = recordCount();
    // Insert puts the new row at the cursor and pushes the current row down, or at 0 when cur_ is
    // -1. Example: with 5 rows and cur_ 2, insert uses pos 2 and append uses pos 5.
    const int pos = at == NewRowAt::End ? n : std::max(cur_, 0);
    // Kept so a failing default or a later cancel can put the cursor back where it was.
    st_->rowBeforeInsert = cur_;
    st_->rows.insert(st_->rows.begin() + pos, Row{});
    st_->buf.assign(fields_.size(), QVariant());
    st_->orig = st_->buf;
    st_->assigned.assign(fields_.size(), 0);
    st_->editRow = pos;
    cur_ = pos;
    bof_ = eof_ = false;
    modified_ = false;
    state_ = DatasetState::Insert;
    if (signalsOn()) {
        emit rowInserted(pos);
        emit stateChanged(state_);
        emit currentChanged(pos);
    }
    try {
        // Detail fields linked to the master take the master's current values with OnChange::Skip,
        // so field handlers do not run. Links with an empty or unknown detail field are passed
        // over.
        if (master_ && master_->isActive() && master_->recNo() >= 0)
            for (const MasterLink& l : links_)
                if (!l.detailField.isEmpty())
                    if (const int f = fieldIndex(l.detailField); f >= 0)
                        assignField(f, master_->fieldByName(l.masterField).value(), OnChange::Skip);
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        // the new row is not started
        st_->rows.erase(st_->rows.begin() + pos);
        st_->editRow = -1;
        // min with recordCount() - 1 gives -1 when no rows remain. Example: 3 rows and
        // rowBeforeInsert 2 give cur_ 2 after the erase.
        cur_ = std::min(st_->rowBeforeInsert, recordCount() - 1);
        bof_ = eof_ = recordCount() == 0;
        modified_ = false;
        state_ = DatasetState::Browse;
        if (signalsOn()) {
            emit rowRemoved(pos);
            emit stateChanged(state_);
            emit currentChanged(cur_);
        }
        throw;
    }
    // Values set so far are defaults: leaving the row untouched abandons it.
    modified_ = false;
    if (afterInsert)
        afterInsert(*this);
    notifyDetails();
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::post()
{
    checkActive();
    // Editors first write their pending text into the buffer, which may post already, so isEditing
    // is checked only after.
    collectTyping();
    if (!isEditing())
        return;
    if (beforePost)
        beforePost(*this);
    for (size_t f = 0; f < fields_.size(); ++f) {
        const Field& fld = *fields_[f];
        // Read-only fields are exempt, and the check comes before doPost, so a missing value
        // leaves the dataset still editing.
        if (fld.def().required && !fld.def().readOnly && isEmptyValue(fld, st_->buf[f]))
            throw vx::Error(QString("Campul \"%1\" trebuie completat.").arg(fld.name()));
    }
    // doPost runs before the buffer is moved into the row; if it throws, the buffer and Edit or
    // Insert state stay as they were.
    doPost();
    const int row = st_->editRow;
    Row& r = st_->rows[row];
    r.vals = std::move(st_->buf);
    // src -1 makes cellValue read the row only from vals from now on.
    r.src = -1;
    st_->buf.clear();
    st_->orig.clear();
    st_->assigned.clear();
    st_->editRow = -1;
    modified_ = false;
    setState(DatasetState::Browse);
    if (signalsOn())
        emit rowChanged(row);
    notifyDetails();
    if (afterPost)
        afterPost(*this);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    const bool wasInsert = state_ == DatasetState::Insert;
    const int row = st_->editRow;
    st_->buf.clear();
    st_->orig.clear();
    st_->assigned.clear();
    st_->editRow = -1;
    modified_ = false;
    if (wasInsert) {
        st_->rows.erase(st_->rows.begin() + row);
        const int n = recordCount();
        // clamp also maps a rowBeforeInsert of -1 to 0 when rows remain.
        cur_ = n == 0 ? -1 : std::clamp(st_->rowBeforeInsert, 0, n - 1);
        bof_ = eof_ = n == 0;
    }
    state_ = DatasetState::Browse;
    if (signalsOn()) {
        if (wasInsert)
            emit rowRemoved(row);
        else
            emit rowChanged(row);
        emit stateChanged(state_);
        if (wasInsert)
            emit currentChanged(cur_);
    }
    if (afterCancel)
        afterCancel(*this);
    // Only an insert changes which row is current, so details and afterScroll follow only then.
    if (wasInsert) {
        notifyDetails();
        if (afterScroll)
            afterScroll(*this);
    }
}

void Dataset::deleteRecord()
{
    checkActive();
    checkWritable();
    // A row being inserted is not stored yet, so deleting it only cancels it.
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (recordCount() == 0 || cur_ < 0)
        throw vx::Error(QStringLiteral("Operatia nu se poate face: setul de date nu are inregistrari."));
    // Iterates over a copy of details_ so a detail changing that list cannot break the loop.
    for (Dataset* d : std::vector<Dataset*>(details_))
        if (d->isActive())
            d->prepareMove();
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    // doDelete comes before any local change, so if it throws the row and edit state stay
    // untouched.
    doDelete();
    const int row = cur_;
    const bool wasEditing = isEditing();
    st_->buf.clear();
    st_->orig.clear();
    st_->assigned.clear();
    st_->editRow = -1;
    modified_ = false;
    state_ = DatasetState::Browse;
    st_->rows.erase(st_->rows.begin() + row);
    const int n = recordCount();
    // The cursor keeps its index, which now holds the next row, or the new last row. Example:
    // deleting index 2 of 3 rows gives cur_ 1.
    cur_ = n == 0 ? -1 : std::min(row, n - 1);
    bof_ = eof_ = n == 0;
    if (signalsOn()) {
        emit rowRemoved(row);
        if (wasEditing)
            emit stateChanged(state_);
        emit currentChanged(cur_);
    }
    if (afterDelete)
        afterDelete(*this);
    notifyDetails();
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::checkBrowseMode()
{
    checkActive();
    collectTyping();
    if (!isEditing())
        return;
    // A new row left untouched has modified_ false after its defaults, so it is cancelled and
    // removed rather than posted.
    if (modified_)
        post();
    else
        cancel();
}

void Dataset::collectTyping()
{
    // An editor writing what it holds may move or post the dataset, which
    // asks again: one round is enough. Without a current row no editor holds
    // anything of it (and an editor's write would start a new row).
    if (collectingTyping_ || !isActive() || cur_ < 0 || cur_ >= recordCount()) return;
    collectingTyping_ = true;
    // Clears collectingTyping_ when the scope ends, also if a handler throws.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{collectingTyping_};
    emit typingRequested();
}

void Dataset::disableControls() { ++disableCount_; }

void Dataset::enableControls()
{
    // Extra enable calls are ignored, so the count never goes below zero.
    if (disableCount_ == 0)
        return;
    // Only the outermost enable refreshes views, with reset, stateChanged and currentChanged.
    if (--disableCount_ == 0) {
        emit reset();
        emit stateChanged(state_);
        emit currentChanged(cur_);
    }
}

}  // namespace vx::data
