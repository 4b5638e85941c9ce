/*
 * Holds the design-time part of Dataset: construction, the link to a master and to details, the
 * SQL with its parameter list, the declared fields, the update table, and the query() helper that
 * builds a dataset in one call.
 */
#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/core/error.h"
#include "platform/data/dataset_p.h"

namespace vx::data {

// ============================================================ Dataset: design

Dataset::Dataset(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

Dataset::~Dataset()
{
    // Each side of a master-detail link points at the other, so a dying dataset removes itself
    // from its master's list and clears its details' master pointers.
    if (master_) {
        auto& d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (Dataset* d : details_)
        d->master_ = nullptr;
}

void Dataset::setSql(const QString& sql)
{
    // Closing first keeps open rows from outliving the SQL that produced them.
    close();
    sql_ = sql;
    params_.parseFrom(sql);
}

Field& Dataset::addField(const FieldDef& def)
{
    if (isActive())
        throw vx::Error(QString("Campul \"%1\" nu se poate adauga unui set de date deschis.").arg(def.name));
    if (findField(def.name))
        throw vx::Error(QString("Campul \"%1\" exista deja.").arg(def.name));
    // A field's index is its position in fields_, which stays fixed because fields are only
    // appended.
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
    // The stored column list belongs to the old table; clearing the flag makes it be read again
    // for the new one.
    tableColumnsKnown_ = false;
}

}  // namespace vx::data
