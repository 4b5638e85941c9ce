/*
 * Finds the ":name" parameters of SQL text with one scanner that steps over quoted texts, quoted
 * identifiers, dollar-quoted bodies, comments and "::" casts. Params keeps one entry per name,
 * matched without regard to case, and carries values over when the text is parsed again.
 * prepareSql uses the same scanner to rewrite each name as a positional "$n" and lists the names
 * by position.
 */
#include "platform/data/params.h"

#include "platform/core/error.h"
#include "platform/data/convert_p.h"

namespace vx::data {
namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == '_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

// Calls found(start, length, name) for every ":name" of sql outside quoted
// texts, quoted identifiers, dollar-quoted bodies, comments and "::" casts.
template <class F>
void scanParams(const QString& sql, F found)
{
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == '\'') {
            // E'...' strings take backslash escapes; standard strings double the quote.
            const bool escapes = i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                 (i < 2 || !isIdentChar(sql[i - 2]));
            // Steps past the opening quote; an unterminated string runs to the end of the text.
            ++i;
            while (i < n) {
                if (escapes && sql[i] == '\\') {
                    // Skips the backslash and the character after it, so a quote escaped in an
                    // E'...' string does not end it; overshooting n simply ends the loop.
                    i += 2;
                } else if (sql[i] == '\'') {
                    // A doubled quote '' is a quote inside the text, not its end.
                    if (i + 1 < n && sql[i + 1] == '\'') {
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    ++i;
                }
            }
        } else if (c == '"') {
            // Double-quoted identifiers follow the same rule: "" inside stays in the name.
            ++i;
            while (i < n) {
                if (sql[i] == '"') {
                    if (i + 1 < n && sql[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (c == '$' && (i == 0 || !isIdentChar(sql[i - 1]))) {
            // $tag$ ... $tag$ (the tag may be empty); "$1" is a positional parameter.
            int j = i + 1;
            // A tag starts with a letter or underscore. For "$1", j stays at the digit, which is
            // no "$", so only the "$" is stepped over.
            if (j < n && isIdentStart(sql[j]))
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_'))
                    ++j;
            if (j < n && sql[j] == '$') {
                const QString tag = sql.mid(i, j - i + 1);
                // The closing tag is searched for after the opening one. For "$fn$ body $fn$" the
                // tag is "$fn$"; if it never closes, the rest of the text is skipped.
                const int end = sql.indexOf(tag, j + 1);
                i = end < 0 ? n : end + tag.size();
            } else {
                ++i;
            }
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // The newline itself is left for the next round.
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (sql[i] == '/' && i + 1 < n && sql[i + 1] == '*') {
                    ++depth;
                    i += 2;
                } else if (sql[i] == '*' && i + 1 < n && sql[i + 1] == '/') {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
        } else if (c == ':') {
            if (i + 1 < n && sql[i + 1] == ':') {
                // Both colons are consumed together, so "x::int" never reports ":int".
                i += 2;  // cast
            } else if (i + 1 < n && isIdentStart(sql[i + 1])) {
                // Unlike isIdentChar, "$" does not continue a name. For ":id2," start is the
                // colon, length 4 and name "id2".
                int j = i + 1;
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_'))
                    ++j;
                found(i, j - i, sql.mid(i + 1, j - i - 1));
                i = j;
            } else {
                // A colon not followed by a name start, as in ":1" or ": ", is left alone.
                ++i;
            }
        } else if (isIdentChar(c)) {
            // whole words, so that a "$" inside a name starts no dollar quote
            while (i < n && isIdentChar(sql[i]))
                ++i;
        } else {
            ++i;
        }
    }
}

}  // namespace

// An invalid date-time is stored as null (an invalid QVariant).
void Param::setDateTime(const QDateTime& v) { value_ = v.isValid() ? QVariant(v) : QVariant(); }

void Param::setTimestamp(const Timestamp& v) { value_ = v.isValid() ? QVariant::fromValue(v) : QVariant(); }

QString Param::asString() const { return detail::valueText(value_); }

// Builds a new list rather than editing the old one: a name seen again later is ignored, and a
// name still present keeps the value it had. Names that no longer appear are dropped.
void Params::parseFrom(const QString& sql)
{
    std::vector<Param> next;
    scanParams(sql, [&](int, int, const QString& name) {
        for (const Param& p : next)
            if (p.name().compare(name, Qt::CaseInsensitive) == 0)
                return;
        Param p(name);
        if (const Param* old = find(name))
            p.setValue(old->value());
        next.push_back(std::move(p));
    });
    // The whole list is replaced, so references to earlier Param objects no longer point into it.
    items_ = std::move(next);
}

// Linear search; the first case-insensitive match wins.
Param* Params::find(const QString& name)
{
    for (Param& p : items_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// The const overloads reuse the non-const lookups, which change nothing.
const Param* Params::find(const QString& name) const { return const_cast<Params*>(this)->find(name); }

Param& Params::byName(const QString& name)
{
    if (Param* p = find(name))
        return *p;
    // No match throws vx::Error naming the parameter.
    throw vx::Error(QString("Parametrul \"%1\" nu exista.").arg(name));
}

const Param& Params::byName(const QString& name) const { return const_cast<Params*>(this)->byName(name); }

// An existing name is returned instead of being added twice. The emplace_back may reallocate and
// move earlier entries.
Param& Params::add(const QString& name)
{
    if (Param* p = find(name))
        return *p;
    items_.emplace_back(name);
    return items_.back();
}

// Names stay; only the values become null.
void Params::clearValues()
{
    for (Param& p : items_)
        p.clear();
}

// Names are lower-cased before lookup, so repeats in any case share one position. For "a = :Id or
// b = :id and c = :x" the text becomes "a = $1 or b = $1 and c = $2" and names is ["id", "x"].
PreparedSql prepareSql(const QString& sql)
{
    PreparedSql out;
    int last = 0;
    scanParams(sql, [&](int start, int len, const QString& name) {
        const QString lower = name.toLower();
        int pos = int(out.names.indexOf(lower));
        if (pos < 0) {
            out.names << lower;
            pos = int(out.names.size()) - 1;
        }
        // Copies the text between the end of the previous parameter (last) and this one unchanged.
        out.text += QStringView(sql).mid(last, start - last);
        out.text += '$' + QString::number(pos + 1);
        last = start + len;
    });
    // Appends whatever follows the last parameter, or the whole text if there was none.
    out.text += QStringView(sql).mid(last);
    return out;
}

}  // namespace vx::data
