// RO e-Transport: the upload of a notification or correction, its deletion,
// confirmation and vehicle change, and the route of every e-Transport
// request. Each "Api" operation and its twin run one code path.
#include "anaf/anafanswer.h"
#include "anaf/anafjournal.h"
#include "anaf/dmprocanaf.h"
#include "anaf/fprocanaf_request.h"
#include "app/dmcon.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"

using vx::Error;
using vx::anaf::setTextOrNull;
using vx::data::Timestamp;

namespace {

const QString kXmlType = QStringLiteral("application/xml");
const QString kETransp = QStringLiteral("eTransp");

// The resource of an e-Transport request after the base address.
QString uploadResource(const QString& urlMod, const QString& cif)
{
    return "/" + urlMod + "/ETRANSPORT/ws/v1/upload/ETRANSP/" + cif + "/2";
}

}  // namespace

// What varies between the four writing operations.
struct TfProcAnaf::ActionSpec {
    const char* name;  // in the local journal of answers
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

const Spec kUpload{.name = "upload",
                   .xmlFunction = &TdmCon::o_gen_xml_etransp,
                   .inputs = Spec::Inputs::DeclarationKey,
                   .word = "corectie",
                   .firstWord = "notificare",
                   .uitAfter = Spec::UitAfter::Kept,
                   .tagApi = "Upload_eTransp",
                   .tagDirect = "Upload_eTransp"};
const Spec kDelete{.name = "delete",
                   .xmlFunction = &TdmCon::o_gen_xml_etransp_sterge,
                   .inputs = Spec::Inputs::DeclarationKey,
                   .word = "stergere",
                   .uitAfter = Spec::UitAfter::Cleared,
                   .tagApi = "StergeNotif_eTranspApi",
                   .tagDirect = "StergeNotif_eTransp"};
const Spec kConfirm{.name = "confirm",
                    .xmlFunction = &TdmCon::o_gen_xml_etransp_confirm,
                    .inputs = Spec::Inputs::DeclarationKey,
                    .word = "confirmare",
                    .uitAfter = Spec::UitAfter::Kept,
                    .tagApi = "Confirmare_eTranspApi",
                    .tagDirect = "Confirmare_eTransp"};
const Spec kVehicle{.name = "vehicle",
                    .xmlFunction = &TdmCon::o_gen_xml_etransp_modif_vehicul,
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
TfProcAnaf::AnafReply TfProcAnaf::eTranspSend(ETranspTwin twin, AnafRequest request)
{
    if (twin == ETranspTwin::Direct)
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

namespace {

// What the action row of an answer holds.
struct ActionRow {
    QString actiune, uit, indexIncarcare, xml, errIncarcare;
    QDateTime dataIncarcare;
    bool vehicle = false;  // the new vehicle data are stored
};

ActionRow actionRow(const Spec& spec, const TfProcAnaf::ActionInput& in, const QString& xml,
                    const vx::anaf::ActionAnswer& answer)
{
    ActionRow row;
    QString word = QLatin1String(spec.word);
    row.uit = in.pUIT;
    row.dataIncarcare = answer.dataIncarcare;
    if (answer.accepted) {
        if (spec.firstWord && answer.uit) {
            word = QLatin1String(spec.firstWord);
            row.uit = *answer.uit;
        } else if (spec.uitAfter == Spec::UitAfter::Cleared) {
            row.uit.clear();
        }
        row.actiune = word;
        row.indexIncarcare = answer.indexIncarcare;
        row.xml = xml;
        row.vehicle = spec.vehicleColumns == Spec::VehicleColumns::Written;
    } else {
        if (spec.firstWord && in.pUIT.isEmpty())
            word = QLatin1String(spec.firstWord);
        row.actiune = "eroare " + word;
        row.errIncarcare = "eroare transmitere XML - " + word + ": " + answer.errors;
    }
    return row;
}

const Spec* specNamed(const QString& name)
{
    for (const Spec* spec : {&kUpload, &kDelete, &kConfirm, &kVehicle})
        if (name == QLatin1String(spec->name))
            return spec;
    return nullptr;
}

TfProcAnaf::ActionInput inputOf(const vx::anaf::JournalEntry& e)
{
    return {.pDataDoc = e.dataDoc,
            .pTipDoc = e.tipDoc,
            .pNrDoc = e.nrDoc,
            .pScv = e.scv,
            .pUIT = e.uit,
            .pDataModificare = e.dataModificare,
            .pNrVehicul = e.nrVehicul,
            .pNrRemorca1 = e.nrRemorca1,
            .pNrRemorca2 = e.nrRemorca2,
            .pObservatii = e.observatii};
}

// The company database the actions are logged in, as the journal names it.
QString companyDatabase()
{
    const vx::data::Connection& c = *dmCon->conQuv;
    return QStringLiteral("%1:%2/%3").arg(c.server()).arg(c.port()).arg(c.database());
}

// The journal's entries of that database: another company's answers wait
// until the program works with that company again.
QList<vx::anaf::JournalEntry> journalHere()
{
    QList<vx::anaf::JournalEntry> here;
    const QString database = companyDatabase();
    for (const vx::anaf::JournalEntry& e : vx::anaf::journal::entries())
        if (e.database == database)
            here << e;
    return here;
}

}  // namespace

void TfProcAnaf::recordJournal()
{
    if (!dmProcAnaf || !dmCon)
        return;
    for (const vx::anaf::JournalEntry& e : journalHere()) {
        try {
            const Spec* spec = specNamed(e.action);
            const std::optional<vx::anaf::ActionAnswer> answer = vx::anaf::readAcceptedAnswer(e.body);
            if (spec && answer) {
                const ActionRow row = actionRow(*spec, inputOf(e), e.xml, *answer);
                vx::data::Statement& st = *dmProcAnaf->insertEtranspActiune;
                auto text = [&](const char* name, const QString& v) { setTextOrNull(st.paramByName(name), v); };
                st.paramByName("pDataDoc").setDate(e.dataDoc);
                text("pTipDoc", e.tipDoc);
                text("pNrDoc", e.nrDoc);
                st.paramByName("pScv").setInteger(e.scv);
                text("pActiune", row.actiune);
                st.paramByName("pDataIncarcare").setDateTime(row.dataIncarcare);
                text("pIndexIncarcare", row.indexIncarcare);
                text("pUit", row.uit);
                text("pXml", row.xml);
                st.paramByName("pDataModifVehicul").setDateTime(row.vehicle ? e.dataModificare : QDateTime());
                text("pNrAuto", row.vehicle ? e.nrVehicul : QString());
                text("pNrRemorca1", row.vehicle ? e.nrRemorca1 : QString());
                text("pNrRemorca2", row.vehicle ? e.nrRemorca2 : QString());
                text("pObs", row.vehicle ? e.observatii.left(kObservatiiWidth) : QString());
                st.execute();
            }
            vx::anaf::journal::remove(e.id);
        } catch (const std::exception&) {
            // Kept for the next action or the next start.
        }
    }
}

void TfProcAnaf::runAction(const ActionSpec& spec, ETranspTwin twin, const ActionInput& in, int& statusCode,
                           QString& statusText, QString& content)
{
    vx::BusyCursor busy;
    statusCode = 0;
    statusText.clear();
    content.clear();

    // Answers that the database refused earlier go to the log first; an
    // upload of a declaration whose accepted answer is still not in the log
    // would have ANAF issue a second UIT.
    recordJournal();
    if (spec.firstWord)
        for (const vx::anaf::JournalEntry& e : journalHere())
            if (e.dataDoc == in.pDataDoc && e.tipDoc == in.pTipDoc && e.nrDoc == in.pNrDoc && e.scv == in.pScv)
                if (const std::optional<vx::anaf::ActionAnswer> a = vx::anaf::readAcceptedAnswer(e.body)) {
                    const QString uit = a->uit.value_or(e.uit);
                    throw Error(QStringLiteral("ANAF a acceptat deja o actiune a acestei declaratii (%1), "
                                               "dar raspunsul nu este inca inregistrat in jurnalul de actiuni. "
                                               "Nu retrimiteti declaratia; raspunsul se inregistreaza la "
                                               "urmatoarea actiune sau la urmatoarea pornire.")
                                    .arg(uit.isEmpty() ? "index_incarcare " + a->indexIncarcare : "UIT " + uit));
                }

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

    const AnafReply reply = eTranspSend(twin, {.effect = AnafRequest::Effect::Submission,
                                               .method = "POST",
                                               .path = uploadResource(in.urlMod, in.cif),
                                               .body = xml.toUtf8(),
                                               .bodyType = kXmlType});
    reply.copyTo(statusCode, statusText, content);
    if (statusCode != 200)
        return;

    // ANAF may have taken the action: its answer is journalled before
    // anything else can fail, and every later failure shows it.
    QString journalId;
    try {
        journalId = vx::anaf::journal::add({.database = companyDatabase(),
                                            .action = QLatin1String(spec.name),
                                            .dataDoc = in.pDataDoc,
                                            .tipDoc = in.pTipDoc,
                                            .nrDoc = in.pNrDoc,
                                            .scv = in.pScv,
                                            .uit = in.pUIT,
                                            .xml = xml,
                                            .dataModificare = in.pDataModificare,
                                            .nrVehicul = in.pNrVehicul,
                                            .nrRemorca1 = in.pNrRemorca1,
                                            .nrRemorca2 = in.pNrRemorca2,
                                            .observatii = in.pObservatii,
                                            .body = content});
    } catch (const std::exception&) {
        // Without a journal the message below still carries the answer.
    }
    std::optional<vx::anaf::ActionAnswer> answer;
    try {
        // Every member is read, and the date converted, before the row is begun.
        answer = vx::anaf::readActionAnswer(
            content, vx::anaf::parseMessage(QLatin1String(twin == ETranspTwin::Api ? spec.tagApi : spec.tagDirect)),
            spec.firstWord != nullptr);
        const ActionRow row = actionRow(spec, in, xml, *answer);

        TdmProcAnaf& dm = *dmProcAnaf;
        vx::data::Dataset& ds = *dm.dsAnafETranspActiuni;
        ds.append();
        try {
            dm.dsAnafETranspActiunidata_doc->setDate(in.pDataDoc);
            setTextOrNull(*dm.dsAnafETranspActiunitip_doc, in.pTipDoc);
            setTextOrNull(*dm.dsAnafETranspActiuninr_doc, in.pNrDoc);
            dm.dsAnafETranspActiuniscv->setInteger(in.pScv);
            dm.dsAnafETranspActiunidata_incarcare->setDateTime(row.dataIncarcare);
            setTextOrNull(*dm.dsAnafETranspActiuniuit, row.uit);
            dm.dsAnafETranspActiuniactiune->setString(row.actiune);
            setTextOrNull(*dm.dsAnafETranspActiuniindex_incarcare, row.indexIncarcare);
            setTextOrNull(*dm.dsAnafETranspActiunixml_e_transp, row.xml);
            if (!row.errIncarcare.isEmpty())
                dm.dsAnafETranspActiunierr_incarcare->setString(row.errIncarcare);
            if (row.vehicle) {
                dm.dsAnafETranspActiunidata_modif_vehicul->setDateTime(in.pDataModificare);
                setTextOrNull(*dm.dsAnafETranspActiuninr_auto, in.pNrVehicul);
                setTextOrNull(*dm.dsAnafETranspActiuninr_remorca_1, in.pNrRemorca1);
                setTextOrNull(*dm.dsAnafETranspActiuninr_remorca_2, in.pNrRemorca2);
                setTextOrNull(*dm.dsAnafETranspActiuniobs_modif_vehicul, in.pObservatii.left(kObservatiiWidth));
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
        // An answer read as refused has taken nothing: its own error stands
        // alone, and there is nothing to keep.
        if (answer && !answer->accepted) {
            if (!journalId.isEmpty())
                vx::anaf::journal::remove(journalId);
            throw;
        }
        // ANAF may have taken the action: its answer (the UIT above all) must
        // reach the user even though it could not be recorded.
        throw Error(vx::exceptionMessage(e) + "\nRaspuns ANAF: " + content);
    }
    if (!journalId.isEmpty()) {
        try {
            vx::anaf::journal::remove(journalId);
        } catch (const std::exception&) {
            // The next action finds the row in the log and drops the entry.
        }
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
    runAction(kUpload, ETranspTwin::Api, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode,
              statusText, content);
}

void TfProcAnaf::Upload_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                int& statusCode, QString& statusText, QString& content)
{
    runAction(kUpload, ETranspTwin::Direct, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode,
              statusText, content);
}

void TfProcAnaf::StergeNotif_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                        const QString& pTipDoc, const QString& pNrDoc, int pScv, const Timestamp&,
                                        const QString& pUIT, int& statusCode, QString& statusText, QString& content)
{
    runAction(kDelete, ETranspTwin::Api, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode,
              statusText, content);
}

void TfProcAnaf::StergeNotif_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                     const QString& pTipDoc, const QString& pNrDoc, int pScv, const Timestamp&,
                                     const QString& pUIT, int& statusCode, QString& statusText, QString& content)
{
    runAction(kDelete, ETranspTwin::Direct, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode,
              statusText, content);
}

void TfProcAnaf::Confirmare_eTranspApi(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                       const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                       int& statusCode, QString& statusText, QString& content)
{
    runAction(kConfirm, ETranspTwin::Api, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode,
              statusText, content);
}

void TfProcAnaf::Confirmare_eTransp(const QString& urlMod, const QString& cif, const QDate& pDataDoc,
                                    const QString& pTipDoc, const QString& pNrDoc, int pScv, const QString& pUIT,
                                    int& statusCode, QString& statusText, QString& content)
{
    runAction(kConfirm, ETranspTwin::Direct, key(urlMod, cif, pDataDoc, pTipDoc, pNrDoc, pScv, pUIT), statusCode,
              statusText, content);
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
    runAction(kVehicle, ETranspTwin::Api, in, statusCode, statusText, content);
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
    runAction(kVehicle, ETranspTwin::Direct, in, statusCode, statusText, content);
}
