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
        throw vx::Error(
            QString("Setul de date \"%1\" nu are campuri cheie pentru tabela \"%2\".").arg(objectName(), updateTable_));
    QStringList parts;
    for (const QString& k : keyFields_) {
        const int f = fieldIndex(k);
        if (f < 0)
            raiseFieldNotFound(k);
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

QString Dataset::sameAsReadCondition(int field, const QVariant& v, QVariantList& bound) const
{
    // NULL-safe: a NULL read matches only a NULL, a value only an equal value.
    // A text is compared as the server wrote it, whatever the column's type
    // (it came as that text; some types, json for one, have no equality); a
    // numeric, held as the double nearest to it, as the server's double of it
    // (the digits a double cannot hold would match no row); any other value in
    // the column's own type, to which the server reads it back exactly
    // (numbers, dates, time stamps, bytes).
    const QString c = quoteIdent(writeColumn(field));
    if (!v.isValid() || v.isNull())
        return c + " is null";
    bound << v;
    const QString mark = "$" + QString::number(bound.size());
    const unsigned oid = st_ && size_t(field) < st_->oid.size() ? st_->oid[field] : 0;
    if (v.metaType().id() == QMetaType::QString)
        return c + "::text is not distinct from " + mark + "::text";
    if (oid == detail::NumericOid && v.metaType().id() == QMetaType::Double)
        return c + "::float8 is not distinct from " + mark + "::float8";
    return c + " is not distinct from " + mark;
}

QString Dataset::rowCondition(const std::vector<QVariant>& values, const std::vector<char>& asRead,
                              QVariantList& bound) const
{
    // A write touches the row only while the columns it depends on still hold
    // what this dataset read: another user's change to them (or a delete, or
    // a new key) leaves no row to write, and nothing is overwritten.
    QStringList parts{keyCondition(values, bound)};
    for (size_t f = 0; f < fields_.size(); ++f) {
        if (keyFields_.contains(fields_[f]->name(), Qt::CaseInsensitive) || fields_[f]->def().readOnly ||
            !tableColumns_.contains(writeColumn(int(f))))
            continue;
        // The key may name several rows: every column then narrows it.
        if (!keyIsUnique_ || (f < asRead.size() && asRead[f]))
            parts << sameAsReadCondition(int(f), values[f], bound);
    }
    if (keyIsUnique_)
        return parts.join(" and ");
    // Of the rows still alike, one is taken by its address.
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
    checkConnected();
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
        std::vector<char> changed(fields_.size(), 0);
        for (size_t f = 0; f < fields_.size(); ++f) {
            const QString c = writeColumn(int(f));
            if (fields_[f]->def().readOnly || !tableColumns_.contains(c) ||
                detail::sameValue(st_->buf[f], st_->orig[f]))
                continue;
            changed[f] = 1;
            bound << st_->buf[f];
            sets << quoteIdent(c) + " = $" + QString::number(bound.size());
        }
        if (sets.isEmpty())
            return;  // nothing changed
        // Only the columns it changes: another user's change to the others is kept.
        const QString where = rowCondition(st_->orig, changed, bound);
        sql = "update " + updateTable_ + " set " + sets.join(", ") + " where " + where + " returning *";
    }
    const Result r = conn_->execValues(sql, bound);
    if (state_ == DatasetState::Edit && r.rowCount() == 0)
        throw vx::Error(
            QStringLiteral("Alt utilizator a modificat sau a sters acest rand intre timp, asa ca modificarea "
                           "nu a fost salvata; ea a ramas pe ecran. Dupa anularea ei si o reimprospatare, "
                           "fereastra arata randul asa cum este acum."));
    readBack(r);
}

void Dataset::doDelete()
{
    checkConnected();
    ensureTableColumns();
    const std::vector<QVariant> read = isEditing() ? st_->orig : rowValues(cur_);
    QVariantList bound;
    // The row as read, every column: a row another user changed meanwhile is
    // one this user has not seen, and is not deleted unseen.
    const QString where = rowCondition(read, std::vector<char>(fields_.size(), 1), bound);
    if (conn_->execValues("delete from " + updateTable_ + " where " + where, bound).affectedRows() == 0)
        throw vx::Error(
            QStringLiteral("Alt utilizator a modificat sau a sters acest rand intre timp, asa ca nu a fost "
                           "sters. Dupa o reimprospatare, fereastra arata randul asa cum este acum."));
}

}  // namespace vx::data
