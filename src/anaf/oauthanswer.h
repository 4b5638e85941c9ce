#pragma once
// Reading the answers of ANAF's OAuth2 server, apart from the network so that
// it can be tested and fuzzed on its own.
#include <optional>

#include <QString>

namespace vx::anaf {

// The simple value `name` of an answer of media type contentType (its
// parameters ignored): for "text/plain" or "text/html", the text after the
// first "<name>=" up to the next "&" or the end; for "application/json", the
// text of the root object's member, unless it is null. nullopt when the
// answer has none.
std::optional<QString> oauthValue(const QString& contentType, const QString& body, const QString& name);

// A token of a token answer, read alike by the authorization-code exchange
// and the refresh: the text of a non-empty JSON string member; for a
// "text/plain" or "text/html" answer its non-empty simple value. nullopt for
// anything else (missing, null, a number, true, an object, an empty text):
// no token is ever stored as the text of another kind of value.
std::optional<QString> tokenValue(const QString& contentType, const QString& body, const QString& name);

// The tokens of a token answer read as a JSON object: each as tokenValue
// reads it, empty when it gives none. A body that
// is not JSON raises parseMessage, one that is no object "Invalid class
// typecast".
struct TokenAnswer {
    QString accessToken;
    QString refreshToken;
};
TokenAnswer readTokenAnswer(const QString& content, const QString& parseMessage);

}  // namespace vx::anaf
