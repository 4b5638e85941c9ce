#pragma once
// The ANAF service client: a window that is never shown and holds the HTTP and
// REST components, the accepted-certificate query and the operations that talk
// to ANAF's web services.
//
// Every e-Transport operation hands back ANAF's answer as the triple
// statusCode / statusText / content (its last three parameters). Only status
// 200 counts as success; any other status comes back without an exception,
// except a status of 500 or above on the REST path (operations ending in
// "Api"), which raises the answer's status line.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/data/dataset.h"
#include "platform/data/types.h"
#include "platform/net/http.h"
#include "platform/net/rest.h"

namespace vx::anaf {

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

class TfProcAnaf : public QWidget {
    Q_OBJECT
public:
    explicit TfProcAnaf(QWidget* parent = nullptr);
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

    // Description of one of the four writing operations.
    struct ActionSpec;
    // What the caller passes to a writing operation.
    struct ActionInput;

private:
    enum class Route { Bearer, Certificate, Direct };
    struct Request;

    Route routeFor(bool api) const;
    void send(Route route, const Request& request, int& statusCode, QString& statusText, QString& content);
    void sendRest(Route route, const Request& request, int& statusCode, QString& statusText, QString& content);
    void sendDirect(const Request& request, int& statusCode, QString& statusText, QString& content);

    void chooseClientCertificate(const QList<vx::net::CertificateInfo>& offered, int& index);

    void runAction(const ActionSpec& spec, bool api, const ActionInput& in, int& statusCode, QString& statusText,
                   QString& content);
    void runState(bool api, const QString& urlMod, const QString& pIndexIncarcare, const QDate& pDataDoc,
                  const QString& pTipDoc, const QString& pNrDoc, int pScv, const vx::data::Timestamp& pCand,
                  int& statusCode, QString& statusText, QString& content);
    void runList(bool api, const QString& urlMod, const QString& nrZile, const QString& cif, int& statusCode,
                 QString& statusText, QString& content);
};

extern TfProcAnaf* fProcAnaf;
