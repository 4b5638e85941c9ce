// Upload, reply message, state and validation of an e-Factura invoice.
#include <QFile>

#include "anaf-sandbox/testca.h"
#include "anaf/anafjournal.h"
#include "efact_fixture.h"

namespace vx::anaf::test {
namespace {

using vx::test::kNull;
using vx::test::Rows;

// Helpers that call one twin of a TfProcAnaf operation on the fixture's document and write its
// out-parameters into the member got, so a test can still read the status after the call has
// thrown inside errorOf.
class EFactUpload : public EFactTest {
protected:
    // When api is true this calls the bearer-token twin Upload_eFactApi, otherwise the certificate
    // twin Upload_eFact. urlMod is the path segment, so "test" sends to /test/FCTEL/rest/upload,
    // and ext true adds extern=DA to the query.
    Answer upload(bool api, const QString& urlMod = "prod", bool ext = false)
    {
        // Reset first, so a call that throws leaves in got only what that call wrote and never the
        // status of an earlier call.
        got = Answer();
        // Both twins take the same parameters, which is what lets the ternary pick a member
        // pointer that std::invoke then calls on *proc_.
        std::invoke(api ? &TfProcAnaf::Upload_eFactApi : &TfProcAnaf::Upload_eFact, *proc_, urlMod, kCif, doc.dataDoc,
                    doc.tipDoc, doc.nrDoc, ext, got.statusCode, got.statusText, got.content);
        return got;
    }
    // Same pattern for the state lookup; it sends no CIF, only the document triple.
    Answer stare(bool api, const QString& urlMod = "prod")
    {
        got = Answer();
        std::invoke(api ? &TfProcAnaf::GetStare_eFactApi : &TfProcAnaf::GetStare_eFact, *proc_, urlMod, doc.dataDoc,
                    doc.tipDoc, doc.nrDoc, got.statusCode, got.statusText, got.content);
        return got;
    }
    // index and stare are pasted in as SQL text, so callers pass a quoted literal such as "'3001'"
    // or the bare word null. The state tests find this row, so its date, type and number are the
    // fixture document's triple.
    void seedRow(const std::string& index, const std::string& stare)
    {
        vx::test::sql(db(),
                      "insert into anaf_e_fact (data_doc, tip_doc, nr_doc, index_incarcare, stare) values "
                      "(current_date - 3, 'FactCI', 'FCI-2001', " +
                          index + ", " + stare + ")");
    }
};

// An accepted upload: ExecutionStatus 0 and index 3001. Its dateResponse, 202410281531, is what
// the row's first column stores.
const std::string kUploadOk = R"(<?xml version="1.0"?><header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" )"
                              R"(dateResponse="202410281531" ExecutionStatus="0" index_incarcare="3001"/>)";
// A refused upload: ExecutionStatus 1 with index 3002. The errorMessage of its Errors element
// becomes the row's third column.
const std::string kUploadErr =
    R"(<header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" dateResponse="202410281532" )"
    R"(ExecutionStatus="1" index_incarcare="3002"><Errors errorMessage="CIF invalid"/></header>)";

TEST_F(EFactUpload, ProductionAnswersAreKeptOnTheDocumentRow)
{
    // row is the expected efactRow after the answer, with columns dateResponse, index, error text
    // and state.
    struct Case {
        int status;
        std::string body;
        Rows row;
    } cases[] = {
        {200, kUploadErr, {{"202410281532", "3002", "CIF invalid", kNull}}},
        // an empty text is stored as null
        {200, kUploadOk, {{"202410281531", "3001", kNull, kNull}}},
        {400,
         "cerere gresita",
         {{kNull, kNull, "errHttpAnaf: StatusCode=400, StatusText=Bad Request, content=cerere gresita", kNull}}},
    };
    // The table is emptied only after each twin's full pass, so the cases rewrite one row. The
    // second case's null error shows that a later answer clears the earlier "CIF invalid", and the
    // 400 case shows that the date and index are cleared too.
    for (bool api : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(api) + " " + c.body);
            answer("/prod/FCTEL/rest/upload", c.status, c.body, "application/xml");
            const Answer a = upload(api);
            EXPECT_EQ(a.statusCode, c.status);
            EXPECT_EQ(a.content.toStdString(), c.body);
            EXPECT_EQ(efactRow(), c.row);
        }
        vx::test::sql(db(), "delete from anaf_e_fact");
    }
    // Three cases times two twins. The bearer twin runs first, so entries 0 to 2 are its requests
    // and entries 3 to 5 are the certificate twin's.
    const auto all = received();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].listener, "api");
    EXPECT_EQ(all[0].header("Authorization"), std::string("Bearer ") + kToken);
    EXPECT_EQ(all[0].header("Accept"), "application/xml");
    EXPECT_EQ(all[0].query, "standard=UBL&cif=12345678");
    // The request body carries the generated invoice XML.
    EXPECT_NE(all[0].body.find("<Invoice"), std::string::npos);
    // The certificate twin sends to its own listener and authenticates by the client certificate
    // serial, with no bearer header, on the same path.
    EXPECT_EQ(all[3].listener, "cert");
    EXPECT_EQ(all[3].clientCertSerial, kSerial);
    EXPECT_FALSE(all[3].hasHeader("Authorization"));
    EXPECT_EQ(all[3].path, "/prod/FCTEL/rest/upload");
}

TEST_F(EFactUpload, ReuploadKeepsTheFetchedState)
{
    // The row already holds state ok for an earlier index 1000.
    seedRow("'1000'", "'ok'");
    answer("*", 200, kUploadOk, "application/xml");
    upload(true);
    // The new date and index replace the old ones while the fetched state ok is kept.
    EXPECT_EQ(efactRow(), (Rows{{"202410281531", "3001", kNull, "ok"}}));
}

TEST_F(EFactUpload, LimitsOfTheBearerTwinRaiseWithTheTripleSet)
{
    struct Case {
        int status;
        bool api;
        std::string error;
        Rows row;
    } cases[] = {
        {403, true, "(Upload_eFactApi) Eroare : Apelul nu a fost autorizat de catre ANAF", {}},
        {429,
         true,
         "(Upload_eFactApi) Eroare : S-a depasit limita maxima de 100 de apeluri pe minut, stabilita de catre "
         "ANAF. Reluati transmiterea.",
         {}},
        {403,
         false,
         "<no error>",
         {{kNull, kNull, "errHttpAnaf: StatusCode=403, StatusText=Forbidden, content=interzis", kNull}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Cleared in every case so each expectation sees only the row this case wrote.
        vx::test::sql(db(), "delete from anaf_e_fact");
        answer("*", c.status, "interzis", "text/plain");
        EXPECT_EQ(errorOf([&] { upload(c.api); }).toStdString(), c.error);
        // got still holds the status although the call raised, because the twin had already filled
        // the out-parameters.
        EXPECT_EQ(got.statusCode, c.status);
        EXPECT_EQ(efactRow(), c.row);
    }
}

TEST_F(EFactUpload, OtherSegmentsAndServerErrorsStoreNothing)
{
    answer("*", 200, kUploadOk, "application/xml");
    // A "test" segment with ext; the 200 answer here stores no row either.
    upload(true, "test", true);
    EXPECT_EQ(received().back().path, "/test/FCTEL/rest/upload");
    EXPECT_EQ(received().back().query, "standard=UBL&cif=12345678&extern=DA");
    answer("*", 400, "x", "text/plain");
    upload(false, "test");
    // Neither the accepted test-segment upload nor the refused one left a row: only "prod" answers
    // are kept on the document row.
    EXPECT_TRUE(efactRow().empty());

    // 500 and an answer that is not XML: the status line or the reader's
    // error, ANAF's answer and the advice; the triple untouched for the 500.
    // Either may come after ANAF took the invoice: the journal keeps it.
    answer("*", 500, "cadere", "text/plain");
    QString err = errorOf([&] { upload(true); });
    EXPECT_TRUE(err.startsWith("HTTP/1.1 500 Internal Server Error\nRaspuns ANAF: cadere\n")) << err.toStdString();
    EXPECT_TRUE(err.contains("este posibil ca ANAF sa o fi acceptat")) << err.toStdString();
    // For the 500 the out-status reads -1, not 500.
    EXPECT_EQ(got.statusCode, -1);
    EXPECT_EQ(vx::anaf::journal::entries().size(), 1);
    // Removing the journal file lets the next check count only the entry from the unreadable XML
    // answer.
    QFile::remove(vx::anaf::journal::filePath());
    // A 200 whose body is an unfinished tag, so the answer cannot be read as XML.
    answer("*", 200, "<header", "application/xml");
    err = errorOf([&] { upload(false); });
    EXPECT_TRUE(err.contains("XML")) << err.toStdString();
    EXPECT_TRUE(err.contains("este posibil ca ANAF sa o fi acceptat")) << err.toStdString();
    EXPECT_EQ(vx::anaf::journal::entries().size(), 1);
    EXPECT_TRUE(efactRow().empty());
}

// The index ANAF issued is never lost to a database that refuses the row:
// the message carries ANAF's answer, the journal keeps it, no second upload
// of the invoice goes out meanwhile, and it is recorded once the database
// takes it again.
TEST_F(EFactUpload, AnAcceptedUploadTheDatabaseRefusesKeepsItsIndex)
{
    // The trigger refuses every insert and update on anaf_e_fact. It is created once and switched
    // on or off for each pass.
    vx::test::sql(db(), R"(create function t_refuz() returns trigger language plpgsql as $$
begin raise exception 'anaf_e_fact indisponibil'; end $$;
create trigger t_refuz before insert or update on anaf_e_fact for each row execute function t_refuz();)");
    for (bool api : {true, false}) {
        SCOPED_TRACE(api);
        // Switched back on because the previous pass ended with it disabled.
        vx::test::sql(db(), "alter table anaf_e_fact enable trigger t_refuz");
        answer("/prod/FCTEL/rest/upload", 200, kUploadOk, "application/xml");
        const QString err = errorOf([&] { upload(api); });
        EXPECT_TRUE(err.contains("anaf_e_fact indisponibil")) << err.toStdString();
        // The error ends with ANAF's full answer, so the issued index 3001 is readable in the
        // message itself.
        EXPECT_TRUE(err.endsWith("\nRaspuns ANAF: " + QString::fromStdString(kUploadOk))) << err.toStdString();
        ASSERT_EQ(vx::anaf::journal::entries().size(), 1);

        // The number of requests so far, to prove the second upload sends nothing.
        const size_t sent = received().size();
        // The journal entry blocks a second upload of the same invoice, and the refusal names the
        // pending index.
        const QString again = errorOf([&] { upload(api); });
        EXPECT_TRUE(again.contains("index_incarcare 3001")) << again.toStdString();
        EXPECT_EQ(received().size(), sent);

        // The database accepts the row again from here on.
        vx::test::sql(db(), "alter table anaf_e_fact disable trigger t_refuz");
        if (api) {
            proc_->recordJournal();  // at start-up
        } else {
            // The next upload records it first; its caller had not seen the
            // index, so it stops there and sends nothing.
            const QString recorded = errorOf([&] { upload(api); });
            EXPECT_TRUE(recorded.contains("tocmai a fost inregistrat in anaf_e_fact")) << recorded.toStdString();
            EXPECT_TRUE(recorded.contains("index_incarcare 3001")) << recorded.toStdString();
            EXPECT_TRUE(recorded.endsWith("Nu s-a trimis nimic la ANAF.")) << recorded.toStdString();
            EXPECT_EQ(received().size(), sent);
        }
        // Either way the row ends with the journaled date and index, and the journal is emptied
        // once the row is recorded.
        EXPECT_EQ(efactRow(), (Rows{{"202410281531", "3001", kNull, kNull}}));
        EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());
        // Emptied so the next twin's pass starts with no row.
        vx::test::sql(db(), "delete from anaf_e_fact");
    }
    // A refusal without an index takes nothing: its own error alone, nothing kept.
    vx::test::sql(db(), "alter table anaf_e_fact enable trigger t_refuz");
    // A 400 carries no index, so the refused write has nothing of ANAF's to keep.
    answer("/prod/FCTEL/rest/upload", 400, "cerere gresita", "text/plain");
    const QString err = errorOf([&] { upload(false); });
    EXPECT_TRUE(err.contains("anaf_e_fact indisponibil")) << err.toStdString();
    EXPECT_FALSE(err.contains("Raspuns ANAF")) << err.toStdString();
    EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());
    // No message box was shown for this failure.
    EXPECT_TRUE(boxes->messages().empty());
}

TEST_F(EFactUpload, ANonOperatorOfEFactGetsTheTokenErrorBeforeAnything)
{
    // A user with no e-Factura rights on the OAuth2 client.
    con_->glUser = "ANA";
    EXPECT_EQ(errorOf([&] { upload(true); }),
              "Userul \"ANA\", nu are drepturi de acces la serviciul = \"eFact\" (tabela oauth2_client_serviciu_em)");
    // The refusal comes before any request is made.
    EXPECT_TRUE(received().empty());
}

TEST_F(EFactUpload, ReplyMessageIsSentAndNothingStored)
{
    // A 404 answer for both twins, which still send to the upload path with standard=RASP.
    for (bool api : {true, false}) {
        answer("*", 404, "nu", "text/plain");
        got = Answer();
        std::invoke(api ? &TfProcAnaf::Upload_eFactTrimiteMesajApi : &TfProcAnaf::Upload_eFactTrimiteMesaj, *proc_,
                    "prod", kCif, "3001", "Factura a fost primita", got.statusCode, got.statusText, got.content);
        EXPECT_EQ(got.statusCode, 404);
        const auto r = received().back();
        EXPECT_EQ(r.listener, api ? "api" : "cert");
        EXPECT_EQ(r.path, "/prod/FCTEL/rest/upload");
        EXPECT_EQ(r.query, "standard=RASP&cif=12345678");
        // The body carries the index being answered and the reply text.
        EXPECT_NE(r.body.find("3001"), std::string::npos);
        EXPECT_NE(r.body.find("Factura a fost primita"), std::string::npos);
    }
    // No row is written for a reply, whatever the answer.
    EXPECT_TRUE(efactRow().empty());
}

// A reply message goes through the journal as every submission does: one
// whose answer cannot be read may have reached the partner, and the next
// reply to the same upload asks (answered No: nothing is sent).
TEST_F(EFactUpload, AReplyWhoseAnswerCannotBeReadStopsTheNextReplyToTheSameUpload)
{
    boxes->setAnswer(false);
    // Resets got and returns what errorOf reports for one reply by the chosen twin to the given
    // upload index.
    const auto reply = [&](bool api, const char* index) {
        got = Answer();
        return errorOf([&] {
            std::invoke(api ? &TfProcAnaf::Upload_eFactTrimiteMesajApi : &TfProcAnaf::Upload_eFactTrimiteMesaj, *proc_,
                        "prod", kCif, index, "Factura a fost primita", got.statusCode, got.statusText, got.content);
        });
    };
    for (bool api : {true, false}) {
        SCOPED_TRACE(api);
        // The journal file is removed for each twin, so its first reply starts from an empty
        // journal.
        QFile::remove(vx::anaf::journal::filePath());
        // The answer stops inside an attribute name, so it cannot be read.
        answer("*", 200, R"(<header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" ExecutionStatus="0" index_)",
               "application/xml");
        QString err = reply(api, "3001");
        EXPECT_TRUE(err.contains("este posibil ca ANAF sa o fi acceptat")) << err.toStdString();
        ASSERT_EQ(vx::anaf::journal::entries().size(), 1);
        EXPECT_EQ(vx::anaf::journal::entries()[0].action, vx::anaf::JournalAction::EFactReply);

        // Cleared so that only the question asked by the second reply is counted.
        boxes->clear();
        const size_t sent = received().size();
        err = reply(api, "3001");
        // The refusal starts with the notice that nothing was sent, and no request goes out.
        EXPECT_TRUE(err.startsWith("Nu s-a trimis nimic la ANAF.")) << err.toStdString();
        ASSERT_EQ(boxes->messages().size(), 1u);
        EXPECT_EQ(boxes->messages()[0].kind, vx::ui::MessageKind::Question);
        EXPECT_EQ(received().size(), sent);

        // A reply to another upload goes out.
        answer("*", 200, R"(<header ExecutionStatus="0" index_incarcare="4002"/>)", "application/xml");
        // "<no error>" means the call did not raise.
        EXPECT_EQ(reply(api, "3002"), "<no error>");
        EXPECT_EQ(received().size(), sent + 1);
        // The answered reply to 3002 adds no entry, and the entry for 3001 stays.
        EXPECT_EQ(vx::anaf::journal::entries().size(), 1);
    }
}

TEST_F(EFactUpload, StateRefusesADocumentNeverUploaded)
{
    // With no row for the document, both twins refuse before sending.
    EXPECT_EQ(errorOf([&] { stare(true); }), "(GetStare_eFactApi) Factura netransmisa la ANAF. ");
    EXPECT_EQ(errorOf([&] { stare(false); }), "(GetStare_eFact) Factura netransmisa la ANAF. ");
    // A row whose index is null counts as no index.
    seedRow("null", "null");
    EXPECT_EQ(errorOf([&] { stare(true); }), "(GetStare_eFactApi) IndexIncarcare este necompletat.");
    EXPECT_EQ(errorOf([&] { stare(false); }), "(GetStare_eFact) IndexIncarcare este necompletat.");
    // None of the four refusals sent a request.
    EXPECT_TRUE(received().empty());
}

TEST_F(EFactUpload, ARedirectIsNotFollowed)
{
    for (bool api : {true, false}) {
        SCOPED_TRACE(api);
        // A 302 pointing elsewhere, with a Location header.
        answer("/prod/FCTEL/rest/upload", 302, "mutat", "text/plain", "", {{"Location", "/prod/FCTEL/rest/altceva"}});
        const size_t sent = received().size();
        // Not a refusal ANAF gives: the invoice may have been taken, the journal keeps it.
        const QString err = errorOf([&] { upload(api); });
        EXPECT_TRUE(err.startsWith("HTTP/1.1 302 Found\nRaspuns ANAF: mutat\n")) << err.toStdString();
        EXPECT_TRUE(err.contains("este posibil ca ANAF sa o fi acceptat")) << err.toStdString();
        // Exactly one request was made: the Location target was never requested.
        EXPECT_EQ(received().size(), sent + 1);
        ASSERT_EQ(vx::anaf::journal::entries().size(), 1);
        // The kept entry is in the Unanswered state.
        EXPECT_EQ(vx::anaf::stateOf(vx::anaf::journal::entries()[0]), vx::anaf::EntryState::Unanswered);
        // Removed so the next twin's count starts at zero.
        QFile::remove(vx::anaf::journal::filePath());
    }
}

TEST_F(EFactUpload, StateAfterAnUploadWithoutIndexIsRefused)
{
    for (bool api : {true, false}) {
        SCOPED_TRACE(api);
        vx::test::sql(db(), "delete from anaf_e_fact");
        answer("/prod/FCTEL/rest/upload", 400, "cerere gresita", "text/plain");
        // A 400 upload writes a row with a null index, as the first test shows.
        upload(api);
        const size_t sent = received().size();
        EXPECT_EQ(errorOf([&] { stare(api); }),
                  QString(api ? "(GetStare_eFactApi)" : "(GetStare_eFact)") + " IndexIncarcare este necompletat.");
        // The state lookup is refused from the row alone, without a request.
        EXPECT_EQ(received().size(), sent);
    }
    // An empty index kept by an earlier version is no index either.
    vx::test::sql(db(), "delete from anaf_e_fact");
    // An empty-string index is refused the same way as null.
    seedRow("''", "null");
    EXPECT_EQ(errorOf([&] { stare(true); }), "(GetStare_eFactApi) IndexIncarcare este necompletat.");
}

TEST_F(EFactUpload, StateIsStoredFromTheAnswer)
{
    struct Case {
        std::string body;
        // Where the answer has no usable stare, the bearer twin stores the errorMessage text and
        // the certificate twin stores null; a bare header gives null for both.
        std::string api, cert;  // the state each twin stores (an empty one as null)
    } cases[] = {
        {R"(<header stare="ok" id_descarcare="77"/>)", "ok", "ok"},
        {R"(<header stare=""><Errors errorMessage="Index inexistent"/></header>)", "Index inexistent", kNull},
        {R"(<header xmlns="x"><Errors errorMessage="Fara stare"/></header>)", "Fara stare", kNull},
        {R"(<header/>)", kNull, kNull},
    };
    // The state column starts as vechi, so each lookup must overwrite it.
    seedRow("'3001'", "'vechi'");
    // Cases run in the outer loop and twins in the inner one, so requests alternate: entry 0 is
    // the bearer twin's and entry 1 the certificate twin's.
    for (const Case& c : cases) {
        for (bool api : {true, false}) {
            SCOPED_TRACE(c.body + (api ? " api" : " cert"));
            answer("*", 200, c.body, "application/xml");
            EXPECT_EQ(stare(api).statusCode, 200);
            EXPECT_EQ(efactRow().at(0).at(3), api ? c.api : c.cert);
        }
    }
    const auto all = received();
    // The query carries the index seeded on the row.
    EXPECT_EQ(all[0].query, "id_incarcare=3001");
    EXPECT_EQ(all[0].header("Accept"), "application/xml");
    EXPECT_EQ(all[1].listener, "cert");
    EXPECT_EQ(all[1].path, "/prod/FCTEL/rest/stareMesaj");
    EXPECT_EQ(all[1].query, "id_incarcare=3001");
    EXPECT_FALSE(all[1].hasHeader("User-Agent"));
}

TEST_F(EFactUpload, StateFailuresLeaveTheRow)
{
    seedRow("'3001'", "'vechi'");
    answer("*", 403, "x", "text/plain");
    // Unlike the upload's message, this one ends with a full stop.
    EXPECT_EQ(errorOf([&] { stare(true); }), "(GetStare_eFactApi) Eroare : Apelul nu a fost autorizat de catre ANAF.");
    answer("*", 429, "x", "text/plain");
    // The advice here is to fetch the state again, not to resend.
    EXPECT_EQ(errorOf([&] { stare(true); }),
              "(GetStare_eFactApi) Eroare : S-a depasit limita maxima de 100 de apeluri pe minut, stabilita de "
              "catre ANAF. Reluati preluarea starii.");
    answer("*", 403, "x", "text/plain");
    // The certificate twin takes a 403 state answer without raising.
    EXPECT_EQ(errorOf([&] { stare(false); }), "<no error>");
    answer("*", 200, "<header stare=", "application/xml");
    EXPECT_NE(errorOf([&] { stare(false); }).indexOf("XML"), -1);
    answer("*", 200, R"(<header stare="ok"/>)", "application/xml");
    // An answer on the "test" segment is not stored on the row.
    stare(true, "test");
    // None of the failures, nor the test-segment answer, changed the state vechi.
    EXPECT_EQ(efactRow().at(0).at(3), "vechi");
}

TEST_F(EFactUpload, ValidationComparesTheHeadOfTheAnswer)
{
    struct Case {
        int status;
        std::string body;
        bool validat;
        std::string errTail;  // after the twin's prefix
    } cases[] = {
        {200, R"({"stare":"ok","trace_id":"a1"})", true, ""},
        {200, R"({ "stare":"ok"})", false, R"( EROARE la validare: { "stare":"ok"})"},
        {200, R"({"stare":"o)", false, R"( EROARE la validare: {"stare":"o)"},
        {200, R"({"stare":"nok","Messages":[]})", false, R"( EROARE la validare: {"stare":"nok","Messages":[]})"},
        {400, "rau", false, " EROARE HttpAnaf la validare: StatusCode=400, statusText=Bad Request, content=rau"},
    };
    for (bool api : {true, false}) {
        const std::string prefix = api ? "(Validare_xml_eFactApi)" : "(Validare_xml_eFact)";
        for (const Case& c : cases) {
            SCOPED_TRACE(prefix + c.body);
            // No content type is given for this answer.
            answer("*", c.status, c.body);
            // Both outputs are preset to wrong values, so each call must write them; err becomes
            // empty on success.
            bool validat = !c.validat;
            QString err = "vechi";
            std::invoke(api ? &TfProcAnaf::Validare_xml_eFactApi : &TfProcAnaf::Validare_xml_eFact, *proc_, "prod",
                        doc.dataDoc, doc.tipDoc, doc.nrDoc, validat, err);
            EXPECT_EQ(validat, c.validat);
            EXPECT_EQ(err.toStdString(), c.errTail.empty() ? "" : prefix + c.errTail);
            const auto r = received().back();
            // The certificate twin of validation goes to the public listener, without a client
            // certificate.
            EXPECT_EQ(r.listener, api ? "api" : "public");
            EXPECT_EQ(r.path, "/prod/FCTEL/rest/validare/FACT1");
            EXPECT_EQ(r.header("Content-Type"), "text/plain");
        }
    }
    // Validation never writes a row.
    EXPECT_TRUE(efactRow().empty());
}

}  // namespace
}  // namespace vx::anaf::test

namespace vx::anaf::test {
namespace {

// Against the sandbox's e-Factura resources, no scripted answers.
// The sandbox takes the invoice and issues its index, and its XML answer
// arrives cut short: the journal keeps the upload, and the next upload of the
// invoice asks (answered No: nothing is sent, no second index).
TEST_F(EFactUpload, AnAnswerCutShortStopsTheNextUploadOfTheInvoice)
{
    boxes->setAnswer(false);
    for (bool api : {true, false}) {
        SCOPED_TRACE(api);
        QFile::remove(vx::anaf::journal::filePath());
        // The sandbox's next index before the upload, to count how many indexes it issues.
        const int first = sandbox().eFactura().nextIndex();
        vx::sandbox::ScriptedAnswer cut;
        cut.pathPattern = "/prod/FCTEL/rest/upload";
        cut.taken = true;
        cut.keepBody = true;
        cut.trimBody = 20;
        sandbox().script(cut);
        const QString err = errorOf([&] { upload(api); });
        EXPECT_TRUE(err.contains("este posibil ca ANAF sa o fi acceptat")) << err.toStdString();
        EXPECT_TRUE(err.contains("mesajele e-Factura")) << err.toStdString();
        // The sandbox issued exactly one index for the cut-short upload.
        EXPECT_EQ(sandbox().eFactura().nextIndex(), first + 1);

        boxes->clear();
        const size_t sent = received().size();
        // The journaled upload makes the second attempt ask; the No answer stops it before any
        // request, and no new index is issued.
        EXPECT_TRUE(errorOf([&] { upload(api); }).startsWith("Nu s-a trimis nimic la ANAF."));
        ASSERT_EQ(boxes->messages().size(), 1u);
        EXPECT_EQ(boxes->messages()[0].kind, vx::ui::MessageKind::Question);
        EXPECT_EQ(received().size(), sent);
        EXPECT_EQ(sandbox().eFactura().nextIndex(), first + 1);
    }
}

TEST_F(EFactUpload, UploadThenStateThroughTheSandbox)
{
    // the upload is dated at the sandbox's time of the answer: 15:31 in Bucharest
    sandbox().setClock([] { return vx::sandbox::parseUtc("2024-10-28T13:31:20"); });
    for (bool api : {true, false}) {
        vx::test::sql(db(), "delete from anaf_e_fact");
        // The index the sandbox will issue, read before the upload.
        const std::string index = std::to_string(sandbox().eFactura().nextIndex());
        EXPECT_EQ(upload(api).statusCode, 200);
        EXPECT_EQ(stare(api).statusCode, 200);
        // The date comes from the fixed clock, the index from the sandbox, and the state ok from
        // the lookup.
        EXPECT_EQ(efactRow(), (Rows{{"202410281531", index, kNull, "ok"}}));
        bool validat = false;
        QString err;
        std::invoke(api ? &TfProcAnaf::Validare_xml_eFactApi : &TfProcAnaf::Validare_xml_eFact, *proc_, "prod",
                    doc.dataDoc, doc.tipDoc, doc.nrDoc, validat, err);
        EXPECT_TRUE(validat) << err.toStdString();
    }
}

// An invoice whose buyer's country is written EL (ISO 3166-1 writes Greece GR): ANAF's CIUS-RO rules refuse it
// ([BR-CL-14], fatal), and so does the sandbox, through the same operations the program uses: the validation is
// not "ok" and names the rule, the upload is taken and its state is "nok".
TEST_F(EFactUpload, AnInvoiceAnafsRulesRefuseIsRefusedThroughTheSandbox)
{
    // The real generator is renamed and wrapped: the wrapper drops the RO-B subentity and swaps
    // the RO country code for EL in its output.
    vx::test::sql(db(), R"(alter function o_gen_xml_efactura(date, text, text) rename to o_gen_xml_efactura_erp;
        create function o_gen_xml_efactura(d date, t text, n text) returns text language sql as $$
          select replace(o_gen_xml_efactura_erp(d, t, n),
                         '<cbc:CountrySubentity>RO-B</cbc:CountrySubentity><cac:Country>'
                         '<cbc:IdentificationCode>RO</cbc:IdentificationCode>',
                         '<cac:Country><cbc:IdentificationCode>EL</cbc:IdentificationCode>') $$)");
    const std::string rule =
        "E: validari globale  SCHEMATRON   eroare: [BR-CL-14]-Country codes in an invoice MUST be coded using ISO "
        "code list 3166-1";
    for (bool api : {true, false}) {
        SCOPED_TRACE(api);
        vx::test::sql(db(), "delete from anaf_e_fact");
        // Preset to true so the call has to write false.
        bool validat = true;
        QString err;
        std::invoke(api ? &TfProcAnaf::Validare_xml_eFactApi : &TfProcAnaf::Validare_xml_eFact, *proc_, "prod",
                    doc.dataDoc, doc.tipDoc, doc.nrDoc, validat, err);
        EXPECT_FALSE(validat);
        // rfind from position 0 returns 0 only when the message starts with the prefix.
        EXPECT_EQ(err.toStdString().rfind(api ? "(Validare_xml_eFactApi) EROARE la validare: {\"stare\":\"nok\""
                                              : "(Validare_xml_eFact) EROARE la validare: {\"stare\":\"nok\"",
                                          0),
                  0u)
            << err.toStdString();
        EXPECT_NE(err.toStdString().find(rule), std::string::npos) << err.toStdString();

        const std::string index = std::to_string(sandbox().eFactura().nextIndex());
        EXPECT_EQ(upload(api).statusCode, 200);
        EXPECT_EQ(stare(api).statusCode, 200);
        const auto row = efactRow();
        ASSERT_EQ(row.size(), 1u);
        // The upload is still taken and gets the sandbox's index, with no error stored.
        EXPECT_EQ(row[0][1], index);
        EXPECT_EQ(row[0][2], kNull);
        // The refusal shows up only in the state fetched afterwards.
        EXPECT_EQ(row[0][3], "nok");
    }
}

}  // namespace
}  // namespace vx::anaf::test
