#include "platform/data/dataset.h"

#include "platform/core/error.h"
#include "platform/data/convert_p.h"
#include "platform/data/dataset_p.h"

namespace vx::data {

namespace {

QString quoteIdent(const QString& name) { return '"' + QString(name).replace('"', "\"\"") + '"'; }

}  // namespace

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
    // The key may name several rows: narrow it by every other column the
    // dataset read, then take one of the rows that are still alike by its
    // address. A text is compared as the server wrote it, whatever the
    // column's type (it came as that text; some types, json for one, have
    // no equality); a numeric, held as the double nearest to it, as the
    // server's double of it (the digits a double cannot hold would match no
    // row); any other value in the column's own type, to which the server
    // reads it back exactly (numbers, dates, time stamps, bytes).
    QStringList parts{keyCondition(values, bound)};
    for (size_t f = 0; f < fields_.size(); ++f) {
        const QString c = writeColumn(int(f));
        if (keyFields_.contains(fields_[f]->name(), Qt::CaseInsensitive) || fields_[f]->def().readOnly ||
            !tableColumns_.contains(c))
            continue;
        const QVariant& v = values[f];
        if (!v.isValid() || v.isNull()) {
            parts << quoteIdent(c) + " is null";
            continue;
        }
        bound << v;
        const QString mark = "$" + QString::number(bound.size());
        const unsigned oid = st_ && f < st_->oid.size() ? st_->oid[f] : 0;
        if (v.metaType().id() == QMetaType::QString)
            parts << quoteIdent(c) + "::text = " + mark + "::text";
        else if (oid == detail::NumericOid && v.metaType().id() == QMetaType::Double)
            parts << quoteIdent(c) + "::float8 = " + mark + "::float8";
        else
            parts << quoteIdent(c) + " = " + mark;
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
    // A row another user changed or deleted meanwhile is not taken for deleted.
    if (conn_->execValues("delete from " + updateTable_ + " where " + where, bound).affectedRows() == 0)
        throw vx::Error(QString("Delete failed: the row was not found in '%1' (changed or deleted meanwhile)")
                            .arg(updateTable_));
}

}  // namespace vx::data
