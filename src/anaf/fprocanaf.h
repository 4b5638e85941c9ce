#pragma once
// The ANAF service client: an object that holds the HTTP and
// REST components, the accepted-certificate query and the operations that talk
// to ANAF's web services.
//
// Every e-Transport operation hands back ANAF's answer as the triple
// statusCode / statusText / content (its last three parameters). Only status
// 200 counts as success; any other status comes back without an exception,
// except a status of 500 or above on the REST path (operations ending in
// "Api"), which raises the answer's status line. A writing operation (one
// that may make ANAF issue or change something) hands back only the statuses
// ANAF refuses a request with before processing it; any other raises, on
// every path, the status line, ANAF's answer and the advice to look at ANAF's
// messages before sending again (ANAF may have taken the request).
#include <functional>
#include <map>
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "platform/data/dataset.h"
#include "platform/data/types.h"
#include "platform/net/http.h"
#include "platform/net/rest.h"

namespace vx::anaf {

struct Company;
struct JournalAnswer;
struct JournalEntry;
class WriteAhead;

// The request of the direct path: the URL of one call on its HTTP client.
class NetHttpRequest : public QObject {
    Q_OBJECT
public:
    NetHttpRequest(vx::net::HttpClient* client, QObject* parent = nullptr);
    vx::net::HttpClient* client() const { return client_; }
    QString url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }
    QString method() const { return method_; }
    void setMethod(const QString& method) { method_ = method; }
    // Sends the request; every status comes back, a failed exchange throws.
    vx::net::HttpResponse execute(const QByteArray& body = {});

private:
    vx::net::HttpClient* client_;
    QString url_;
    QString method_ = "GET";
};

// The OAuth2 settings of ANAF's authorization server. No client is attached
// to it and no operation uses it.
class OAuth2Authenticator : public QObject {
    Q_OBJECT
public:
    explicit OAuth2Authenticator(QObject* parent = nullptr) : QObject(parent) {}
    QString authorizationEndpoint;
    QString accessTokenEndpoint;
    QString redirectionEndpoint;
    QString clientId;
    QString clientSecret;
    QString responseType;
};

}  // namespace vx::anaf

class TfProcAnaf : public QObject {
    Q_OBJECT
public:
    explicit TfProcAnaf(QObject* parent = nullptr);
    ~TfProcAnaf() override;

    // ---- components ----
    vx::net::HttpClient* NetHTTPClient1;
    vx::anaf::NetHttpRequest* NetHTTPRequest1;
    vx::data::MemTable* FDMemTable1;
    vx::data::Dataset* dsDigitalCertif;
    vx::net::RestClient* RESTClient1;
    vx::net::RestRequest* RESTRequest1;
    vx::net::RestResponse* RESTResponse1;
    vx::net::RestClient* RESTClientAnaf;
    vx::net::RestRequest* RESTRequestAnaf;
    vx::net::RestResponse* RESTResponseAnaf;
    vx::anaf::OAuth2Authenticator* OAuth2AuthenticatorAnaf;
    vx::data::Statement* PgSQLUpd_oauth2_client;

    // ---- tokens and certificates ----

    // The access token stored for the emitent and the service ("eTransp",
    // "eFact"); empty when the client row has none. Raises when the emitent
    // has no client for the service.
    QString GetUserAccessToken(const QString& pUser, const QString& pServiciu);

    // The client-certificate choice, bound to the three clients: the first
    // offered certificate whose serial number digital_certif lists exactly
    // once and which is valid today. Raises "Nu exista nici un certificat
    // valid" when none qualifies.
    void NetHTTPClient1NeedClientCertificate(QObject* Sender, QObject* ARequest,
                                             const QList<vx::net::CertificateInfo>& ACertificateList,
                                             int& AnIndex);
    void RESTClient1NeedClientCertificate(QObject* Sender, QObject* ARequest,
                                          const QList<vx::net::CertificateInfo>& ACertificateList, int& AnIndex);
    void RESTClientAnafNeedClientCertificate(QObject* Sender, QObject* ARequest,
                                             const QList<vx::net::CertificateInfo>& ACertificateList,
                                             int& AnIndex);

    // Today's date for the validity check (the machine's date unless set).
    std::function<QDate()> currentDate;

    // ANAF's twelve-digit answer date as a wall-clock date-time (Qt::UTC
    // container, no conversion).
    QDateTime DateResposeToDate(const QString& pDateRespose);

    // ---- e-Transport declarations: upload, deletion, confirmation, vehicle change ----
    // The "Api" operations go with the bearer token of "eTransp" when
    // dmCon->glUseAnafAPI is set, otherwise with the client certificate; their
    // twins always go with the certificate through NetHTTPClient1. An answer
    // with status 200 is recorded in the action log.

    void Upload_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc, const QString& pTipDoc,
                           const QString& pNrDoc, int pScv, const QString& pUIT, int& statusCode,
                           QString& statusText, QString& content);
    void Upload_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc, const QString& pTipDoc,
                        const QString& pNrDoc, int pScv, const QString& pUIT, int& statusCode, QString& statusText,
                        QString& content);

    void StergeNotif_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                const QString& pTipDoc, const QString& pNrDoc, int pScv,
                                const vx::data::Timestamp& pCand, const QString& pUIT, int& statusCode,
                                QString& statusText, QString& content);
    void StergeNotif_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                             const QString& pTipDoc, const QString& pNrDoc, int pScv,
                             const vx::data::Timestamp& pCand, const QString& pUIT, int& statusCode,
                             QString& statusText, QString& content);

    void Confirmare_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                               const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                               int& statusCode, QString& statusText, QString& content);
    void Confirmare_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc, const QString& pTipDoc,
                            const QString& pNrDoc, int pScv, const QString& pUIT, int& statusCode,
                            QString& statusText, QString& content);

    void ModifVehicul_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                 const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                 const QDateTime& pDataModificare, const QString& pNrVehicul,
                                 const QString& pNrRemorca1, const QString& pNrRemorca2,
                                 const QString& pObservatii, const QString& pDeclPostAvarie, int& statusCode,
                                 QString& statusText, QString& content);
    void ModifVehicul_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                              const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                              const QDateTime& pDataModificare, const QString& pNrVehicul,
                              const QString& pNrRemorca1, const QString& pNrRemorca2, const QString& pObservatii,
                              const QString& pDeclPostAvarie, int& statusCode, QString& statusText,
                              QString& content);

    // Records what the journal of requests to ANAF holds for this company:
    // each answer that accepted a request and is not yet in the database goes
    // to the action log (e-Transport) or to anaf_e_fact (e-Factura), and its
    // entry goes; one that still cannot be recorded stays for the next time.
    // An answer already recorded is not recorded twice. Raises, naming the
    // file, when the journal cannot be read, and when the company database
    // cannot be asked which company it is.
    void recordJournal();

    // ---- e-Transport state and message list ----

    // Fetches the processing state of an upload index and stores it on the
    // action row named by the declaration key and `cand` (as read from it).
    void GetStare_eTranspApi(const QString& urlMod, const QString& pIndexIncarcare, const QDate& pDataDoc,
                             const QString& pTipDoc, const QString& pNrDoc, int pScv,
                             const vx::data::Timestamp& pCand, int& statusCode, QString& statusText,
                             QString& content);
    void GetStare_eTransp(const QString& urlMod, const QString& pIndexIncarcare, const QDate& pDataDoc,
                          const QString& pTipDoc, const QString& pNrDoc, int pScv, const vx::data::Timestamp& pCand,
                          int& statusCode, QString& statusText, QString& content);

    // ANAF's messages of the company for the last nrZile days; nothing stored.
    void GetListaMesaje_eTranspApi(const QString& urlMod, const QString& nrZile, const QString& cif,
                                   int& statusCode, QString& statusText, QString& content);
    void GetListaMesaje_eTransp(const QString& urlMod, const QString& nrZile, const QString& cif, int& statusCode,
                                QString& statusText, QString& content);

    // Fills ds (one field "mesaje") with one row per message of a list answer.
    // Raises ANAF's "eroare" or first "errorMessage" text; an answer without
    // messages leaves ds as it was.
    void ListaMesajeToDs_eTransp(const QString& strListaMesaje, vx::data::MemTable& ds);

    // ---- OAuth2 tokens ----
    // The tokens of oauth2_client are replaced only by these operations.

    // Raises "(TestOAuthAnaf) Eroare verificare autorizare AccessToken. ..."
    // when ANAF refuses the stored token of glUser for the service.
    void TestOAuthAnaf(const QString& pServiciu);
    // Authorization-code grant through the callback address of
    // oauth2_api_anaf_quv. An empty code gives two empty tokens.
    void GenerareTokenAnaf(const QString& pClientId, const QString& pClientSecret, QString& pAccessToken,
                           QString& pRefreshToken);
    // New tokens for the emitent's client of the service, stored when both came.
    void ReinnoireTokenAnaf(const QString& pUser, const QString& pServiciu, QString& pAccessToken,
                            QString& pRefreshToken);
    // Refresh-token grant; status 200 stores the new tokens, any other
    // status comes back in the triple.
    void RefreshTokenAnaf(const QString& pUser, const QString& pServiciu, int& pStatusCode, QString& pStatusText,
                          QString& pContent);

    // ---- e-Factura: upload, reply message, state, validation ----
    // The "Api" twins go to the API host with the bearer token of "eFact",
    // the others with the client certificate (validation: the public host).
    // Only urlMod "prod" writes anaf_e_fact.

    void Upload_eFactApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc, const QString& pTipDoc,
                         const QString& pNrDoc, bool pExtern, int& statusCode, QString& statusText,
                         QString& content);
    void Upload_eFact(const QString& urlMod, const QString& cif, const QDate& pDataDoc, const QString& pTipDoc,
                      const QString& pNrDoc, bool pExtern, int& statusCode, QString& statusText, QString& content);
    void Upload_eFactTrimiteMesajApi(const QString& urlMod, const QString& cif, const QString& pIndexIncarcare,
                                     const QString& pMesaj, int& statusCode, QString& statusText, QString& content);
    void Upload_eFactTrimiteMesaj(const QString& urlMod, const QString& cif, const QString& pIndexIncarcare,
                                  const QString& pMesaj, int& statusCode, QString& statusText, QString& content);
    void GetStare_eFactApi(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                           const QString& pNrDoc, int& statusCode, QString& statusText, QString& content);
    void GetStare_eFact(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                        int& statusCode, QString& statusText, QString& content);
    void Validare_xml_eFactApi(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                               const QString& pNrDoc, bool& validat, QString& err);
    void Validare_xml_eFact(const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                            const QString& pNrDoc, bool& validat, QString& err);
    // Keeps the upload outcome of a document in its anaf_e_fact row.
    void Anaf_eFact_upsert(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                           const QString& pDataIncarcare, const QString& pIndexIncarcare,
                           const QString& pErrIncarcare);

    // ---- e-Factura: XML to PDF ----
    // The PDF lands in pdfFolder() as <index>.pdf; pFisier is its path.
    void Transformare_xml_eFact_pdfApi(const QString& pXml, const QString& pIndexIncarcare,
                                       const QString& pTipDocXml, QString& pFisier);
    void Transformare_xml_eFact_pdf(const QString& pXml, const QString& pIndexIncarcare, const QString& pTipDocXml,
                                    QString& pFisier);
    // The folder shared by all users for ANAF's PDF files (setting "anaf/pdfFolder").
    static QString pdfFolder();

    // ---- e-Factura: message lists and downloads ----

    void GetListaMesaje(const QString& urlMod, const QString& nrZile, const QString& cif, int& statusCode,
                        QString& statusText, QString& content);
    void GetListaMesajeApi(const QString& urlMod, const QString& nrZile, const QString& cif, int& statusCode,
                           QString& statusText, QString& content);
    void GetListaMesajeCuPag(const QString& urlMod, const QDateTime& startTime, const QDateTime& endTime,
                             const QString& cif, const QString& nrPag, int& statusCode, QString& statusText,
                             QString& content);
    void GetListaMesajeCuPagApi(const QString& urlMod, const QDateTime& startTime, const QDateTime& endTime,
                                const QString& cif, const QString& nrPag, int& statusCode, QString& statusText,
                                QString& content);
    // The wall-clock date and time of t as local time, in Unix seconds
    // followed by "000". Raises for a local time that does not exist.
    static QString unixMillisText(const QDateTime& t);

    void GetMesaj(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                  const QString& mesajDetalii, const QString& mesajTip, const QString& mesajData,
                  const QString& numeFisier, int& statusCode, QString& statusText);
    void GetMesajApi(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                     const QString& mesajDetalii, const QString& mesajTip, const QString& mesajData,
                     const QString& numeFisier, int& statusCode, QString& statusText);
    void GetMesajFurn(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                      const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                      const QString& mesajDataCreare, const QString& numeFisier, bool daNuScrieInQUV,
                      int& statusCode, QString& statusText, QString& errLaINS);
    void GetMesajFurnApi(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                         const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                         const QString& mesajDataCreare, const QString& numeFisier, bool daNuScrieInQUV,
                         int& statusCode, QString& statusText, QString& errLaINS);
    void GetMesajToateApi(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                          const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                          const QString& mesajDataCreare, const QString& numeFisier, int& statusCode,
                          QString& statusText, QString& errLaINS);
    void GetMesajToate(const QString& urlMod, const QString& idMesaj, const QString& indexIncarcare,
                       const QString& mesajCif, const QString& mesajDetalii, const QString& mesajTip,
                       const QString& mesajDataCreare, const QString& numeFisier, int& statusCode,
                       QString& statusText, QString& errLaINS);
    // Appends to ds (fields data_creare, cif, id_solicitare, detalii, tip,
    // id) the messages of a list answer chosen by pClientFurn: "Furn" the
    // received invoices, "Client" the others, "Toate" all.
    void ListaMesajeToDs(const QString& strListaMesaje, const QString& pClientFurn, vx::data::MemTable& ds);

    // ---- taxpayer lookup and time ----

    void GetInfAnaf(const QString& pCui, const QDate& pDataDoc, int& statusCode, QString& statusText,
                    QString& content);
    void GetInfDocAnaf(const QString& pCui, const QDate& pDataDoc, int& statusCode, QString& statusText,
                       QString& content);
    void GetDateTime_Timeapi(QDateTime& pDateTime);
    void GetDateTime_Worldtimeapi(QDateTime& pDateTime);

    // Where one request to ANAF goes: the components that carry it and the
    // host it is sent to.
    struct Route {
        enum class Carrier { RestAnaf, Rest1, Direct };  // RESTRequestAnaf, RESTRequest1, NetHTTPRequest1
        enum class Host { Api, Cert, Public, OAuth };    // OAuth: the authorization server
        Carrier carrier = Carrier::Direct;
        Host host = Host::Cert;
    };
    // Where the user sees what ANAF took of a submission whose answer never came.
    enum class Messages { ETransport, EFactura };
    // One request to ANAF and its answer.
    struct AnafRequest;
    struct AnafReply;

    // How the twins of an e-Factura operation differ, and a download's data.
    struct EFactTwin;
    struct DownloadSpec;
    struct DownloadInput;

    // Description of one of the four writing operations.
    struct ActionSpec;
    // What the caller passes to a writing operation.
    struct ActionInput;

    // How the operations reach the user, installed by the window that owns
    // the program's windows: `ask` puts a question whose default answer is
    // No and returns the answer; `tell` shows a message the user must
    // acknowledge; `inform` shows a piece of information. Without them a
    // question is answered No and a message only logged.
    std::function<bool(const QString&)> ask;
    std::function<void(const QString&)> tell;
    std::function<void(const QString&)> inform;

private:
    bool askUser(const QString& text);
    void tellUser(const QString& text);

    // Sends one request to ANAF on its route. Every status comes back; the
    // REST carriers raise the status line of a status of 500 or above.
    // A submission whose request went out whole but whose complete answer
    // never came (none, one cut short, a gateway's 502 or 504, on either
    // path) raises the transport error or status line followed by the advice
    // to look at ANAF's messages (e-Transport's "Mesaje ANAF" list, or
    // e-Factura's) before sending again.
    // A submission goes through the journal of requests (submit()), a
    // query straight (transmit()).
    AnafReply send(const AnafRequest& request);
    AnafReply transmit(const AnafRequest& request);
    AnafReply exchange(const AnafRequest& request);

    // One call on a pair of REST components; every value is set, nothing of
    // an earlier call is kept but the Accept header when none is given.
    struct RestCall {
        QString baseUrl;
        vx::net::RestMethod method = vx::net::RestMethod::Get;
        QString resource;
        std::optional<QString> bearer;          // token of the Authorization header
        QList<QPair<QString, QString>> params;  // in this order, as `values` says
        // How the parameters' names and values travel: as given, or
        // percent-encoded, so that a secret or a code holding '&', '+' or '='
        // reaches the server unchanged (the OAuth2 requests).
        enum class Values { AsGiven, Encoded };
        Values values = Values::AsGiven;
        std::optional<QByteArray> body;
        QString bodyType;
        std::optional<QString> accept;
        // Only the OAuth2 authorization grant follows redirects.
        vx::net::HttpClient::Redirects redirects = vx::net::HttpClient::Redirects::Returned;
    };
    vx::net::RestResponse& execRest(vx::net::RestRequest& request, const RestCall& call);

    // e-Transport. Each operation has two twins: the "...Api" one and the
    // one that goes with the client certificate.
    enum class ETranspTwin { Api, Direct };
    // The route (and the bearer token) of an e-Transport request.
    AnafRequest eTranspRequest(ETranspTwin twin, AnafRequest request);
    AnafReply eTranspSend(ETranspTwin twin, AnafRequest request);
    void runAction(const ActionSpec& spec, ETranspTwin twin, const ActionInput& in, int& statusCode,
                   QString& statusText, QString& content);
    void runState(ETranspTwin twin, const QString& urlMod, const QString& pIndexIncarcare, const QDate& pDataDoc,
                  const QString& pTipDoc, const QString& pNrDoc, int pScv, const vx::data::Timestamp& pCand,
                  int& statusCode, QString& statusText, QString& content);
    void runList(ETranspTwin twin, const QString& urlMod, const QString& nrZile, const QString& cif, int& statusCode,
                 QString& statusText, QString& content);

    // The journal of requests to ANAF.
    // The company of the open company database, as its server names it.
    vx::anaf::Company companyHere();
    // recordJournal() for the company `here`, from the journal as `read`;
    // returns the entries whose answers it recorded.
    QList<vx::anaf::JournalEntry> recordJournal(const vx::anaf::Company& here,
                                                const QList<vx::anaf::JournalEntry>& read);
    // What the journal says before `next` is built and sent. It records what
    // the journal holds for the company first, and raises when that recorded
    // an answer of the same subject (what the caller read of it, a UIT or an
    // index, may be older than that answer). It raises while ANAF's
    // acceptance of an earlier upload of the same subject is not recorded;
    // asks (default No) when an earlier request of it got no complete answer,
    // and raises when the answer is No. Returns the entries sent past.
    QStringList clearToSend(const vx::anaf::JournalEntry& next);
    // Sends a submission whose entry is written ahead (raises, sending
    // nothing, for one without an entry), and adds the answer to the entry
    // as soon as it arrives; the reply holds the entry (journal) to finish; a request that did not leave withdraws it,
    // one whose answer never came leaves it with the reason. An answer that
    // cannot be added is shown to the user (tell). A status other than 200
    // that ANAF does not refuse with (a server error, an unknown status) is
    // no readable answer: the entry stays and it raises the status line, the
    // body and the advice of unreadableAnswer().
    AnafReply submit(const AnafRequest& request);
    // "Raspuns ANAF: <body>" and the advice to look at ANAF's messages before
    // sending again, for an answer to a submission that cannot be read.
    static QString unreadableAnswer(const AnafReply& reply, Messages messages);
    // The message shown when ANAF's answer could not be added to the journal.
    static QString notInJournal(const AnafRequest& request, const vx::anaf::JournalAnswer& answer);
    // Records one entry's accepted answer; raises when the database refuses it.
    void recordETranspEntry(const vx::anaf::JournalEntry& entry);
    void recordEFactEntry(const vx::anaf::JournalEntry& entry);

    // e-Factura
    // The bearer token of "eFact" for a twin that goes to the API host.
    std::optional<QString> eFactBearer(const EFactTwin& twin);
    // The route of a twin; a submission's answers are shown among e-Factura's messages.
    AnafRequest eFactRequest(const EFactTwin& twin, AnafRequest request);
    AnafReply eFactSend(const EFactTwin& twin, AnafRequest request);
    void runUpload(const EFactTwin& twin, const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                   const QString& pTipDoc, const QString& pNrDoc, bool pExtern, int& statusCode,
                   QString& statusText, QString& content);
    void runReply(const EFactTwin& twin, const QString& urlMod, const QString& cif, const QString& pIndexIncarcare,
                  const QString& pMesaj, int& statusCode, QString& statusText, QString& content);
    void runStare(const EFactTwin& twin, const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                  const QString& pNrDoc, int& statusCode, QString& statusText, QString& content);
    void runValidare(const EFactTwin& twin, const QString& urlMod, const QDate& pDataDoc, const QString& pTipDoc,
                     const QString& pNrDoc, bool& validat, QString& err);
    void runPdf(const EFactTwin& twin, const QString& pXml, const QString& pIndexIncarcare,
                const QString& pTipDocXml, QString& pFisier);
    void runListaMesaje(const EFactTwin& twin, const QString& urlMod, const QString& resource,
                        const std::function<QList<QPair<QString, QString>>()>& query, int& statusCode,
                        QString& statusText, QString& content);
    void runDownload(const DownloadSpec& spec, const DownloadInput& in, int& statusCode, QString& statusText,
                     QString* errLaINS);

    // OAuth2 tokens and the time services
    struct TokenPair {
        QString accessToken, refreshToken;
    };
    // A new pair of a client (by cid) that the database would not take: in
    // use until the program ends or a later save succeeds.
    std::map<QString, TokenPair> unsavedTokens_;
    // Saves a new pair through save(); a failed save is tried again on a
    // fresh connection, and when that fails too the pair is kept in
    // unsavedTokens_ and the error says it was not saved.
    void saveTokens(const QString& tag, const QString& cid, const TokenPair& tokens, const std::function<void()>& save);
    enum class ShowTime { No, InMessageBox };
    void getDateTime(const QString& url, const char* member, QDateTime& pDateTime, ShowTime show);
    void resetRest1();

    void chooseClientCertificate(const QList<vx::net::CertificateInfo>& offered, int& index);
};

extern TfProcAnaf* fProcAnaf;
