/*
 * Reads a time service's JSON answer and turns its ISO 8601 text into a UTC QDateTime, with no
 * network involved. The member text is taken first; isoToUtc then parses it with one regular
 * expression and shifts it by the zone offset.
 */
#include "anaf/timeanswer.h"

#include <QRegularExpression>

#include "anaf/anafjson.h"

namespace vx::anaf {

std::optional<QString> timeAnswerText(const QString& content, const char* member)
{
    const std::optional<JsonValue> j = readJson(content.toStdString());
    const JsonValue* v = j ? j->member(member) : nullptr;
    if (!v || !v->isString() || v->text.empty()) return std::nullopt;
    return v->asText();
}

std::optional<QDateTime> isoToUtc(const QString& text)
{
    static const QRegularExpression re(
        "^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?(Z|[+-]\\d{2}(?::?\\d{2})?)?$");
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The fraction is padded and cut to milliseconds: ".5" gives 500, and ".123456" gives 123.
    const int ms = m.captured(7).isEmpty() ? 0 : (m.captured(7) + "00").left(3).toInt();
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    QDateTime v(d, t, Qt::UTC);
    const QString zone = m.captured(8);
    if (!zone.isEmpty() && zone != QLatin1String("Z")) {
        const int sign = zone.startsWith('-') ? -1 : 1;
        const QString hm = zone.mid(1).remove(':');
        const int minutes = hm.left(2).toInt() * 60 + (hm.size() > 2 ? hm.mid(2, 2).toInt() : 0);
        // The offset is subtracted, so 16:05 at +02:00 becomes 14:05 UTC. "+0530" is read as 330
        // minutes, and "+05" as 300.
        v = v.addSecs(-sign * qint64(minutes) * 60);
    }
    return v;
}

}  // namespace vx::anaf
