/*
 * Statement and StoredFunc run their SQL through the connection with parameters parsed from it;
 * each setSql parses them again. StoredFunc also keeps one extra output parameter, filled after
 * each call from the first cell of the result.
 */
#include "platform/data/dataset.h"

#include "platform/core/error.h"

namespace vx::data {

// ============================================================ Statement, StoredFunc

Statement::Statement(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

void Statement::setSql(const QString& sql)
{
    sql_ = sql;
    params_.parseFrom(sql);
}

qlonglong Statement::execute()
{
    // A connection has to be set before execute; otherwise it throws with the object's name.
    if (!conn_)
        throw vx::Error(QString("Comanda \"%1\" nu are o conexiune la baza de date.").arg(objectName()));
    return conn_->exec(sql_, params_).affectedRows();
}

StoredFunc::StoredFunc(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

void StoredFunc::setSql(const QString& sql, const QString& outParam)
{
    sql_ = sql;
    params_.parseFrom(sql);
    // The output parameter is recreated, so any value it held is lost.
    out_ = Param(outParam);
}

Param& StoredFunc::paramByName(const QString& name)
{
    if (Param* p = params_.find(name))
        return *p;
    // An input parameter of the same name is found first and wins over the output one.
    if (!out_.name().isEmpty() && out_.name().compare(name, Qt::CaseInsensitive) == 0)
        return out_;
    return params_.byName(name);  // throws
}

void StoredFunc::execute()
{
    if (!conn_)
        throw vx::Error(QString("Apelul de functie \"%1\" nu are o conexiune la baza de date.").arg(objectName()));
    // Cleared first, so if exec throws the output stays null.
    out_.clear();
    const Result r = conn_->exec(sql_, params_);
    // No rows, no columns or a null first cell gives an empty string.
    if (r.rowCount() > 0 && r.columnCount() > 0 && !r.isNullAt(0, 0))
        out_.setValue(QString::fromUtf8(r.rawAt(0, 0), r.rawLength(0, 0)));
    else
        out_.setValue(QString());
}

}  // namespace vx::data
