#include "anaf/fprocanaf.h"

#include "anaf/anafanswer.h"
#include "anaf/dmprocanaf.h"
#include "app/dmcon.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/core/settings.h"

TfProcAnaf* fProcAnaf = nullptr;

using vx::Error;
using vx::data::FieldType;
using vx::data::Timestamp;

namespace vx::anaf {

NetHttpRequest::NetHttpRequest(vx::net::HttpClient* client, QObject* parent) : QObject(parent), client_(client) {}

vx::net::HttpResponse NetHttpRequest::execute(const QByteArray& body)
{
    return client_->request(method_, url_, {}, body);
}

}  // namespace vx::anaf

namespace {

const QString kXmlType = QStringLiteral("application/xml");
const QString kETransp = QStringLiteral("eTransp");

QString parseMessage(const char* tag) { return QStringLiteral("(%1) Eroare la parsare Json").arg(QLatin1String(tag)); }

// The resource of an e-Transport request after the base address.
QString uploadResource(const QString& urlMod, const QString& cif)
{
    return "/" + urlMod + "/ETRANSPORT/ws/v1/upload/ETRANSP/" + cif + "/2";
}

void setText(vx::data::Field* f, const QString& v)
{
    if (v.isEmpty())
        f->clear();
    else
        f->setString(v);
}

}  // namespace

// What varies between the four writing operations.
struct TfProcAnaf::ActionSpec {
    enum class Inputs { DeclarationKey, VehicleChange };
    vx::data::StoredFunc* TdmCon::*xmlFunction;  // builds the XML that is sent
    Inputs inputs;
    const char* word;       // the action word of the log
    const char* firstWord;  // upload: the word of a first notification (the answer carries a UIT)
    bool uitAfterSuccess;   // the caller's UIT stays in force after the accepted action
    bool vehicleColumns;    // the accepted row holds the new vehicle data
    const char* tagApi;     // parse-message tags of the "Api" operation and of its twin
    const char* tagDirect;
};

struct TfProcAnaf::ActionInput {
    ActionInput(const QString& urlMod, const QString& cif, const QDate& pDataDoc, const QString& pTipDoc,
                const QString& pNrDoc, int pScv, const QString& pUIT)
        : urlMod(urlMod), cif(cif), pDataDoc(pDataDoc), pTipDoc(pTipDoc), pNrDoc(pNrDoc), pScv(pScv), pUIT(pUIT)
    {
    }
    QString urlMod, cif;
    QDate pDataDoc;
    QString pTipDoc, pNrDoc;
    int pScv;
    QString pUIT;
    // vehicle change only
    QDateTime pDataModificare;
    QString pNrVehicul, pNrRemorca1, pNrRemorca2, pObservatii, pDeclPostAvarie;
};

struct TfProcAnaf::Request {
    QString method;    // "GET" or "POST"
    QString resource;  // after the base address
    QString xml;       // body of a POST
};

namespace {

using Spec = TfProcAnaf::ActionSpec;

const Spec kUpload{&TdmCon::o_gen_xml_etransp,
                   Spec::Inputs::DeclarationKey,
                   "corectie",
                   "notificare",
                   true,
                   false,
                   "Upload_eTransp",
                   "Upload_eTransp"};
const Spec kDelete{&TdmCon::o_gen_xml_etransp_sterge,
                   Spec::Inputs::DeclarationKey,
                   "stergere",
                   nullptr,
                   false,
                   false,
                   "StergeNotif_eTranspApi",
                   "StergeNotif_eTransp"};
const Spec kConfirm{&TdmCon::o_gen_xml_etransp_confirm,
                    Spec::Inputs::DeclarationKey,
                    "confirmare",
                    nullptr,
                    true,
                    false,
                    "Confirmare_eTranspApi",
                    "Confirmare_eTransp"};
const Spec kVehicle{&TdmCon::o_gen_xml_etransp_modif_vehicul,
                    Spec::Inputs::VehicleChange,
                    "modifVehicul",
                    nullptr,
                    true,
                    true,
                    "ModifVehicul_eTranspApi",
                    "ModifVehicul_eTransp"};

constexpr int kObservatiiWidth = 200;

}  // namespace

TfProcAnaf::TfProcAnaf(QWidget* parent) : QWidget(parent)
{
    setObjectName("fProcAnaf");
    fProcAnaf = this;
    currentDate = [] { return QDate::currentDate(); };

    NetHTTPClient1 = new vx::net::HttpClient(this);
    NetHTTPClient1->setObjectName("NetHTTPClient1");
    NetHTTPRequest1 = new vx::anaf::NetHttpRequest(NetHTTPClient1, this);
    NetHTTPRequest1->setObjectName("NetHTTPRequest1");
    NetHTTPClient1->needClientCertificate = [this](vx::net::HttpClient& sender,
                                                   const QList<vx::net::CertificateInfo>& offered, int& index) {
        NetHTTPClient1NeedClientCertificate(&sender, NetHTTPRequest1, offered, index);
    };

    FDMemTable1 = new vx::data::MemTable("FDMemTable1", this);

    dsDigitalCertif = new vx::data::Dataset("dsDigitalCertif", this);
    dsDigitalCertif->setConnection(dmCon ? dmCon->conQuv : nullptr);
    dsDigitalCertif->setSql("select *\nfrom digital_certif\nwhere serial_no = :pSerialNo");
    dsDigitalCertif->addField("serial_no", FieldType::String, 100, true);

    RESTClient1 = new vx::net::RestClient(QString(), this);
    RESTClient1->setObjectName("RESTClient1");
    RESTResponse1 = new vx::net::RestResponse(this);
    RESTResponse1->setObjectName("RESTResponse1");
    RESTRequest1 = new vx::net::RestRequest(RESTClient1, RESTResponse1, this);
    RESTRequest1->setObjectName("RESTRequest1");
    RESTClient1->needClientCertificate = [this](vx::net::HttpClient&, const QList<vx::net::CertificateInfo>& offered,
                                                int& index) {
        RESTClient1NeedClientCertificate(RESTClient1, RESTRequest1, offered, index);
    };

    RESTClientAnaf = new vx::net::RestClient(vx::Settings::anafApiBaseUrl(), this);
    RESTClientAnaf->setObjectName("RESTClientAnaf");
    RESTResponseAnaf = new vx::net::RestResponse(this);
    RESTResponseAnaf->setObjectName("RESTResponseAnaf");
    RESTRequestAnaf = new vx::net::RestRequest(RESTClientAnaf, RESTResponseAnaf, this);
    RESTRequestAnaf->setObjectName("RESTRequestAnaf");
    RESTClientAnaf->needClientCertificate = [this](vx::net::HttpClient&,
                                                   const QList<vx::net::CertificateInfo>& offered, int& index) {
        RESTClientAnafNeedClientCertificate(RESTClientAnaf, RESTRequestAnaf, offered, index);
    };

    OAuth2AuthenticatorAnaf = new vx::anaf::OAuth2Authenticator(this);
    OAuth2AuthenticatorAnaf->setObjectName("OAuth2AuthenticatorAnaf");
    OAuth2AuthenticatorAnaf->authorizationEndpoint = vx::Settings::anafOAuthBaseUrl() + "/anaf-oauth2/v1/authorize";
    OAuth2AuthenticatorAnaf->accessTokenEndpoint = vx::Settings::anafOAuthBaseUrl() + "/anaf-oauth2/v1/token";
    OAuth2AuthenticatorAnaf->redirectionEndpoint = "https://localhost:50000/AnafApi/v1/CallBack";
    OAuth2AuthenticatorAnaf->responseType = "token";

    PgSQLUpd_oauth2_client = new vx::data::Statement("PgSQLUpd_oauth2_client", this);
    PgSQLUpd_oauth2_client->setConnection(dmCon ? dmCon->conQuv : nullptr);
    PgSQLUpd_oauth2_client->setSql(
        "update oauth2_client\nset at = :pAccessToken,\n    rt = :pRefreshToken\nwhere cid = :pCid");
}

TfProcAnaf::~TfProcAnaf()
{
    if (fProcAnaf == this)
        fProcAnaf = nullptr;
}

// ---------------------------------------------------------------------------
// Tokens and certificates

QString TfProcAnaf::GetUserAccessToken(const QString& pUser, const QString& pServiciu)
{
    vx::data::Dataset* ds = dmCon->dsOauth2Emitent;
    ds->close();
    ds->paramByName("pEmitent").setString(pUser);
    ds->paramByName("pServiciu").setString(pServiciu);
    ds->open();
    struct Closer {
        vx::data::Dataset* ds;
        ~Closer() { ds->close(); }
    } closer{ds};
    if (ds->isEmpty())
        throw Error(QStringLiteral("Userul \"%1\", nu are drepturi de acces la serviciul = \"%2\" "
                                   "(tabela oauth2_client_serviciu_em)")
                        .arg(pUser, pServiciu));
    return ds->fieldByName("at").asString();
}

void TfProcAnaf::chooseClientCertificate(const QList<vx::net::CertificateInfo>& offered, int& index)
{
    struct Closer {
        vx::data::Dataset* ds;
        ~Closer() { ds->close(); }
    } closer{dsDigitalCertif};
    const QDateTime todayStart(currentDate(), QTime(0, 0), Qt::LocalTime);
    for (int i = 0; i < offered.size(); ++i) {
        const vx::net::CertificateInfo& cert = offered.at(i);
        dsDigitalCertif->close();
        dsDigitalCertif->paramByName("pSerialNo").setString(cert.serialNum);
        dsDigitalCertif->open();
        if (dsDigitalCertif->recordCount() == 1 && cert.start <= todayStart && cert.expiry >= todayStart) {
            index = i;
            return;
        }
    }
    if (index == -1)
        throw Error(QStringLiteral("Nu exista nici un certificat valid"));
}

void TfProcAnaf::NetHTTPClient1NeedClientCertificate(QObject*, QObject*,
                                                     const QList<vx::net::CertificateInfo>& ACertificateList,
                                                     int& AnIndex)
{
    chooseClientCertificate(ACertificateList, AnIndex);
}

void TfProcAnaf::RESTClient1NeedClientCertificate(QObject*, QObject*,
                                                  const QList<vx::net::CertificateInfo>& ACertificateList,
                                                  int& AnIndex)
{
    chooseClientCertificate(ACertificateList, AnIndex);
}

void TfProcAnaf::RESTClientAnafNeedClientCertificate(QObject*, QObject*,
                                                     const QList<vx::net::CertificateInfo>& ACertificateList,
                                                     int& AnIndex)
{
    chooseClientCertificate(ACertificateList, AnIndex);
}

QDateTime TfProcAnaf::DateResposeToDate(const QString& pDateRespose)
{
    return vx::anaf::dateResposeToDate(pDateRespose);
}

// ---------------------------------------------------------------------------
// Requests

TfProcAnaf::Route TfProcAnaf::routeFor(bool api) const
{
    if (!api)
        return Route::Direct;
    return dmCon->glUseAnafAPI ? Route::Bearer : Route::Certificate;
}

void TfProcAnaf::send(Route route, const Request& request, int& statusCode, QString& statusText, QString& content)
{
    dmCon->conQuv->ensureAlive();  // a dead database stops the action before ANAF is asked, not after
    if (route == Route::Direct)
        sendDirect(request, statusCode, statusText, content);
    else
        sendRest(route, request, statusCode, statusText, content);
}

vx::net::RestResponse& TfProcAnaf::execRest(vx::net::RestRequest& request, const RestCall& call)
{
    vx::net::RestClient& client = *request.client();
    client.setBaseUrl(call.baseUrl);
    if (call.body)
        client.setContentType(call.bodyType);
    if (call.accept)
        client.setAccept(*call.accept);
    request.setMethod(call.method);
    request.setResource(call.resource);
    request.clearParams();
    if (call.bearer)
        request.addHeader("Authorization", "Bearer " + *call.bearer);
    for (const auto& [name, value] : call.params)
        request.addParam(vx::net::RestParam::GetOrPost, name, value, true);
    request.clearBody();
    if (call.body)
        request.setBody(*call.body, call.bodyType);
    return request.execute();
}

vx::net::HttpResponse TfProcAnaf::execDirect(const QString& method, const QString& url, const QByteArray& body,
                                             const QString& contentType, const std::optional<QString>& userAgent)
{
    if (userAgent)
        NetHTTPClient1->setUserAgent(*userAgent);
    NetHTTPClient1->setContentType(contentType);
    NetHTTPRequest1->setMethod(method);
    NetHTTPRequest1->setUrl(url);
    return NetHTTPRequest1->execute(body);
}

void TfProcAnaf::sendRest(Route route, const Request& request, int& statusCode, QString& statusText,
                          QString& content)
{
    RestCall call;
    if (route == Route::Bearer)
        call.bearer = GetUserAccessToken(dmCon->glUser, kETransp);
    const bool post = request.method == QLatin1String("POST");
    call.baseUrl = route == Route::Bearer ? vx::Settings::anafApiBaseUrl() : vx::Settings::anafCertBaseUrl();
    call.method = post ? vx::net::RestMethod::Post : vx::net::RestMethod::Get;
    call.resource = request.resource;
    if (post) {
        call.body = request.xml.toUtf8();
        call.bodyType = kXmlType;
    }
    vx::net::RestResponse& response = execRest(*RESTRequestAnaf, call);
    statusCode = response.statusCode();
    statusText = response.statusText();
    content = response.content();
}

void TfProcAnaf::sendDirect(const Request& request, int& statusCode, QString& statusText, QString& content)
{
    const bool post = request.method == QLatin1String("POST");
    const vx::net::HttpResponse response =
        execDirect(request.method, vx::Settings::anafCertBaseUrl() + request.resource,
                   post ? request.xml.toUtf8() : QByteArray(), post ? kXmlType : QString(), QString());
    statusCode = response.status;
    statusText = response.statusText;
    content = QString::fromUtf8(response.body);
}

// ---------------------------------------------------------------------------
// Declarations: upload, deletion, confirmation, vehicle change

void TfProcAnaf::runAction(const ActionSpec& spec, bool api, const ActionInput& in, int& statusCode,
                           QString& statusText, QString& content)
{
    vx::BusyCursor busy;
    statusCode = 0;
    statusText.clear();
    content.clear();

    // The XML of the action, built by the database.
    vx::data::StoredFunc* xmlFunction = dmCon->*spec.xmlFunction;
    if (spec.inputs == ActionSpec::Inputs::DeclarationKey) {
        xmlFunction->paramByName("pdatadoc").setDate(in.pDataDoc);
        xmlFunction->paramByName("ptipdoc").setString(in.pTipDoc);
        xmlFunction->paramByName("pnrdoc").setString(in.pNrDoc);
        xmlFunction->paramByName("pscv").setInteger(in.pScv);
    } else {
        xmlFunction->paramByName("puit").setString(in.pUIT);
        xmlFunction->paramByName("pdatamodificare").setDateTime(in.pDataModificare);
        xmlFunction->paramByName("pnrvehicul").setString(in.pNrVehicul);
        xmlFunction->paramByName("pnrremorca1").setString(in.pNrRemorca1);
        xmlFunction->paramByName("pnrremorca2").setString(in.pNrRemorca2);
        xmlFunction->paramByName("pobservatii").setString(in.pObservatii);
        xmlFunction->paramByName("pdeclpostavarie").setString(in.pDeclPostAvarie);
    }
    xmlFunction->execute();
    const QString xml = xmlFunction->outValue();

    send(routeFor(api), Request{"POST", uploadResource(in.urlMod, in.cif), xml}, statusCode, statusText, content);
    if (statusCode != 200)
        return;

    // Every member is read, and the date converted, before the row is begun.
    const vx::anaf::ActionAnswer answer =
        vx::anaf::readActionAnswer(content, parseMessage(api ? spec.tagApi : spec.tagDirect), spec.firstWord != nullptr);

    QString word = QLatin1String(spec.word);
    QString uit = in.pUIT;
    if (answer.accepted) {
        if (spec.firstWord && answer.uit) {
            word = QLatin1String(spec.firstWord);
            uit = *answer.uit;
        } else if (!spec.uitAfterSuccess) {
            uit.clear();
        }
    } else if (spec.firstWord && in.pUIT.isEmpty()) {
        word = QLatin1String(spec.firstWord);
    }

    TdmProcAnaf& dm = *dmProcAnaf;
    try {
        vx::data::Dataset& ds = *dm.dsAnafETranspActiuni;
        ds.append();
        try {
            dm.dsAnafETranspActiunidata_doc->setDate(in.pDataDoc);
            setText(dm.dsAnafETranspActiunitip_doc, in.pTipDoc);
            setText(dm.dsAnafETranspActiuninr_doc, in.pNrDoc);
            dm.dsAnafETranspActiuniscv->setInteger(in.pScv);
            dm.dsAnafETranspActiunidata_incarcare->setDateTime(answer.dataIncarcare);
            setText(dm.dsAnafETranspActiuniuit, uit);
            if (answer.accepted) {
                dm.dsAnafETranspActiuniactiune->setString(word);
                setText(dm.dsAnafETranspActiuniindex_incarcare, answer.indexIncarcare);
                setText(dm.dsAnafETranspActiunixml_e_transp, xml);
                if (spec.vehicleColumns) {
                    dm.dsAnafETranspActiunidata_modif_vehicul->setDateTime(in.pDataModificare);
                    setText(dm.dsAnafETranspActiuninr_auto, in.pNrVehicul);
                    setText(dm.dsAnafETranspActiuninr_remorca_1, in.pNrRemorca1);
                    setText(dm.dsAnafETranspActiuninr_remorca_2, in.pNrRemorca2);
                    setText(dm.dsAnafETranspActiuniobs_modif_vehicul, in.pObservatii.left(kObservatiiWidth));
                }
            } else {
                dm.dsAnafETranspActiuniactiune->setString("eroare " + word);
                dm.dsAnafETranspActiunierr_incarcare->setString("eroare transmitere XML - " + word + ": " +
                                                                answer.errors);
            }
            ds.post();
        } catch (...) {
            // A row that could not be stored is dropped whole, so that the next
            // append, refresh or search finds the dataset as before.
            if (ds.isEditing())
                ds.cancel();
            throw;
        }
    } catch (const std::exception& e) {
        if (!answer.accepted)
            throw;
        // ANAF has taken the action: its answer (the UIT above all) must reach
        // the user even though it could not be recorded.
        throw Error(vx::exceptionMessage(e) + "\nRaspuns ANAF: " + content);
    }
}

void TfProcAnaf::Upload_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                   const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                   int& statusCode, QString& statusText, QString& content)
{
    runAction(kUpload, true, {urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT}, statusCode, statusText, content);
}

void TfProcAnaf::Upload_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                int& statusCode, QString& statusText, QString& content)
{
    runAction(kUpload, false, {urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT}, statusCode, statusText,
              content);
}

void TfProcAnaf::StergeNotif_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                        const QString& pTipDoc, const QString& pNrDoc, int pScv, const Timestamp&,
                                        const QString& pUIT, int& statusCode, QString& statusText, QString& content)
{
    runAction(kDelete, true, {urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT}, statusCode, statusText, content);
}

void TfProcAnaf::StergeNotif_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                     const QString& pTipDoc, const QString& pNrDoc, int pScv, const Timestamp&,
                                     const QString& pUIT, int& statusCode, QString& statusText, QString& content)
{
    runAction(kDelete, false, {urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT}, statusCode, statusText,
              content);
}

void TfProcAnaf::Confirmare_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                       const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                       int& statusCode, QString& statusText, QString& content)
{
    runAction(kConfirm, true, {urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT}, statusCode, statusText,
              content);
}

void TfProcAnaf::Confirmare_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                    const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                    int& statusCode, QString& statusText, QString& content)
{
    runAction(kConfirm, false, {urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT}, statusCode, statusText,
              content);
}

void TfProcAnaf::ModifVehicul_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                         const QString& pTipDoc, const QString& pNrDoc, int pScv,
                                         const QString& pUIT, const QDateTime& pDataModificare,
                                         const QString& pNrVehicul, const QString& pNrRemorca1,
                                         const QString& pNrRemorca2, const QString& pObservatii,
                                         const QString& pDeclPostAvarie, int& statusCode, QString& statusText,
                                         QString& content)
{
    ActionInput in(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT);
    in.pDataModificare = pDataModificare;
    in.pNrVehicul = pNrVehicul;
    in.pNrRemorca1 = pNrRemorca1;
    in.pNrRemorca2 = pNrRemorca2;
    in.pObservatii = pObservatii;
    in.pDeclPostAvarie = pDeclPostAvarie;
    runAction(kVehicle, true, in, statusCode, statusText, content);
}

void TfProcAnaf::ModifVehicul_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                      const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                      const QDateTime& pDataModificare, const QString& pNrVehicul,
                                      const QString& pNrRemorca1, const QString& pNrRemorca2,
                                      const QString& pObservatii, const QString& pDeclPostAvarie, int& statusCode,
                                      QString& statusText, QString& content)
{
    ActionInput in(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT);
    in.pDataModificare = pDataModificare;
    in.pNrVehicul = pNrVehicul;
    in.pNrRemorca1 = pNrRemorca1;
    in.pNrRemorca2 = pNrRemorca2;
    in.pObservatii = pObservatii;
    in.pDeclPostAvarie = pDeclPostAvarie;
    runAction(kVehicle, false, in, statusCode, statusText, content);
}

// ---------------------------------------------------------------------------
// State and message list

void TfProcAnaf::runState(bool api, const QString& urlMod, const QString& pIndexIncarcare, const QDate& pDataDoc,
                          const QString& pTipDoc, const QString& pNrDoc, int pScv, const Timestamp& pCand,
                          int& statusCode, QString& statusText, QString& content)
{
    vx::BusyCursor busy;
    statusCode = 0;
    statusText.clear();
    content.clear();
    send(routeFor(api), Request{"GET", "/" + urlMod + "/ETRANSPORT/ws/v1/stareMesaj/" + pIndexIncarcare, {}},
         statusCode, statusText, content);
    if (statusCode != 200)
        return;

    const vx::anaf::StateAnswer answer = vx::anaf::readStateAnswer(
        content, api ? QStringLiteral("(PreluareStare_eTransApi) Eroare la parsare Json")
                     : QStringLiteral("(PreluareStare_eTrans) Eroare la parsare Json"));

    vx::data::Statement& st = *dmProcAnaf->updateEtranspActiuneStare;
    if (answer.errStare.isEmpty())
        st.paramByName("pErrStare").clear();
    else
        st.paramByName("pErrStare").setString(answer.errStare);
    st.paramByName("pDataStare").setDateTime(answer.dataStare);
    st.paramByName("pStare").setString(answer.stare);
    st.paramByName("pDataDoc").setDateTime(QDateTime(pDataDoc, QTime(0, 0), Qt::UTC));
    st.paramByName("pTipDoc").setString(pTipDoc);
    st.paramByName("pNrDoc").setString(pNrDoc);
    st.paramByName("pScv").setInteger(pScv);
    st.paramByName("pCand").setTimestamp(pCand);
    st.execute();
}

void TfProcAnaf::GetStare_eTranspApi(const QString& urlMod, const QString& pIndexIncarcare, const QDate& pDataDoc,
                                     const QString& pTipDoc, const QString& pNrDoc, int pScv, const Timestamp& pCand,
                                     int& statusCode, QString& statusText, QString& content)
{
    runState(true, urlMod, pIndexIncarcare, pDataDoc, pTipDoc, pNrDoc, pScv, pCand, statusCode, statusText,
             content);
}

void TfProcAnaf::GetStare_eTransp(const QString& urlMod, const QString& pIndexIncarcare, const QDate& pDataDoc,
                                  const QString& pTipDoc, const QString& pNrDoc, int pScv, const Timestamp& pCand,
                                  int& statusCode, QString& statusText, QString& content)
{
    runState(false, urlMod, pIndexIncarcare, pDataDoc, pTipDoc, pNrDoc, pScv, pCand, statusCode, statusText,
             content);
}

void TfProcAnaf::runList(bool api, const QString& urlMod, const QString& nrZile, const QString& cif,
                         int& statusCode, QString& statusText, QString& content)
{
    vx::BusyCursor busy;
    statusCode = 0;
    statusText.clear();
    content.clear();
    send(routeFor(api), Request{"GET", "/" + urlMod + "/ETRANSPORT/ws/v1/lista/" + nrZile + "/" + cif, {}},
         statusCode, statusText, content);
}

void TfProcAnaf::GetListaMesaje_eTranspApi(const QString& urlMod, const QString& nrZile, const QString& cif,
                                           int& statusCode, QString& statusText, QString& content)
{
    runList(true, urlMod, nrZile, cif, statusCode, statusText, content);
}

void TfProcAnaf::GetListaMesaje_eTransp(const QString& urlMod, const QString& nrZile, const QString& cif,
                                        int& statusCode, QString& statusText, QString& content)
{
    runList(false, urlMod, nrZile, cif, statusCode, statusText, content);
}

void TfProcAnaf::ListaMesajeToDs_eTransp(const QString& strListaMesaje, vx::data::MemTable& ds)
{
    const QStringList messages = vx::anaf::readMessageList(strListaMesaje);
    if (messages.isEmpty())
        return;
    ds.close();
    ds.open();
    vx::data::Field& field = ds.fieldByName("mesaje");
    for (const QString& message : messages) {
        ds.append();
        field.setString(message);
        ds.post();
    }
}
