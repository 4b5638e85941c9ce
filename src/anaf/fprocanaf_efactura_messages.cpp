// RO e-Factura: the PDF of an invoice's XML, the message lists and the
// downloads of messages. Each pair of twins runs one code path; the twins
// differ only in the data of their EFactTwin.
#include <functional>

#include <QDir>
#include <QStandardPaths>

#include "anaf/anafanswer.h"
#include "anaf/fprocanaf_efactura.h"
#include "anaf/messagetables.h"
#include "app/dmcon.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/core/settings.h"
#include "platform/zip/zipreader.h"

using vx::Error;
using namespace vx::anaf::efact;
using Params = QList<QPair<QString, QString>>;

namespace {

// The API twin of the PDF conversion: it carries ANAF's bearer token and has no pdfSuffix, so its
// path ends right after the document kind's segment. Both PDF twins leave 403 and 429 as Returned,
// and runPdf never calls raiseLimits, so those statuses reach the caller through the generic
// non-200 error.
const Twin kPdfApi{.name = "Transformare_xml_eFact_pdfApi", .route = {.carrier = C::RestAnaf, .host = H::Api}};
// The public twin sends no bearer, because eFactBearer gives a token only for the Api host. Its
// "/DA" suffix makes an invoice's path "prod/FCTEL/rest/transformare/FACT1/DA".
const Twin kPdfPublic{.name = "Transformare_xml_eFact_pdf",
                      .route = {.carrier = C::Rest1, .host = H::Public},
                      .pdfSuffix = "/DA"};
// Neither list twin raises on 403 or 429, and runListaMesaje does not call raiseLimits. Any status
// other than 200 therefore comes back only as statusCode, with statusText and content left empty.
const Twin kListaApi{.name = "GetListaMesajeApi", .route = {.carrier = C::RestAnaf, .host = H::Api}};
// The certificate list twin goes out directly, without RESTClientAnaf, and without a bearer token.
const Twin kListaCert{.name = "GetListaMesaje", .route = {.carrier = C::Direct, .host = H::Cert}};
// The downloads all go through RESTClientAnaf; the 403 and 429 messages name
// the operation and end in "descarcarea.".
const Twin kMesaj{.name = "GetMesaj",
                  .route = {.carrier = C::RestAnaf, .host = H::Cert},
                  .on403 = raised(),
                  .on429 = raised("descarcarea.")};
// Same limit handling as kMesaj, but on the API host, so eFactBearer fetches the "eFact" token
// first.
const Twin kMesajApi{.name = "GetMesajApi",
                     .route = {.carrier = C::RestAnaf, .host = H::Api},
                     .on403 = raised(),
                     .on429 = raised("descarcarea.")};
// This twin does not raise on 403 or 429. For GetMesajFurn those statuses stop at runDownload's
// non-200 return, with statusCode and statusText already filled in.
const Twin kMesajFurn{.name = "GetMesajFurn", .route = {.carrier = C::RestAnaf, .host = H::Cert}};
// The API twin of the supplier download raises on both limits, unlike its certificate twin above.
const Twin kMesajFurnApi{.name = "GetMesajFurnApi",
                         .route = {.carrier = C::RestAnaf, .host = H::Api},
                         .on403 = raised(),
                         .on429 = raised("descarcarea.")};
// As with kMesajFurn, 403 and 429 return quietly through runDownload's non-200 check.
const Twin kMesajToate{.name = "GetMesajToate", .route = {.carrier = C::RestAnaf, .host = H::Cert}};
// Raises on 403 and 429 with the "descarcarea." ending, like every other API download twin.
const Twin kMesajToateApi{.name = "GetMesajToateApi",
                          .route = {.carrier = C::RestAnaf, .host = H::Api},
                          .on403 = raised(),
                          .on429 = raised("descarcarea.")};

}  // namespace

// ---------------------------------------------------------------------------
// XML to PDF

QString TfProcAnaf::pdfFolder()
{
    // GenericDataLocation can come back empty, and then the fixed path under the home folder takes
    // its place.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/share";
    // The "anaf/pdfFolder" setting, when present, overrides the default. With an empty data
    // location and home "/home/u", the default is "/home/u/.local/share/vorbalix/anaf-pdf".
    return vx::Settings::value("anaf/pdfFolder", base + "/vorbalix/anaf-pdf");
}

// Sends the invoice XML to ANAF's transformation service and saves the PDF as "<index>.pdf" in
// pdfFolder(). On success pFisier holds the native path; every failure raises instead.
void TfProcAnaf::runPdf(const EFactTwin& twin, const QString& pXml, const QString& pIndexIncarcare,
                        const QString& pTipDocXml, QString& pFisier)
{
    // The busy guard lives for the whole call, including the paths that throw.
    vx::BusyCursor busy;
    // Cleared first, so any throw below leaves pFisier empty rather than holding a stale path.
    pFisier.clear();
    // The token is fetched before the index is checked, so a token failure is the first error the
    // caller sees.
    const std::optional<QString> token = eFactBearer(twin);
    // The index names the file: it must not lead out of the folder.
    if (pIndexIncarcare.contains('/') || pIndexIncarcare.contains('\\') || pIndexIncarcare == "." ||
        pIndexIncarcare == ".." || pIndexIncarcare.contains(QChar(0)))
        throw Error(tag(twin) + " EROARE - IndexIncarcare nu poate fi nume de fisier: " + pIndexIncarcare);
    // Only "Invoice" and "CreditNote" map to a segment. Any other kind gives an empty segment, so
    // the path ends in "transformare/" followed by the twin's suffix, for example
    // "transformare//DA" for the public twin.
    const QString segment = pTipDocXml == QLatin1String("Invoice")      ? QStringLiteral("FACT1")
                            : pTipDocXml == QLatin1String("CreditNote") ? QStringLiteral("FCN")
                                                                        : QString();
    // Any media type is admitted, so that an error answer is read as well as a PDF.
    const AnafReply reply =
        eFactSend(twin, {.method = "POST",
                         .path = "prod/FCTEL/rest/transformare/" + segment + QLatin1String(twin.pdfSuffix),
                         .body = pXml.toUtf8(),
                         .bodyType = "text/plain",
                         .accept = "*/*",
                         .bearer = token});
    // These references point into the const local reply, which outlives every use below.
    const int statusCode = reply.statusCode;
    const QString& content = reply.content;
    const QString& mediaType = reply.mediaType;
    const QByteArray& raw = reply.raw;
    // A status other than 200 raises with ANAF's content, whatever the media type.
    if (statusCode != 200)
        throw Error(tag(twin) + " EROARE - XML-ul nu s-a putut transforma in PDF. StatusCode =  " +
                    QString::number(statusCode) + ", content = " + content);
    // A 200 answer that is not a PDF, such as a JSON error, raises with its text instead of being
    // saved.
    if (mediaType != QLatin1String("application/pdf"))
        throw Error(tag(twin) + " EROARE - content=" + content);
    const QString folder = pdfFolder();
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // raises.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Folderul %1 nu poate fi creat").arg(folder));
    // The index has already been checked for separators, ".", ".." and NUL, so "3829" can only
    // become "<folder>/3829.pdf".
    const QString path = QDir(folder).filePath(pIndexIncarcare + ".pdf");
    // An existing PDF of the same index is overwritten. If writing fails, the exception leaves
    // pFisier empty.
    writeFile(path, raw);
    // Native separators apply only to the returned text; the file itself was written through the
    // Qt path.
    pFisier = QDir::toNativeSeparators(path);
}

// The API twin of the conversion.
void TfProcAnaf::Transformare_xml_eFact_pdfApi(const QString& pXml, const QString& pIndexIncarcare,
                                               const QString& pTipDocXml, QString& pFisier)
{
    runPdf(kPdfApi, pXml, pIndexIncarcare, pTipDocXml, pFisier);
}

// The public twin of the conversion; its path gains "/DA".
void TfProcAnaf::Transformare_xml_eFact_pdf(const QString& pXml, const QString& pIndexIncarcare,
                                            const QString& pTipDocXml, QString& pFisier)
{
    runPdf(kPdfPublic, pXml, pIndexIncarcare, pTipDocXml, pFisier);
}

// ---------------------------------------------------------------------------
// Message lists

QString TfProcAnaf::unixMillisText(const QDateTime& t)
{
    // Converts a wall-clock time to epoch milliseconds as text. Milliseconds are dropped, and the
    // time is read as local time whatever its original time spec.
    const QDate d = t.date();
    const QTime tm = t.time();
    const QTime whole(tm.hour(), tm.minute(), tm.second());
    // Rebuilt with whole seconds, so 12:00:00.750 is treated as 12:00:00.
    const QDateTime local(d, whole, Qt::LocalTime);
    qint64 ms = local.toMSecsSinceEpoch();
    const QDateTime back = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    // A local time that does not round-trip falls in the spring-forward gap and raises. The
    // message formats it as UTC only so the wall-clock digits print unchanged.
    if (!local.isValid() || back.date() != d || back.time() != whole)
        throw Error(QStringLiteral("Ora locala %1 nu exista (trecerea la ora de vara)")
                        .arg(QDateTime(d, whole, Qt::UTC).toString("dd.MM.yyyy HH:mm:ss")));
    // A wall-clock time that occurs twice is taken as standard time, the later of the two.
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(ms + 3600 * 1000, Qt::LocalTime);
    // The repeated-time check looks only for a one-hour shift: if an hour later still reads the
    // same wall time, the later instant wins.
    if (later.date() == d && later.time() == whole)
        ms += 3600 * 1000;
    // ms already holds whole seconds, so this gives the same digits as ms. For example,
    // 1700000000000 becomes "1700000000" + "000".
    return QString::number(ms / 1000) + "000";
}

// Shared path of the four list operations. urlMod and resource build
// "/<urlMod>/FCTEL/rest/<resource>", and query supplies the parameters lazily.
void TfProcAnaf::runListaMesaje(const EFactTwin& twin, const QString& urlMod, const QString& resource,
                                const std::function<Params()>& query, int& statusCode, QString& statusText,
                                QString& content)
{
    vx::BusyCursor busy;
    // Both text outputs are cleared, so a status other than 200 leaves them empty.
    statusText.clear();
    content.clear();
    // This is null for the certificate twin, which gets no bearer.
    const std::optional<QString> token = eFactBearer(twin);
    // The query is made after the token (an operator without a client fails
    // first) and before anything is sent: its times may fail to convert.
    const AnafReply reply = eFactSend(
        twin, {.path = "/" + urlMod + "/FCTEL/rest/" + resource, .params = query(), .accept = kJson, .bearer = token});
    // statusCode is always set; it is the only output that tells the caller about a failed status.
    statusCode = reply.statusCode;
    // Only a 200 answer fills statusText and content.
    if (reply.statusCode == 200) {
        statusText = reply.statusText;
        content = reply.content;
    }
}

namespace {

// The lambda captures copies, so the query stays valid after the caller's strings go away.
std::function<Params()> daysQuery(const QString& nrZile, const QString& cif)
{
    // Fixed parameter order: zile, then cif.
    return [=] { return Params{{"zile", nrZile}, {"cif", cif}}; };
}

// The time conversions run only when runListaMesaje calls the lambda. A time in the spring-forward
// gap therefore raises after the token is fetched and before anything is sent.
std::function<Params()> pageQuery(const QDateTime& startTime, const QDateTime& endTime, const QString& cif,
                                  const QString& nrPag)
{
    return [=] {
        return Params{{"startTime", TfProcAnaf::unixMillisText(startTime)},
                      {"endTime", TfProcAnaf::unixMillisText(endTime)},
                      {"cif", cif},
                      {"pagina", nrPag}};
    };
}

}  // namespace

// Certificate twin, with the last nrZile days.
void TfProcAnaf::GetListaMesaje(const QString& urlMod, const QString& nrZile, const QString& cif, int& statusCode,
                                QString& statusText, QString& content)
{
    runListaMesaje(kListaCert, urlMod, "listaMesajeFactura", daysQuery(nrZile, cif), statusCode, statusText, content);
}

// API twin, with the last nrZile days.
void TfProcAnaf::GetListaMesajeApi(const QString& urlMod, const QString& nrZile, const QString& cif,
                                   int& statusCode, QString& statusText, QString& content)
{
    runListaMesaje(kListaApi, urlMod, "listaMesajeFactura", daysQuery(nrZile, cif), statusCode, statusText, content);
}

// Certificate twin, for one page of a time window.
void TfProcAnaf::GetListaMesajeCuPag(const QString& urlMod, const QDateTime& startTime, const QDateTime& endTime,
                                     const QString& cif, const QString& nrPag, int& statusCode,
                                     QString& statusText, QString& content)
{
    runListaMesaje(kListaCert, urlMod, "listaMesajePaginatieFactura", pageQuery(startTime, endTime, cif, nrPag),
                   statusCode, statusText, content);
}

// API twin, for one page of a time window.
void TfProcAnaf::GetListaMesajeCuPagApi(const QString& urlMod, const QDateTime& startTime,
                                        const QDateTime& endTime, const QString& cif, const QString& nrPag,
                                        int& statusCode, QString& statusText, QString& content)
{
    runListaMesaje(kListaApi, urlMod, "listaMesajePaginatieFactura", pageQuery(startTime, endTime, cif, nrPag),
                   statusCode, statusText, content);
}

// Parsing and the table layout belong entirely to efacturaListToTable; this method only forwards
// its arguments.
void TfProcAnaf::ListaMesajeToDs(const QString& strListaMesaje, const QString& pClientFurn, vx::data::MemTable& ds)
{
    vx::anaf::efacturaListToTable(strListaMesaje, pClientFurn, ds);
}

// ---------------------------------------------------------------------------
// Message downloads

struct TfProcAnaf::DownloadSpec {
    // Where a downloaded message goes. MsgIns runs o_anaf_e_fact_msg_ins only. Furn appends to
    // dsAnafEFactFurnMsg. Toate appends to dsAnafEfactMsgToate and then also runs the insert.
    enum class Store { MsgIns, Furn, Toate };
    // What the archive must hold: anything, or exactly the invoice and the signature.
    enum class Members { Any, InvoiceAndSignature };
    // Skipped leaves the signature text empty and does not look for the signature member.
    enum class Signature { Skipped, Read };
    // Always points at one of the static twins above, so it stays valid for the program's
    // lifetime.
    const EFactTwin* twin;
    Members members;
    Signature signature;
    Store store;
};

struct TfProcAnaf::DownloadInput {
    // mesajData is the message's creation date; it goes both into the insert's pMesajData and into
    // the row's msg_data_creare.
    QString urlMod, idMesaj, indexIncarcare, mesajCif, mesajDetalii, mesajTip, mesajData, numeFisier;
    // Read only for Store::Furn: when false, the supplier message is downloaded, and maybe saved
    // to numeFisier, but never stored.
    bool daNuScrieInQUV = false;
};

namespace {

using DS = TfProcAnaf::DownloadSpec;
using M = DS::Members;
using Sig = DS::Signature;
// Own-message downloads accept an archive with any number of members and read both the invoice and
// the signature.
const DS kGetMesaj{.twin = &kMesaj, .members = M::Any, .signature = Sig::Read, .store = DS::Store::MsgIns};
const DS kGetMesajApi{.twin = &kMesajApi, .members = M::Any, .signature = Sig::Read, .store = DS::Store::MsgIns};
// A supplier download requires exactly two members but skips the signature, so semnatura stays
// empty.
const DS kGetMesajFurn{
    .twin = &kMesajFurn, .members = M::InvoiceAndSignature, .signature = Sig::Skipped, .store = DS::Store::Furn};
const DS kGetMesajFurnApi{
    .twin = &kMesajFurnApi, .members = M::InvoiceAndSignature, .signature = Sig::Skipped, .store = DS::Store::Furn};
// The all-messages download requires two members and reads both of them.
const DS kGetMesajToate{
    .twin = &kMesajToate, .members = M::InvoiceAndSignature, .signature = Sig::Read, .store = DS::Store::Toate};
const DS kGetMesajToateApi{
    .twin = &kMesajToateApi, .members = M::InvoiceAndSignature, .signature = Sig::Read, .store = DS::Store::Toate};

}  // namespace

// Downloads one message archive by id. It checks the answer, optionally saves the raw zip, and in
// "prod" stores its invoice, and for some specs its signature, as spec.store chooses. The message
// of a refused row is returned through errLaINS.
void TfProcAnaf::runDownload(const DownloadSpec& spec, const DownloadInput& in, int& statusCode,
                             QString& statusText, QString* errLaINS)
{
    const EFactTwin& twin = *spec.twin;
    vx::BusyCursor busy;
    // statusText is cleared before anything can throw.
    statusText.clear();
    // errLaINS is null for GetMesaj and GetMesajApi. appendRow writes through it, but only the
    // Furn and Toate stores call appendRow, and their wrappers always pass a pointer.
    if (errLaINS)
        errLaINS->clear();
    // The token comes first, so its failure is reported before an empty id.
    const std::optional<QString> token = eFactBearer(twin);
    // An empty id raises before any request.
    if (in.idMesaj.isEmpty())
        throw Error("Id mesaj este null (trebuie sa aveti mesaje in tabela \"Lista Mesaje\").");

    const AnafReply reply = eFactSend(
        twin, {.path = "/" + in.urlMod + "/FCTEL/rest/descarcare", .params = {{"id", in.idMesaj}}, .bearer = token});
    // Both outputs are set before raiseLimits, so they are filled even when the limit error is
    // raised.
    statusCode = reply.statusCode;
    statusText = reply.statusText;
    // Only the twins with Raised limits throw here. The others fall through to the quiet return
    // just below.
    raiseLimits(twin, statusCode);
    const QString& mediaType = reply.mediaType;
    const QByteArray& archive = reply.raw;
    // Any other non-200 status returns without error; the caller reads statusCode and statusText.
    if (statusCode != 200)
        return;
    // A 200 answer in JSON is ANAF's error text, not an archive.
    if (mediaType == kJson)
        throw Error(tag(twin) + " Content = " + reply.content);
    if (mediaType != QLatin1String("application/zip"))
        throw Error(tag(twin) + " ContentType necunoscut. ContentType= " + mediaType);

    // The raw archive is saved before the prod check, so test-mode downloads still produce the
    // file.
    if (!in.numeFisier.isEmpty())
        writeFile(in.numeFisier, archive);
    // Outside "prod" nothing is unzipped or stored.
    if (in.urlMod != kProd)
        return;

    const vx::zip::ZipReader zip(archive);
    // For Furn and Toate an archive with one member or three members raises, naming the operation
    // and the count.
    if (spec.members == DownloadSpec::Members::InvoiceAndSignature && zip.count() != 2)
        throw Error("Eroare in procedura " + QLatin1String(twin.name) +
                    ", fisierul zip trebuie sa aiba 2 fisiere. Nr. Fisiere=" + QString::number(zip.count()));
    // The member names come from the index: index "5001" reads "5001.xml" and, when the signature
    // is read, "semnatura_5001.xml".
    const QString factura = QString::fromUtf8(zip.read(in.indexIncarcare + ".xml"));
    const QString semnatura =
        spec.signature == DownloadSpec::Signature::Read
            ? QString::fromUtf8(zip.read("semnatura_" + in.indexIncarcare + ".xml"))
            : QString();

    // A parameterised dataset used as an insert: setMsgIns fills its parameters and runMsgIns
    // executes it.
    vx::data::Dataset& msgIns = *dmCon->o_anaf_e_fact_msg_ins;
    auto setMsgIns = [&] {
        // Closed first, so the new parameters take effect on the next open.
        msgIns.close();
        msgIns.paramByName("pIdMesaj").setString(in.idMesaj);
        msgIns.paramByName("pIndexIncarcare").setString(in.indexIncarcare);
        msgIns.paramByName("pMesaj").setString(factura);
        msgIns.paramByName("pMesajDetalii").setString(in.mesajDetalii);
        msgIns.paramByName("pMesajTip").setString(in.mesajTip);
        msgIns.paramByName("pMesajSemnatura").setString(semnatura);
        msgIns.paramByName("pMesajData").setString(in.mesajData);
        msgIns.paramByName("pMesajZip").setBytes(archive);
    };
    // Opening executes the insert; the dataset is closed again at once.
    auto runMsgIns = [&] {
        msgIns.open();
        msgIns.close();
    };
    // Appends one row; a refused row is dropped and its message kept in errLaINS.
    enum class Then { KeepOpen, Close };
    // Returns true when the row was posted. On any exception it cancels a pending edit, stores the
    // message in errLaINS and returns false, so a refused row never raises to the caller.
    auto appendRow = [&](vx::data::Dataset& ds, const std::function<void()>& fill, Then then) {
        ds.append();
        try {
            // The columns shared by the Furn and Toate tables; fill then adds the columns specific
            // to each.
            ds.fieldByName("msg_data_creare").setString(in.mesajData);
            ds.fieldByName("msg_id").setString(in.idMesaj);
            ds.fieldByName("msg_cif").setString(in.mesajCif);
            ds.fieldByName("msg_index_incarcare").setString(in.indexIncarcare);
            ds.fieldByName("msg_detalii").setString(in.mesajDetalii);
            ds.fieldByName("msg_tip").setString(in.mesajTip);
            fill();
            // The raw archive goes in as a value after fill, just before post.
            ds.fieldByName("msg_zip").setValue(archive);
            ds.post();
            // Close runs inside the try, so a failure while closing is also reported through
            // errLaINS.
            if (then == Then::Close)
                ds.close();
            return true;
        } catch (const std::exception& e) {
            // cancel only while an edit is still pending. If post succeeded and close failed,
            // there is nothing to undo.
            if (ds.isEditing())
                ds.cancel();
            *errLaINS = vx::exceptionMessage(e);
            return false;
        }
    };

    switch (spec.store) {
    // Own messages go only through the insert dataset; its errors propagate to the caller.
    case DownloadSpec::Store::MsgIns:
        setMsgIns();
        runMsgIns();
        break;
    case DownloadSpec::Store::Furn: {
        // With the flag false the supplier message is not stored, and errLaINS stays cleared.
        if (!in.daNuScrieInQUV)
            break;
        vx::data::Dataset& ds = *dmCon->dsAnafEFactFurnMsg;
        // The dataset is opened only when needed and left open (KeepOpen) for the following rows.
        if (!ds.isActive())
            ds.open();
        appendRow(ds, [&] { ds.fieldByName("msg_xml").setString(factura); }, Then::KeepOpen);
        break;
    }
    case DownloadSpec::Store::Toate: {
        // Reopened each time, so the append works on a fresh query.
        vx::data::Dataset& ds = *dmCon->dsAnafEfactMsgToate;
        ds.close();
        ds.open();
        // The insert's parameters are set before the row is appended, so they are ready once the
        // row is posted.
        setMsgIns();
        const bool stored = appendRow(
            ds,
            [&] {
                ds.fieldByName("msg_factura_xml").setString(factura);
                ds.fieldByName("msg_semnatura_xml").setString(semnatura);
            },
            Then::Close);
        // The second copy through the insert runs only after the table row was posted; if the row
        // was refused, errLaINS already holds why.
        if (stored) {
            try {
                runMsgIns();
            } catch (const std::exception&) {
                // The message is kept in anaf_e_fact_msg_toate; the second copy is optional.
            }
        }
        break;
    }
    }
}

void TfProcAnaf::GetMesaj(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                          const QString& mesajDetalii, const QString& mesajTip, const QString& mesajData,
                          const QString& numeFisier, int& statusCode, QString& statusText)
{
    // Own messages carry no CIF, and a null errLaINS suits their MsgIns store.
    runDownload(kGetMesaj,
                {.urlMod = urlMod,
                 .idMesaj = idMesaj,
                 .indexIncarcare = indexIncarcare,
                 .mesajCif = {},
                 .mesajDetalii = mesajDetalii,
                 .mesajTip = mesajTip,
                 .mesajData = mesajData,
                 .numeFisier = numeFisier},
                statusCode, statusText, nullptr);
}

void TfProcAnaf::GetMesajApi(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                             const QString& mesajDetalii, const QString& mesajTip, const QString& mesajData,
                             const QString& numeFisier, int& statusCode, QString& statusText)
{
    // API twin of GetMesaj, with the same empty CIF and null errLaINS.
    runDownload(kGetMesajApi,
                {.urlMod = urlMod,
                 .idMesaj = idMesaj,
                 .indexIncarcare = indexIncarcare,
                 .mesajCif = {},
                 .mesajDetalii = mesajDetalii,
                 .mesajTip = mesajTip,
                 .mesajData = mesajData,
                 .numeFisier = numeFisier},
                statusCode, statusText, nullptr);
}

void TfProcAnaf::GetMesajFurn(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                              const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                              const QString& mesajDataCreare, const QString& numeFisier, bool daNuScrieInQUV,
                              int& statusCode, QString& statusText, QString& errLaINS)
{
    // The only downloads that pass daNuScrieInQUV, which the Furn store requires before it writes.
    runDownload(kGetMesajFurn,
                {.urlMod = urlMod,
                 .idMesaj = idMesaj,
                 .indexIncarcare = indexIncarcare,
                 .mesajCif = mesajCif,
                 .mesajDetalii = mesajDetalii,
                 .mesajTip = mesajTip,
                 .mesajData = mesajDataCreare,
                 .numeFisier = numeFisier,
                 .daNuScrieInQUV = daNuScrieInQUV},
                statusCode, statusText, &errLaINS);
}

void TfProcAnaf::GetMesajFurnApi(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                                 const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                                 const QString& mesajDataCreare, const QString& numeFisier, bool daNuScrieInQUV,
                                 int& statusCode, QString& statusText, QString& errLaINS)
{
    // API twin of GetMesajFurn.
    runDownload(kGetMesajFurnApi,
                {.urlMod = urlMod,
                 .idMesaj = idMesaj,
                 .indexIncarcare = indexIncarcare,
                 .mesajCif = mesajCif,
                 .mesajDetalii = mesajDetalii,
                 .mesajTip = mesajTip,
                 .mesajData = mesajDataCreare,
                 .numeFisier = numeFisier,
                 .daNuScrieInQUV = daNuScrieInQUV},
                statusCode, statusText, &errLaINS);
}

void TfProcAnaf::GetMesajToateApi(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                                  const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                                  const QString& mesajDataCreare, const QString& numeFisier, int& statusCode,
                                  QString& statusText, QString& errLaINS)
{
    // daNuScrieInQUV keeps its default false, which the Toate store never reads.
    runDownload(kGetMesajToateApi,
                {.urlMod = urlMod,
                 .idMesaj = idMesaj,
                 .indexIncarcare = indexIncarcare,
                 .mesajCif = mesajCif,
                 .mesajDetalii = mesajDetalii,
                 .mesajTip = mesajTip,
                 .mesajData = mesajDataCreare,
                 .numeFisier = numeFisier},
                statusCode, statusText, &errLaINS);
}

void TfProcAnaf::GetMesajToate(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                               const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                               const QString& mesajDataCreare, const QString& numeFisier, int& statusCode,
                               QString& statusText, QString& errLaINS)
{
    // Certificate twin of GetMesajToate, with the same inputs as its API twin.
    runDownload(kGetMesajToate,
                {.urlMod = urlMod,
                 .idMesaj = idMesaj,
                 .indexIncarcare = indexIncarcare,
                 .mesajCif = mesajCif,
                 .mesajDetalii = mesajDetalii,
                 .mesajTip = mesajTip,
                 .mesajData = mesajDataCreare,
                 .numeFisier = numeFisier},
                statusCode, statusText, &errLaINS);
}
