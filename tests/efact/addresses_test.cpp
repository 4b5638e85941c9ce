// The addresses of ANAF's hosts: one that is not https is refused before
// anything leaves, for every host and every kind of request.
#include <functional>

#include "efact_fixture.h"
#include "platform/core/settings.h"
#include "testserver.h"

namespace vx::anaf::test {
namespace {

TEST_F(EFactTest, AnAnafAddressThatIsNotHttpsIsRefusedBeforeAnythingIsSent)
{
    // A plain server that would answer anything it were sent.
    vx::test::RawServer plain("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
    const DeclKey k = newDeclaration("T-HTTP", "UIT1");
    int code = 0;
    QString text, content, at, rt, err;
    bool validat = false;
    // Each entry pairs a settings key with an operation that sends a request to the address under
    // that key. The same key appears more than once where several operations use it.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"anaf/apiBaseUrl", [&] { call(Op::Upload, Route::Bearer, k, "UIT1"); }},
        {"anaf/apiBaseUrl", [&] { proc_->TestOAuthAnaf("eFact"); }},
        {"anaf/apiBaseUrl",
         [&] { proc_->Upload_eFactApi("prod", kCif, doc.dataDoc, doc.tipDoc, doc.nrDoc, false, code, text, content); }},
        {"anaf/certBaseUrl", [&] { call(Op::Delete, Route::Certificate, k, "UIT1"); }},
        {"anaf/certBaseUrl", [&] { call(Op::Confirm, Route::Direct, k, "UIT1"); }},
        {"anaf/publicBaseUrl",
         [&] { proc_->Validare_xml_eFact("prod", doc.dataDoc, doc.tipDoc, doc.nrDoc, validat, err); }},
        {"anaf/oauthBaseUrl", [&] { proc_->RefreshTokenAnaf("QUV", "eFact", code, text, content); }},
        {"anaf/oauthBaseUrl", [&] { proc_->ReinnoireTokenAnaf("QUV", "eFact", at, rt); }},
    };
    for (const auto& [key, operation] : cases) {
        SCOPED_TRACE(key);
        const QString before = vx::Settings::value(key);
        // Two non-https addresses per key, the plain server's own URL and an ftp URL on its port.
        // Both must give the same message, which names the address and the key.
        for (const QString& address : {plain.url(""), QStringLiteral("ftp://127.0.0.1:%1").arg(plain.port())}) {
            vx::Settings::setValue(key, address);
            EXPECT_EQ(errorOf(operation), "Adresa ANAF \"" + address + "\" din setari (" + key +
                                              ") nu foloseste https: cererea nu a fost trimisa, pentru ca ar fi "
                                              "trecut necriptata.");
        }
        vx::Settings::setValue(key, before);
    }
    // Zero connections on a server that would accept anything shows every refusal happened before
    // a connection was opened.
    EXPECT_EQ(plain.connections(), 0);
    // No action rows were written, and the stored at and rt values are still the demo's. The
    // refused refresh and renewal calls therefore changed no tokens.
    EXPECT_TRUE(actions(k, "actiune").empty());
    EXPECT_EQ(vx::test::sql(db(), "select at, rt from oauth2_client"),
              (vx::test::Rows{{kToken, "demo-refresh-token"}}));
}

}  // namespace
}  // namespace vx::anaf::test
