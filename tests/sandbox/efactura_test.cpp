// The sandbox's OAuth2 server, e-Factura resources, taxpayer and time services.
#include "sandboxfixture.h"

namespace vx::sandbox::test {
namespace {

using json = nlohmann::json;

class EFacturaSandbox : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        sandbox().eFactura().setClient("cid1", "cs1");
    }
    httplib::Result form(const std::string& path, const std::string& body) const
    {
        return client(Listener::Public)->Post(path, body, "application/x-www-form-urlencoded");
    }
};

TEST_F(EFacturaSandbox, AuthorizationCodeAndRefreshGrants)
{
    const std::string cbu = sandbox().publicBaseUrl() + "/AnafApi/v1/CallBack";
    auto pub = client(Listener::Public);
    EXPECT_EQ(pub->Get("/AnafApi/v1/CallBack")->status, 200);
    EXPECT_EQ(pub->Get("/anaf-oauth2/v1/authorize?response_type=code&client_id=alt&redirect_uri=" + cbu)->status, 400);

    auto a = pub->Get("/anaf-oauth2/v1/authorize?response_type=code&client_id=cid1&redirect_uri=" + cbu);
    ASSERT_EQ(a->status, 302);
    const std::string location = a->get_header_value("Location");
    ASSERT_EQ(location.rfind(cbu + "?code=", 0), 0u) << location;
    const std::string code = location.substr(cbu.size() + 6);
    auto shown = pub->Get("/AnafApi/v1/CallBack?code=" + code);
    EXPECT_EQ(shown->body, "code=" + code);

    const std::string grant = "client_id=cid1&client_secret=cs1&grant_type=authorization_code&code=" + code;
    EXPECT_EQ(form("/anaf-oauth2/v1/token", "client_id=cid1&client_secret=rau&grant_type=authorization_code&code=" +
                                                code)->status, 400);
    auto t = form("/anaf-oauth2/v1/token", grant);
    ASSERT_EQ(t->status, 200);
    const json tok = json::parse(t->body);
    EXPECT_EQ(get(Listener::Api, "/TestOauth/jaxrs/hello?name=x", tok["access_token"])->status, 200);
    EXPECT_EQ(form("/anaf-oauth2/v1/token", grant)->status, 400);  // a code serves once

    auto r = form("/anaf-oauth2/v1/token", "client_id=cid1&client_secret=cs1&grant_type=refresh_token&refresh_token=" +
                                               tok["refresh_token"].get<std::string>());
    ASSERT_EQ(r->status, 200);
    EXPECT_NE(json::parse(r->body)["access_token"], tok["access_token"]);
}

TEST_F(EFacturaSandbox, UploadStateValidationAndPdf)
{
    auto up = post(Listener::Api, "/prod/FCTEL/rest/upload?standard=UBL&cif=123", "<Invoice/>");
    ASSERT_EQ(up->status, 200);
    const std::string index = std::to_string(sandbox().eFactura().nextIndex() - 1);
    EXPECT_NE(up->body.find("index_incarcare=\"" + index + "\""), std::string::npos);
    EXPECT_EQ(post(Listener::Api, "/prod/FCTEL/rest/upload?cif=123", "<Invoice/>")->status, 400);

    EXPECT_NE(get(Listener::Api, "/prod/FCTEL/rest/stareMesaj?id_incarcare=" + index)->body.find("stare=\"ok\""),
              std::string::npos);
    EXPECT_NE(get(Listener::Api, "/prod/FCTEL/rest/stareMesaj?id_incarcare=1")->body.find("errorMessage"),
              std::string::npos);

    auto v = client(Listener::Public)->Post("/prod/FCTEL/rest/validare/FACT1", "<Invoice/>", "text/plain");
    EXPECT_EQ(v->body.substr(0, 13), R"({"stare":"ok")");
    v = client(Listener::Public)->Post("/prod/FCTEL/rest/validare/FACT1", "text", "text/plain");
    EXPECT_NE(v->body.find("nok"), std::string::npos);

    auto pdf = client(Listener::Public)->Post("/prod/FCTEL/rest/transformare/FCN/DA", "<CreditNote/>", "text/plain");
    EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
    pdf = post(Listener::Api, "/prod/FCTEL/rest/transformare/", "<Invoice/>");
    EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/json");
}

TEST_F(EFacturaSandbox, TaxpayerAndTime)
{
    auto pub = client(Listener::Public);
    auto t = pub->Post("/api/PlatitorTvaRest/v9/tva", R"([{"cui":123, "data":"2024-10-28"}])", "application/json");
    const json a = json::parse(t->body);
    EXPECT_EQ(a["found"][0]["date_generale"]["cui"], 123);
    EXPECT_EQ(pub->Post("/api/PlatitorTvaRest/v9/tva", "[{\"cui\":RO1}]", "application/json")->status, 400);
    EXPECT_TRUE(json::parse(pub->Get("/api/Time/current/zone?timeZone=Europe/Bucharest")->body).contains("dateTime"));
    EXPECT_TRUE(json::parse(pub->Get("/api/timezone/Europe/Bucharest")->body).contains("datetime"));
}

}  // namespace
}  // namespace vx::sandbox::test
