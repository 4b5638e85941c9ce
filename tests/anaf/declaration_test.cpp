// The four writing operations (upload, deletion, confirmation, vehicle change)
// and their twins, against the sandbox and the company database.
#include <QFile>
#include <nlohmann/json.hpp>

#include "anaf/anafjournal.h"

#include "anaf_fixture.h"
#include "platform/core/settings.h"

namespace vx::anaf::test {
namespace {

using vx::test::kNull;
using vx::test::Rows;

// Names each instantiated MainPath test after its route, so the reports read MainPath.X/<route>
// rather than a bare index.
std::string routeParamName(const testing::TestParamInfo<Route>& info) { return routeName(info.param); }

// Maps a route to the sandbox listener expected to receive it: Bearer goes to "api", while
// Certificate and Direct share "cert".
std::string listenerOf(Route r) { return r == Route::Bearer ? "api" : "cert"; }

// Returns a copy of the most recent recorded request, and throws when there is none, so a test
// that sent nothing fails with a message instead of reading past an empty vector.
vx::sandbox::RecordedRequest last(const std::vector<vx::sandbox::RecordedRequest>& all)
{
    if (all.empty())
        throw std::runtime_error("the sandbox received nothing");
    return all.back();
}

}  // namespace

// ---------------------------------------------------------------------------
// Main paths against the sandbox's own e-Transport service, on each route

class MainPath : public AnafTest, public testing::WithParamInterface<Route> {};

// Walks one declaration through every writing operation and then a state query and a message list,
// all on the route under test; later steps reuse the UIT and index of the first upload, so the
// order of the steps matters.
TEST_P(MainPath, NotificationCorrectionVehicleChangeConfirmationAndState)
{
    const Route route = GetParam();
    const DeclKey k = newDeclaration("T-MAIN");

    // First notification: ANAF issues the UIT.
    Answer a = call(Op::Upload, route, k, "");
    ASSERT_EQ(a.statusCode, 200) << a.content.toStdString();
    EXPECT_EQ(a.statusText, "OK");
    // The status is asserted first, so a non-JSON error page fails on the status rather than
    // inside the parser.
    const nlohmann::json answer = nlohmann::json::parse(a.content.toStdString());
    ASSERT_TRUE(answer.contains("UIT")) << a.content.toStdString() << "\n" << last(received()).body;
    const std::string uit = answer.at("UIT").get<std::string>();
    // the upload index as ANAF writes it: a number
    const std::string index = answer.at("index_incarcare").dump();

    const vx::sandbox::RecordedRequest sent = last(received());
    EXPECT_EQ(sent.listener, listenerOf(route));
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2");
    // rfind from position 0 is a prefix check, so a charset parameter after application/xml still
    // passes.
    EXPECT_EQ(sent.header("Content-Type").rfind("application/xml", 0), 0u) << sent.header("Content-Type");
    // Certificate and Direct must carry no bearer token; an absent header reads as an empty string
    // here.
    EXPECT_EQ(sent.header("Authorization"), route == Route::Bearer ? "Bearer demo-token" : "");
    if (route == Route::Direct) {
        EXPECT_FALSE(sent.hasHeader("User-Agent"));
    }
    // The client certificate is presented on the Certificate and Direct routes only.
    EXPECT_EQ(sent.clientCertSerial, route == Route::Bearer ? "" : kSerial);

    // Reads the declaration's rows in the action log with the named columns as strings; the upload
    // time is formatted to the second.
    Rows rows = actions(k, "actiune, uit, index_incarcare, xml_e_transp, err_incarcare, "
                           "to_char(data_incarcare, 'YYYYMMDDHH24MISS'), stare");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "notificare");
    EXPECT_EQ(rows[0][1], uit);
    EXPECT_EQ(rows[0][2], index);
    EXPECT_EQ(rows[0][3], sent.body);
    EXPECT_EQ(rows[0][4], kNull);
    // dateResponse carries minutes only, so the stored time has zero seconds: "202410281530"
    // becomes "20241028153000".
    EXPECT_EQ(rows[0][5], answer.at("dateResponse").get<std::string>() + "00");
    // The state column stays NULL until a state query is made for this row.
    EXPECT_EQ(rows[0][6], kNull);

    // Correction: the answer has no UIT, the caller's stays in force.
    a = call(Op::Upload, route, k, QString::fromStdString(uit));
    ASSERT_EQ(a.statusCode, 200) << a.content.toStdString();
    // The correction XML names the UIT in force as an attribute; the UIT returned by the first
    // upload is reused.
    EXPECT_NE(last(received()).body.find("<corectie uit=\"" + uit + "\""), std::string::npos);

    // Vehicle change, with an empty second trailer.
    Vehicle v;
    a = call(Op::Vehicle, route, k, QString::fromStdString(uit), v);
    ASSERT_EQ(a.statusCode, 200) << a.content.toStdString();

    // Confirmation.
    a = call(Op::Confirm, route, k, QString::fromStdString(uit));
    ASSERT_EQ(a.statusCode, 200) << a.content.toStdString();

    rows = actions(k, "actiune, uit, nr_auto, nr_remorca_1, nr_remorca_2, "
                      "to_char(data_modif_vehicul, 'YYYY-MM-DD HH24:MI:SS'), obs_modif_vehicul, err_incarcare");
    // Four rows in the order the actions were made: notification, correction, vehicle change,
    // confirmation.
    ASSERT_EQ(rows.size(), 4u);
    // Correction and confirmation keep only the action and the UIT; every vehicle column stays
    // NULL.
    EXPECT_EQ(rows[1], (vx::test::Row{"corectie", uit, kNull, kNull, kNull, kNull, kNull, kNull}));
    EXPECT_EQ(rows[2], (vx::test::Row{"modifVehicul", uit, "CJ22NOU", "CJ23REM", kNull, "2024-10-28 14:05:00",
                                      "schimbare dupa avarie", kNull}));
    EXPECT_EQ(rows[3], (vx::test::Row{"confirmare", uit, kNull, kNull, kNull, kNull, kNull, kNull}));

    // The state of the first upload lands on its row only.
    const std::vector<vx::data::Timestamp> cand = cands(k);
    ASSERT_EQ(cand.size(), 4u);
    // The state is asked by upload index, so the request path ends with the index taken from the
    // first answer.
    a = stare(route, QString::fromStdString(index), k, cand[0]);
    ASSERT_EQ(a.statusCode, 200) << a.content.toStdString();
    EXPECT_EQ(last(received()).path, "/prod/ETRANSPORT/ws/v1/stareMesaj/" + index);
    // PostgreSQL returns booleans as "t" and "f", which the expected rows compare against.
    rows = actions(k, "stare, err_stare, data_stare is not null");
    EXPECT_EQ(rows[0], (vx::test::Row{"ok", kNull, "t"}));
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], (vx::test::Row{kNull, kNull, "f"}));

    // The message list of the last day names the uploads.
    a = lista(route, "1");
    ASSERT_EQ(a.statusCode, 200) << a.content.toStdString();
    EXPECT_EQ(last(received()).path, "/prod/ETRANSPORT/ws/v1/lista/1/12345678");
    vx::data::MemTable mem;
    // The answer is parsed into a one-field in-memory table; GE rather than EQ lets the check hold
    // however many further messages the list names.
    mem.addField("mesaje", vx::data::FieldType::String, {.size = 2000});
    proc_->ListaMesajeToDs_eTransp(a.content, mem);
    EXPECT_GE(mem.recordCount(), 4);
}

// A deletion is logged with no UIT of its own, while the upload index and the sent XML are kept.
TEST_P(MainPath, DeletionStoresNoUit)
{
    const Route route = GetParam();
    const DeclKey k = newDeclaration("T-DEL");
    ASSERT_EQ(call(Op::Upload, route, k, "").statusCode, 200);
    // The first and only row so far is the upload's notification, which carries ANAF's UIT.
    const std::string uit = actions(k, "uit")[0][0];

    const Answer a = call(Op::Delete, route, k, QString::fromStdString(uit));
    ASSERT_EQ(a.statusCode, 200) << a.content.toStdString();
    EXPECT_NE(last(received()).body.find("<stergere uit=\"" + uit + "\""), std::string::npos);
    const Rows rows = actions(k, "actiune, uit, index_incarcare is not null, xml_e_transp is not null");
    // Row 0 is the upload and row 1 the deletion.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (vx::test::Row{"stergere", kNull, "t", "t"}));
}

// Runs every MainPath test once on each of the three routes.
INSTANTIATE_TEST_SUITE_P(Routes, MainPath, testing::Values(Route::Bearer, Route::Certificate, Route::Direct),
                         routeParamName);

// ---------------------------------------------------------------------------
// Failures, in the order in which they can occur

class Failures : public AnafTest {};

// A key for which no declaration was created makes the XML-generating database function fail, so
// the call raises before any request is built.
TEST_F(Failures, DatabaseFunctionErrorStopsBeforeAnythingIsSent)
{
    const DeclKey missing{QDate(2024, 1, 1), "FactCI", "NU-EXISTA", 1};
    for (Route route : {Route::Bearer, Route::Direct}) {
        const QString err = errorOf([&] { call(Op::Upload, route, missing, ""); });
        EXPECT_TRUE(err.contains("nu exista")) << err.toStdString();
        // got is the answer triple the call fills; it stays empty because the error comes before
        // any answer.
        EXPECT_TRUE(got.statusText.isEmpty() && got.content.isEmpty());
    }
    // Checked after both routes: neither of them reached the sandbox.
    EXPECT_TRUE(received().empty());
}

// Operator ANA has no link to the eTransp service in oauth2_client_serviciu_em, so the token
// lookup raises this exact message and nothing is sent or logged.
TEST_F(Failures, OperatorWithoutClientFailsBeforeSendingOnTheBearerRouteOnly)
{
    const DeclKey k = newDeclaration("T-TOK");
    con_->glUser = "ANA";
    EXPECT_EQ(errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); }),
              "Userul \"ANA\", nu are drepturi de acces la serviciul = \"eTransp\" "
              "(tabela oauth2_client_serviciu_em)");
    EXPECT_TRUE(received().empty());
    // No row is written for an action that was never sent.
    EXPECT_TRUE(actions(k, "actiune").empty());

    // Without the API switch, and in the twins, no token is looked up.
    EXPECT_EQ(call(Op::Upload, Route::Certificate, k, "").statusCode, 200);
    EXPECT_EQ(call(Op::Confirm, Route::Direct, k, QString::fromStdString(actions(k, "uit")[0][0])).statusCode, 200);
    // Neither request that was sent carries any Authorization header.
    for (const auto& r : received())
        EXPECT_FALSE(r.hasHeader("Authorization"));
}

// A connection that cannot be made is raised as an error: Bearer and Certificate use the "REST
// request failed" prefix, while Direct raises an error of another form.
TEST_F(Failures, TransportFailureIsRaisedAndNothingIsStored)
{
    const DeclKey k = newDeclaration("T-NET");
    // Nothing listens on port 1.
    vx::Settings::setValue("anaf/apiBaseUrl", "https://127.0.0.1:1");
    vx::Settings::setValue("anaf/certBaseUrl", "https://127.0.0.1:1");
    for (Route route : {Route::Bearer, Route::Certificate}) {
        const QString err = errorOf([&] { call(Op::Upload, route, k, ""); });
        EXPECT_TRUE(err.startsWith("REST request failed: ")) << err.toStdString();
        // Exactly one occurrence: the prefix must not be added a second time as the error is
        // passed on.
        EXPECT_EQ(err.count("REST request failed"), 1);
        EXPECT_TRUE(got.statusText.isEmpty() && got.content.isEmpty());
    }
    // "<no error>" is what errorOf returns when the call raised nothing, so this only asserts that
    // Direct did raise.
    const QString err = errorOf([&] { call(Op::Upload, Route::Direct, k, ""); });
    EXPECT_NE(err, "<no error>");
    EXPECT_FALSE(err.startsWith("REST request failed"));
    EXPECT_TRUE(got.statusText.isEmpty() && got.content.isEmpty());
    // No route logs a row when no answer came back.
    EXPECT_TRUE(actions(k, "actiune").empty());
}

// With no CA file the sandbox's server certificate fails verification, so the handshake ends
// before any request reaches the sandbox.
TEST_F(Failures, UntrustedServerCertificateIsATransportFailure)
{
    const DeclKey k = newDeclaration("T-TLS");
    vx::Settings::setValue("anaf/caFile", "");
    const QString err = errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); });
    EXPECT_TRUE(err.startsWith("REST request failed: ")) << err.toStdString();
    // The failure text must not echo the bearer token.
    EXPECT_FALSE(err.contains(kToken));
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(actions(k, "actiune").empty());
}

// Refusal statuses are returned to the caller as the answer triple without raising; every route,
// operation and status is tried, giving 3 × 4 × 5 = 60 calls.
TEST_F(Failures, StatusOtherThan200ComesBackUnread)
{
    const DeclKey k = newDeclaration("T-401", "UIT1");
    struct Case {
        int status;
        const char* reason;
    } cases[] = {{401, "Unauthorized"}, {403, "Forbidden"}, {429, "Too Many Requests"}, {400, "Bad Request"},
                 {404, "Not Found"}};
    for (Route route : {Route::Bearer, Route::Certificate, Route::Direct}) {
        for (Op op : {Op::Upload, Op::Delete, Op::Confirm, Op::Vehicle}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(routeName(route)) + " " + opName(op) + " " + std::to_string(c.status));
                const std::string body = c.status == 204 ? "" : R"({"status":)" + std::to_string(c.status) + "}";
                // The sandbox answers the next request with this status and body.
                script(c.status, body);
                // No exception: the status, reason and body come back through got.
                EXPECT_EQ(errorOf([&] { call(op, route, k, "UIT1"); }), "<no error>");
                EXPECT_EQ(got.statusCode, c.status);
                EXPECT_EQ(got.statusText, c.reason);
                EXPECT_EQ(got.content.toStdString(), body);
                // ANAF refused it before processing it: nothing is kept.
                EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());
            }
        }
    }
    // No refusal leaves a row in the action log.
    EXPECT_TRUE(actions(k, "actiune").empty());
}

// A status ANAF gives no refusal with (a redirect, no content, a time-out, a
// server error) may come after ANAF took the action: it raises the status
// line, ANAF's answer and the advice, on every path, and the journal keeps
// the request.
TEST_F(Failures, AStatusAnafDoesNotRefuseWithKeepsTheRequest)
{
    // The declaration starts with UIT1 in force, which every upload below sends as a correction.
    const DeclKey k = newDeclaration("T-5XX", "UIT1");
    const struct {
        int status;
        const char* line;
    } cases[] = {{204, "HTTP/1.1 204 No Content"},
                 {302, "HTTP/1.1 302 Found"},
                 {408, "HTTP/1.1 408 Request Timeout"},
                 {500, "HTTP/1.1 500 Internal Server Error"},
                 {503, "HTTP/1.1 503 Service Unavailable"}};
    for (Route route : {Route::Bearer, Route::Certificate, Route::Direct}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(routeName(route)) + " " + std::to_string(c.status));
            // A 204 answer has no body; the other statuses carry an accepted answer with a UIT,
            // which must still not be stored.
            const std::string body = c.status == 204 ? "" : accepted("9X0Y1Z2A3B4C5D6E");
            script(c.status, body);
            const QString err = errorOf([&] { call(Op::Upload, route, k, "UIT1"); });
            // The message is the status line, then "Raspuns ANAF: " with the body, a newline, and
            // then the advice checked on the next line.
            EXPECT_TRUE(err.startsWith(QString(c.line) + "\nRaspuns ANAF: " + QString::fromStdString(body) + "\n"))
                << err.toStdString();
            EXPECT_TRUE(err.contains("este posibil ca ANAF sa o fi acceptat")) << err.toStdString();
            const QList<vx::anaf::JournalEntry> kept = vx::anaf::journal::entries();
            // The journal keeps the request as one entry that has not been answered.
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(vx::anaf::stateOf(kept[0]), vx::anaf::EntryState::Unanswered);
            // The journal file is removed so that the next case again finds exactly one entry.
            QFile::remove(vx::anaf::journal::filePath());
        }
    }
    EXPECT_TRUE(actions(k, "actiune").empty());
}

// A 302 pointing at a valid sandbox path must not be followed: each call adds exactly one recorded
// request and raises the status line.
TEST_F(Failures, ARedirectIsNotFollowed)
{
    const DeclKey k = newDeclaration("T-302");
    for (Route route : {Route::Bearer, Route::Certificate, Route::Direct}) {
        SCOPED_TRACE(routeName(route));
        vx::sandbox::ScriptedAnswer a;
        a.status = 302;
        a.body = "mutat";
        a.contentType = "text/plain";
        a.headers = {{"Location", "/prod/ETRANSPORT/ws/v1/lista/1/12345678"}};
        sandbox().script(a);
        // The count taken before the call lets the check hold across loop iterations.
        const size_t sent = received().size();
        EXPECT_TRUE(errorOf([&] { call(Op::Upload, route, k, ""); }).startsWith("HTTP/1.1 302 Found\n"));
        EXPECT_EQ(received().size(), sent + 1);
        // Each raised 302 leaves a journal entry, so the file is cleared before the next route.
        QFile::remove(vx::anaf::journal::filePath());
    }
    EXPECT_TRUE(actions(k, "actiune").empty());
}

TEST_F(Failures, ExpiredTokenComesBackAsAnafsStatus)
{
    const DeclKey k = newDeclaration("T-EXP");
    // Every client row now holds the token 'expirat'.
    vx::test::sql(db(), "update oauth2_client set at = 'expirat'");
    const Answer a = call(Op::Upload, Route::Bearer, k, "");
    // The sandbox's 401 is returned as the status, and nothing is raised or logged.
    EXPECT_EQ(a.statusCode, 401);
    EXPECT_EQ(last(received()).header("Authorization"), "Bearer expirat");
    EXPECT_TRUE(actions(k, "actiune").empty());
}

// A 503 HTML page raises the status line and the page on every route, and in that case got is left
// empty.
TEST_F(Failures, ServerErrorRaisesTheStatusLineAndTheAnswerOnEveryPath)
{
    const DeclKey k = newDeclaration("T-503");
    for (Route route : {Route::Bearer, Route::Certificate, Route::Direct}) {
        script(503, "<html>down</html>", "text/html");
        const QString err = errorOf([&] { call(Op::Upload, route, k, ""); });
        EXPECT_TRUE(err.startsWith("HTTP/1.1 503 Service Unavailable\nRaspuns ANAF: <html>down</html>\n"))
            << err.toStdString();
        EXPECT_TRUE(got.statusText.isEmpty() && got.content.isEmpty());
        // The journal entry kept for the 503 is cleared before the next route.
        QFile::remove(vx::anaf::journal::filePath());
    }
    EXPECT_TRUE(actions(k, "actiune").empty());
}

// One parse-failure case: the operation, the route, and the error text the call must begin with.
struct ParseCase {
    Op op;
    Route route;
    const char* message;
};

class ParseFailures : public AnafTest, public testing::WithParamInterface<ParseCase> {};

// Every body is answered with status 200 but cannot be used; the error text ends with ANAF's body,
// plus advice only when the body is not a JSON object at all.
TEST_P(ParseFailures, AnswerThatIsNoJsonObjectStoresNothing)
{
    const ParseCase& c = GetParam();
    const DeclKey k = newDeclaration("T-PARSE", "UIT1");
    const std::string html = "<html><body>Pagina de intretinere</body></html>";
    // Has an index and a UIT but no dateResponse.
    const std::string missingDate = R"({"ExecutionStatus":0,"index_incarcare":"1","UIT":"X"})";
    // Has a date and a status but no upload index.
    const std::string missingIndex = R"({"dateResponse":"202410281530","ExecutionStatus":"0"})";
    // A refusal (status 1) that carries no Errors list.
    const std::string missingErrors = R"({"dateResponse":"202410281530","ExecutionStatus":1})";
    const QString unreadable =
        "\nCererea a fost trimisa, dar raspunsul ANAF (HTTP/1.1 200 OK) nu poate fi citit: este posibil ca ANAF sa o "
        "fi acceptat. Verificati lista \"Mesaje ANAF\" inainte de a trimite din nou.";
    struct Body {
        std::string body;
        QString error;
        QString advice = {};  // an answer that cannot be read: ANAF may have taken it
    } bodies[] = {{html, c.message, unreadable},
                  {"", c.message, unreadable},
                  {R"(["ExecutionStatus",0])", "Invalid class typecast", unreadable},
                  {missingDate, c.message},
                  {missingIndex, c.message},
                  {missingErrors, c.message},
                  {R"({"dateResponse":"202402301530","ExecutionStatus":0,"index_incarcare":"1"})",
                   "'2024-2-30 15:30:0.0' is not a valid date and time"},
                  {R"({"dateResponse":"2024022915","ExecutionStatus":1,"Errors":[]})",
                   "'' is not a valid integer value"}};
    for (const Body& b : bodies) {
        SCOPED_TRACE(b.body);
        // Every body is sent as text/html, whatever it holds.
        script(200, b.body, "text/html");
        // ANAF may have taken the action: the message ends with its answer.
        EXPECT_EQ(errorOf([&] { call(c.op, c.route, k, "UIT1"); }),
                  b.error + "\nRaspuns ANAF: " + QString::fromStdString(b.body) + b.advice);
        // ANAF has answered: the triple is set before the answer is read.
        EXPECT_EQ(got.statusCode, 200);
        // The body is kept byte for byte, including the empty one.
        EXPECT_EQ(got.content.toStdString(), b.body);
        // What the local journal keeps is recorded at the next action (accepted_answer_test).
        QFile::remove(vx::anaf::journal::filePath());
    }
    EXPECT_TRUE(actions(k, "actiune").empty());
    // The log's dataset is left in Browse, with no insert left open after the failure.
    EXPECT_EQ(dm_->dsAnafETranspActiuni->state(), vx::data::DatasetState::Browse);
}

// Eight op-and-route pairs; the expected texts show that the procedure named in the error differs
// between the Direct route and the others.
INSTANTIATE_TEST_SUITE_P(
    Tags, ParseFailures,
    testing::Values(ParseCase{Op::Upload, Route::Bearer, "(Upload_eTransp) Eroare la parsare Json"},
                    ParseCase{Op::Upload, Route::Direct, "(Upload_eTransp) Eroare la parsare Json"},
                    ParseCase{Op::Delete, Route::Certificate, "(StergeNotif_eTranspApi) Eroare la parsare Json"},
                    ParseCase{Op::Delete, Route::Direct, "(StergeNotif_eTransp) Eroare la parsare Json"},
                    ParseCase{Op::Confirm, Route::Bearer, "(Confirmare_eTranspApi) Eroare la parsare Json"},
                    ParseCase{Op::Confirm, Route::Direct, "(Confirmare_eTransp) Eroare la parsare Json"},
                    ParseCase{Op::Vehicle, Route::Bearer, "(ModifVehicul_eTranspApi) Eroare la parsare Json"},
                    ParseCase{Op::Vehicle, Route::Direct, "(ModifVehicul_eTransp) Eroare la parsare Json"}),
    [](const testing::TestParamInfo<ParseCase>& info) {
        // Names each case by operation and route, for example "UploadBearer".
        return std::string(opName(info.param.op)) + routeName(info.param.route);
    });

// An accepted answer that cannot be logged raises the database error followed by ANAF's answer,
// while a refused one raises its own error alone.
TEST_F(Failures, AcceptedActionThatCannotBeRecordedShowsAnafsAnswer)
{
    const DeclKey k = newDeclaration("T-REC");
    const std::string body = accepted("9X0Y1Z2A3B4C5D6E");

    // Before the workspace's first search the log's dataset is closed: the
    // row is written all the same, an accepted answer is not dropped for it.
    dm_->dsAnafETranspActiuni->close();
    // ANAF's answer carries a new UIT, so the row is a notification holding it.
    script(200, body);
    EXPECT_EQ(call(Op::Upload, Route::Bearer, k, "").statusCode, 200);
    EXPECT_EQ(actions(k, "actiune, uit"), (Rows{{"notificare", "9X0Y1Z2A3B4C5D6E"}}));
    dm_->dsAnafETranspActiuni->open();

    // A database error at the insert: ANAF's answer ends the message.
    vx::test::sql(db(), R"(create function t_refuz() returns trigger language plpgsql as $$
begin raise exception 'jurnal indisponibil'; end $$;
create trigger t_refuz before insert on anaf_e_transp_actiuni for each row execute function t_refuz();)");
    // An accepted answer with no UIT and its own index, so the row to be written would be a
    // correction.
    const std::string correction = accepted({}, "5009000002");
    script(200, correction);
    const QString err = errorOf([&] { call(Op::Upload, Route::Bearer, k, "9X0Y1Z2A3B4C5D6E"); });
    EXPECT_TRUE(err.contains("jurnal indisponibil")) << err.toStdString();
    // The database error comes first, and ANAF's answer closes the message.
    EXPECT_TRUE(err.endsWith("\nRaspuns ANAF: " + QString::fromStdString(correction))) << err.toStdString();
    // The failed insert does not leave the dataset in an editing state.
    EXPECT_EQ(dm_->dsAnafETranspActiuni->state(), vx::data::DatasetState::Browse);
    // Only the earlier notification is in the log.
    EXPECT_EQ(actions(k, "actiune").size(), 1u);
    QFile::remove(vx::anaf::journal::filePath());  // recorded at the next action (accepted_answer_test)

    // A refused action loses nothing: its own error stands alone.
    script(200, R"({"dateResponse":"202410281530","ExecutionStatus":1,"Errors":[{"errorMessage":"x"}]})");
    const QString refused = errorOf([&] { call(Op::Upload, Route::Bearer, k, "9X0Y1Z2A3B4C5D6E"); });
    EXPECT_TRUE(refused.contains("jurnal indisponibil")) << refused.toStdString();
    EXPECT_FALSE(refused.contains("Raspuns ANAF")) << refused.toStdString();
    // Nothing is kept in the journal for a refused action.
    EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());

    // The next row is not in the way of the one that failed.
    vx::test::sql(db(), "drop trigger t_refuz on anaf_e_transp_actiuni");
    script(200, correction);
    EXPECT_EQ(call(Op::Upload, Route::Bearer, k, "9X0Y1Z2A3B4C5D6E").statusCode, 200);
    EXPECT_EQ(actions(k, "actiune, uit"), (Rows{{"notificare", "9X0Y1Z2A3B4C5D6E"}, {"corectie", "9X0Y1Z2A3B4C5D6E"}}));
}

// ---------------------------------------------------------------------------
// What the rows hold

class Recording : public AnafTest {};

// Only ExecutionStatus 0, given as a number or as the string "0", accepts; "00", the empty string
// and 1 refuse.
TEST_F(Recording, OnlyExecutionStatusZeroAccepts)
{
    struct Case {
        const char* status;
        bool accepted;
    } cases[] = {{"0", true}, {"\"0\"", true}, {"1", false}, {"\"1\"", false}, {"\"00\"", false}, {"\"\"", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A fresh declaration for each case keeps exactly one row per case.
        const DeclKey k = newDeclaration(QString("T-ES%1").arg(++n));
        script(200, std::string(R"({"dateResponse":"202410281530","ExecutionStatus":)") + c.status +
                        R"(,"index_incarcare":"77","Errors":[{"errorMessage":"Câmp lipsă"}]})");
        ASSERT_EQ(call(Op::Upload, Route::Bearer, k, "").statusCode, 200);
        const Rows rows = actions(k, "actiune, err_incarcare, index_incarcare, uit, xml_e_transp is null");
        ASSERT_EQ(rows.size(), 1u);
        // Accepted rows keep the index and the XML; refused rows keep the error text with ANAF's
        // Errors array appended, and no index or XML.
        if (c.accepted)
            EXPECT_EQ(rows[0], (vx::test::Row{"corectie", kNull, "77", kNull, "f"}));
        else
            EXPECT_EQ(rows[0], (vx::test::Row{"eroare notificare",
                                              R"(eroare transmitere XML - notificare: [{"errorMessage":"Câmp lipsă"}])",
                                              kNull, kNull, "t"}));
    }
}

// A refusal of each operation keeps the caller's UIT and drops the index the answer gave ("88"),
// the XML and any vehicle data.
TEST_F(Recording, RefusedActionsKeepTheCallersUit)
{
    const std::string refused =
        R"({"dateResponse":"202410281530","ExecutionStatus":1,"index_incarcare":"88","Errors":[{"errorMessage":"e"}]})";
    struct Case {
        Op op;
        const char* word;
    } cases[] = {{Op::Upload, "corectie"}, {Op::Delete, "stergere"}, {Op::Confirm, "confirmare"},
                 {Op::Vehicle, "modifVehicul"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const DeclKey k = newDeclaration(QString("T-R-") + opName(c.op), "UIT-IN-VIGOARE");
        script(200, refused);
        ASSERT_EQ(call(c.op, Route::Bearer, k, "UIT-IN-VIGOARE").statusCode, 200);
        EXPECT_EQ(actions(k, "actiune, err_incarcare, index_incarcare, uit, xml_e_transp, nr_auto, "
                             "data_modif_vehicul, obs_modif_vehicul"),
                  (Rows{{std::string("eroare ") + c.word,
                         std::string("eroare transmitere XML - ") + c.word + R"(: [{"errorMessage":"e"}])", kNull,
                         "UIT-IN-VIGOARE", kNull, kNull, kNull, kNull}}));
    }
}

// The logged word follows the answer: a UIT in the answer makes a notification, and no UIT makes a
// correction, whatever was sent.
TEST_F(Recording, TheAnswerAloneDecidesNotificationOrCorrection)
{
    const DeclKey k = newDeclaration("T-NC", "UIT-VECHI");
    // Accepted with an error list too: still accepted.
    script(200, R"({"dateResponse":"202410281530","ExecutionStatus":"0","index_incarcare":"9",)"
                R"("Errors":[{"errorMessage":"avertisment"}]})");
    // An Errors list beside status "0" does not turn the answer into a refusal.
    ASSERT_EQ(call(Op::Confirm, Route::Certificate, k, "UIT-VECHI").statusCode, 200);
    // Sent as a correction, answered with a UIT: a notification with ANAF's UIT.
    script(200, accepted("NOUUIT0000000001"));
    ASSERT_EQ(call(Op::Upload, Route::Certificate, k, "UIT-VECHI").statusCode, 200);
    // Sent without a UIT, answered without one: a correction without UIT.
    script(200, accepted());
    ASSERT_EQ(call(Op::Upload, Route::Certificate, k, "").statusCode, 200);
    EXPECT_EQ(actions(k, "actiune, uit, err_incarcare"),
              (Rows{{"confirmare", "UIT-VECHI", kNull}, {"notificare", "NOUUIT0000000001", kNull},
                    {"corectie", kNull, kNull}}));
}

// The real XML function is renamed and a wrapper with the same signature takes its place,
// recording the remark it receives before delegating to it.
TEST_F(Recording, VehicleChangeSendsTheWholeRemarkAndStoresTwoHundredCharacters)
{
    const DeclKey k = newDeclaration("T-VEH");
    // What the database function receives, recorded around it.
    vx::test::sql(db(), R"SQL(
        create table obs_primite (obs text);
        alter function o_gen_xml_etransp_modif_vehicul(text, timestamp, text, text, text, text, text)
            rename to o_modif_vehicul_inreg;
        create function o_gen_xml_etransp_modif_vehicul(puit text, pdatamodificare timestamp, pnrvehicul text,
                                                        pnrremorca1 text, pnrremorca2 text, pobservatii text,
                                                        pdeclpostavarie text) returns text
        language plpgsql as $$
        begin
            insert into obs_primite values (pobservatii);
            return o_modif_vehicul_inreg(puit, pdatamodificare, pnrvehicul, pnrremorca1, pnrremorca2, pobservatii,
                                         pdeclpostavarie);
        end $$)SQL");
    Vehicle v;
    v.nrRemorca1.clear();
    // 240 + 5 + 5 = 250 characters, and the non-ASCII letters sit at positions 241 to 245, past
    // the 200 that are sent.
    v.observatii = QString(240, 'a') + "ăîșțâ" + QString(5, 'z');  // 250 characters
    script(200, accepted());
    ASSERT_EQ(call(Op::Vehicle, Route::Bearer, k, "UIT-V", v).statusCode, 200);
    const std::string sentBody = last(received()).body;
    // The whole remark reaches the database function (its tail lies past the 200th character);
    // the XML carries the 200 characters that ANAF's schema takes.
    EXPECT_EQ(vx::test::sql(db(), "select obs from obs_primite"), (Rows{{v.observatii.toStdString()}}));
    // The XML attribute carries exactly the first 200 characters, all of them 'a'.
    EXPECT_NE(sentBody.find("observatii=\"" + std::string(200, 'a') + "\""), std::string::npos) << sentBody;
    EXPECT_NE(sentBody.find("declPostAvarie=\"D\""), std::string::npos);
    const Rows rows = actions(k, "actiune, uit, nr_auto, nr_remorca_1, nr_remorca_2, obs_modif_vehicul, "
                                 "length(obs_modif_vehicul)");
    // The cleared first trailer is stored as NULL, and the stored remark is cut to 200 characters.
    EXPECT_EQ(rows, (Rows{{"modifVehicul", "UIT-V", "CJ22NOU", kNull, kNull,
                           v.observatii.left(200).toStdString(), "200"}}));
}

TEST_F(Recording, TwoActionsInSuccessionDifferInCand)
{
    const DeclKey k = newDeclaration("T-2X", "U");
    // The sandbox gives this same answer to the next two requests.
    script(200, accepted(), "application/json", "", 2);
    ASSERT_EQ(call(Op::Confirm, Route::Bearer, k, "U").statusCode, 200);
    ASSERT_EQ(call(Op::Confirm, Route::Bearer, k, "U").statusCode, 200);
    const std::vector<vx::data::Timestamp> c = cands(k);
    ASSERT_EQ(c.size(), 2u);
    // Two actions in a row get distinct, increasing cand values, so the second row does not
    // collide with the first.
    EXPECT_TRUE(c[0] < c[1]);
}

TEST_F(Recording, CertificateCallAfterABearerCallCarriesNoAuthorization)
{
    const DeclKey k = newDeclaration("T-AUTH");
    script(200, accepted("UITNOU0000000001"));
    ASSERT_EQ(call(Op::Upload, Route::Bearer, k, "").statusCode, 200);
    script(200, accepted());
    ASSERT_EQ(call(Op::Delete, Route::Certificate, k, "UITNOU0000000001").statusCode, 200);
    script(200, R"({"stare":"ok","dateResponse":"202410281531"})");
    // A state query on the Certificate route, with an empty cand.
    ASSERT_EQ(stare(Route::Certificate, "5009000001", k, {}).statusCode, 200);
    const auto all = received();
    ASSERT_EQ(all.size(), 3u);
    // Only the first request, on the Bearer route, carries a token; the two that follow it do not
    // reuse it.
    EXPECT_EQ(all[0].header("Authorization"), "Bearer demo-token");
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_EQ(all[i].listener, "cert");
        EXPECT_FALSE(all[i].hasHeader("Authorization"));
        // Neither later call adds a query string to the path.
        EXPECT_TRUE(all[i].query.empty());
    }
    // The state query sends no body.
    EXPECT_TRUE(all[2].body.empty());
}

TEST_F(Recording, TheTokenOfTheLowestClientIsSent)
{
    const DeclKey k = newDeclaration("T-CID");
    // Adds a client '0000aa' for emitent QUV, and links ANA to a client id that has no
    // oauth2_client row.
    vx::test::sql(db(), "insert into oauth2_client (cid, cs, at, emitent) values ('0000aa', 's', 'token-mic', 'QUV');"
                        "insert into oauth2_client_serviciu_em (emitent, serviciu, cid) values "
                        "('QUV', 'eTransp', '0000aa'), ('ANA', 'eTransp', 'fara-client')");
    // The sandbox does not accept token-mic, so a 401 comes back, but the header shows which token
    // was chosen.
    EXPECT_EQ(call(Op::Upload, Route::Bearer, k, "").statusCode, 401);
    EXPECT_EQ(last(received()).header("Authorization"), "Bearer token-mic");

    // A link without its client row: the header carries "Bearer " alone.
    con_->glUser = "ANA";
    // A link without its client row yields an empty token rather than the error raised when no
    // link exists at all.
    EXPECT_EQ(proc_->GetUserAccessToken("ANA", "eTransp"), "");
    EXPECT_EQ(call(Op::Upload, Route::Bearer, k, "").statusCode, 401);
    // Trimmed, because the trailing space after "Bearer" may not survive transport.
    EXPECT_EQ(QString::fromStdString(last(received()).header("Authorization")).trimmed(), "Bearer");
    // Both 401 answers leave the action log empty.
    EXPECT_TRUE(actions(k, "actiune").empty());
}

}  // namespace vx::anaf::test
