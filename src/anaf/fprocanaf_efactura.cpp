// RO e-Factura: upload, reply message, state, validation, PDF rendering,
// message lists and downloads. Each pair of twins runs one code path; the
// twins differ only in the data of their EFactTwin.
#include <QDir>
#include <cstring>
#include <QFile>
#include <QStandardPaths>
#include <QTimeZone>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "anaf/fprocanaf.h"
#include "app/dmcon.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/core/settings.h"
#include "platform/zip/zipreader.h"

using vx::Error;
using Params = QList<QPair<QString, QString>>;

// Holds the settings that make one twin of an e-Factura operation differ from its twin. eFactSend
// and checkLimits read it, so each pair of public methods shares one run… body and changes only
// which constant it passes.
struct TfProcAnaf::EFactTwin {
    // Direct builds the URL and query by hand and calls execDirect. RestAnaf sends through
    // RESTRequestAnaf and Rest1 through RESTRequest1, both as a RestCall.
    enum class Carrier { RestAnaf, Rest1, Direct };
    // Picks the base URL that hostUrl reads from the settings.
    enum class Host { Api, Cert, Public };
    const char* name;  // the operation's name, at the head of its messages
    Carrier carrier;
    Host host;
    bool bearer;               // token of "eFact" in the Authorization header
    const char* msg403;        // raised for status 403; nullptr: returned like any status
    const char* msg429;        // raised for status 429
    bool stateFromErrors;      // state: an empty "stare" is replaced by ANAF's error message
    const char* pdfSuffix;     // PDF: after the document kind's segment
};

namespace {

using Twin = TfProcAnaf::EFactTwin;
using C = Twin::Carrier;
using H = Twin::Host;

// Sent as both body type and Accept for the XML uploads and the state query.
const QString kXml = QStringLiteral("application/xml");
const QString kJson = QStringLiteral("application/json");
// Only in this mode do upload, state and download write their results to the database.
const QString kProd = QStringLiteral("prod");
// The scope whose token eFactToken asks for on behalf of dmCon->glUser.
const QString kEFact = QStringLiteral("eFact");

// Prefix of the 403 message; checkLimits appends the twin's msg403 to it.
const char* const k403 = "Eroare : Apelul nu a fost autorizat de catre ANAF";
// Prefix of the 429 message. For kUploadApi, checkLimits completes it to "(Upload_eFactApi) Eroare
// : S-a depasit ... Reluati transmiterea.".
const char* const k429 =
    "Eroare : S-a depasit limita maxima de 100 de apeluri pe minut, stabilita de catre ANAF. Reluati ";

// An empty msg403 still raises on 403, with k403 alone after the tag. The nullptr fields of the
// certificate twin let 403 and 429 reach the caller as plain status codes.
const Twin kUploadApi{"Upload_eFactApi", C::RestAnaf, H::Api, true, "", "transmiterea.", false, ""};
const Twin kUploadCert{"Upload_eFact", C::Rest1, H::Cert, false, nullptr, nullptr, false, ""};
const Twin kReplyApi{"Upload_eFactTrimiteMesajApi", C::RestAnaf, H::Api, true, nullptr, nullptr, false, ""};
const Twin kReplyCert{"Upload_eFactTrimiteMesaj", C::Rest1, H::Cert, false, nullptr, nullptr, false, ""};
// Only this twin falls back to the Errors message when "stare" is empty. Its 403 message ends in a
// lone ".".
const Twin kStareApi{"GetStare_eFactApi", C::RestAnaf, H::Api, true, ".", "preluarea starii.", true, ""};
const Twin kStareCert{"GetStare_eFact", C::Direct, H::Cert, false, nullptr, nullptr, false, ""};
const Twin kValidApi{"Validare_xml_eFactApi", C::RestAnaf, H::Api, true, nullptr, nullptr, false, ""};
const Twin kValidPublic{"Validare_xml_eFact", C::Direct, H::Public, false, nullptr, nullptr, false, ""};
const Twin kPdfApi{"Transformare_xml_eFact_pdfApi", C::RestAnaf, H::Api, true, nullptr, nullptr, false, ""};
// The public PDF twin appends "/DA" to the transformare path.
const Twin kPdfPublic{"Transformare_xml_eFact_pdf", C::Rest1, H::Public, false, nullptr, nullptr, false, "/DA"};
const Twin kListaApi{"GetListaMesajeApi", C::RestAnaf, H::Api, true, nullptr, nullptr, false, ""};
const Twin kListaCert{"GetListaMesaje", C::Direct, H::Cert, false, nullptr, nullptr, false, ""};
// The downloads all go through RESTClientAnaf; the 403 and 429 messages name
// the operation and end in "descarcarea.".
const Twin kMesaj{"GetMesaj", C::RestAnaf, H::Cert, false, "", "descarcarea.", false, ""};
const Twin kMesajApi{"GetMesajApi", C::RestAnaf, H::Api, true, "", "descarcarea.", false, ""};
// Unlike its Api twin, this download has no limit messages, so 403 and 429 just end the call with
// that status.
const Twin kMesajFurn{"GetMesajFurn", C::RestAnaf, H::Cert, false, nullptr, nullptr, false, ""};
const Twin kMesajFurnApi{"GetMesajFurnApi", C::RestAnaf, H::Api, true, "", "descarcarea.", false, ""};
const Twin kMesajToate{"GetMesajToate", C::RestAnaf, H::Cert, false, nullptr, nullptr, false, ""};
const Twin kMesajToateApi{"GetMesajToateApi", C::RestAnaf, H::Api, true, "", "descarcarea.", false, ""};

// Gives the prefix of most raised errors, e.g. "(GetMesaj)".
QString tag(const Twin& t) { return "(" + QLatin1String(t.name) + ")"; }

QString hostUrl(H host)
{
    // Each Host value returns its own setting. The empty string after the switch is reached only
    // for a value outside the enum.
    switch (host) {
    case H::Api:
        return vx::Settings::anafApiBaseUrl();
    case H::Cert:
        return vx::Settings::anafCertBaseUrl();
    case H::Public:
        return vx::Settings::anafPublicBaseUrl();
    }
    return {};
}

// The media type of a Content-Type value: without parameters, lower case.
QString mediaTypeOf(const QString& contentType) { return contentType.section(';', 0, 0).trimmed().toLower(); }

// The local part of an element name ("ns2:Errors" -> "Errors").
bool isNamed(const pugi::xml_node& node, const char* local)
{
    // A name without a colon is compared whole. With several colons, only the part after the last
    // one counts.
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, local) == 0;
}

// An XML answer: the attributes of its root and of the root's child "Errors".
// A missing attribute or element reads as an empty text.
struct XmlAnswer {
    // The parsed tree is kept as a member because root and errors read attribute values from it
    // after construction.
    pugi::xml_document doc;
    explicit XmlAnswer(const QString& text)
    {
        // The QString is encoded as UTF-8 before pugixml parses it.
        const QByteArray bytes = text.toUtf8();
        const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
        // An answer that fails to parse raises at once, so the callers change no database row for
        // it.
        if (!r)
            throw Error(QStringLiteral("Raspunsul ANAF nu este un XML valid: %1 (pozitia %2)")
                            .arg(QString::fromUtf8(r.description()))
                            .arg(r.offset));
    }
    // The attribute of the document's root element, e.g. "index_incarcare" of an upload answer.
    QString root(const char* attr) const { return QString::fromUtf8(doc.document_element().attribute(attr).value()); }
    QString errors(const char* attr) const
    {
        // Only element children of the root are searched, and only the first one named Errors
        // (with any prefix) is read. Its absence gives an empty string.
        for (pugi::xml_node child : doc.document_element().children())
            if (child.type() == pugi::node_element && isNamed(child, "Errors"))
                return QString::fromUtf8(child.attribute(attr).value());
        return {};
    }
};

// Overwrites an existing file. A failure to open, a short write or a failed flush each raises with
// Qt's error text.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Fisierul %1 nu poate fi creat: %2").arg(path, f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw Error(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, f.errorString()));
    f.close();
}

// Fills the three keys of the shared stored function o_gen_xml_efactura and executes it. Callers
// then read the generated invoice XML from its outValue.
void runXmlFunction(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc)
{
    vx::data::StoredFunc& f = *dmCon->o_gen_xml_efactura;
    f.paramByName("pdatadoc").setDate(pDataDoc);
    f.paramByName("ptipdoc").setString(pTipDoc);
    f.paramByName("pnrdoc").setString(pNrDoc);
    f.execute();
}

// A JSON member as text: a string without its quotation marks, anything else as written.
QString jsonText(const nlohmann::json& v)
{
    // Examples: "abc" gives abc, 5 gives 5, null gives null, and an object gives its compact JSON
    // text.
    return QString::fromStdString(v.is_string() ? v.get<std::string>() : v.dump());
}

}  // namespace

// ---------------------------------------------------------------------------
// The request of an e-Factura operation

QString TfProcAnaf::eFactToken(const EFactTwin&) { return GetUserAccessToken(dmCon->glUser, kEFact); }

// Sends one request for a twin and returns status, status text and body as UTF-8 text. It also
// returns the raw bytes and the bare media type when asked. The body goes out only for POST, and
// every other method string is sent as GET.
void TfProcAnaf::eFactSend(const EFactTwin& twin, const QString& method, const QString& path, const Params& params,
                           const QByteArray& body, const QString& bodyType, const QString& accept,
                           const std::optional<QString>& token, int& statusCode, QString& statusText,
                           QString& content, QByteArray* raw, QString* mediaType)
{
    // Ran before the carrier is chosen, so it applies to every twin.
    dmCon->conQuv->ensureAlive();  // a dead database stops the action before ANAF is asked, not after
    // Only the exact text "POST" counts. All callers pass "POST" or "GET".
    const bool post = method == QLatin1String("POST");
    // The Direct path passes neither the token nor the accept value. Only method, URL, body and
    // body type reach execDirect.
    if (twin.carrier == C::Direct) {
        QString url = hostUrl(twin.host) + path;
        QStringList query;
        // Pairs are joined in order, e.g. {{"zile","7"},{"cif","123"}} gives "?zile=7&cif=123". No
        // query is added when the list is empty.
        for (const auto& [name, value] : params)
            query << name + "=" + value;
        if (!query.isEmpty())
            url += "?" + query.join('&');
        const vx::net::HttpResponse r = execDirect(method, url, post ? body : QByteArray(), bodyType, QString());
        statusCode = r.status;
        statusText = r.statusText;
        // content is the UTF-8 reading of the body. raw keeps the exact bytes, which the PDF and
        // zip readers need.
        content = QString::fromUtf8(r.body);
        if (raw)
            *raw = r.body;
        if (mediaType)
            *mediaType = mediaTypeOf(r.contentType);
        return;
    }
    RestCall call;
    call.baseUrl = hostUrl(twin.host);
    call.method = post ? vx::net::RestMethod::Post : vx::net::RestMethod::Get;
    call.resource = path;
    // An empty optional sends no bearer token. This is the case for every twin whose bearer flag
    // is false.
    call.bearer = token;
    call.params = params;
    if (post) {
        call.body = body;
        call.bodyType = bodyType;
    }
    // An empty accept leaves the RestCall's own Accept value in place. Downloads rely on this.
    if (!accept.isEmpty())
        call.accept = accept;
    // r refers to the response held by the chosen client, so its values are copied out right away.
    vx::net::RestResponse& r = execRest(twin.carrier == C::RestAnaf ? *RESTRequestAnaf : *RESTRequest1, call);
    statusCode = r.statusCode();
    statusText = r.statusText();
    content = r.content();
    if (raw)
        *raw = r.rawBytes();
    if (mediaType)
        *mediaType = mediaTypeOf(r.contentType());
}

namespace {

void checkLimits(const Twin& twin, int statusCode)
{
    // A null message lets that status return normally. A message, even an empty one, turns it into
    // an Error tagged with the twin's name.
    if (statusCode == 403 && twin.msg403)
        throw Error(tag(twin) + " " + QLatin1String(k403) + QLatin1String(twin.msg403));
    if (statusCode == 429 && twin.msg429)
        throw Error(tag(twin) + " " + QLatin1String(k429) + QLatin1String(twin.msg429));
}

}  // namespace

// ---------------------------------------------------------------------------
// Upload, reply message, state, validation

void TfProcAnaf::runUpload(const EFactTwin& twin, const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                           const QString& pTipDoc, const QString& pNrDoc, bool pExtern, int& statusCode,
                           QString& statusText, QString& content)
{
    // The busy cursor lasts for the whole call, including the database work.
    vx::BusyCursor busy;
    std::optional<QString> token;
    // The token is fetched before the XML is generated, so a missing token stops the call before
    // the stored function runs.
    if (twin.bearer)
        token = eFactToken(twin);
    runXmlFunction(pDataDoc, pTipDoc, pNrDoc);
    // Read only after runXmlFunction has executed the function with this document's keys.
    const QString xml = dmCon->o_gen_xml_efactura->outValue();

    // With pExtern the query becomes standard=UBL, cif=..., extern=DA, in that order.
    Params params{{"standard", "UBL"}, {"cif", cif}};
    if (pExtern)
        params.append(qMakePair(QStringLiteral("extern"), QStringLiteral("DA")));
    // urlMod is the first path segment, e.g. "test" gives "/test/FCTEL/rest/upload".
    eFactSend(twin, "POST", "/" + urlMod + "/FCTEL/rest/upload", params, xml.toUtf8(), kXml, kXml, token,
              statusCode, statusText, content);
    // A 403 or 429 of the Api twin raises here, before anything is recorded.
    checkLimits(twin, statusCode);
    // Outside "prod" the answer goes back to the caller and the table is left unchanged.
    if (urlMod != kProd)
        return;
    if (statusCode == 200) {
        // A 200 whose body is not XML raises while parsing, so no row is written.
        const XmlAnswer answer(content);
        Anaf_eFact_upsert(pDataDoc, pTipDoc, pNrDoc, answer.root("dateResponse"), answer.root("index_incarcare"),
                          answer.errors("errorMessage"));
    } else {
        // A failed upload clears the upload date and index in the row and stores the HTTP status,
        // text and body as its error.
        Anaf_eFact_upsert(pDataDoc, pTipDoc, pNrDoc, QString(), QString(),
                          "errHttpAnaf: StatusCode=" + QString::number(statusCode) + ", StatusText=" + statusText +
                              ", content=" + content);
    }
}

void TfProcAnaf::Upload_eFactApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                 const QString& pTipDoc, const QString& pNrDoc, bool pExtern, int& statusCode,
                                 QString& statusText, QString& content)
{
    runUpload(kUploadApi, urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pExtern, statusCode, statusText, content);
}

void TfProcAnaf::Upload_eFact(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                              const QString& pTipDoc, const QString& pNrDoc, bool pExtern, int& statusCode,
                              QString& statusText, QString& content)
{
    runUpload(kUploadCert, urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pExtern, statusCode, statusText, content);
}

void TfProcAnaf::runReply(const EFactTwin& twin, const QString& urlMod, const QString& cif,
                          const QString& pIndexIncarcare, const QString& pMesaj, int& statusCode,
                          QString& statusText, QString& content)
{
    // Nothing is recorded for a reply. The status and body reach only the caller.
    vx::BusyCursor busy;
    std::optional<QString> token;
    if (twin.bearer)
        token = eFactToken(twin);
    // o_gen_xml_efact_trimite_mesaj builds the reply XML from the upload index and the message
    // text. It must be executed before outValue is read.
    vx::data::StoredFunc& f = *dmCon->o_gen_xml_efact_trimite_mesaj;
    f.paramByName("pindexincarcare").setString(pIndexIncarcare);
    f.paramByName("pmesaj").setString(pMesaj);
    f.execute();
    // Same endpoint as the invoice upload, but with standard=RASP. No limit check runs, so 403 and
    // 429 come back as plain statuses.
    eFactSend(twin, "POST", "/" + urlMod + "/FCTEL/rest/upload", {{"standard", "RASP"}, {"cif", cif}},
              f.outValue().toUtf8(), kXml, kXml, token, statusCode, statusText, content);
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
    runReply(kReplyCert, urlMod, cif, pIndexIncarcare, pMesaj, statusCode, statusText, content);
}

void TfProcAnaf::runStare(const EFactTwin& twin, const QString& urlMod, const QDate& pDataDoc,
                          const QString& pTipDoc, const QString& pNrDoc, int& statusCode, QString& statusText,
                          QString& content)
{
    vx::BusyCursor busy;
    std::optional<QString> token;
    if (twin.bearer)
        token = eFactToken(twin);
    vx::data::Dataset& ds = *dmCon->dsAnaf_eFact;
    // Closing first makes the reopen use the new keys rather than those of an earlier query.
    ds.close();
    ds.paramByName("pDataDoc").setDate(pDataDoc);
    ds.paramByName("pTipDoc").setString(pTipDoc);
    ds.paramByName("pNrDoc").setString(pNrDoc);
    ds.open();
    // An empty result means no upload was recorded for this document.
    if (ds.isEmpty())
        throw Error(tag(twin) + " Factura netransmisa la ANAF. ");
    vx::data::Field& index = ds.fieldByName("index_incarcare");
    // The stored index is the id_incarcare that the state query needs.
    if (index.isNull())
        throw Error(tag(twin) + " IndexIncarcare este necompletat.");

    eFactSend(twin, "GET", "/" + urlMod + "/FCTEL/rest/stareMesaj", {{"id_incarcare", index.asString()}}, {}, {},
              kXml, token, statusCode, statusText, content);
    checkLimits(twin, statusCode);
    // Only a 200 answer in "prod" updates the row's "stare". Other cases just return the status to
    // the caller.
    if (urlMod != kProd || statusCode != 200)
        return;
    // The answer is read whole before the row changes.
    const XmlAnswer answer(content);
    QString stare = answer.root("stare");
    // Only kStareApi sets stateFromErrors. With it, an answer with no "stare" stores the Errors
    // message instead.
    if (stare.isEmpty() && twin.stateFromErrors)
        stare = answer.errors("errorMessage");
    // The dataset stays open after a successful post, unlike in Anaf_eFact_upsert.
    ds.edit();
    try {
        ds.fieldByName("stare").setString(stare);
        ds.post();
    } catch (...) {
        // Cancelling leaves the shared dataset out of edit mode before the error goes on.
        if (ds.isEditing())
            ds.cancel();
        throw;
    }
}

void TfProcAnaf::GetStare_eFactApi(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                                   const QString& pNrDoc, int& statusCode, QString& statusText, QString& content)
{
    runStare(kStareApi, urlMod, pDataDoc, pTipDoc, pNrDoc, statusCode, statusText, content);
}

void TfProcAnaf::GetStare_eFact(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                                const QString& pNrDoc, int& statusCode, QString& statusText, QString& content)
{
    runStare(kStareCert, urlMod, pDataDoc, pTipDoc, pNrDoc, statusCode, statusText, content);
}

void TfProcAnaf::runValidare(const EFactTwin& twin, const QString& urlMod, const QDate& pDataDoc,
                             const QString& pTipDoc, const QString& pNrDoc, bool& validat, QString& err)
{
    vx::BusyCursor busy;
    // err is cleared at once, so a thrown error never leaves an old message in it.
    err.clear();
    std::optional<QString> token;
    if (twin.bearer)
        token = eFactToken(twin);
    // Set after the token request. Once here, any error or failed check leaves validat false.
    validat = false;
    runXmlFunction(pDataDoc, pTipDoc, pNrDoc);
    const QString xml = dmCon->o_gen_xml_efactura->outValue();

    int statusCode = 0;
    QString statusText, content;
    // The XML is sent as text/plain with JSON accepted. No limit check runs, so every non-200
    // status ends up in err rather than being raised.
    eFactSend(twin, "POST", "/" + urlMod + "/FCTEL/rest/validare/FACT1", {}, xml.toUtf8(), "text/plain", kJson,
              token, statusCode, statusText, content);
    if (statusCode == 200) {
        // ANAF's accepted answer begins {"stare":"ok"
        if (content.mid(1, 12) == QLatin1String("\"stare\":\"ok\""))
            validat = true;
        else
            err = tag(twin) + " EROARE la validare: " + content;
    } else {
        err = tag(twin) + " EROARE HttpAnaf la validare: StatusCode=" + QString::number(statusCode) +
              ", statusText=" + statusText + ", content=" + content;
    }
}

void TfProcAnaf::Validare_xml_eFactApi(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                                       const QString& pNrDoc, bool& validat, QString& err)
{
    runValidare(kValidApi, urlMod, pDataDoc, pTipDoc, pNrDoc, validat, err);
}

void TfProcAnaf::Validare_xml_eFact(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                                    const QString& pNrDoc, bool& validat, QString& err)
{
    runValidare(kValidPublic, urlMod, pDataDoc, pTipDoc, pNrDoc, validat, err);
}

// Writes the upload result for one document, keyed by date, type and number. An existing row is
// edited, otherwise a row is appended with its keys.
void TfProcAnaf::Anaf_eFact_upsert(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                   const QString& pDataIncarcare, const QString& pIndexIncarcare,
                                   const QString& pErrIncarcare)
{
    vx::data::Dataset& ds = *dmCon->dsAnaf_eFact;
    // The parameters change the row the dataset reads, so it is closed before they are set.
    ds.close();
    ds.paramByName("pDataDoc").setDate(pDataDoc);
    ds.paramByName("pTipDoc").setString(pTipDoc);
    ds.paramByName("pNrDoc").setString(pNrDoc);
    ds.open();
    try {
        if (!ds.isEmpty()) {
            ds.edit();
        } else {
            ds.append();
            ds.fieldByName("data_doc").setDate(pDataDoc);
            ds.fieldByName("tip_doc").setString(pTipDoc);
            ds.fieldByName("nr_doc").setString(pNrDoc);
        }
        // All three result fields are overwritten. Passing empty strings clears a previous date
        // and index.
        ds.fieldByName("data_incarcare").setString(pDataIncarcare);
        ds.fieldByName("index_incarcare").setString(pIndexIncarcare);
        ds.fieldByName("err_incarcare").setString(pErrIncarcare);
        ds.post();
    } catch (...) {
        if (ds.isEditing())
            ds.cancel();
        ds.close();
        throw;
    }
    ds.close();
}

// ---------------------------------------------------------------------------
// XML to PDF

QString TfProcAnaf::pdfFolder()
{
    // An empty writable location falls back to ~/.local/share. The setting anaf/pdfFolder replaces
    // the whole default folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/share";
    return vx::Settings::value("anaf/pdfFolder", base + "/vorbalix/anaf-pdf");
}

void TfProcAnaf::runPdf(const EFactTwin& twin, const QString& pXml, const QString& pIndexIncarcare,
                        const QString& pTipDocXml, QString& pFisier)
{
    vx::BusyCursor busy;
    // Cleared first, so any raised error leaves no file name behind.
    pFisier.clear();
    std::optional<QString> token;
    if (twin.bearer)
        token = eFactToken(twin);
    // The index names the file: it must not lead out of the folder.
    if (pIndexIncarcare.contains('/') || pIndexIncarcare.contains('\\') || pIndexIncarcare == "." ||
        pIndexIncarcare == ".." || pIndexIncarcare.contains(QChar(0)))
        throw Error(tag(twin) + " EROARE - IndexIncarcare nu poate fi nume de fisier: " + pIndexIncarcare);
    // Invoice maps to FACT1 and CreditNote to FCN. Any other kind gives an empty segment, and only
    // the suffix follows "transformare/".
    const QString segment = pTipDocXml == QLatin1String("Invoice")      ? QStringLiteral("FACT1")
                            : pTipDocXml == QLatin1String("CreditNote") ? QStringLiteral("FCN")
                                                                        : QString();
    int statusCode = 0;
    QString statusText, content, mediaType;
    QByteArray raw;
    // Any media type is admitted, so that an error answer is read as well as a PDF.
    eFactSend(twin, "POST", "prod/FCTEL/rest/transformare/" + segment + QLatin1String(twin.pdfSuffix), {},
              pXml.toUtf8(), "text/plain", "*/*", token, statusCode, statusText, content, &raw, &mediaType);
    if (statusCode != 200)
        throw Error(tag(twin) + " EROARE - XML-ul nu s-a putut transforma in PDF. StatusCode =  " +
                    QString::number(statusCode) + ", content = " + content);
    // A 200 that is not a PDF carries ANAF's message, which is raised with the body.
    if (mediaType != QLatin1String("application/pdf"))
        throw Error(tag(twin) + " EROARE - content=" + content);
    const QString folder = pdfFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Folderul %1 nu poate fi creat").arg(folder));
    // The file is named after the upload index, e.g. "1234.pdf", and an earlier file of that name
    // is overwritten.
    const QString path = QDir(folder).filePath(pIndexIncarcare + ".pdf");
    writeFile(path, raw);
    // The caller gets the path with the platform's separators.
    pFisier = QDir::toNativeSeparators(path);
}

void TfProcAnaf::Transformare_xml_eFact_pdfApi(const QString& pXml, const QString& pIndexIncarcare,
                                               const QString& pTipDocXml, QString& pFisier)
{
    runPdf(kPdfApi, pXml, pIndexIncarcare, pTipDocXml, pFisier);
}

void TfProcAnaf::Transformare_xml_eFact_pdf(const QString& pXml, const QString& pIndexIncarcare,
                                            const QString& pTipDocXml, QString& pFisier)
{
    runPdf(kPdfPublic, pXml, pIndexIncarcare, pTipDocXml, pFisier);
}

// ---------------------------------------------------------------------------
// Message lists

QString TfProcAnaf::unixMillisText(const QDateTime& t)
{
    // Converts the local wall-clock time to epoch milliseconds as text, with the milliseconds of
    // the input dropped.
    const QDate d = t.date();
    const QTime tm = t.time();
    // Milliseconds are dropped, so 12:00:00.750 is handled as 12:00:00.
    const QTime whole(tm.hour(), tm.minute(), tm.second());
    const QDateTime local(d, whole, Qt::LocalTime);
    qint64 ms = local.toMSecsSinceEpoch();
    const QDateTime back = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    // A time skipped by the change to summer time does not map back to itself, and it raises
    // instead of being shifted.
    if (!local.isValid() || back.date() != d || back.time() != whole)
        throw Error(QStringLiteral("Ora locala %1 nu exista (trecerea la ora de vara)")
                        .arg(QDateTime(d, whole, Qt::UTC).toString("dd.MM.yyyy HH:mm:ss")));
    // A wall-clock time that occurs twice is taken as standard time, the later of the two.
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(ms + 3600 * 1000, Qt::LocalTime);
    // The hour-later instant is taken only when it shows the same date and time as the first one.
    if (later.date() == d && later.time() == whole)
        ms += 3600 * 1000;
    // ms is already a whole second, so the result is the seconds plus "000", e.g. 1700000000000
    // gives "1700000000000".
    return QString::number(ms / 1000) + "000";
}

void TfProcAnaf::runListaMesaje(const EFactTwin& twin, const QString& urlMod, const QString& resource,
                                const Params& query, int& statusCode, QString& statusText, QString& content)
{
    vx::BusyCursor busy;
    // Cleared first, so a failed request returns empty text and body.
    statusText.clear();
    content.clear();
    std::optional<QString> token;
    if (twin.bearer)
        token = eFactToken(twin);
    // Times are converted (and may fail) before anything is sent.
    Params params;
    // The query pairs are copied unchanged into the request parameters.
    for (const auto& [name, value] : query)
        params.append(qMakePair(name, value));
    int status = 0;
    QString text, body;
    // No limit check runs. 403, 429 and any other status only set statusCode.
    eFactSend(twin, "GET", "/" + urlMod + "/FCTEL/rest/" + resource, params, {}, {}, kJson, token, status, text,
              body);
    // statusCode is always set, but statusText and content are set only for 200.
    statusCode = status;
    if (status == 200) {
        statusText = text;
        content = body;
    }
}

void TfProcAnaf::GetListaMesaje(const QString& urlMod, const QString& nrZile, const QString& cif, int& statusCode,
                                QString& statusText, QString& content)
{
    // The certificate twin uses the Direct carrier, so its query is built into the URL by hand.
    runListaMesaje(kListaCert, urlMod, "listaMesajeFactura", {{"zile", nrZile}, {"cif", cif}}, statusCode,
                   statusText, content);
}

void TfProcAnaf::GetListaMesajeApi(const QString& urlMod, const QString& nrZile, const QString& cif,
                                   int& statusCode, QString& statusText, QString& content)
{
    runListaMesaje(kListaApi, urlMod, "listaMesajeFactura", {{"zile", nrZile}, {"cif", cif}}, statusCode,
                   statusText, content);
}

void TfProcAnaf::GetListaMesajeCuPag(const QString& urlMod, const QDateTime& startTime, const QDateTime& endTime,
                                     const QString& cif, const QString& nrPag, int& statusCode,
                                     QString& statusText, QString& content)
{
    statusText.clear();
    content.clear();
    // Both times are converted before the request, and a nonexistent local time raises before
    // anything is sent.
    const Params q{{"startTime", unixMillisText(startTime)},
                   {"endTime", unixMillisText(endTime)},
                   {"cif", cif},
                   {"pagina", nrPag}};
    runListaMesaje(kListaCert, urlMod, "listaMesajePaginatieFactura", q, statusCode, statusText, content);
}

void TfProcAnaf::GetListaMesajeCuPagApi(const QString& urlMod, const QDateTime& startTime,
                                        const QDateTime& endTime, const QString& cif, const QString& nrPag,
                                        int& statusCode, QString& statusText, QString& content)
{
    statusText.clear();
    content.clear();
    eFactToken(kListaApi);  // an operator without a client fails before the times are read
    const Params q{{"startTime", unixMillisText(startTime)},
                   {"endTime", unixMillisText(endTime)},
                   {"cif", cif},
                   {"pagina", nrPag}};
    runListaMesaje(kListaApi, urlMod, "listaMesajePaginatieFactura", q, statusCode, statusText, content);
}

// Parses a message-list answer and appends the messages of the chosen kind to ds as text fields.
// Error answers are raised as their message.
void TfProcAnaf::ListaMesajeToDs(const QString& strListaMesaje, const QString& pClientFurn, vx::data::MemTable& ds)
{
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(strListaMesaje.toStdString());
    } catch (const nlohmann::json::exception&) {
        // The error quotes the whole answer text.
        throw Error("Lista de mesaje ANAF nu este un JSON valid: " + strListaMesaje);
    }
    if (!root.is_object())
        throw Error("Lista de mesaje ANAF nu este un obiect JSON: " + strListaMesaje);
    // An "eroare" member raises its own text, whatever else the object holds.
    if (root.contains("eroare"))
        throw Error(jsonText(root["eroare"]));
    // Only the first entry of a non-empty Errors array is raised, by its errorMessage or else as
    // JSON text.
    if (root.contains("Errors") && root["Errors"].is_array() && !root["Errors"].empty()) {
        const nlohmann::json& first = root["Errors"][0];
        throw Error(first.is_object() && first.contains("errorMessage") ? jsonText(first["errorMessage"])
                                                                        : jsonText(first));
    }
    if (!root.contains("mesaje") || !root["mesaje"].is_array())
        throw Error("Lista de mesaje ANAF nu are membrul \"mesaje\": " + strListaMesaje);
    // Each of these six members must be present. jsonText turns numbers and strings alike into
    // field text.
    static const char* const kFields[] = {"data_creare", "cif", "id_solicitare", "detalii", "tip", "id"};
    // An already open table keeps its rows, and the new messages are added after them.
    if (!ds.isActive())
        ds.open();
    for (const nlohmann::json& m : root["mesaje"]) {
        const QString tip = m.contains("tip") ? jsonText(m["tip"]) : QString();
        bool take = false;
        // "Furn" keeps only "FACTURA PRIMITA". "Client" keeps every other tip, including a missing
        // one. "Toate" keeps all, and any other value keeps none.
        if (pClientFurn == QLatin1String("Furn"))
            take = tip == QLatin1String("FACTURA PRIMITA");
        else if (pClientFurn == QLatin1String("Client"))
            take = tip != QLatin1String("FACTURA PRIMITA");
        else if (pClientFurn == QLatin1String("Toate"))
            take = true;
        if (!take)
            continue;
        ds.append();
        // A message missing a member raises after that one row is cancelled. Rows posted before it
        // stay in ds.
        try {
            for (const char* name : kFields) {
                if (!m.contains(name))
                    throw Error(QStringLiteral("Mesajul ANAF nu are membrul \"%1\"").arg(QLatin1String(name)));
                ds.fieldByName(name).setString(jsonText(m[name]));
            }
            ds.post();
        } catch (...) {
            if (ds.isEditing())
                ds.cancel();
            throw;
        }
    }
}

// ---------------------------------------------------------------------------
// Message downloads

struct TfProcAnaf::DownloadSpec {
    // MsgIns stores through o_anaf_e_fact_msg_ins, Furn through dsAnafEFactFurnMsg, and Toate
    // through dsAnafEfactMsgToate and then o_anaf_e_fact_msg_ins.
    enum class Store { MsgIns, Furn, Toate };
    const EFactTwin* twin;
    bool twoMembers;     // the archive must hold exactly the invoice and the signature
    bool readSignature;  // the signature member is read
    Store store;
};

// The values a download stores next to the archive. urlMod and idMesaj choose what is fetched.
struct TfProcAnaf::DownloadInput {
    QString urlMod, idMesaj, indexIncarcare, mesajCif, mesajDetalii, mesajTip, mesajData, numeFisier;
    // Read only by the Furn store. While false, that store writes nothing.
    bool daNuScrieInQUV = false;
};

namespace {

using DS = TfProcAnaf::DownloadSpec;
// The plain downloads read the signature too and accept an archive with any member count.
const DS kGetMesaj{&kMesaj, false, true, DS::Store::MsgIns};
const DS kGetMesajApi{&kMesajApi, false, true, DS::Store::MsgIns};
// Supplier downloads need exactly two members and skip the signature.
const DS kGetMesajFurn{&kMesajFurn, true, false, DS::Store::Furn};
const DS kGetMesajFurnApi{&kMesajFurnApi, true, false, DS::Store::Furn};
const DS kGetMesajToate{&kMesajToate, true, true, DS::Store::Toate};
const DS kGetMesajToateApi{&kMesajToateApi, true, true, DS::Store::Toate};

void setText(vx::data::Field& f, const QString& v) { f.setString(v); }

}  // namespace

// Downloads one message archive, checks status and media type, and optionally writes it to
// numeFisier. In "prod" it reads the invoice and signature members and stores them as the spec
// says. A non-200 status returns without raising, unless checkLimits raises it.
void TfProcAnaf::runDownload(const DownloadSpec& spec, const DownloadInput& in, int& statusCode,
                             QString& statusText, QString* errLaINS)
{
    const EFactTwin& twin = *spec.twin;
    vx::BusyCursor busy;
    statusText.clear();
    // errLaINS is null for GetMesaj and GetMesajApi. Only the Furn and Toate stores write to it.
    if (errLaINS)
        errLaINS->clear();
    std::optional<QString> token;
    // The token is fetched before the id check, so a missing token raises first.
    if (twin.bearer)
        token = eFactToken(twin);
    if (in.idMesaj.isEmpty())
        throw Error("Id mesaj este null (trebuie sa aveti mesaje in tabela \"Lista Mesaje\").");

    QString content, mediaType;
    QByteArray archive;
    // An empty accept leaves the client's default, so both JSON and zip answers can come back.
    eFactSend(twin, "GET", "/" + in.urlMod + "/FCTEL/rest/descarcare", {{"id", in.idMesaj}}, {}, {}, {}, token,
              statusCode, statusText, content, &archive, &mediaType);
    checkLimits(twin, statusCode);
    if (statusCode != 200)
        return;
    // A JSON answer is ANAF's error for this id, and its body is raised.
    if (mediaType == kJson)
        throw Error(tag(twin) + " Content = " + content);
    if (mediaType != QLatin1String("application/zip"))
        throw Error(tag(twin) + " ContentType necunoscut. ContentType= " + mediaType);
    content.clear();

    // The archive is written as received, in any mode and before any member is read.
    if (!in.numeFisier.isEmpty())
        writeFile(in.numeFisier, archive);
    if (in.urlMod != kProd)
        return;

    const vx::zip::ZipReader zip(archive);
    // Only Furn and Toate check the member count. An archive with three entries raises with "Nr.
    // Fisiere=3".
    if (spec.twoMembers && zip.count() != 2)
        throw Error("Eroare in procedura " + QLatin1String(twin.name) +
                    ", fisierul zip trebuie sa aiba 2 fisiere. Nr. Fisiere=" + QString::number(zip.count()));
    // The invoice member is named after the upload index, e.g. "1234.xml", and decoded as UTF-8.
    const QString factura = QString::fromUtf8(zip.read(in.indexIncarcare + ".xml"));
    const QString semnatura =
        spec.readSignature ? QString::fromUtf8(zip.read("semnatura_" + in.indexIncarcare + ".xml")) : QString();

    vx::data::Dataset& msgIns = *dmCon->o_anaf_e_fact_msg_ins;
    // Closes the shared dataset, then sets its eight parameters. The archive goes in as bytes, the
    // rest as text.
    auto setMsgIns = [&] {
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
    // Opening the dataset runs its statement with the parameters set by setMsgIns. Nothing is read
    // from it, and it is closed at once.
    auto runMsgIns = [&] {
        msgIns.open();
        msgIns.close();
    };
    // Appends one row; a refused row is dropped and its message kept in errLaINS.
    auto appendRow = [&](vx::data::Dataset& ds, const std::function<void()>& fill, bool closeAfter) {
        ds.append();
        try {
            // The six common fields take the caller's values. fill then adds the store's own XML
            // fields before the archive.
            setText(ds.fieldByName("msg_data_creare"), in.mesajData);
            setText(ds.fieldByName("msg_id"), in.idMesaj);
            setText(ds.fieldByName("msg_cif"), in.mesajCif);
            setText(ds.fieldByName("msg_index_incarcare"), in.indexIncarcare);
            setText(ds.fieldByName("msg_detalii"), in.mesajDetalii);
            setText(ds.fieldByName("msg_tip"), in.mesajTip);
            fill();
            ds.fieldByName("msg_zip").setValue(archive);
            ds.post();
            if (closeAfter)
                ds.close();
            return true;
        } catch (const std::exception& e) {
            if (ds.isEditing())
                ds.cancel();
            *errLaINS = vx::exceptionMessage(e);
            return false;
        }
    };

    switch (spec.store) {
    case DownloadSpec::Store::MsgIns:
        // Errors from the stored statement are not caught here, so they reach GetMesaj's caller.
        setMsgIns();
        runMsgIns();
        break;
    case DownloadSpec::Store::Furn: {
        // With daNuScrieInQUV false the supplier message is downloaded and maybe saved to a file,
        // but not stored.
        if (!in.daNuScrieInQUV)
            break;
        vx::data::Dataset& ds = *dmCon->dsAnafEFactFurnMsg;
        // The dataset is left open after the row, so later downloads add to the same open table.
        if (!ds.isActive())
            ds.open();
        appendRow(ds, [&] { ds.fieldByName("msg_xml").setString(factura); }, false);
        break;
    }
    case DownloadSpec::Store::Toate: {
        vx::data::Dataset& ds = *dmCon->dsAnafEfactMsgToate;
        // Reopened each time, so the append runs on a fresh read of the table. The row closes it
        // again afterwards.
        ds.close();
        ds.open();
        // Parameters are set before the row is appended, and used only if that row is stored.
        setMsgIns();
        const bool stored = appendRow(
            ds,
            [&] {
                ds.fieldByName("msg_factura_xml").setString(factura);
                ds.fieldByName("msg_semnatura_xml").setString(semnatura);
            },
            true);
        // A row refused by the table skips the second write. Its message is already in errLaINS.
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
    // mesajCif is left empty and no errLaINS is given. The MsgIns store uses neither.
    runDownload(kGetMesaj, {urlMod, idMesaj, indexIncarcare, {}, mesajDetalii, mesajTip, mesajData, numeFisier},
                statusCode, statusText, nullptr);
}

void TfProcAnaf::GetMesajApi(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                             const QString& mesajDetalii, const QString& mesajTip, const QString& mesajData,
                             const QString& numeFisier, int& statusCode, QString& statusText)
{
    // Same as GetMesaj, but the request carries the eFact bearer token and goes to the Api host.
    runDownload(kGetMesajApi, {urlMod, idMesaj, indexIncarcare, {}, mesajDetalii, mesajTip, mesajData, numeFisier},
                statusCode, statusText, nullptr);
}

void TfProcAnaf::GetMesajFurn(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                              const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                              const QString& mesajDataCreare, const QString& numeFisier, bool daNuScrieInQUV,
                              int& statusCode, QString& statusText, QString& errLaINS)
{
    // daNuScrieInQUV is passed through because only this store reads it.
    runDownload(kGetMesajFurn,
                {urlMod, idMesaj, indexIncarcare, mesajCif, mesajDetalii, mesajTip, mesajDataCreare, numeFisier,
                 daNuScrieInQUV},
                statusCode, statusText, &errLaINS);
}

void TfProcAnaf::GetMesajFurnApi(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                                 const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                                 const QString& mesajDataCreare, const QString& numeFisier, bool daNuScrieInQUV,
                                 int& statusCode, QString& statusText, QString& errLaINS)
{
    runDownload(kGetMesajFurnApi,
                {urlMod, idMesaj, indexIncarcare, mesajCif, mesajDetalii, mesajTip, mesajDataCreare, numeFisier,
                 daNuScrieInQUV},
                statusCode, statusText, &errLaINS);
}

void TfProcAnaf::GetMesajToateApi(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                                  const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                                  const QString& mesajDataCreare, const QString& numeFisier, int& statusCode,
                                  QString& statusText, QString& errLaINS)
{
    // daNuScrieInQUV keeps its default of false, which the Toate store does not read.
    runDownload(kGetMesajToateApi,
                {urlMod, idMesaj, indexIncarcare, mesajCif, mesajDetalii, mesajTip, mesajDataCreare, numeFisier},
                statusCode, statusText, &errLaINS);
}

void TfProcAnaf::GetMesajToate(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                               const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                               const QString& mesajDataCreare, const QString& numeFisier, int& statusCode,
                               QString& statusText, QString& errLaINS)
{
    runDownload(kGetMesajToate,
                {urlMod, idMesaj, indexIncarcare, mesajCif, mesajDetalii, mesajTip, mesajDataCreare, numeFisier},
                statusCode, statusText, &errLaINS);
}
