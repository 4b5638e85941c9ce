/*
 * Turns ANAF's JSON answers into plain results: AnswerObject holds one parsed root and looks up
 * its top-level members, and the readers build ActionAnswer, StateAnswer or the message list from
 * it. Each body goes through readJson, and its failure becomes the operation's parse message or
 * "Invalid class typecast". The required members are then pulled, and a missing one raises the
 * parse message. readActionAnswer and readAcceptedAnswer first build a checked tree and read the
 * same UTF-8 bytes again, top level only, when a member they need came out textless. Dates are
 * converted after the other members have been read.
 */
#include "anaf/anafanswer.h"

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "anaf/anaflog.h"
#include "platform/core/error.h"

namespace vx::anaf {
namespace {

const QString kInvalidTypecast = QStringLiteral("Invalid class typecast");

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Only absence fails: a member that is null, a number or an object still gives its text, e.g.
// {"stare":null} gives "null".
QString required(const AnswerObject& a, const char* name, const QString& parseMessage)
{
    std::optional<QString> t = a.text(QString::fromLatin1(name));
    if (!t)
        throw Error(parseMessage);
    return *t;
}

// The text as UTF-8, converted once and read in place.
std::string_view view(const QByteArray& utf8) { return std::string_view(utf8.constData(), size_t(utf8.size())); }

// Whether one of the named members of an answer read as JsonBuild::Checked
// was left without its text.
bool textless(const JsonValue& root, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (const JsonValue* m = root.member(name); m && m->textless)
            return true;
    return false;
}

}  // namespace

AnswerObject AnswerObject::parse(const QString& content, const QString& parseMessage, JsonBuild build)
{
    return parseUtf8(view(content.toUtf8()), parseMessage, build);
}

AnswerObject AnswerObject::parseUtf8(std::string_view utf8, const QString& parseMessage, JsonBuild build)
{
    AnswerObject a;
    // readJson fills a.root_ even when it stops early, and the TooDeep case looks at the kind it
    // reached.
    switch (readJson(utf8, a.root_, build)) {
    case JsonOutcome::Read:
        break;
    // For example, an array nested past kMaxDepth that nlohmann accepts gets the typecast message,
    // as a shallow array would. A deep object, or deep text that is not JSON at all, gets
    // parseMessage.
    case JsonOutcome::TooDeep:
        // Deep JSON that is no object at all is refused for what it is.
        if (a.root_.kind != JsonValue::Kind::Object && nlohmann::json::accept(utf8))
            throw Error(kInvalidTypecast);
        throw Error(parseMessage);
    case JsonOutcome::NotJson:
        throw Error(parseMessage);
    }
    if (!a.root_.isObject())
        throw Error(kInvalidTypecast);
    return a;
}

const JsonValue* AnswerObject::find(const QString& name) const { return root_.member(name.toStdString()); }

std::optional<QString> AnswerObject::text(const QString& name) const
{
    const JsonValue* m = find(name);
    if (!m)
        return std::nullopt;
    return m->asText();
}

std::optional<QString> AnswerObject::jsonText(const QString& name) const
{
    const JsonValue* m = find(name);
    if (!m)
        return std::nullopt;
    // Unlike text(), a string member comes back quoted, as its JSON text.
    return fromUtf8(m->json());
}

std::optional<QStringList> AnswerObject::arrayElements(const QString& name) const
{
    const JsonValue* m = find(name);
    if (!m || !m->isArray())
        return std::nullopt;
    QStringList out;
    for (const JsonValue& element : m->elements)
        out << fromUtf8(element.json());
    return out;
}

QDateTime dateResposeToDate(const QString& pDateRespose)
{
    // Each piece is a fixed-width slice. On a short text mid() gives a shorter piece, read as it
    // is, or an empty one, which raises. For example "202403151745xyz" gives 15 March 2024, 17:45,
    // and the "xyz" is ignored; "000001010000" reads year 0 and is refused.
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
    // Only the top level's members are read; "Errors" only as its JSON text,
    // and only when the answer refuses: an accepted answer's list of
    // warnings, however long, is only checked.
    const QByteArray utf8 = content.toUtf8();
    // The answer is first read with JsonBuild::Checked. A status other than "0", a missing or
    // textless status, or a textless date, index or UIT makes the rest of the function use a
    // second object built from the same bytes with JsonBuild::TopLevel.
    AnswerObject a = AnswerObject::parseUtf8(view(utf8), parseMessage, JsonBuild::Checked);
    const JsonValue* status = a.find(QStringLiteral("ExecutionStatus"));
    // The number 0 and the string "0" both read as "0"; 0.0 or "00" do not, and count as a
    // refusal.
    if (!status || status->textless || status->asText() != QLatin1String("0") ||
        textless(a.root(), {"dateResponse", "index_incarcare", "UIT"}))
        a = AnswerObject::parseUtf8(view(utf8), parseMessage, JsonBuild::TopLevel);
    ActionAnswer r;
    // The date must be present, but it is converted only at the end, so a missing index or
    // "Errors" raises parseMessage before a malformed date can raise its own message.
    const QString date = required(a, "dateResponse", parseMessage);
    r.accepted = required(a, "ExecutionStatus", parseMessage) == QLatin1String("0");
    if (r.accepted) {
        r.indexIncarcare = required(a, "index_incarcare", parseMessage);
        // A null UIT is no UIT.
        if (const JsonValue* uit = a.find(QStringLiteral("UIT")); readUit && uit && uit->kind != JsonValue::Kind::Null)
            r.uit = uit->asText();
    } else {
        std::optional<QString> errors = a.jsonText(QStringLiteral("Errors"));
        if (!errors)
            throw Error(parseMessage);
        r.errors = *errors;
    }
    r.dataIncarcare = dateResposeToDate(date);
    return r;
}

std::optional<ActionAnswer> readAcceptedAnswer(const QString& content)
{
    const QByteArray utf8 = content.toUtf8();
    // When readJson gives no value, the status lookup below is null and the result is nullopt
    // rather than an error.
    std::optional<JsonValue> root = readJson(view(utf8), JsonBuild::Checked);
    if (root && textless(*root, {"ExecutionStatus", "index_incarcare", "UIT", "dateResponse"}))
        root = readJson(view(utf8), JsonBuild::TopLevel);
    const JsonValue* status = root ? root->member("ExecutionStatus") : nullptr;
    if (!status || status->asText() != QLatin1String("0"))
        return std::nullopt;
    ActionAnswer r;
    r.accepted = true;
    if (const JsonValue* index = root->member("index_incarcare"))
        r.indexIncarcare = index->asText();
    if (const JsonValue* uit = root->member("UIT"); uit && uit->kind != JsonValue::Kind::Null)
        r.uit = uit->asText();
    if (const JsonValue* date = root->member("dateResponse")) {
        // Only the date is guarded: a date that cannot be read leaves dataIncarcare a default,
        // invalid QDateTime.
        try {
            r.dataIncarcare = dateResposeToDate(date->asText());
        } catch (const Error& e) {
            // The acceptance stands; only the time of the upload is lost.
            qCWarning(lcAnaf,
                      "ANAF's accepted answer (index_incarcare %s) is kept without its upload time, "
                      "dateResponse \"%s\": %s",
                      qPrintable(r.indexIncarcare), qPrintable(date->asText()), qPrintable(e.message()));
        }
    }
    return r;
}

StateAnswer readStateAnswer(const QString& content, const QString& parseMessage)
{
    const AnswerObject a = AnswerObject::parse(content, parseMessage);
    StateAnswer r;
    // Refused (no rights on the fiscal code, an index that is not the
    // company's, the daily limit): ANAF's reason after the operation's tag.
    if (!a.has(QStringLiteral("stare")))
        if (const JsonValue* errors = a.find(QStringLiteral("Errors")); errors && !errors->elements.empty())
            if (const JsonValue* message = errors->elements.front().member("errorMessage"))
                throw Error(parseMessage.section(QLatin1Char(' '), 0, 0) + " " + message->asText());
    // An answer without "stare" whose "Errors" yields no "errorMessage" falls through to here and
    // raises parseMessage. The tag used above is the text before the first space, e.g. "(Stare)"
    // of "(Stare) Eroare la parsare".
    r.stare = required(a, "stare", parseMessage);
    const QString date = required(a, "dateResponse", parseMessage);
    // Only the exact text "nok" keeps "Errors", which must then be present; any other state leaves
    // errStare empty even when "Errors" is there.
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
    // "eroare" is checked before "Errors" and is raised as its text whatever its kind:
    // {"eroare":null} raises "null".
    if (std::optional<QString> eroare = a.text(QStringLiteral("eroare")))
        throw Error(*eroare);
    if (const JsonValue* errors = a.find(QStringLiteral("Errors")); errors && !errors->elements.empty()) {
        const JsonValue& first = errors->elements.front();
        const JsonValue* message = first.member("errorMessage");
        // An element without "errorMessage" is raised as its compact JSON text: {"code":5} raises
        // {"code":5}.
        throw Error(message ? message->asText() : fromUtf8(first.json()));
    }
    return a.arrayElements(QStringLiteral("mesaje")).value_or(QStringList());
}

}  // namespace vx::anaf
