#include "platform/data/dataset.h"

#include <algorithm>
#include <cmath>

#include "platform/core/error.h"
#include "platform/data/convert_p.h"

namespace vx::data {

// A row is either a row of the server's answer, read cell by cell when asked
// for, or a row with its own values (posted, or of a memory table).
struct Dataset::Row {
    int src = -1;                 // row of the answer; -1: none
    std::vector<QVariant> vals;   // own values by field; empty: read from src
};

struct Dataset::Storage {
    Result res;
    std::vector<int> col;         // answer column of each field, -1: none
    std::vector<unsigned> oid;    // type of that column
    std::vector<Row> rows;
    // The row being edited or inserted.
    int editRow = -1;
    int rowBeforeInsert = -1;     // current row to return to when an insert is cancelled
    std::vector<QVariant> buf;    // values being edited
    std::vector<QVariant> orig;   // values before the edit (the key of an update)
    std::vector<char> assigned;   // fields set since the edit began
};

namespace {

const char* const kClosed = "Cannot perform this operation on a closed dataset";

QString quoteIdent(const QString& name) { return '"' + QString(name).replace('"', "\"\"") + '"'; }

bool isEmptyValue(const Field& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return (f.type() == FieldType::String || f.type() == FieldType::Memo) && v.toString().isEmpty();
}

// Text of a double as a person reads it (15 significant digits, no exponent for usual sizes).
QString floatText(double d)
{
    const QString s = QString::number(d, 'g', 15);
    return s.contains('e') ? detail::numberText(d) : s;
}

// Resets a flag when the scope ends, also by an exception.
struct FlagGuard {
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

}  // namespace

// ============================================================ Field

Field::Field(Dataset* ds, FieldDef def, int index) : ds_(ds), def_(std::move(def)), index_(index) {}

QVariant Field::value() const { return ds_->currentValue(index_); }

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (def_.type) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
    case FieldType::Numeric:
        return floatText(v.toDouble());
    case FieldType::DateTime: {
        const Timestamp ts = v.value<Timestamp>();
        QString s = ts.toString();
        if (s.endsWith(QLatin1String(".000000")))
            s.chop(7);
        return s;
    }
    default:
        return detail::valueText(convertTo(def_.type, v));
    }
}

int Field::asInteger() const { return convertTo(FieldType::Integer, value()).toInt(); }
qint64 Field::asLargeInt() const { return convertTo(FieldType::LargeInt, value()).toLongLong(); }
double Field::asFloat() const { return convertTo(FieldType::Float, value()).toDouble(); }
bool Field::asBoolean() const { return convertTo(FieldType::Boolean, value()).toBool(); }
QDate Field::asDate() const { return convertTo(FieldType::Date, value()).toDate(); }
QDateTime Field::asDateTime() const { return asTimestamp().toDateTime(); }
Timestamp Field::asTimestamp() const { return convertTo(FieldType::DateTime, value()).value<Timestamp>(); }

void Field::setValue(const QVariant& v) { ds_->setFieldValue(index_, v); }

void Field::setDateTime(const QDateTime& v)
{
    setValue(v.isValid() ? QVariant::fromValue(Timestamp::fromDateTime(v)) : QVariant());
}

void Field::setTimestamp(const Timestamp& v) { setValue(v.isValid() ? QVariant::fromValue(v) : QVariant()); }

QString Field::displayText() const { return formatValue(def_.type, value(), def_.displayFormat); }

// ============================================================ Dataset: design

Dataset::Dataset(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

Dataset::~Dataset()
{
    if (master_) {
        auto& d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (Dataset* d : details_)
        d->master_ = nullptr;
}

void Dataset::setSql(const QString& sql)
{
    close();
    sql_ = sql;
    params_.parseFrom(sql);
}

Field& Dataset::addField(const FieldDef& def)
{
    if (isActive())
        throw vx::Error(QString("Cannot add field '%1' to an open dataset").arg(def.name));
    if (findField(def.name))
        throw vx::Error(QString("Duplicate field name '%1'").arg(def.name));
    fields_.push_back(std::make_unique<Field>(this, def, int(fields_.size())));
    return *fields_.back();
}

FieldDef FieldDef::of(const QString& name, FieldType type, const FieldOptions& options)
{
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = options.size;
    def.required = options.required;
    def.readOnly = options.readOnly;
    return def;
}

Field& Dataset::addField(const QString& name, FieldType type, const FieldOptions& options)
{
    return addField(FieldDef::of(name, type, options));
}

Dataset* query(QObject* owner, const QString& name, Connection* connection, const QString& sql)
{
    auto* ds = new Dataset(name, owner);
    ds->setConnection(connection);
    ds->setSql(sql);
    return ds;
}

void Dataset::setUpdateTable(const QString& table, const QStringList& keyFields)
{
    updateTable_ = table;
    keyFields_ = keyFields;
    tableColumnsKnown_ = false;
}

void Dataset::setMaster(Dataset* master, const std::vector<MasterLink>& links)
{
    if (master_) {
        auto& d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    master_ = master;
    links_ = links;
    // "table.column" names the detail field "column"
    for (MasterLink& l : links_)
        if (const int dot = int(l.detailField.lastIndexOf('.')); dot >= 0)
            l.detailField = l.detailField.mid(dot + 1);
    if (master_)
        master_->details_.push_back(this);
}

// ============================================================ Dataset: fields

Field* Dataset::findField(const QString& name)
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : fields_[i].get();
}

const Field* Dataset::findField(const QString& name) const { return const_cast<Dataset*>(this)->findField(name); }

Field& Dataset::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw vx::Error(QString("Field '%1' not found").arg(name));
}

const Field& Dataset::fieldByName(const QString& name) const { return const_cast<Dataset*>(this)->fieldByName(name); }

int Dataset::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int Dataset::recordCount() const { return st_ ? int(st_->rows.size()) : 0; }

QVariant Dataset::cellValue(int row, int field) const
{
    const Row& r = st_->rows[row];
    if (!r.vals.empty())
        return field < int(r.vals.size()) ? r.vals[field] : QVariant();
    if (r.src < 0 || field >= int(st_->col.size()))
        return {};
    const int c = st_->col[field];
    if (c < 0 || st_->res.isNullAt(r.src, c))
        return {};
    return detail::decodeText(fields_[field]->type(), st_->oid[field], st_->res.rawAt(r.src, c),
                              st_->res.rawLength(r.src, c));
}

std::vector<QVariant> Dataset::rowValues(int row) const
{
    std::vector<QVariant> out(fields_.size());
    if (row >= 0)
        for (size_t f = 0; f < fields_.size(); ++f)
            out[f] = cellValue(row, int(f));
    return out;
}

QVariant Dataset::valueAt(int row, int field) const
{
    if (!st_ || row < 0 || row >= int(st_->rows.size()) || field < 0 || field >= fieldCount())
        return {};
    if (isEditing() && row == st_->editRow)
        return st_->buf[field];
    return cellValue(row, field);
}

QString Dataset::displayTextAt(int row, int field) const
{
    if (field < 0 || field >= fieldCount())
        return {};
    const FieldDef& d = fields_[field]->def();
    return formatValue(d.type, valueAt(row, field), d.displayFormat);
}

QString Dataset::rawTextAt(int row, int field) const
{
    if (!st_ || row < 0 || row >= int(st_->rows.size()) || field < 0 || field >= fieldCount())
        return {};
    const Row& r = st_->rows[row];
    if ((isEditing() && row == st_->editRow) || !r.vals.empty() || r.src < 0)
        return detail::valueText(valueAt(row, field));
    const int c = field < int(st_->col.size()) ? st_->col[field] : -1;
    if (c < 0 || st_->res.isNullAt(r.src, c))
        return {};
    const char* p = st_->res.rawAt(r.src, c);
    int len = st_->res.rawLength(r.src, c);
    if (st_->oid[field] == detail::BpcharOid)
        while (len > 0 && p[len - 1] == ' ')
            --len;
    return QString::fromUtf8(p, len);
}

bool Dataset::rawBytesAt(int row, int field, QByteArrayView& bytes) const
{
    if (!st_ || row < 0 || row >= int(st_->rows.size()) || field < 0 || field >= fieldCount())
        return false;
    const Row& r = st_->rows[row];
    if ((isEditing() && row == st_->editRow) || !r.vals.empty() || r.src < 0)
        return false;
    const int c = field < int(st_->col.size()) ? st_->col[field] : -1;
    if (c < 0 || st_->res.isNullAt(r.src, c)) {
        bytes = {};
        return true;
    }
    const char* p = st_->res.rawAt(r.src, c);
    int len = st_->res.rawLength(r.src, c);
    if (st_->oid[field] == detail::BpcharOid)
        while (len > 0 && p[len - 1] == ' ')
            --len;
    bytes = QByteArrayView(p, len);
    return true;
}

QVariant Dataset::currentValue(int field) const
{
    checkActive();
    if (cur_ < 0)
        return {};
    return valueAt(cur_, field);
}

void Dataset::setFieldValue(int field, const QVariant& v)
{
    checkActive();
    checkEditing();
    if (fields_[field]->def().readOnly)
        throw vx::Error(QString("Field '%1' cannot be modified").arg(fields_[field]->name()));
    assignField(field, v, true);
}

void Dataset::assignField(int field, const QVariant& v, bool byUser)
{
    Field& f = *fields_[field];
    QVariant nv = convertTo(f.type(), v);
    if ((f.type() == FieldType::String || f.type() == FieldType::Memo) && f.def().size > 0 && nv.isValid() &&
        nv.toString().size() > f.def().size)
        nv = nv.toString().left(f.def().size);
    st_->buf[field] = nv;
    st_->assigned[field] = 1;
    modified_ = true;
    if (signalsOn())
        emit fieldChanged(st_->editRow, field);
    if (byUser && f.onChange)
        f.onChange(f);
}

// ============================================================ Dataset: open / close / refresh

void Dataset::checkActive() const
{
    if (!isActive())
        throw vx::Error(kClosed);
}

void Dataset::checkEditing() const
{
    if (!isEditing())
        throw vx::Error(QStringLiteral("Dataset not in edit or insert mode"));
}

void Dataset::checkWritable() const
{
    if (isReadOnly())
        throw vx::Error(QStringLiteral("Cannot modify a read-only dataset"));
}

void Dataset::setState(DatasetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    if (signalsOn())
        emit stateChanged(s);
}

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

void Dataset::applyMasterParams()
{
    if (!master_)
        return;
    const bool hasRow = master_->isActive() && master_->recNo() >= 0;
    for (const MasterLink& l : links_)
        params_.byName(l.param).setValue(hasRow ? master_->fieldByName(l.masterField).value() : QVariant());
}

void Dataset::bindFields(Storage& st)
{
    const Result& r = st.res;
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
        const int c = r.columnIndex(d.column.isEmpty() ? d.name : d.column);
        if (c < 0)
            throw vx::Error(QString("Field '%1' not found").arg(d.name));
        st.col[f] = c;
        st.oid[f] = r.columnType(c);
    }
}

void Dataset::doOpen()
{
    if (!conn_)
        throw vx::Error(QString("Dataset '%1' has no connection").arg(objectName()));
    applyMasterParams();
    auto st = std::make_unique<Storage>();
    st->res = conn_->exec(executedSql(), params_, openAccess_);
    bindFields(*st);
    const int n = st->res.rowCount();
    st->rows.resize(n);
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
        st_.reset();
        throw;
    }
    modified_ = false;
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
    if (isMemory()) {
        if (signalsOn())
            emit reset();
        if (afterRefresh)
            afterRefresh(*this);
        return;
    }
    const int oldPos = cur_;
    QVariantList oldKey;
    if (oldPos >= 0 && !keyFields_.isEmpty()) {
        for (const QString& k : keyFields_)
            oldKey << valueAt(oldPos, fieldByName(k).index());
    }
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
    cur_ = recordCount() - 1;
    eof_ = true;
    bof_ = recordCount() == 0;
    notifyMove(old);
}

void Dataset::next()
{
    checkActive();
    prepareMove();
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
    if (dropped >= 0 && recordCount() < countBefore && row > dropped)
        --row;
    const int n = recordCount();
    if (n == 0)
        return;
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
        throw vx::Error(QStringLiteral("Locate needs one value per field"));
    std::vector<int> idx;
    QVariantList want;
    for (int i = 0; i < fields.size(); ++i) {
        const int f = fieldIndex(fields[i]);
        if (f < 0)
            throw vx::Error(QString("Field '%1' not found").arg(fields[i]));
        idx.push_back(f);
        want << convertTo(fields_[f]->type(), values[i]);
    }
    const int n = recordCount();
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

// ============================================================ Dataset: editing

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    checkWritable();
    if (recordCount() == 0) {
        append();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    st_->buf = rowValues(cur_);
    st_->orig = st_->buf;
    st_->assigned.assign(fields_.size(), 0);
    st_->editRow = cur_;
    modified_ = false;
    setState(DatasetState::Edit);
    if (afterEdit)
        afterEdit(*this);
}

void Dataset::insert() { startNewRow(false); }
void Dataset::append() { startNewRow(true); }

void Dataset::startNewRow(bool atEnd)
{
    checkActive();
    checkWritable();
    prepareMove();
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    const int n = recordCount();
    const int pos = atEnd ? n : std::max(cur_, 0);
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
        if (master_ && master_->isActive() && master_->recNo() >= 0)
            for (const MasterLink& l : links_)
                if (!l.detailField.isEmpty())
                    if (const int f = fieldIndex(l.detailField); f >= 0)
                        assignField(f, master_->fieldByName(l.masterField).value(), false);
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        // the new row is not started
        st_->rows.erase(st_->rows.begin() + pos);
        st_->editRow = -1;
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
    if (!isEditing())
        return;
    if (beforePost)
        beforePost(*this);
    for (size_t f = 0; f < fields_.size(); ++f) {
        const Field& fld = *fields_[f];
        if (fld.def().required && !fld.def().readOnly && isEmptyValue(fld, st_->buf[f]))
            throw vx::Error(QString("Field '%1' must have a value").arg(fld.name()));
    }
    doPost();
    const int row = st_->editRow;
    Row& r = st_->rows[row];
    r.vals = std::move(st_->buf);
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
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (recordCount() == 0 || cur_ < 0)
        throw vx::Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    for (Dataset* d : std::vector<Dataset*>(details_))
        if (d->isActive())
            d->prepareMove();
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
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
    if (!isEditing())
        return;
    if (modified_)
        post();
    else
        cancel();
}

void Dataset::disableControls() { ++disableCount_; }

void Dataset::enableControls()
{
    if (disableCount_ == 0)
        return;
    if (--disableCount_ == 0) {
        emit reset();
        emit stateChanged(state_);
        emit currentChanged(cur_);
    }
}

// ============================================================ Dataset: master-detail

void Dataset::notifyDetails()
{
    for (Dataset* d : std::vector<Dataset*>(details_))
        d->masterChanged();
}

void Dataset::masterChanged()
{
    if (!isActive() || inMasterChange_)
        return;
    FlagGuard guard(inMasterChange_);
    checkBrowseMode();
    close();
    open();  // takes the parameters from the master's current row
}

// ============================================================ Dataset: writing to the server

void Dataset::ensureTableColumns()
{
    if (tableColumnsKnown_)
        return;
    const Result r = conn_->exec("select * from " + updateTable_ + " where false", {}, Access::Read);
    tableColumns_.clear();
    for (int c = 0; c < r.columnCount(); ++c)
        tableColumns_ << r.columnName(c);

    // A plain table whose key fields hold no unique index (or primary key)
    // may have several rows with one key. Views and other relations are
    // written by key alone, as they have no row address.
    QStringList keyColumns;
    for (const QString& k : keyFields_)
        if (const int f = fieldIndex(k); f >= 0)
            keyColumns << '"' + writeColumn(f).replace('\\', "\\\\").replace('"', "\\\"") + '"';
    const Result u = conn_->execValues(
        "select c.relkind in ('r', 'p') and not exists (\n"
        "  select 1 from pg_index i\n"
        "  where i.indrelid = c.oid and i.indisunique and i.indpred is null and i.indexprs is null\n"
        "    and not exists (select 1 from unnest(i.indkey::int2[]) with ordinality k(attnum, pos)\n"
        "                    join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum\n"
        "                    where k.pos <= i.indnkeyatts and a.attname <> all($2::text[])))\n"
        "from pg_class c\nwhere c.oid = to_regclass($1)",
        {updateTable_, '{' + keyColumns.join(',') + '}'}, Access::Read);
    keyIsUnique_ = !(u.rowCount() == 1 && QByteArray(u.rawAt(0, 0)) == "t");
    tableColumnsKnown_ = true;
}

QString Dataset::writeColumn(int field) const
{
    if (st_ && field < int(st_->col.size()) && st_->col[field] >= 0)
        return st_->res.columnName(st_->col[field]);
    const FieldDef& d = fields_[field]->def();
    return d.column.isEmpty() ? d.name : d.column;
}

QString Dataset::keyCondition(const std::vector<QVariant>& values, QVariantList& bound) const
{
    if (keyFields_.isEmpty())
        throw vx::Error(QString("Dataset '%1' has no key fields for table '%2'").arg(objectName(), updateTable_));
    QStringList parts;
    for (const QString& k : keyFields_) {
        const int f = fieldIndex(k);
        if (f < 0)
            throw vx::Error(QString("Field '%1' not found").arg(k));
        const QVariant& v = values[f];
        if (!v.isValid() || v.isNull()) {
            parts << quoteIdent(writeColumn(f)) + " is null";
        } else {
            bound << v;
            parts << quoteIdent(writeColumn(f)) + " = $" + QString::number(bound.size());
        }
    }
    return parts.join(" and ");
}

QString Dataset::rowCondition(const std::vector<QVariant>& values, QVariantList& bound) const
{
    if (keyIsUnique_)
        return keyCondition(values, bound);
    // The key may name several rows: narrow it by the other values the
    // dataset read (of types compared exactly), then take one of the rows
    // that are still alike by its address.
    static const std::vector<unsigned> exactTypes = {16, 18, 19, 20, 21, 23, 25, 1042, 1043, 1082, 1114, 2950};
    QStringList parts{keyCondition(values, bound)};
    for (size_t f = 0; f < fields_.size(); ++f) {
        const QString c = writeColumn(int(f));
        const unsigned oid = st_ && f < st_->oid.size() ? st_->oid[f] : 0;
        if (keyFields_.contains(fields_[f]->name(), Qt::CaseInsensitive) || fields_[f]->def().readOnly ||
            !tableColumns_.contains(c) || std::find(exactTypes.begin(), exactTypes.end(), oid) == exactTypes.end())
            continue;
        const QVariant& v = values[f];
        if (!v.isValid() || v.isNull()) {
            parts << quoteIdent(c) + " is null";
        } else {
            bound << v;
            parts << quoteIdent(c) + " = $" + QString::number(bound.size());
        }
    }
    return "(tableoid, ctid) = (select tableoid, ctid from " + updateTable_ + " where " + parts.join(" and ") +
           " limit 1)";
}

void Dataset::readBack(const Result& r)
{
    if (r.rowCount() == 0)
        return;
    for (size_t f = 0; f < fields_.size(); ++f) {
        const QString name = writeColumn(int(f));
        int c = -1;
        for (int i = 0; i < r.columnCount() && c < 0; ++i)
            if (r.columnName(i) == name)
                c = i;
        if (c < 0)
            continue;
        st_->buf[f] = r.isNullAt(0, c) ? QVariant()
                                       : detail::decodeText(fields_[f]->type(), r.columnType(c), r.rawAt(0, c),
                                                            r.rawLength(0, c));
    }
}

void Dataset::doPost()
{
    if (!conn_)
        throw vx::Error(QString("Dataset '%1' has no connection").arg(objectName()));
    ensureTableColumns();
    QVariantList bound;
    QString sql;
    if (state_ == DatasetState::Insert) {
        // Only what was set: the database's defaults fill the rest.
        QStringList cols, marks;
        for (size_t f = 0; f < fields_.size(); ++f) {
            const QString c = writeColumn(int(f));
            const QVariant& v = st_->buf[f];
            if (fields_[f]->def().readOnly || !tableColumns_.contains(c) || !st_->assigned[f] || !v.isValid() ||
                v.isNull())
                continue;
            cols << quoteIdent(c);
            bound << v;
            marks << "$" + QString::number(bound.size());
        }
        if (cols.isEmpty())
            sql = "insert into " + updateTable_ + " default values returning *";
        else
            sql = "insert into " + updateTable_ + " (" + cols.join(", ") + ") values (" + marks.join(", ") +
                  ") returning *";
    } else {
        QStringList sets;
        for (size_t f = 0; f < fields_.size(); ++f) {
            const QString c = writeColumn(int(f));
            if (fields_[f]->def().readOnly || !tableColumns_.contains(c) ||
                detail::sameValue(st_->buf[f], st_->orig[f]))
                continue;
            bound << st_->buf[f];
            sets << quoteIdent(c) + " = $" + QString::number(bound.size());
        }
        if (sets.isEmpty())
            return;  // nothing changed
        const QString where = rowCondition(st_->orig, bound);
        sql = "update " + updateTable_ + " set " + sets.join(", ") + " where " + where + " returning *";
    }
    const Result r = conn_->execValues(sql, bound);
    if (state_ == DatasetState::Edit && r.rowCount() == 0)
        throw vx::Error(QString("Update failed: the row was not found in '%1' (changed or deleted meanwhile)")
                            .arg(updateTable_));
    readBack(r);
}

void Dataset::doDelete()
{
    if (!conn_)
        throw vx::Error(QString("Dataset '%1' has no connection").arg(objectName()));
    ensureTableColumns();
    const std::vector<QVariant> key = isEditing() ? st_->orig : rowValues(cur_);
    QVariantList bound;
    const QString where = rowCondition(key, bound);
    conn_->execValues("delete from " + updateTable_ + " where " + where, bound);
}

// ============================================================ MemTable

void MemTable::doOpen()
{
    auto st = std::make_unique<Storage>();
    st->col.assign(fields_.size(), -1);
    st->oid.assign(fields_.size(), 0);
    st_ = std::move(st);
}

void MemTable::doPost() {}
void MemTable::doDelete() {}

// ============================================================ Statement, StoredFunc

Statement::Statement(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

void Statement::setSql(const QString& sql)
{
    sql_ = sql;
    params_.parseFrom(sql);
}

qlonglong Statement::execute()
{
    if (!conn_)
        throw vx::Error(QString("Statement '%1' has no connection").arg(objectName()));
    return conn_->exec(sql_, params_).affectedRows();
}

StoredFunc::StoredFunc(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

void StoredFunc::setSql(const QString& sql, const QString& outParam)
{
    sql_ = sql;
    params_.parseFrom(sql);
    out_ = Param(outParam);
}

Param& StoredFunc::paramByName(const QString& name)
{
    if (Param* p = params_.find(name))
        return *p;
    if (!out_.name().isEmpty() && out_.name().compare(name, Qt::CaseInsensitive) == 0)
        return out_;
    return params_.byName(name);  // throws
}

void StoredFunc::execute()
{
    if (!conn_)
        throw vx::Error(QString("Database function call '%1' has no connection").arg(objectName()));
    out_.clear();
    const Result r = conn_->exec(sql_, params_);
    if (r.rowCount() > 0 && r.columnCount() > 0 && !r.isNullAt(0, 0))
        out_.setValue(QString::fromUtf8(r.rawAt(0, 0), r.rawLength(0, 0)));
    else
        out_.setValue(QString());
}

}  // namespace vx::data
