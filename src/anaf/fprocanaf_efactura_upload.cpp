// RO e-Factura: the upload of an invoice and of a reply message, the state
// of an upload, the validation of an invoice. Each pair of twins runs one
// code path; the twins differ only in the data of their EFactTwin.
#include <QFile>

#include "anaf/anafjournal.h"
#include "anaf/efactanswer.h"
#include "anaf/fprocanaf_efactura.h"
#include "app/dmcon.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"

using vx::Error;
using vx::anaf::JournalEntry;
using vx::anaf::setTextOrNull;
using vx::anaf::XmlAnswer;
using namespace vx::anaf::efact;
using Params = QList<QPair<QString, QString>>;

namespace {

// The key under which GetUserAccessToken finds the user's e-Factura token.
const QString kEFact = QStringLiteral("eFact");

// Raised with the operation's tag in front and the twin's 403 suffix after it.
const char* const k403 = "Eroare : Apelul nu a fost autorizat de catre ANAF";
// Ends in "Reluati ", so each twin's suffix completes the sentence, for example "... Reluati
// transmiterea." for the API upload.
const char* const k429 =
    "Eroare : S-a depasit limita maxima de 100 de apeluri pe minut, stabilita de catre ANAF. Reluati ";

// The API upload raises on both limits; these errors land in runUpload's catch, which finishes the
// journal without recording.
const Twin kUploadApi{.name = "Upload_eFactApi",
                      .route = {.carrier = C::RestAnaf, .host = H::Api},
                      .on403 = raised(),
                      .on429 = raised("transmiterea.")};
// The certificate upload raises on neither limit. In "prod", a 403 takes the non-200 branch and is
// stored as an errHttpAnaf error on the document's row.
const Twin kUploadCert{.name = "Upload_eFact", .route = {.carrier = C::Rest1, .host = H::Cert}};
// Neither reply twin raises on limits, and runReply never calls raiseLimits.
const Twin kReplyApi{.name = "Upload_eFactTrimiteMesajApi", .route = {.carrier = C::RestAnaf, .host = H::Api}};
const Twin kReplyCert{.name = "Upload_eFactTrimiteMesaj", .route = {.carrier = C::Rest1, .host = H::Cert}};
// The API state twin raises with "." after the 403 message. An empty "stare" is replaced by ANAF's
// error messages.
const Twin kStareApi{.name = "GetStare_eFactApi",
                     .route = {.carrier = C::RestAnaf, .host = H::Api},
                     .on403 = raised("."),
                     .on429 = raised("preluarea starii."),
                     .emptyState = Twin::EmptyState::FromErrors};
// The certificate state twin keeps an empty "stare" as it is, and never raises on limits.
const Twin kStareCert{.name = "GetStare_eFact", .route = {.carrier = C::Direct, .host = H::Cert}};
const Twin kValidApi{.name = "Validare_xml_eFactApi", .route = {.carrier = C::RestAnaf, .host = H::Api}};
// The public validation twin goes out directly and without a bearer.
const Twin kValidPublic{.name = "Validare_xml_eFact", .route = {.carrier = C::Direct, .host = H::Public}};

// Opens the anaf_e_fact row of a document (none when it was never uploaded).
vx::data::Dataset& openDocumentRow(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc)
{
    // Closed before the parameters change, so the next open runs the new query. The caller must
    // close the dataset when it is done.
    vx::data::Dataset& ds = *dmCon->dsAnaf_eFact;
    ds.close();
    ds.paramByName("pDataDoc").setDate(pDataDoc);
    ds.paramByName("pTipDoc").setString(pTipDoc);
    ds.paramByName("pNrDoc").setString(pNrDoc);
    ds.open();
    return ds;
}

// The invoice's XML, built by the database.
QString invoiceXml(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc)
{
    // The stored function builds the XML in the database; outValue returns its text after execute.
    vx::data::StoredFunc& f = *dmCon->o_gen_xml_efactura;
    f.paramByName("pdatadoc").setDate(pDataDoc);
    f.paramByName("ptipdoc").setString(pTipDoc);
    f.paramByName("pnrdoc").setString(pNrDoc);
    f.execute();
    return f.outValue();
}

}  // namespace

namespace vx::anaf::efact {

// Truncate replaces any existing file. A short write or a failed flush raises with Qt's error
// text.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Fisierul %1 nu poate fi creat: %2").arg(path, f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw Error(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, f.errorString()));
    f.close();
}

}  // namespace vx::anaf::efact

// ---------------------------------------------------------------------------
// The request of an e-Factura operation

std::optional<QString> TfProcAnaf::eFactBearer(const EFactTwin& twin)
{
    // Only twins on the Api host send a bearer; the certificate and public twins get nullopt.
    if (twin.route.host != Route::Host::Api)
        return std::nullopt;
    // The token belongs to the logged-in user, under the "eFact" key.
    return GetUserAccessToken(dmCon->glUser, kEFact);
}

TfProcAnaf::AnafRequest TfProcAnaf::eFactRequest(const EFactTwin& twin, AnafRequest request)
{
    // The twin's route replaces whatever route the request carried.
    request.route = twin.route;
    request.messages = Messages::EFactura;  // of a submission: e-Factura's, never e-Transport's
    return request;
}

TfProcAnaf::AnafReply TfProcAnaf::eFactSend(const EFactTwin& twin, AnafRequest request)
{
    // The request goes out only after eFactRequest has set the route and messages.
    return send(eFactRequest(twin, std::move(request)));
}

namespace vx::anaf::efact {

void raiseLimits(const Twin& twin, int statusCode)
{
    // Raises only when the status matches and that status's handling is Raised; otherwise the
    // check does nothing.
    auto raiseOn = [&](int status, const Twin::OnLimit& on, const char* message) {
        if (statusCode == status && on.kind == Twin::OnLimit::Kind::Raised)
            throw Error(tag(twin) + " " + QLatin1String(message) + QLatin1String(on.suffix));
    };
    // 403 is checked before 429; no status can match both checks.
    raiseOn(403, twin.on403, k403);
    raiseOn(429, twin.on429, k429);
}

}  // namespace vx::anaf::efact

// ---------------------------------------------------------------------------
// Upload, reply message, state, validation

void TfProcAnaf::runUpload(const EFactTwin& twin, const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                           const QString& pTipDoc, const QString& pNrDoc, bool pExtern, int& statusCode,
                           QString& statusText, QString& content)
{
    using Recorded = vx::anaf::WriteAhead::Recorded;
    // Submits one invoice and journals it. The outcome, including an error, goes into the
    // document's anaf_e_fact row only in "prod".
    vx::BusyCursor busy;
    const std::optional<QString> token = eFactBearer(twin);
    // Answers that the database refused earlier are recorded first; then the
    // journal says whether the invoice may go.
    JournalEntry entry{.company = companyHere(),
                       .action = vx::anaf::JournalAction::EFactUpload,
                       .urlMod = urlMod,
                       .dataDoc = pDataDoc,
                       .tipDoc = pTipDoc,
                       .nrDoc = pNrDoc};
    // Called before the XML is built; its list travels with the request as sentPast.
    const QStringList sentPast = clearToSend(entry);
    // Kept in the entry, so the journal holds exactly the XML that was sent.
    entry.xml = invoiceXml(pDataDoc, pTipDoc, pNrDoc);

    Params params{{"standard", "UBL"}, {"cif", cif}};
    // "extern=DA" is added only when pExtern is set.
    if (pExtern) params.append(qMakePair(QStringLiteral("extern"), QStringLiteral("DA")));
    const AnafRequest request = eFactRequest(twin, {.effect = AnafRequest::Effect::Submission,
                                                    .method = "POST",
                                                    .path = "/" + urlMod + "/FCTEL/rest/upload",
                                                    .params = params,
                                                    .body = entry.xml.toUtf8(),
                                                    .bodyType = kXml,
                                                    .accept = kXml,
                                                    .bearer = token,
                                                    .entry = entry,
                                                    .sentPast = sentPast});
    // A submission's reply carries its journal. Every path below finishes it, except the
    // unreadable one, which leaves the entry in place.
    const AnafReply reply = send(request);
    vx::anaf::WriteAhead& journal = *reply.journal;
    // The outputs are filled before any check, so the caller sees ANAF's answer even when this
    // method raises.
    reply.copyTo(statusCode, statusText, content);
    // An unreadable verdict raises without finishing the journal, so the entry stays for later.
    if (journal.verdict() == vx::anaf::Verdict::Unreadable) {
        // ANAF may have taken the invoice: the entry stays.
        QString reason = QStringLiteral("Raspunsul ANAF nu are index_incarcare si nici erori");
        try {
            // Parsed only to borrow the parser's own error as the reason. If it parses, the fixed
            // reason stands.
            XmlAnswer{content};
        } catch (const Error& e) {
            reason = e.message();
        }
        throw Error(tag(twin) + " " + reason + "\n" + unreadableAnswer(reply, Messages::EFactura));
    }
    QString index;  // ANAF's upload index, once read
    try {
        // Inside the try, so a limit error finishes the journal as unrecorded. With the index
        // still empty, that error is rethrown unchanged.
        raiseLimits(twin, statusCode);
        // In test mode the row is never written, and the entry is finished as unrecorded.
        if (urlMod != kProd) {
            journal.finish(Recorded::No);
            return;
        }
        if (statusCode == 200) {
            const XmlAnswer answer(content);
            // index is set before the upsert, so a database failure in the upsert reaches the
            // catch with the index known.
            index = vx::anaf::eFactIndex(content);
            Anaf_eFact_upsert(pDataDoc, pTipDoc, pNrDoc, answer.root("dateResponse"), index,
                              answer.errors("errorMessage"));
        } else {
            // A status other than 200 clears the date and index and stores the HTTP error, for
            // example "errHttpAnaf: StatusCode=500, StatusText=..., content=...".
            Anaf_eFact_upsert(pDataDoc, pTipDoc, pNrDoc, QString(), QString(),
                              "errHttpAnaf: StatusCode=" + QString::number(statusCode) + ", StatusText=" + statusText +
                                  ", content=" + content);
        }
    } catch (const std::exception& e) {
        // Without an index ANAF took nothing to keep; with one, it must reach
        // the user, and the journal keeps it until anaf_e_fact holds it.
        journal.finish(Recorded::No);
        // With an index, the error gains ANAF's answer, so the user still sees the index.
        if (index.isEmpty()) throw;
        throw Error(vx::exceptionMessage(e) + "\nRaspuns ANAF: " + content);
    }
    // Reached only after the row was written in "prod" with status 200 or another status.
    journal.finish(Recorded::Yes);
}

// Writes an answer kept in a journal entry into the document's row. It takes the date, index and
// errors from the stored body the same way runUpload does.
void TfProcAnaf::recordEFactEntry(const JournalEntry& e)
{
    const XmlAnswer answer(e.answer->body);
    const QString date = answer.root("dateResponse");
    // A later upload's outcome, recorded meanwhile, stays: ANAF's dates are
    // twelve digits, in the order of time.
    vx::data::Dataset& ds = openDocumentRow(e.dataDoc, e.tipDoc, e.nrDoc);
    // With no row yet there is no stored date, so the answer is always written.
    const QString stored = ds.isEmpty() ? QString() : ds.fieldByName("data_incarcare").asString();
    // Closed before the upsert, which reopens the same row.
    ds.close();
    // Dates of the same length compare as text digit by digit, so a stored date that is strictly
    // later keeps its row. An equal date is overwritten.
    if (!stored.isEmpty() && stored > date) return;
    Anaf_eFact_upsert(e.dataDoc, e.tipDoc, e.nrDoc, date, vx::anaf::eFactIndex(e.answer->body),
                      answer.errors("errorMessage"));
}

void TfProcAnaf::Upload_eFactApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                 const QString& pTipDoc, const QString& pNrDoc, bool pExtern, int& statusCode,
                                 QString& statusText, QString& content)
{
    // API twin: it needs a bearer and raises on limits.
    runUpload(kUploadApi, urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pExtern, statusCode, statusText, content);
}

void TfProcAnaf::Upload_eFact(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                              const QString& pTipDoc, const QString& pNrDoc, bool pExtern, int& statusCode,
                              QString& statusText, QString& content)
{
    // Certificate twin, sent through Rest1.
    runUpload(kUploadCert, urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pExtern, statusCode, statusText, content);
}

// Sends a reply message to an upload and journals the submission under the upload's index. It
// never writes to anaf_e_fact.
void TfProcAnaf::runReply(const EFactTwin& twin, const QString& urlMod, const QString& cif,
                          const QString& pIndexIncarcare, const QString& pMesaj, int& statusCode,
                          QString& statusText, QString& content)
{
    vx::BusyCursor busy;
    const std::optional<QString> token = eFactBearer(twin);
    // The reply XML is built by the database from the index and the message text.
    vx::data::StoredFunc& f = *dmCon->o_gen_xml_efact_trimite_mesaj;
    f.paramByName("pindexincarcare").setString(pIndexIncarcare);
    f.paramByName("pmesaj").setString(pMesaj);
    f.execute();
    // A second reply to the same upload would reach the partner twice: the
    // journal knows one whose answer never came.
    const AnafReply reply = eFactSend(twin, {.effect = AnafRequest::Effect::Submission,
                                             .method = "POST",
                                             .path = "/" + urlMod + "/FCTEL/rest/upload",
                                             .params = {{"standard", "RASP"}, {"cif", cif}},
                                             .body = f.outValue().toUtf8(),
                                             .bodyType = kXml,
                                             .accept = kXml,
                                             .bearer = token,
                                             .entry = {.company = companyHere(),
                                                       .action = vx::anaf::JournalAction::EFactReply,
                                                       .urlMod = urlMod,
                                                       .tipDoc = QStringLiteral("RASP"),
                                                       .nrDoc = pIndexIncarcare}});
    // The outputs are filled before the verdict is checked, so they are set even when it raises.
    reply.copyTo(statusCode, statusText, content);
    // Always finished as unrecorded, because no database row keeps a reply. The verdict is read
    // afterwards.
    reply.journal->finish(vx::anaf::WriteAhead::Recorded::No);
    // Only an unreadable answer raises; any other status returns through statusCode.
    if (reply.journal->verdict() == vx::anaf::Verdict::Unreadable)
        throw Error(tag(twin) + " " + unreadableAnswer(reply, Messages::EFactura));
}

void TfProcAnaf::Upload_eFactTrimiteMesajApi(const QString& urlMod, const QString& cif,
                                             const QString& pIndexIncarcare, const QString& pMesaj, int& statusCode,
                                             QString& statusText, QString& content)
{
    runReply(kReplyApi, urlMod, cif, pIndexIncarcare, pMesaj, statusCode, statusText, content);
}

void TfProcAnaf::Upload_eFactTrimiteMesaj(const QString& urlMod, const QString& cif, const QString& pIndexIncarcare,
                                          const QString& pMesaj, int& statusCode, QString& statusText,
                                          QString& content)
{
    // Certificate twin of the reply, sent through Rest1.
    runReply(kReplyCert, urlMod, cif, pIndexIncarcare, pMesaj, statusCode, statusText, content);
}

// Asks ANAF for the state of an upload. In "prod", with status 200, it writes the state into the
// document's "stare" column.
void TfProcAnaf::runStare(const EFactTwin& twin, const QString& urlMod, const QDate& pDataDoc,
                          const QString& pTipDoc, const QString& pNrDoc, int& statusCode, QString& statusText,
                          QString& content)
{
    vx::BusyCursor busy;
    const std::optional<QString> token = eFactBearer(twin);
    // The row stays open: its index is read below, and the same row is edited later.
    vx::data::Dataset& ds = openDocumentRow(pDataDoc, pTipDoc, pNrDoc);
    if (ds.isEmpty())
        throw Error(tag(twin) + " Factura netransmisa la ANAF. ");
    vx::data::Field& index = ds.fieldByName("index_incarcare");
    // A null or blank index raises before any request.
    if (index.isNull() || index.asString().trimmed().isEmpty())
        throw Error(tag(twin) + " IndexIncarcare este necompletat.");

    // The index is sent as the stored text, untrimmed.
    const AnafReply reply = eFactSend(twin, {.path = "/" + urlMod + "/FCTEL/rest/stareMesaj",
                                             .params = {{"id_incarcare", index.asString()}},
                                             .accept = kXml,
                                             .bearer = token});
    reply.copyTo(statusCode, statusText, content);
    // Only the API state twin raises here; the certificate twin returns 403 and 429 like any other
    // status.
    raiseLimits(twin, statusCode);
    // Test mode and non-200 answers leave the row unchanged.
    if (urlMod != kProd || statusCode != 200)
        return;
    // The answer is read whole before the row changes.
    const XmlAnswer answer(content);
    QString stare = answer.root("stare");
    // With the certificate twin an empty state stays empty.
    if (stare.isEmpty() && twin.emptyState == Twin::EmptyState::FromErrors)
        stare = answer.errors("errorMessage");
    // A failed edit or post is cancelled and rethrown, so the row keeps its old state.
    ds.edit();
    try {
        setTextOrNull(ds.fieldByName("stare"), stare);
        ds.post();
    } catch (...) {
        if (ds.isEditing())
            ds.cancel();
        throw;
    }
}

void TfProcAnaf::GetStare_eFactApi(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                                   const QString& pNrDoc, int& statusCode, QString& statusText, QString& content)
{
    // API twin of the state query.
    runStare(kStareApi, urlMod, pDataDoc, pTipDoc, pNrDoc, statusCode, statusText, content);
}

void TfProcAnaf::GetStare_eFact(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                                const QString& pNrDoc, int& statusCode, QString& statusText, QString& content)
{
    // Certificate twin of the state query.
    runStare(kStareCert, urlMod, pDataDoc, pTipDoc, pNrDoc, statusCode, statusText, content);
}

// Validates an invoice's XML at ANAF. It reports through validat and err; it raises only when the
// token, the XML build or the send fails.
void TfProcAnaf::runValidare(const EFactTwin& twin, const QString& urlMod, const QDate& pDataDoc,
                             const QString& pTipDoc, const QString& pNrDoc, bool& validat, QString& err)
{
    vx::BusyCursor busy;
    err.clear();
    const std::optional<QString> token = eFactBearer(twin);
    // Set false before the XML is built and sent, so a throw from either leaves it false.
    validat = false;
    const QString xml = invoiceXml(pDataDoc, pTipDoc, pNrDoc);

    // The path always uses FACT1, whatever pTipDoc is.
    const AnafReply reply = eFactSend(twin, {.method = "POST",
                                             .path = "/" + urlMod + "/FCTEL/rest/validare/FACT1",
                                             .body = xml.toUtf8(),
                                             .bodyType = "text/plain",
                                             .accept = kJson,
                                             .bearer = token});
    const int statusCode = reply.statusCode;
    const QString& statusText = reply.statusText;
    const QString& content = reply.content;
    if (statusCode == 200) {
        // ANAF's accepted answer begins {"stare":"ok"
        if (content.mid(1, 12) == QLatin1String("\"stare\":\"ok\""))
            validat = true;
        else
            err = tag(twin) + " EROARE la validare: " + content;
    } else {
        // A status other than 200 never raises; it goes into err with the status, status text and
        // content.
        err = tag(twin) + " EROARE HttpAnaf la validare: StatusCode=" + QString::number(statusCode) +
              ", statusText=" + statusText + ", content=" + content;
    }
}

void TfProcAnaf::Validare_xml_eFactApi(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                                       const QString& pNrDoc, bool& validat, QString& err)
{
    // API twin of the validation.
    runValidare(kValidApi, urlMod, pDataDoc, pTipDoc, pNrDoc, validat, err);
}

void TfProcAnaf::Validare_xml_eFact(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                                    const QString& pNrDoc, bool& validat, QString& err)
{
    // Public twin of the validation, sent directly.
    runValidare(kValidPublic, urlMod, pDataDoc, pTipDoc, pNrDoc, validat, err);
}

// Creates or updates the document's anaf_e_fact row with the upload's date, index and error. The
// dataset is closed on every exit.
void TfProcAnaf::Anaf_eFact_upsert(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                   const QString& pDataIncarcare, const QString& pIndexIncarcare,
                                   const QString& pErrIncarcare)
{
    vx::data::Dataset& ds = openDocumentRow(pDataDoc, pTipDoc, pNrDoc);
    try {
        if (!ds.isEmpty()) {
            // An existing row is edited in place.
            ds.edit();
        } else {
            // A new row needs its key columns; an edit keeps the ones it has.
            ds.append();
            ds.fieldByName("data_doc").setDate(pDataDoc);
            ds.fieldByName("tip_doc").setString(pTipDoc);
            ds.fieldByName("nr_doc").setString(pNrDoc);
        }
        // All three columns are written on every call, so a later outcome replaces the earlier
        // values.
        setTextOrNull(ds.fieldByName("data_incarcare"), pDataIncarcare);
        setTextOrNull(ds.fieldByName("index_incarcare"), pIndexIncarcare);
        setTextOrNull(ds.fieldByName("err_incarcare"), pErrIncarcare);
        ds.post();
    } catch (...) {
        // cancel only while an edit is pending; the dataset is then closed and the error rethrown.
        if (ds.isEditing())
            ds.cancel();
        ds.close();
        throw;
    }
    // Closed on success too, like runStare's callers expect of openDocumentRow's users.
    ds.close();
}

