#pragma once

// One sandbox for the whole test program (reset before every test) and TLS clients that trust its test CA.

#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "anaf-sandbox/sandbox.h"

namespace vx::sandbox::test {

inline constexpr const char* kToken = "tok-good";
inline constexpr const char* kCif = "12345678";

X509_STORE* caStore(const AnafSandbox& sandbox);

// The upload index of an e-Transport upload answer, as the state path takes it.
std::string indexOf(const nlohmann::json& answer);

// The "errorMessage" texts of an answer's "Errors", in order.
std::vector<std::string> errorTexts(const nlohmann::json& answer);
bool anyContains(const std::vector<std::string>& texts, const std::string& part);

class SandboxTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;

    static AnafSandbox& sandbox() { return *sandbox_; }
    // A client certificate of the test CA, issued once.
    static const IssuedCertificate& clientCert() { return *clientCert_; }

    // Clients of the three hosts. `cert` chooses the certificate the client offers (none by default).
    std::unique_ptr<httplib::SSLClient> client(Listener which, const IssuedCertificate* cert = nullptr,
                                               const std::string& host = "127.0.0.1") const;

    httplib::Result get(Listener which, const std::string& path, const std::string& token = kToken) const;
    httplib::Result post(Listener which, const std::string& path, const std::string& body,
                         const std::string& token = kToken) const;

    // e-Transport resources on the API host with the good token, segment "prod" unless given.
    nlohmann::json upload(const std::string& xml, const std::string& cif = kCif, const std::string& seg = "prod") const;
    nlohmann::json stare(const std::string& index, const std::string& seg = "prod") const;
    nlohmann::json lista(const std::string& days, const std::string& cif = kCif, const std::string& seg = "prod") const;

private:
    static std::unique_ptr<AnafSandbox> sandbox_;
    static std::unique_ptr<IssuedCertificate> clientCert_;
};

// A declaration document that tests change before sending; it starts as a valid first notification.
class Declaration {
public:
    static Declaration notification(const std::string& cif = kCif);
    static Declaration action(const std::string& element, const std::string& uit, const std::string& cif = kCif);

    // Sets (or adds) an attribute on the first element with that local name.
    Declaration& set(const std::string& element, const std::string& attr, const std::string& value);
    // Sets (or adds) an attribute on every element with that local name.
    Declaration& setAll(const std::string& element, const std::string& attr, const std::string& value);
    Declaration& removeAttribute(const std::string& element, const std::string& attr);
    Declaration& removeElement(const std::string& element);
    // Appends <name attr="value"/> to the first element called `parent`.
    Declaration& addChild(const std::string& parent, const std::string& name, const std::string& attr = {},
                          const std::string& value = {});
    // Makes a route end (locStartTraseuRutier, locFinalTraseuRutier) a border point or customs office:
    // drops its address and sets `attr` (codPtf, codBirouVamal).
    Declaration& routeEnd(const std::string& element, const std::string& attr, const std::string& value);
    // Inserts <corectie uit="..."/> as the first child of notificare.
    Declaration& correction(const std::string& uit);

    std::string xml() const;

private:
    std::string text_;
};

}  // namespace vx::sandbox::test
