/*
 * Pulls single values and tokens out of the answers of ANAF's OAuth2 server. The reader is chosen
 * by the media type without its parameters: a name=value scan for text/plain and text/html, the
 * shared JSON reader for application/json. tokenValue narrows oauthValue to non-empty strings, and
 * readTokenAnswer applies the same string rule to both tokens of a parsed answer object.
 */
#include "anaf/oauthanswer.h"

#include "anaf/anafanswer.h"

namespace vx::anaf {

std::optional<QString> oauthValue(const QString& contentType, const QString& body, const QString& name)
{
    const QString type = contentType.section(';', 0, 0).trimmed().toLower();
    if (type == QLatin1String("text/plain") || type == QLatin1String("text/html")) {
        // A plain substring search. For name "code" and body "x=1&code=ab&s=2", at is 4, from is
        // 9, amp is 11, and mid(9, 2) gives "ab".
        const int at = body.indexOf(name + "=");
        if (at < 0) return std::nullopt;
        const int from = at + name.size() + 1;
        const int amp = body.indexOf('&', from);
        return body.mid(from, amp < 0 ? -1 : amp - from);
    }
    if (type == QLatin1String("application/json")) {
        const std::optional<JsonValue> j = readJson(body.toStdString());
        const JsonValue* v = j ? j->member(name.toStdString()) : nullptr;
        // A null is no value: never the text "null" stored as a token.
        if (!v || v->kind == JsonValue::Kind::Null) return std::nullopt;
        return v->asText();
    }
    return std::nullopt;
}

namespace {

// The text of a token: a non-empty JSON string, else nothing.
QString tokenText(const JsonValue* v) { return v && v->isString() ? v->asText() : QString(); }

}  // namespace

std::optional<QString> tokenValue(const QString& contentType, const QString& body, const QString& name)
{
    const QString type = contentType.section(';', 0, 0).trimmed().toLower();
    std::optional<QString> token;
    if (type == QLatin1String("application/json")) {
        const std::optional<JsonValue> j = readJson(body.toStdString());
        token = tokenText(j ? j->member(name.toStdString()) : nullptr);
    } else {
        token = oauthValue(contentType, body, name);
    }
    // An empty value from a plain-text answer is turned into nullopt here as well.
    if (token && token->isEmpty()) return std::nullopt;
    return token;
}

TokenAnswer readTokenAnswer(const QString& content, const QString& parseMessage)
{
    const AnswerObject j = AnswerObject::parse(content, parseMessage);
    auto text = [&](const char* key) { return tokenText(j.find(QLatin1String(key))); };
    return {text("access_token"), text("refresh_token")};
}

}  // namespace vx::anaf
