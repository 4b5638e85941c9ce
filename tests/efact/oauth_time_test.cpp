// OAuth2 token maintenance, the taxpayer lookup and the time services.
#include <QUrl>

#include "anaf/timeanswer.h"
#include "efact_fixture.h"
#include "platform/core/settings.h"
#include "platform/ui/messagebox.h"

namespace vx::anaf::test {
namespace {

using vx::test::Rows;

// Client id that the tests expect verbatim as client_id, both in the authorize query and in the
// token and refresh forms.
const char* const kCid = "7e1f3a5c9b2d4e6f8a0c1e3b5d7f9a2c4e6b8d0f1a3c5e7b";
// Client secret that the tests expect verbatim as client_secret in the token and refresh forms.
// SecretsAndCodesReachAnafUnchanged replaces it in the table with one full of form characters.
const char* const kCs = "3b5d7f9a1c3e5b7d9f1a3c5e7b9d1f3a5c7e9b1d3f5a7c9e1b3d5f7a9c1e3b5d";

// Fixture for the token exchange. It points the stored callback URL at the sandbox, scripts the
// four answers of one renewal and reads back the stored pair, so each test can check both what was
// sent and what was saved.
class OAuth : public EFactTest {
protected:
    void SetUp() override
    {
        EFactTest::SetUp();
        // The callback URL must be on the sandbox, because both the probe and the redirect from
        // authorize go to it. flow builds the authorize Location from this same string.
        cbu = sandbox().publicBaseUrl() + "/AnafApi/v1/CallBack";
        // Written into the row that user QUV's renewal reads. The redirect_uri the tests expect in
        // the authorize query and the token form is exactly this value.
        vx::test::sql(gen(), "update oauth2_api_anaf_quv set cbu = '" + cbu + "'");
    }
    // The stored access and refresh token as rows. The seed pair is demo-token and
    // demo-refresh-token, which every failure test expects back unchanged.
    Rows tokens() const { return vx::test::sql(db(), "select at, rt from oauth2_client"); }
    // The callback probe, the authorization (a redirect to the callback, which shows the code) and the token.
    void flow(const std::string& code, int tokenStatus, const std::string& tokenBody)
    {
        // Answers are scripted in the order the renewal asks for them. The callback probe comes
        // first and must answer 200, otherwise the renewal stops with the CallBack URL error
        // before authorize is called.
        answer("/AnafApi/v1/CallBack", 200, "callback activ", "text/plain");
        // This 302 is followed to the callback, so the next answer for that path is the page the
        // code is read from. With code "" the Location ends in "?code=".
        answer("/anaf-oauth2/v1/authorize", 302, "", "text/plain", "", {{"Location", cbu + "?code=" + code}});
        // The second answer on the callback path serves the followed redirect. Its body,
        // code=...&state=, is where the authorization code comes from.
        answer("/AnafApi/v1/CallBack", 200, "code=" + code + "&state=", "text/plain");
        // The token endpoint's answer under test. tokenStatus and tokenBody let each test drive
        // success or one of the missing-token errors.
        answer("/anaf-oauth2/v1/token", tokenStatus, tokenBody);
    }
    QString renew()
    {
        // Both outputs start as a sentinel, so a test can tell whether the call wrote them. An
        // empty code, for example, turns them into "".
        at = rt = "vechi";
        // errorOf yields the raised message, or "<no error>", and the tests compare either one
        // exactly.
        return errorOf([&] { proc_->ReinnoireTokenAnaf("QUV", "eFact", at, rt); });
    }
    std::string cbu;
    QString at, rt;
};

TEST_F(OAuth, RenewalStoresTheNewTokens)
{
    // Called first so that the header and query it leaves behind must not reach the probe; all[1]
    // checks exactly that.
    proc_->TestOAuthAnaf("eFact");  // leaves a header and a query on the shared request
    flow("C1", 200, R"({"access_token":"AT2","refresh_token":"RT2","token_type":"Bearer"})");
    EXPECT_EQ(renew(), "<no error>");
    EXPECT_EQ(at, "AT2");
    EXPECT_EQ(rt, "RT2");
    EXPECT_EQ(tokens(), (Rows{{"AT2", "RT2"}}));
    const auto all = received();
    // Five requests in order: the hello test, the probe, authorize, the callback reached by the
    // redirect, and the token POST.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].path, "/TestOauth/jaxrs/hello");
    EXPECT_EQ(all[1].path, "/AnafApi/v1/CallBack");  // the probe: a plain GET
    EXPECT_EQ(all[1].query, "");
    EXPECT_FALSE(all[1].hasHeader("Authorization"));
    // redirect_uri is expected percent-encoded as QUrl::toPercentEncoding gives it, both in the
    // authorize query and in the token form.
    const std::string redirect = QUrl::toPercentEncoding(QString::fromStdString(cbu)).toStdString();
    EXPECT_EQ(all[2].query,
              "response_type=code&token_content_type=jwt&client_id=" + std::string(kCid) + "&redirect_uri=" + redirect);
    // The exchange is a POST whose form names the grant authorization_code and repeats the code
    // and the redirect_uri.
    EXPECT_EQ(all[4].method, "POST");
    EXPECT_EQ(all[4].body, "response_type=token&token_content_type=jwt&code=C1&client_id=" + std::string(kCid) +
                               "&client_secret=" + kCs + "&redirect_uri=" + redirect +
                               "&grant_type=authorization_code");
}

TEST_F(OAuth, RenewalThatStoresNothing)
{
    // An empty code: no error, two empty tokens.
    flow("", 200, "{}");
    // An empty code is not an error here: both outputs become "", and the stored pair stays the
    // seed one, as the check after the last failure below confirms.
    EXPECT_EQ(renew(), "<no error>");
    EXPECT_EQ(at, "");
    EXPECT_EQ(rt, "");
    // reset drops the scripted answers and the received log, so each case scripts its own flow and
    // counts only its own requests.
    sandbox().reset();
    // No refresh token in the answer.
    flow("C2", 200, R"({"access_token":"AT3"})");
    EXPECT_EQ(renew(), "(GenerareTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit RefreshToken.");
    sandbox().reset();
    // Only the probe is scripted. A 404 probe stops the renewal, and its message carries the
    // status and the body.
    answer("/AnafApi/v1/CallBack", 404, "nimic", "text/plain");
    EXPECT_EQ(renew(), "(GenerareTokenAnaf) - EROARE - Nu functioneaza CallBack URL. Status Code = 404, content = nimic");
    sandbox().reset();
    answer("/AnafApi/v1/CallBack", 200, "ok", "text/plain");
    // A 200 from authorize with no redirect leaves no code to read. The whole answer body is
    // appended after "RaspunsANAF: ".
    answer("/anaf-oauth2/v1/authorize", 200, "fara cod", "text/plain");
    EXPECT_EQ(renew(), "(GenerareTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit codul de autorizare.RaspunsANAF: "
                       "fara cod");
    // None of the empty or failed renewals above changed the stored pair.
    EXPECT_EQ(tokens(), (Rows{{"demo-token", "demo-refresh-token"}}));

    // No secret: refused before anything is sent; no client: the no-client message.
    sandbox().reset();
    // With an empty client secret the renewal is refused before any request, which the empty log
    // below confirms.
    vx::test::sql(db(), "update oauth2_client set cs = ''");
    EXPECT_EQ(renew(), "(ReinnoireTokenAnaf) - Nu aveti completat Client Secret in tabela \"oauth2_client\". ");
    // ANA, unlike QUV, gets the eFact access-rights message, and this call also sends nothing.
    EXPECT_EQ(errorOf([&] { proc_->ReinnoireTokenAnaf("ANA", "eFact", at, rt); }),
              "(ReinnoireTokenAnaf) - Userul \"ANA\", nu are drepturi de acces la serviciul = \"eFact\" "
              "(tabela oauth2_client_serviciu_em)");
    // reset emptied the log before both refusals, so an empty log means neither of them sent a
    // request.
    EXPECT_TRUE(received().empty());
}

TEST_F(OAuth, SecretsAndCodesReachAnafUnchanged)
{
    // Against the sandbox's own authorization server, which reads the form as ANAF does.
    const std::string secret = "s3&cr+t=%41 /x";
    // The secret holds &, +, =, % and a space, each of which a form would otherwise give a meaning
    // to.
    vx::test::sql(db(), "update oauth2_client set cs = '" + secret + "'");
    // No answers are scripted here, so the sandbox's authorization server handles the flow. It
    // issues a token only if the decoded form carries this id and secret.
    sandbox().eFactura().setClient(kCid, secret);
    EXPECT_EQ(renew(), "<no error>");
    EXPECT_TRUE(at.startsWith("sandbox-at-")) << at.toStdString();

    // A code written on the callback page with characters that a form gives a meaning to.
    sandbox().reset();
    // A code holding +, / and =, which must come back unchanged once the form is decoded.
    const std::string code = "Zm9v+YmFy/PT0=";
    flow(code, 200, R"({"access_token":"AT2","refresh_token":"RT2"})");
    EXPECT_EQ(renew(), "<no error>");
    const auto all = received();
    // Four requests, because no hello test ran before: the probe, authorize, the callback and the
    // token POST.
    ASSERT_EQ(all.size(), 4u);
    // Values are compared after parseForm decodes them, so any correct encoding passes while a
    // changed value fails.
    const auto query = vx::sandbox::parseForm(all[1].query);
    EXPECT_EQ(query.at("client_id"), kCid);
    EXPECT_EQ(query.at("redirect_uri"), cbu);
    const auto form = vx::sandbox::parseForm(all[3].body);
    EXPECT_EQ(form.at("code"), code);
    EXPECT_EQ(form.at("client_secret"), secret);
    EXPECT_EQ(form.at("redirect_uri"), cbu);

    // A stored refresh token with form characters, which the refresh form must also carry
    // unchanged.
    vx::test::sql(db(), "update oauth2_client set rt = 'rt+/=&x'");
    answer("/anaf-oauth2/v1/token", 200, R"({"access_token":"AT3","refresh_token":"RT3"})");
    int status = -1;
    QString text, content;
    proc_->RefreshTokenAnaf("QUV", "eFact", status, text, content);
    const auto refresh = vx::sandbox::parseForm(received().back().body);
    EXPECT_EQ(refresh.at("refresh_token"), "rt+/=&x");
    EXPECT_EQ(refresh.at("client_secret"), secret);
    EXPECT_EQ(tokens(), (Rows{{"AT3", "RT3"}}));
}

// A token is a non-empty JSON string: null, a number, true, an object, an
// array or "" is refused by the exchange and by the refresh alike, with the
// message of a missing token, and nothing is stored.
TEST_F(OAuth, OnlyANonEmptyTextIsAToken)
{
    // Each value parses as JSON but is not a non-empty string; the last one is the empty JSON
    // string.
    const char* const notTokens[] = {"null", "12345", "true", R"({"t":"x"})", R"(["x"])", R"("")"};
    for (const char* bad : notTokens) {
        SCOPED_TRACE(bad);
        // Only the access token is bad in this body and only the refresh token in the next one, so
        // each check is exercised on its own.
        const std::string accessBad = std::string(R"({"access_token":)") + bad + R"(,"refresh_token":"RT2"})";
        const std::string refreshBad = std::string(R"({"access_token":"AT2","refresh_token":)") + bad + "}";
        // Reset before each flow, because a leftover scripted answer would be served to the next
        // renewal.
        sandbox().reset();
        flow("C1", 200, accessBad);
        EXPECT_EQ(renew(), "(GenerareTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit AccessToken.");
        sandbox().reset();
        flow("C1", 200, refreshBad);
        EXPECT_EQ(renew(), "(GenerareTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit RefreshToken.");

        int status = -1;
        QString text, content;
        // The refresh needs only the token answer. Its messages lack the final full stop that the
        // renewal's messages end with.
        answer("/anaf-oauth2/v1/token", 200, accessBad);
        EXPECT_EQ(errorOf([&] { proc_->RefreshTokenAnaf("QUV", "eFact", status, text, content); }),
                  "(RefreshTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit AccessToken");
        answer("/anaf-oauth2/v1/token", 200, refreshBad);
        EXPECT_EQ(errorOf([&] { proc_->RefreshTokenAnaf("QUV", "eFact", status, text, content); }),
                  "(RefreshTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit RefreshToken");
    }
    // After six bad values, each refused four times, the seed pair is still stored.
    EXPECT_EQ(tokens(), (Rows{{"demo-token", "demo-refresh-token"}}));
}

TEST_F(OAuth, OnlyTheAuthorizationFollowsARedirect)
{
    // The callback probe and the token request take a redirect as their answer.
    answer("/AnafApi/v1/CallBack", 302, "", "text/plain", "", {{"Location", cbu + "?alt=1"}});
    EXPECT_EQ(renew(), "(GenerareTokenAnaf) - EROARE - Nu functioneaza CallBack URL. Status Code = 302, content = ");
    EXPECT_EQ(received().size(), 1u);
    sandbox().reset();
    answer("/AnafApi/v1/CallBack", 200, "callback activ", "text/plain");
    answer("/anaf-oauth2/v1/authorize", 302, "", "text/plain", "", {{"Location", cbu + "?code=C1"}});
    answer("/AnafApi/v1/CallBack", 200, "code=C1", "text/plain");
    // The token endpoint's 307 is also taken as the answer, giving the exchange error with status
    // 307 and an empty content.
    answer("/anaf-oauth2/v1/token", 307, "", "text/plain", "", {{"Location", "/anaf-oauth2/v1/altundeva"}});
    EXPECT_EQ(renew(),
              "(GenerareTokenAnaf) - EROARE obtinere AccessToken si RefreshToken. Status Code = 307, content = ");
    const auto all = received();
    ASSERT_EQ(all.size(), 4u);
    // all[2] is the request reached through the authorize redirect, which shows that this one
    // redirect is followed.
    EXPECT_EQ(all[2].query, "code=C1");  // the authorization's redirect was followed
    EXPECT_EQ(all[3].path, "/anaf-oauth2/v1/token");
    EXPECT_EQ(tokens(), (Rows{{"demo-token", "demo-refresh-token"}}));
}

TEST_F(OAuth, RefreshGrant)
{
    int code = -1;
    QString text, content;
    // A 400 from the refresh is not raised. The status and the content come back through the out
    // parameters, and the stored pair is kept.
    answer("/anaf-oauth2/v1/token", 400, R"({"error":"invalid_grant"})");
    proc_->RefreshTokenAnaf("QUV", "eFact", code, text, content);
    EXPECT_EQ(code, 400);
    EXPECT_EQ(content, R"({"error":"invalid_grant"})");
    EXPECT_EQ(tokens(), (Rows{{"demo-token", "demo-refresh-token"}}));
    // Unlike the code exchange, the refresh form has no token_content_type and no redirect_uri. It
    // sends the stored refresh token.
    EXPECT_EQ(received().back().body, "response_type=token&client_id=" + std::string(kCid) + "&client_secret=" +
                                          kCs + "&refresh_token=demo-refresh-token&grant_type=refresh_token");

    // Each body answers 200 but fails the parse or a token check. A JSON array fails at the cast
    // to an object, which has a message of its own.
    struct Case {
        std::string body;
        QString error;
    } cases[] = {
        {"nu e json", "(RefreshTokenAnaf) Eroare la parsare Json"},
        {"[1]", "Invalid class typecast"},
        {R"({"refresh_token":"R"})", "(RefreshTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit AccessToken"},
        {R"({"access_token":"A","refresh_token":""})",
         "(RefreshTokenAnaf) - EROARE - In raspunsul ANAF nu s-a gasit RefreshToken"},
    };
    for (const Case& c : cases) {
        // "*" answers any path, so the case needs no path of its own.
        answer("*", 200, c.body);
        EXPECT_EQ(errorOf([&] { proc_->RefreshTokenAnaf("QUV", "eFact", code, text, content); }), c.error);
    }
    EXPECT_EQ(tokens(), (Rows{{"demo-token", "demo-refresh-token"}}));
    // After all the failures, a valid answer stores A9 and R9, so the failed cases left nothing
    // behind.
    answer("*", 200, R"({"access_token":"A9","refresh_token":"R9"})");
    proc_->RefreshTokenAnaf("QUV", "eFact", code, text, content);
    EXPECT_EQ(code, 200);
    EXPECT_EQ(tokens(), (Rows{{"A9", "R9"}}));
}

TEST_F(OAuth, NewTokensSurviveAFailedSave)
{
    // refusals: how many saves the database refuses before it takes one
    struct Case {
        const char* op;
        int refusals;
    } cases[] = {{"refresh", 1}, {"renew", 1}, {"refresh", 2}, {"renew", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.refusals));
        sandbox().reset();
        // Installs a trigger that raises on the first `refusals` updates of oauth2_client, counted
        // with s_refuz. Recreating the sequence restarts the count for each case. With 2, for
        // example, nextval gives 1 and 2, both refused, and the third update passes.
        vx::test::sql(db(), "update oauth2_client set at = 'demo-token', rt = 'demo-refresh-token';\n"
                            "drop trigger if exists t_refuz on oauth2_client;\n"
                            "drop sequence if exists s_refuz;\n"
                            "create sequence s_refuz;\n"
                            "create or replace function t_refuz() returns trigger language plpgsql as $$\n"
                            "begin if nextval('s_refuz') <= " + std::to_string(c.refusals) +
                            " then raise exception 'salvare refuzata'; end if; return new; end $$;\n"
                            "create trigger t_refuz before update on oauth2_client for each row execute function t_refuz();");
        QString err;
        if (std::string(c.op) == "refresh") {
            answer("/anaf-oauth2/v1/token", 200, R"({"access_token":"AT-NOU","refresh_token":"RT-NOU"})");
            int code = -1;
            QString text, content;
            err = errorOf([&] { proc_->RefreshTokenAnaf("QUV", "eFact", code, text, content); });
            // The token request itself succeeded even when the save did not, so the status is 200.
            EXPECT_EQ(code, 200);
        } else {
            flow("C1", 200, R"({"access_token":"AT-NOU","refresh_token":"RT-NOU"})");
            err = renew();
            EXPECT_EQ(at, "AT-NOU");
            EXPECT_EQ(rt, "RT-NOU");
        }
        if (c.refusals == 1) {
            // Taken at the second try, on a fresh connection.
            EXPECT_EQ(err, "<no error>");
            EXPECT_EQ(tokens(), (Rows{{"AT-NOU", "RT-NOU"}}));
            continue;
        }
        // With two refusals both attempts fail. The error names the failure and carries the
        // database's message, never the token text.
        EXPECT_TRUE(err.contains("nu au putut fi salvate")) << err.toStdString();
        EXPECT_TRUE(err.contains("salvare refuzata")) << err.toStdString();
        EXPECT_FALSE(err.contains("AT-NOU") || err.contains("RT-NOU")) << "tokens are never printed";
        EXPECT_EQ(tokens(), (Rows{{"demo-token", "demo-refresh-token"}}));
        // The new pair is in use while the program runs.
        sandbox().setAcceptedTokens({"AT-NOU"});
        EXPECT_EQ(errorOf([&] { proc_->TestOAuthAnaf("eFact"); }), "<no error>");
        EXPECT_EQ(received().back().header("Authorization"), "Bearer AT-NOU");
        answer("/anaf-oauth2/v1/token", 400, R"({"error":"invalid_grant"})");
        int code = -1;
        QString text, content;
        proc_->RefreshTokenAnaf("QUV", "eFact", code, text, content);
        // The refresh sends the unsaved RT-NOU, not the stored seed token. The trailing & makes
        // sure the whole value matched.
        EXPECT_NE(received().back().body.find("refresh_token=RT-NOU&"), std::string::npos);
        // Saved at last: the database's pair counts again.
        vx::test::sql(db(), "drop trigger t_refuz on oauth2_client");
        answer("/anaf-oauth2/v1/token", 200, R"({"access_token":"AT-3","refresh_token":"RT-3"})");
        EXPECT_EQ(errorOf([&] { proc_->RefreshTokenAnaf("QUV", "eFact", code, text, content); }), "<no error>");
        EXPECT_EQ(tokens(), (Rows{{"AT-3", "RT-3"}}));
        // Once the pair is saved, a value changed in the table is the one returned, so the unsaved
        // pair held in memory no longer counts.
        vx::test::sql(db(), "update oauth2_client set at = 'AT-4'");
        EXPECT_EQ(proc_->GetUserAccessToken("QUV", "eFact"), "AT-4");
    }
}

TEST_F(OAuth, TestOfTheStoredToken)
{
    EXPECT_EQ(errorOf([&] { proc_->TestOAuthAnaf("eFact"); }), "<no error>");
    // The hello request's name query has its spaces percent-encoded as %20.
    EXPECT_EQ(received().back().query, "name=Test%20Hello%20App!");
    vx::test::sql(db(), "update oauth2_client set at = 'expirat'");
    EXPECT_TRUE(errorOf([&] { proc_->TestOAuthAnaf("eFact"); })
                    .startsWith("(TestOAuthAnaf) Eroare verificare autorizare AccessToken. StatusCode=401, content="));
    // For operator ANA the access check fails before any request is sent.
    con_->glUser = "ANA";
    sandbox().clearReceived();
    EXPECT_NE(errorOf([&] { proc_->TestOAuthAnaf("eFact"); }).indexOf("nu are drepturi"), -1);
    EXPECT_TRUE(received().empty());
}

class Taxpayer : public EFactTest {
protected:
    void SetUp() override
    {
        EFactTest::SetUp();
        // Points the taxpayer endpoint, held on the connection, at the sandbox.
        con_->glUrlAnafContribuabili = QString::fromStdString(sandbox().publicBaseUrl()) + "/api/PlatitorTvaRest/v9/tva";
    }
    QString ask(const QString& cui)
    {
        // Sentinels let the test see what GetInfAnaf writes into each output.
        code = -1;
        text = content = "x";
        // The date is fixed, so every expected body has data "2024-10-28".
        return errorOf([&] { proc_->GetInfAnaf(cui, QDate(2024, 10, 28), code, text, content); });
    }
    int code = -1;
    QString text, content;
};

TEST_F(Taxpayer, BodyAndAnswer)
{
    struct Case {
        QString cui;
        std::string body;
    } cases[] = {
        {"12345678", R"([{"cui":12345678, "data":"2024-10-28"}])"},
        {"1234567890", R"([{"cui":1234567890, "data":"2024-10-28"}])"},
        // a country prefix goes as a JSON string, so that the body stays JSON
        {"RO123", R"([{"cui":"RO123", "data":"2024-10-28"}])"},
        // and so does a code with leading zeros, which no JSON number has
        {"0123", R"([{"cui":"0123", "data":"2024-10-28"}])"},
        {"0", R"([{"cui":0, "data":"2024-10-28"}])"},
    };
    // A 404 still returns normally, handing the status and the body to the caller.
    for (const Case& c : cases) {
        answer("*", 404, "{\"message\":\"negasit\"}");
        EXPECT_EQ(ask(c.cui), "<no error>");
        EXPECT_EQ(code, 404);
        EXPECT_EQ(content, "{\"message\":\"negasit\"}");
        const auto r = received().back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/api/PlatitorTvaRest/v9/tva");
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.header("Content-Type"), "application/json");
    }
    sandbox().clearReceived();
    // Eleven digits are refused with a message naming the code, and nothing is sent.
    EXPECT_EQ(ask("12345678901"), "cod fiscal mai mare de 10 cifre 12345678901");
    // GetInfDocAnaf is expected here to empty text and content and to send nothing.
    proc_->GetInfDocAnaf("1", QDate(2024, 1, 1), code, text, content);
    EXPECT_EQ(text, "");
    EXPECT_EQ(content, "");
    EXPECT_TRUE(received().empty());
}

TEST_F(Taxpayer, ARedirectIsTheAnswerNotAWayOn)
{
    // The 302 is returned as the answer: status 302, content "mutat", and only one request.
    answer("*", 302, "mutat", "text/plain", "", {{"Location", "/api/PlatitorTvaRest/v9/altundeva"}});
    EXPECT_EQ(ask("12345678"), "<no error>");
    EXPECT_EQ(code, 302);
    EXPECT_EQ(content, "mutat");
    EXPECT_EQ(received().size(), 1u);
}

TEST(IsoToUtc, Conversions)
{
    // Every valid case means 14:05:12 UTC, for example 16:05:12+02:00 or 12:05:12-02:00.
    const QDateTime base(QDate(2024, 10, 28), QTime(14, 5, 12), Qt::UTC);
    struct Case {
        const char* text;
        // nullopt means the text is refused. A day-first format and month 13 are both refused,
        // while a seven-digit fraction keeps its first 123 ms.
        std::optional<QDateTime> value;
    } cases[] = {
        {"2024-10-28T14:05:12", base},
        {"2024-10-28T14:05:12Z", base},
        {"2024-10-28T16:05:12+02:00", base},
        {"2024-10-28T17:05:12.000+03:00", base},
        {"2024-10-28T12:05:12-02:00", base},
        {"2024-10-28T14:05:12.1234567", base.addMSecs(123)},
        {"28.10.2024 14:05", std::nullopt},
        {"2024-13-28T14:05:12", std::nullopt},
    };
    // isoToUtc returns an empty optional for text it cannot read, never a guessed time.
    for (const Case& c : cases) EXPECT_EQ(vx::anaf::isoToUtc(c.text), c.value) << c.text;
}

class TimeService : public EFactTest {
protected:
    void SetUp() override
    {
        EFactTest::SetUp();
        // Both time services are sent to the sandbox through the settings.
        vx::Settings::setValue("anaf/timeApiBaseUrl", QString::fromStdString(sandbox().publicBaseUrl()));
        vx::Settings::setValue("anaf/worldTimeApiBaseUrl", QString::fromStdString(sandbox().publicBaseUrl()));
    }
};

TEST_F(TimeService, ReadsTheMemberOrLeavesTheValue)
{
    // The sentinel that any failed read must leave unchanged.
    const QDateTime before(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    struct Case {
        int status;
        std::string body;
        QDateTime expected;
        // Whether GetDateTime_Worldtimeapi shows one message box for this answer.
        bool box;
    } cases[] = {
        {200, R"({"dateTime":"2024-10-28T16:05:12","datetime":"2024-10-28T16:05:12+02:00"})",
         QDateTime(QDate(2024, 10, 28), QTime(16, 5, 12), Qt::UTC), true},
        {404, R"({"dateTime":"2024-10-28T16:05:12"})", before, false},
        {200, "nu e json", before, false},
        {200, R"({"alt":"x"})", before, false},
        {200, R"({"dateTime":"ieri","datetime":"ieri"})", before, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        QDateTime v = before;
        answer("/api/Time/current/zone", c.status, c.body);
        // Timeapi reads dateTime, which has no offset, as UTC 16:05:12. A 404, non-JSON, a missing
        // member or an unreadable time all leave the value alone.
        proc_->GetDateTime_Timeapi(v);
        EXPECT_EQ(v, c.expected);
        // The zone is sent as the timeZone query, with its slash not encoded.
        EXPECT_EQ(received().back().query, "timeZone=Europe/Bucharest");

        vx::ui::MessageRecorder boxes;
        QDateTime w = before;
        answer("/api/timezone/Europe/Bucharest", c.status, c.body);
        proc_->GetDateTime_Worldtimeapi(w);
        // A box appears only for a 200 JSON answer that has datetime, including "ieri", which
        // cannot be read as a time.
        EXPECT_EQ(boxes.texts().size(), c.box ? 1 : 0);
        if (c.box)
            EXPECT_TRUE(boxes.texts().at(0).startsWith("worldtimeapi = "));
    }
    // The value is UTC and the box says so, on a workstation in Bucharest too.
    const QByteArray tz = qgetenv("TZ");
    // With TZ set to Bucharest, local time differs from UTC. tzset makes the C runtime reread the
    // variable.
    qputenv("TZ", "Europe/Bucharest");
    tzset();
    vx::ui::MessageRecorder boxes;
    QDateTime w = before;
    answer("/api/timezone/Europe/Bucharest", 200, R"({"datetime":"2024-10-28T16:05:12+02:00"})");
    proc_->GetDateTime_Worldtimeapi(w);
    // TZ is restored before the assertions, because a failing ASSERT returns early and would
    // otherwise leave it changed.
    tz.isNull() ? qunsetenv("TZ") : qputenv("TZ", tz);
    tzset();
    // 16:05:12+02:00 is stored as 14:05:12 UTC, and the box shows that time with a trailing "
    // UTC".
    EXPECT_EQ(w, QDateTime(QDate(2024, 10, 28), QTime(14, 5, 12), Qt::UTC));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().at(0).contains("14:05:12")) << boxes.texts().at(0).toStdString();
    EXPECT_TRUE(boxes.texts().at(0).endsWith(" UTC")) << boxes.texts().at(0).toStdString();
    answer("*", 503, "jos");
    // A 503 from Timeapi is raised, with the status in the message.
    EXPECT_NE(errorOf([&] { proc_->GetDateTime_Timeapi(w); }).indexOf("503"), -1);
}

TEST_F(TimeService, AdmitsJsonWhateverTheLastCallAdmitted)
{
    // An e-Factura upload with the certificate leaves the shared components admitting XML.
    answer("/prod/FCTEL/rest/upload", 400, "x", "text/plain");
    int status = 0;
    QString text, content;
    // The upload's Accept header of application/xml is checked first, so the loop below really
    // tests a change back to JSON.
    proc_->Upload_eFact("prod", kCif, doc.dataDoc, doc.tipDoc, doc.nrDoc, false, status, text, content);
    ASSERT_EQ(received().back().header("Accept"), "application/xml");
    // Each time service must send Accept: application/json, whatever the previous call set.
    for (auto get : {&TfProcAnaf::GetDateTime_Timeapi, &TfProcAnaf::GetDateTime_Worldtimeapi}) {
        vx::ui::MessageRecorder boxes;
        QDateTime v;
        answer("*", 200, R"({"dateTime":"2024-10-28T16:05:12","datetime":"2024-10-28T16:05:12+02:00"})");
        (proc_.get()->*get)(v);
        EXPECT_EQ(received().back().header("Accept"), "application/json");
    }
}

}  // namespace
}  // namespace vx::anaf::test

namespace vx::anaf::test {
namespace {

// Against the sandbox's own authorization server, no scripted answers.
TEST_F(OAuth, RenewalThroughTheAuthorizationServer)
{
    // Registers the fixture's id and secret, so the sandbox server issues real sandbox-at- tokens.
    sandbox().eFactura().setClient(kCid, kCs);
    EXPECT_EQ(renew(), "<no error>");
    EXPECT_TRUE(at.startsWith("sandbox-at-"));
    // The stored pair equals the outputs, and the hello test accepts the new access token.
    EXPECT_EQ(tokens(), (Rows{{at.toStdString(), rt.toStdString()}}));
    EXPECT_EQ(errorOf([&] { proc_->TestOAuthAnaf("eFact"); }), "<no error>");

    int code = -1;
    QString text, content;
    proc_->RefreshTokenAnaf("QUV", "eFact", code, text, content);
    EXPECT_EQ(code, 200);
    // The refresh stored a new access token, different from the one the renewal gave.
    EXPECT_NE(tokens().at(0).at(0), at.toStdString());
    // The used refresh token is refused the second time round.
    vx::test::sql(db(), "update oauth2_client set rt = '" + rt.toStdString() + "'");
    proc_->RefreshTokenAnaf("QUV", "eFact", code, text, content);
    EXPECT_EQ(code, 400);
}

}  // namespace
}  // namespace vx::anaf::test
