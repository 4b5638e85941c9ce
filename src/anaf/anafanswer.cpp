#include "anaf/anafanswer.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/core/error.h"

namespace vx::anaf {
namespace {

// Objects keep the order of their members when written back.
using json = nlohmann::ordered_json;

const QString kInvalidTypecast = QStringLiteral("Invalid class typecast");

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The scanners below run only over text that json::accept has already
// accepted; they still never read past the end.
size_t skipString(const std::string& s, size_t i)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '"')
            return i + 1;
    }
    return s.size();
}

size_t skipBlanks(const std::string& s, size_t i)
{
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

// End of the value that starts at i; depth receives its nesting depth.
size_t skipValue(const std::string& s, size_t i, int& depth)
{
    depth = 0;
    if (i >= s.size())
        return i;
    if (s[i] == '"')
        return skipString(s, i);
    if (s[i] == '{' || s[i] == '[') {
        int level = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '"') {
                i = skipString(s, i);
                continue;
            }
            if (c == '{' || c == '[') {
                depth = std::max(depth, ++level);
            } else if (c == '}' || c == ']') {
                if (--level == 0)
                    return i + 1;
            }
            ++i;
        }
        return s.size();
    }
    while (i < s.size() && !isBlank(s[i]) && s[i] != ',' && s[i] != '}' && s[i] != ']')
        ++i;
    return i;
}

std::string dump(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Text of an element of a nested value (numbers as the library writes them).
QString nestedText(const json& v)
{
    if (v.is_string())
        return fromUtf8(v.get_ref<const std::string&>());
    return fromUtf8(dump(v));
}

QString required(const AnswerObject& a, const char* name, const QString& parseMessage)
{
    std::optional<QString> t = a.text(QString::fromLatin1(name));
    if (!t)
        throw Error(parseMessage);
    return *t;
}

}  // namespace

AnswerObject AnswerObject::parse(const QString& content, const QString& parseMessage)
{
    return parseUtf8(content.toStdString(), parseMessage);
}

AnswerObject AnswerObject::parseUtf8(std::string utf8, const QString& parseMessage)
{
    AnswerObject a;
    a.json_ = std::move(utf8);
    const std::string& s = a.json_;
    if (!json::accept(s))
        throw Error(parseMessage);

    size_t i = 0;
    if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
    i = skipBlanks(s, i);
    if (i >= s.size() || s[i] != '{')
        throw Error(kInvalidTypecast);
    ++i;
    int deepest = 0;
    for (;;) {
        i = skipBlanks(s, i);
        if (i >= s.size() || s[i] != '"')
            break;  // '}' of the root
        const size_t keyStart = i;
        i = skipString(s, i);
        const std::string name = json::parse(s.begin() + qsizetype(keyStart), s.begin() + qsizetype(i))
                                     .get<std::string>();
        i = skipBlanks(s, i);
        if (i < s.size() && s[i] == ':')
            ++i;
        i = skipBlanks(s, i);
        const size_t valueStart = i;
        int depth = 0;
        i = skipValue(s, i, depth);
        deepest = std::max(deepest, depth);
        a.members_.push_back({name, valueStart, i - valueStart});
        i = skipBlanks(s, i);
        if (i < s.size() && s[i] == ',')
            ++i;
    }
    if (1 + deepest > kMaxDepth)
        throw Error(parseMessage);
    return a;
}

const AnswerObject::Member* AnswerObject::find(const QString& name) const
{
    const std::string key = name.toStdString();
    for (const Member& m : members_)
        if (m.name == key)
            return &m;
    return nullptr;
}

std::string_view AnswerObject::raw(const Member& m) const
{
    return std::string_view(json_).substr(m.offset, m.length);
}

std::optional<QString> AnswerObject::text(const QString& name) const
{
    const Member* m = find(name);
    if (!m)
        return std::nullopt;
    return valueText(raw(*m));
}

std::optional<QString> AnswerObject::jsonText(const QString& name) const
{
    const Member* m = find(name);
    if (!m)
        return std::nullopt;
    return compactJson(raw(*m));
}

std::optional<QStringList> AnswerObject::arrayElements(const QString& name) const
{
    const Member* m = find(name);
    if (!m)
        return std::nullopt;
    const std::string_view r = raw(*m);
    if (r.empty() || r.front() != '[')
        return std::nullopt;
    QStringList out;
    for (const json& element : json::parse(r.begin(), r.end()))
        out << fromUtf8(dump(element));
    return out;
}

QString valueText(std::string_view raw)
{
    if (raw.empty())
        return {};
    const char c = raw.front();
    if (c == '"')
        return fromUtf8(json::parse(raw.begin(), raw.end()).get<std::string>());
    if (c == '{' || c == '[')
        return compactJson(raw);
    // numbers as written; true, false, null as their words
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

QString compactJson(std::string_view raw)
{
    if (raw.empty())
        return {};
    return fromUtf8(dump(json::parse(raw.begin(), raw.end())));
}

QDateTime dateResposeToDate(const QString& pDateRespose)
{
    const int year = strToInt(pDateRespose.mid(0, 4));
    const int month = strToInt(pDateRespose.mid(4, 2));
    const int day = strToInt(pDateRespose.mid(6, 2));
    const int hour = strToInt(pDateRespose.mid(8, 2));
    const int minute = strToInt(pDateRespose.mid(10, 2));
    const bool valid = year >= 1 && year <= 9999 && QDate::isValid(year, month, day) && hour >= 0 && hour < 24 &&
                       minute >= 0 && minute < 60;
    if (!valid)
        throw Error(QStringLiteral("'%1-%2-%3 %4:%5:0.0' is not a valid date and time")
                        .arg(year)
                        .arg(month)
                        .arg(day)
                        .arg(hour)
                        .arg(minute));
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

ActionAnswer readActionAnswer(const QString& content, const QString& parseMessage, bool readUit)
{
    const AnswerObject a = AnswerObject::parse(content, parseMessage);
    ActionAnswer r;
    const QString date = required(a, "dateResponse", parseMessage);
    r.accepted = required(a, "ExecutionStatus", parseMessage) == QLatin1String("0");
    if (r.accepted) {
        r.indexIncarcare = required(a, "index_incarcare", parseMessage);
        if (readUit)
            r.uit = a.text(QStringLiteral("UIT"));
    } else {
        std::optional<QString> errors = a.jsonText(QStringLiteral("Errors"));
        if (!errors)
            throw Error(parseMessage);
        r.errors = *errors;
    }
    r.dataIncarcare = dateResposeToDate(date);
    return r;
}

StateAnswer readStateAnswer(const QString& content, const QString& parseMessage)
{
    const AnswerObject a = AnswerObject::parse(content, parseMessage);
    StateAnswer r;
    r.stare = required(a, "stare", parseMessage);
    const QString date = required(a, "dateResponse", parseMessage);
    if (r.stare == QLatin1String("nok")) {
        std::optional<QString> errors = a.jsonText(QStringLiteral("Errors"));
        if (!errors)
            throw Error(parseMessage);
        r.errStare = *errors;
    }
    r.dataStare = dateResposeToDate(date);
    return r;
}

QStringList readMessageList(const QString& strListaMesaje)
{
    const AnswerObject a = AnswerObject::parse(strListaMesaje, QString::fromLatin1(kListParseMessage));
    if (std::optional<QString> eroare = a.text(QStringLiteral("eroare")))
        throw Error(*eroare);
    if (std::optional<QStringList> errors = a.arrayElements(QStringLiteral("Errors")); errors && !errors->isEmpty()) {
        const json first = json::parse(errors->first().toStdString());
        if (first.is_object() && first.contains("errorMessage"))
            throw Error(nestedText(first["errorMessage"]));
        throw Error(errors->first());
    }
    return a.arrayElements(QStringLiteral("mesaje")).value_or(QStringList());
}

}  // namespace vx::anaf
