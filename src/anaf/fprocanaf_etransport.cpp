// RO e-Transport: the upload of a notification or correction, its deletion,
// confirmation and vehicle change, the state of an upload and the message
// list. Each "Api" operation and its twin run one code path.
#include "anaf/anafanswer.h"
#include "anaf/dmprocanaf.h"
#include "anaf/fprocanaf_request.h"
#include "app/dmcon.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"

using vx::Error;
using vx::data::Timestamp;

namespace {

const QString kXmlType = QStringLiteral("application/xml");
const QString kETransp = QStringLiteral("eTransp");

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
    // What becomes of the caller's UIT once ANAF has accepted the action.
    enum class UitAfter { Kept, Cleared };
    // Whether the accepted row holds the new vehicle data.
    enum class VehicleColumns { Skipped, Written };
    vx::data::StoredFunc* TdmCon::*xmlFunction;  // builds the XML that is sent
    Inputs inputs;
    const char* word;                 // the action word of the log
    const char* firstWord = nullptr;  // upload: the word of a first notification (the answer carries a UIT)
    UitAfter uitAfter;
    VehicleColumns vehicleColumns = VehicleColumns::Skipped;
    const char* tagApi;  // parse-message tags of the "Api" operation and of its twin
    const char* tagDirect;
};

struct TfProcAnaf::ActionInput {
    QString urlMod = {}, cif = {};
    QDate pDataDoc = {};
    QString pTipDoc = {}, pNrDoc = {};
    int pScv = 0;
    QString pUIT = {};
    // vehicle change only
    QDateTime pDataModificare = {};
    QString pNrVehicul = {}, pNrRemorca1 = {}, pNrRemorca2 = {}, pObservatii = {}, pDeclPostAvarie = {};
};

namespace {

using Spec = TfProcAnaf::ActionSpec;

const Spec kUpload{.xmlFunction = &TdmCon::o_gen_xml_etransp,
                   .inputs = Spec::Inputs::DeclarationKey,
                   .word = "corectie",
                   .firstWord = "notificare",
                   .uitAfter = Spec::UitAfter::Kept,
                   .tagApi = "Upload_eTransp",
                   .tagDirect = "Upload_eTransp"};
const Spec kDelete{.xmlFunction = &TdmCon::o_gen_xml_etransp_sterge,
                   .inputs = Spec::Inputs::DeclarationKey,
                   .word = "stergere",
                   .uitAfter = Spec::UitAfter::Cleared,
                   .tagApi = "StergeNotif_eTranspApi",
                   .tagDirect = "StergeNotif_eTransp"};
const Spec kConfirm{.xmlFunction = &TdmCon::o_gen_xml_etransp_confirm,
                    .inputs = Spec::Inputs::DeclarationKey,
                    .word = "confirmare",
                    .uitAfter = Spec::UitAfter::Kept,
                    .tagApi = "Confirmare_eTranspApi",
                    .tagDirect = "Confirmare_eTransp"};
const Spec kVehicle{.xmlFunction = &TdmCon::o_gen_xml_etransp_modif_vehicul,
                    .inputs = Spec::Inputs::VehicleChange,
                    .word = "modifVehicul",
                    .uitAfter = Spec::UitAfter::Kept,
                    .vehicleColumns = Spec::VehicleColumns::Written,
                    .tagApi = "ModifVehicul_eTranspApi",
                    .tagDirect = "ModifVehicul_eTransp"};

constexpr int kObservatiiWidth = 200;

}  // namespace

// ---------------------------------------------------------------------------
// The route of an e-Transport request

// The twin goes with the client certificate through NetHTTPClient1; the "Api"
// operation through RESTClientAnaf, with the bearer token of "eTransp" to the
// API host when glUseAnafAPI is set, else with the certificate.
TfProcAnaf::AnafReply TfProcAnaf::eTranspSend(bool api, AnafRequest request)
{
    if (!api)
        request.route = {.carrier = Route::Carrier::Direct, .host = Route::Host::Cert};
    else if (dmCon->glUseAnafAPI)
        request.route = {.carrier = Route::Carrier::RestAnaf, .host = Route::Host::Api};
    else
        request.route = {.carrier = Route::Carrier::RestAnaf, .host = Route::Host::Cert};
    if (request.route.host == Route::Host::Api)
        request.bearer = GetUserAccessToken(dmCon->glUser, kETransp);
    return send(request);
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

    const AnafReply reply =
        eTranspSend(api, {.method = "POST", .path = uploadResource(in.urlMod, in.cif), .body = xml.toUtf8(),
                          .bodyType = kXmlType});
    statusCode = reply.statusCode;
    statusText = reply.statusText;
    content = reply.content;
    if (statusCode != 200)
        return;

    // Every member is read, and the date converted, before the row is begun.
    const vx::anaf::ActionAnswer answer =
        vx::anaf::readActionAnswer(content, vx::anaf::parseMessage(QLatin1String(api ? spec.tagApi : spec.tagDirect)),
                                   spec.firstWord != nullptr);

    QString word = QLatin1String(spec.word);
    QString uit = in.pUIT;
    if (answer.accepted) {
        if (spec.firstWord && answer.uit) {
            word = QLatin1String(spec.firstWord);
            uit = *answer.uit;
        } else if (spec.uitAfter == ActionSpec::UitAfter::Cleared) {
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
                if (spec.vehicleColumns == ActionSpec::VehicleColumns::Written) {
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

namespace {

TfProcAnaf::ActionInput key(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                            const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT)
{
    return {.urlMod = urlMod,
            .cif = cif,
            .pDataDoc = pDataDoc,
            .pTipDoc = pTipDoc,
            .pNrDoc = pNrDoc,
            .pScv = pScv,
            .pUIT = pUIT};
}

}  // namespace

void TfProcAnaf::Upload_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                   const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                   int& statusCode, QString& statusText, QString& content)
{
    runAction(kUpload, true, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode, statusText, content);
}

void TfProcAnaf::Upload_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                int& statusCode, QString& statusText, QString& content)
{
    runAction(kUpload, false, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode, statusText,
              content);
}

void TfProcAnaf::StergeNotif_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                        const QString& pTipDoc, const QString& pNrDoc, int pScv, const Timestamp&,
                                        const QString& pUIT, int& statusCode, QString& statusText, QString& content)
{
    runAction(kDelete, true, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode, statusText, content);
}

void TfProcAnaf::StergeNotif_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                     const QString& pTipDoc, const QString& pNrDoc, int pScv, const Timestamp&,
                                     const QString& pUIT, int& statusCode, QString& statusText, QString& content)
{
    runAction(kDelete, false, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode, statusText,
              content);
}

void TfProcAnaf::Confirmare_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                       const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                       int& statusCode, QString& statusText, QString& content)
{
    runAction(kConfirm, true, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode, statusText,
              content);
}

void TfProcAnaf::Confirmare_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                    const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                    int& statusCode, QString& statusText, QString& content)
{
    runAction(kConfirm, false, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode, statusText,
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
    const ActionInput in{.urlMod = urlMod,
                         .cif = cif,
                         .pDataDoc = pDataDoc,
                         .pTipDoc = pTipDoc,
                         .pNrDoc = pNrDoc,
                         .pScv = pScv,
                         .pUIT = pUIT,
                         .pDataModificare = pDataModificare,
                         .pNrVehicul = pNrVehicul,
                         .pNrRemorca1 = pNrRemorca1,
                         .pNrRemorca2 = pNrRemorca2,
                         .pObservatii = pObservatii,
                         .pDeclPostAvarie = pDeclPostAvarie};
    runAction(kVehicle, true, in, statusCode, statusText, content);
}

void TfProcAnaf::ModifVehicul_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                      const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                      const QDateTime& pDataModificare, const QString& pNrVehicul,
                                      const QString& pNrRemorca1, const QString& pNrRemorca2,
                                      const QString& pObservatii, const QString& pDeclPostAvarie, int& statusCode,
                                      QString& statusText, QString& content)
{
    const ActionInput in{.urlMod = urlMod,
                         .cif = cif,
                         .pDataDoc = pDataDoc,
                         .pTipDoc = pTipDoc,
                         .pNrDoc = pNrDoc,
                         .pScv = pScv,
                         .pUIT = pUIT,
                         .pDataModificare = pDataModificare,
                         .pNrVehicul = pNrVehicul,
                         .pNrRemorca1 = pNrRemorca1,
                         .pNrRemorca2 = pNrRemorca2,
                         .pObservatii = pObservatii,
                         .pDeclPostAvarie = pDeclPostAvarie};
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
    const AnafReply reply = eTranspSend(api, {.path = "/" + urlMod + "/ETRANSPORT/ws/v1/stareMesaj/" + pIndexIncarcare});
    statusCode = reply.statusCode;
    statusText = reply.statusText;
    content = reply.content;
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
    const AnafReply reply = eTranspSend(api, {.path = "/" + urlMod + "/ETRANSPORT/ws/v1/lista/" + nrZile + "/" + cif});
    statusCode = reply.statusCode;
    statusText = reply.statusText;
    content = reply.content;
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
