// Feeds arbitrary answers to the readers of ANAF's OAuth2 answers: the
// first byte picks the media type, the rest is the body, read for the
// authorization code and the tokens as the code grant reads them, and as a
// token answer as the refresh reads it. The only failures allowed are
// vx::Error with a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "anaf/oauthanswer.h"
#include "onlyvxerrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const char* const types[] = {"application/json",         "application/json;charset=UTF-8",    "text/plain",
                                        "Text/HTML; charset=utf-8", "application/x-www-form-urlencoded", ""};
    const QString type = QString::fromLatin1(types[data[0] % 6]);
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const bool form = type.startsWith(QLatin1String("text/"), Qt::CaseInsensitive);
    const bool isJson = type.startsWith(QLatin1String("application/json"));

    for (const char* name : {"code", "access_token", "refresh_token"}) {
        const std::optional<QString> v = vx::anaf::oauthValue(type, body, QString::fromLatin1(name));
        if (v && !form && !isJson) std::abort();  // other media types carry no value
        if (v && form && (v->contains('&') || !body.contains(QString::fromLatin1(name) + '=' + *v)))
            std::abort();  // a form value is the text after "<name>=" up to the next "&"
    }
    vx::fuzz::expectOnlyVxErrors([&] {
        const vx::anaf::TokenAnswer tokens =
            vx::anaf::readTokenAnswer(body, QStringLiteral("(Fuzz) Eroare la parsare Json"));
        // A token is the same text that the code grant reads from a JSON answer.
        const QString json = QStringLiteral("application/json");
        if ((!tokens.accessToken.isEmpty() && vx::anaf::oauthValue(json, body, "access_token") != tokens.accessToken) ||
            (!tokens.refreshToken.isEmpty() &&
             vx::anaf::oauthValue(json, body, "refresh_token") != tokens.refreshToken))
            std::abort();
    });
    return 0;
}
