/*
 * Reads and writes field values of a Dataset. A cell comes from the edit buffer for the row being
 * edited, else from the row's own vals, else it is decoded from result row r.src at column
 * col[field]. Field getters take currentValue and convert it with convertTo. Setters go through
 * setFieldValue, which checks active state, editing and readOnly before assignField writes the
 * buffer, marks the field assigned, sets modified_ and signals. setWholeString also rejects text
 * longer than the field and numbers a double cannot hold exactly, by comparing decimal digits with
 * readDecimal.
 */
#include <charconv>
#include <cmath>

#include "platform/core/error.h"
#include "platform/data/convert_p.h"
#include "platform/data/dataset.h"
#include "platform/data/dataset_p.h"

namespace vx::data {

namespace {

// Text of a double as a person reads it (15 significant digits, no exponent for usual sizes).
QString floatText(double d)
{
    const QString s = QString::number(d, 'g', 15);
    // When 'g' with 15 digits would switch to an exponent, detail::numberText gives the text
    // instead.
    return s.contains('e') ? detail::numberText(d) : s;
}

// A decimal number's value as significant digits and the power of ten of
// the last one ("-12.50" and "-1.25e1": "125", -1, negative); false for a
// text of another form.
struct Decimal {
    QByteArray digits;
    int exponent = 0;
    bool negative = false;
    bool operator==(const Decimal&) const = default;
};

bool readDecimal(QByteArrayView t, Decimal& out)
{
    qsizetype i = 0;
    out = Decimal{};
    // An optional sign is read first; '+' is accepted but leaves negative false.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) out.negative = t[i++] == '-';
    bool point = false, any = false;
    int fraction = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            any = true;
            // Leading zeros are not stored, but those after the point still count in fraction.
            // Example: "0.05" gives digits "5" with fraction 2, so exponent -2.
            if (out.digits.isEmpty() && c == '0') {
                fraction += point;
                continue;
            }
            out.digits += c;
            fraction += point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // At least one digit is needed, so "." or "-" alone is not a decimal.
    if (!any) return false;
    int exp = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && t[i] == '+') ++i;
        // from_chars takes a '-' but not a '+', hence the skip above, and "1e" with no digits
        // fails.
        const auto r = std::from_chars(t.data() + i, t.data() + t.size(), exp);
        if (r.ec != std::errc()) return false;
        i = r.ptr - t.data();
    }
    if (i != t.size()) return false;
    // Example "-12.50": digits "1250" and fraction 2 give exponent -2, and dropping the trailing
    // zero makes "125" with exponent -1.
    out.exponent = exp - fraction;
    while (out.digits.endsWith('0')) {
        out.digits.chop(1);
        ++out.exponent;
    }
    // "0", "-0.0" and "0e5" all become the same Decimal, so they compare equal.
    if (out.digits.isEmpty()) out = Decimal{};  // zero, whatever its sign
    return true;
}

// Whether a number field keeps the decimal text `text` as its value: the
// double read from it is the same number (0.1 is, an 18-digit id is not).
bool keptExactly(const QString& text, double value)
{
    QString s = text.trimmed();
    // One comma and no point is read as a decimal comma, so "3,14" is compared as "3.14".
    if (s.count(',') == 1 && !s.contains('.')) s.replace(',', '.');
    Decimal given, kept;
    if (!readDecimal(s.toLatin1(), given)) return true;  // not a decimal text: the conversion judged it
    if (!std::isfinite(value)) return false;
    char buf[64];
    // to_chars without a format writes the shortest text that reads back as the same double, so
    // its digits match the given ones only when the double holds that exact number.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return readDecimal(QByteArrayView(buf, r.ptr - buf), kept) && kept == given;
}

}  // namespace

// Always throws, which fieldByName relies on after a failed lookup.
void raiseFieldNotFound(const QString& name) { throw vx::Error(QString("Campul \"%1\" nu exista.").arg(name)); }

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
        // A DateTime whose text ends in ".000000" is shown without those seven characters.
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
    // An invalid QDateTime is stored as a null value.
    setValue(v.isValid() ? QVariant::fromValue(Timestamp::fromDateTime(v)) : QVariant());
}

void Field::setTimestamp(const Timestamp& v) { setValue(v.isValid() ? QVariant::fromValue(v) : QVariant()); }

QString Field::displayText() const { return formatValue(def_.type, value(), def_.displayFormat); }

// ============================================================ Dataset: fields

Field* Dataset::findField(const QString& name)
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : fields_[i].get();
}

// The const overloads cast away const only to share the lookup, which changes nothing.
const Field* Dataset::findField(const QString& name) const { return const_cast<Dataset*>(this)->findField(name); }

Field& Dataset::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    raiseFieldNotFound(name);
}

const Field& Dataset::fieldByName(const QString& name) const { return const_cast<Dataset*>(this)->fieldByName(name); }

int Dataset::fieldIndex(const QString& name) const
{
    // Names match case-insensitively, and the first match wins when two fields share a name.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int Dataset::recordCount() const { return st_ ? int(st_->rows.size()) : 0; }

QVariant Dataset::cellValue(int row, int field) const
{
    // row is not range-checked here; callers check it. Filled vals take priority, and a field
    // beyond their size reads as null.
    const Row& r = st_->rows[row];
    if (!r.vals.empty())
        return field < int(r.vals.size()) ? r.vals[field] : QVariant();
    // A row with empty vals and src -1, such as a just-inserted one, reads as all nulls.
    if (r.src < 0 || field >= int(st_->col.size()))
        return {};
    const int c = st_->col[field];
    if (c < 0 || st_->res.isNullAt(r.src, c))
        return {};
    // The raw text is decoded on every call, by field type and column oid.
    return detail::decodeText(fields_[field]->type(), st_->oid[field], st_->res.rawAt(r.src, c),
                              st_->res.rawLength(r.src, c));
}

std::vector<QVariant> Dataset::rowValues(int row) const
{
    std::vector<QVariant> out(fields_.size());
    // row -1 gives one invalid QVariant per field.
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
    // A row still read from the result set gives its raw bytes as UTF-8 text; other rows fall back
    // to the held value.
    if (QByteArrayView bytes; rawBytesAt(row, field, bytes))
        return QString::fromUtf8(bytes);
    const QVariant* v = heldValueAt(row, field);
    if (!v)
        return {};
    // a text is its own text form
    return v->typeId() == QMetaType::QString ? v->toString() : detail::valueText(*v);
}

bool Dataset::rawBytesAt(int row, int field, QByteArrayView& bytes) const
{
    if (!st_ || row < 0 || row >= int(st_->rows.size()) || field < 0 || field >= fieldCount())
        return false;
    const Row& r = st_->rows[row];
    // Raw bytes exist only for unedited rows still read from the result set.
    if ((isEditing() && row == st_->editRow) || !r.vals.empty() || r.src < 0)
        return false;
    const int c = field < int(st_->col.size()) ? st_->col[field] : -1;
    // A null cell counts as found, with empty bytes.
    if (c < 0 || st_->res.isNullAt(r.src, c)) {
        bytes = {};
        return true;
    }
    const char* p = st_->res.rawAt(r.src, c);
    int len = st_->res.rawLength(r.src, c);
    // bpchar values drop trailing pad spaces, so "ab  " gives "ab".
    if (st_->oid[field] == detail::BpcharOid)
        while (len > 0 && p[len - 1] == ' ')
            --len;
    bytes = QByteArrayView(p, len);
    return true;
}

const QVariant* Dataset::heldValueAt(int row, int field) const
{
    if (!st_ || row < 0 || row >= int(st_->rows.size()) || field < 0 || field >= fieldCount())
        return nullptr;
    if (isEditing() && row == st_->editRow)
        return &st_->buf[field];
    const Row& r = st_->rows[row];
    // Returns null for rows still read from the result set, whose values are not held.
    return field < int(r.vals.size()) ? &r.vals[field] : nullptr;
}

// Returns a reference into the held value where there is one, else into scratch, which the caller
// must keep alive while using it.
const QVariant& Dataset::valueAt(int row, int field, QVariant& scratch) const
{
    if (const QVariant* held = heldValueAt(row, field))
        return *held;
    scratch = valueAt(row, field);
    return scratch;
}

QVariant Dataset::currentValue(int field) const
{
    checkActive();
    if (cur_ < 0)
        return {};
    return valueAt(cur_, field);
}

bool Field::tooLong(const QString& text) const
{
    // A size of 0 or less means no limit, and only String and Memo fields have one.
    return (def_.type == FieldType::String || def_.type == FieldType::Memo) && def_.size > 0 && text.size() > def_.size;
}

void Field::setWholeString(const QString& v)
{
    if (tooLong(v))
        throw vx::Error(QStringLiteral("Textul \"%1\" are %2 caractere, mai multe decat cele %3 ale campului \"%4\".")
                            .arg(v)
                            .arg(v.size())
                            .arg(def_.size)
                            .arg(name()));
    if (def_.type == FieldType::Float || def_.type == FieldType::Numeric) {
        const QVariant number = convertTo(def_.type, v);
        // When the conversion gives no valid value, the exactness check is skipped and the invalid
        // value is stored.
        if (number.isValid() && !keptExactly(v, number.toDouble()))
            throw vx::Error(
                QStringLiteral("Valoarea \"%1\" nu poate fi pastrata exact in campul \"%2\".").arg(v, name()));
        setValue(number);
        return;
    }
    setValue(v);
}

void Dataset::setFieldValue(int field, const QVariant& v)
{
    checkActive();
    checkEditing();
    // Read-only is checked here only, so assignField called directly, as for master defaults, can
    // still write such fields.
    if (fields_[field]->def().readOnly)
        throw vx::Error(QString("Campul \"%1\" nu se poate modifica.").arg(fields_[field]->name()));
    assignField(field, v, OnChange::Run);
}

void Dataset::assignField(int field, const QVariant& v, OnChange onChange)
{
    Field& f = *fields_[field];
    // Text over the field size is cut to it. Example: size 5 and "abcdefg" store "abcde", while
    // setWholeString would throw instead.
    QVariant nv = convertTo(f.type(), v);
    if (nv.isValid() && f.tooLong(nv.toString())) nv = nv.toString().left(f.def().size);
    st_->buf[field] = nv;
    // Marks the field as set in this edit and makes checkBrowseMode post rather than cancel.
    st_->assigned[field] = 1;
    modified_ = true;
    if (signalsOn())
        emit fieldChanged(st_->editRow, field);
    if (onChange == OnChange::Run && f.onChange)
        f.onChange(f);
}

}  // namespace vx::data
