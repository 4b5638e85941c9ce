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

// The tokens of a token answer read as a JSON object: each the text of a
// string member, empty when the member is missing or no string. A body that
// is not JSON raises parseMessage, one that is no object "Invalid class
// typecast".
struct TokenAnswer {
    QString accessToken;
    QString refreshToken;
};
TokenAnswer readTokenAnswer(const QString& content, const QString& parseMessage);

}  // namespace vx::anaf
