#pragma once
// Named parameters of a statement. Names are matched without regard to case;
// values are always bound, never written into the SQL text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "platform/data/types.h"

namespace vx::data {

class Param {
public:
    Param() = default;
    explicit Param(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    const QVariant& value() const { return value_; }
    bool isNull() const { return !value_.isValid() || value_.isNull(); }

    void setValue(const QVariant& v) { value_ = v; }
    void clear() { value_ = QVariant(); }
    // Typed setters, for readability at the call site.
    void setString(const QString& v) { value_ = v; }
    void setInteger(int v) { value_ = v; }
    void setDate(const QDate& v) { value_ = v.isValid() ? QVariant(v) : QVariant(); }
    void setDateTime(const QDateTime& v);
    void setTimestamp(const Timestamp& v);
    void setBoolean(bool v) { value_ = v; }
    void setBytes(const QByteArray& v) { value_ = v; }

    QString asString() const;  // the value as it is sent; empty for null

private:
    QString name_;
    QVariant value_;
};

class Params {
public:
    // The ":name" parameters of sql, in order of first appearance; quoted
    // texts, comments and "::" casts are skipped. Keeps values of names that
    // stay.
    void parseFrom(const QString& sql);

    int count() const { return int(items_.size()); }
    Param& at(int i) { return items_[i]; }
    const Param& at(int i) const { return items_[i]; }

    Param* find(const QString& name);
    const Param* find(const QString& name) const;
    // Throws vx::Error "Parameter '<name>' not found".
    Param& byName(const QString& name);
    const Param& byName(const QString& name) const;
    Param& operator[](const QString& name) { return byName(name); }

    // Adds a parameter by hand (for statements built in code).
    Param& add(const QString& name);
    void clearValues();

private:
    std::vector<Param> items_;
};

// SQL with ":name" parameters rewritten as "$1".."$n" for the server, and the
// parameter name of each position.
struct PreparedSql {
    QString text;
    QStringList names;  // lower-case, by position
};
PreparedSql prepareSql(const QString& sql);

}  // namespace vx::data
