// RO e-Transport: the upload of a notification or correction, its deletion,
// confirmation and vehicle change, and the route of every e-Transport
// request. Each "Api" operation and its twin run one code path.
#include "anaf/anafanswer.h"
#include "anaf/anafjournal.h"
#include "anaf/anaflog.h"
#include "anaf/dmprocanaf.h"
#include "anaf/fprocanaf_request.h"
#include "app/dmcon.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"

using vx::Error;
using vx::anaf::JournalAction;
using vx::anaf::JournalEntry;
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
    JournalAction journal;  // what the journal of requests calls it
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

const Spec kUpload{.journal = JournalAction::ETranspUpload,
                   .xmlFunction = &TdmCon::o_gen_xml_etransp,
                   .inputs = Spec::Inputs::DeclarationKey,
                   .word = "corectie",
                   .firstWord = "notificare",
                   .uitAfter = Spec::UitAfter::Kept,
                   .tagApi = "Upload_eTransp",
                   .tagDirect = "Upload_eTransp"};
const Spec kDelete{.journal = JournalAction::ETranspDelete,
                   .xmlFunction = &TdmCon::o_gen_xml_etransp_sterge,
                   .inputs = Spec::Inputs::DeclarationKey,
                   .word = "stergere",
                   .uitAfter = Spec::UitAfter::Cleared,
                   .tagApi = "StergeNotif_eTranspApi",
                   .tagDirect = "StergeNotif_eTransp"};
const Spec kConfirm{.journal = JournalAction::ETranspConfirm,
                    .xmlFunction = &TdmCon::o_gen_xml_etransp_confirm,
                    .inputs = Spec::Inputs::DeclarationKey,
                    .word = "confirmare",
                    .uitAfter = Spec::UitAfter::Kept,
                    .tagApi = "Confirmare_eTranspApi",
                    .tagDirect = "Confirmare_eTransp"};
const Spec kVehicle{.journal = JournalAction::ETranspVehicle,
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
TfProcAnaf::AnafRequest TfProcAnaf::eTranspRequest(ETranspTwin twin, AnafRequest request)
{
    if (twin == ETranspTwin::Direct)
        request.route = {.carrier = Route::Carrier::Direct, .host = Route::Host::Cert};
    else if (dmCon->glUseAnafAPI)
        request.route = {.carrier = Route::Carrier::RestAnaf, .host = Route::Host::Api};
    else
        request.route = {.carrier = Route::Carrier::RestAnaf, .host = Route::Host::Cert};
    if (request.route.host == Route::Host::Api) request.bearer = GetUserAccessToken(dmCon->glUser, kETransp);
    return request;
}

TfProcAnaf::AnafReply TfProcAnaf::eTranspSend(ETranspTwin twin, AnafRequest request)
{
    return send(eTranspRequest(twin, std::move(request)));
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

// The row of an answer to the request of a journal entry, fresh or kept.
ActionRow actionRow(const Spec& spec, const JournalEntry& sent, const vx::anaf::ActionAnswer& answer)
{
    ActionRow row;
    QString word = QLatin1String(spec.word);
    row.uit = sent.uit;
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
        row.xml = sent.xml;
        row.vehicle = spec.vehicleColumns == Spec::VehicleColumns::Written;
    } else {
        if (spec.firstWord && sent.uit.isEmpty()) word = QLatin1String(spec.firstWord);
        row.actiune = "eroare " + word;
        row.errIncarcare = "eroare transmitere XML - " + word + ": " + answer.errors;
    }
    return row;
}

const Spec& specOf(JournalAction action)
{
    for (const Spec* spec : {&kUpload, &kDelete, &kConfirm, &kVehicle})
        if (spec->journal == action) return *spec;
    throw Error(QStringLiteral("Actiunea %1 nu este o actiune e-Transport").arg(vx::anaf::journal::actionWord(action)));
}

JournalEntry entryOf(const Spec& spec, const TfProcAnaf::ActionInput& in, const vx::anaf::Company& company,
                     const QString& xml)
{
    return {.company = company,
            .action = spec.journal,
            .urlMod = in.urlMod,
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
            .observatii = in.pObservatii};
}

// Whether a row is written also when the log already holds its upload index
// for the declaration (an answer recorded from the journal is written once).
enum class Repeat { Written, Skipped };

// The one writer of an action row, for a fresh answer and for an answer kept
// in the journal alike.
void storeActionRow(const ActionRow& row, const JournalEntry& sent, Repeat repeat)
{
    vx::data::Statement& st = *dmProcAnaf->insertEtranspActiune;
    auto text = [&](const char* name, const QString& v) { setTextOrNull(st.paramByName(name), v); };
    st.paramByName("pDataDoc").setDate(sent.dataDoc);
    text("pTipDoc", sent.tipDoc);
    text("pNrDoc", sent.nrDoc);
    st.paramByName("pScv").setInteger(sent.scv);
    text("pActiune", row.actiune);
    text("pErrIncarcare", row.errIncarcare);
    st.paramByName("pDataIncarcare").setDateTime(row.dataIncarcare);
    text("pIndexIncarcare", row.indexIncarcare);
    text("pUit", row.uit);
    text("pXml", row.xml);
    st.paramByName("pDataModifVehicul").setDateTime(row.vehicle ? sent.dataModificare : QDateTime());
    text("pNrAuto", row.vehicle ? sent.nrVehicul : QString());
    text("pNrRemorca1", row.vehicle ? sent.nrRemorca1 : QString());
    text("pNrRemorca2", row.vehicle ? sent.nrRemorca2 : QString());
    text("pObs", row.vehicle ? sent.observatii.left(kObservatiiWidth) : QString());
    st.paramByName("pOnce").setBoolean(repeat == Repeat::Skipped);
    st.execute();
}

}  // namespace

void TfProcAnaf::recordETranspEntry(const JournalEntry& e)
{
    const Spec& spec = specOf(e.action);
    const std::optional<vx::anaf::ActionAnswer> answer = vx::anaf::readAcceptedAnswer(e.answer->body);
    if (!answer) throw Error(QStringLiteral("Raspunsul ANAF nu accepta cererea: nu este nimic de inregistrat"));
    storeActionRow(actionRow(spec, e, *answer), e, Repeat::Skipped);
}

void TfProcAnaf::runAction(const ActionSpec& spec, ETranspTwin twin, const ActionInput& in, int& statusCode,
                           QString& statusText, QString& content)
{
    vx::BusyCursor busy;
    statusCode = 0;
    statusText.clear();
    content.clear();

    // Answers that the database refused earlier go to the log first; then
    // the journal says whether the action may go.
    const JournalEntry ahead = entryOf(spec, in, companyHere(), QString());
    const QStringList sentPast = clearToSend(ahead);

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

    const AnafRequest request = eTranspRequest(twin, {.effect = AnafRequest::Effect::Submission,
                                                      .method = "POST",
                                                      .path = uploadResource(in.urlMod, in.cif),
                                                      .body = xml.toUtf8(),
                                                      .bodyType = kXmlType,
                                                      .answerLimit = vx::anaf::kSmallAnswerBytes,
                                                      .bytes = AnafRequest::Bytes::Dropped,
                                                      .entry = ahead,
                                                      .sentPast = sentPast});
    const AnafReply reply = send(request);
    vx::anaf::WriteAhead& journal = *reply.journal;
    using Recorded = vx::anaf::WriteAhead::Recorded;
    JournalEntry entry = ahead;
    entry.xml = xml;
    reply.copyTo(statusCode, statusText, content);
    if (statusCode != 200) {
        // ANAF refused it before processing it: the entry goes.
        journal.finish(Recorded::No);
        return;
    }

    std::optional<vx::anaf::ActionAnswer> answer;
    try {
        // Every member is read, and the date converted, before the row is written.
        answer = vx::anaf::readActionAnswer(
            content, vx::anaf::parseMessage(QLatin1String(twin == ETranspTwin::Api ? spec.tagApi : spec.tagDirect)),
            spec.firstWord != nullptr);
        storeActionRow(actionRow(spec, entry, *answer), entry, Repeat::Written);
    } catch (const std::exception& e) {
        // The journal keeps what ANAF may have taken: an accepted answer
        // until the log holds it, an answer it cannot read until the user
        // has looked at ANAF's messages.
        journal.finish(Recorded::No);
        // An answer read as refused has taken nothing: its own error stands alone.
        if (answer && !answer->accepted) throw;
        // ANAF may have taken the action: its answer (the UIT above all) must
        // reach the user even though it could not be recorded.
        if (journal.verdict() == vx::anaf::Verdict::Unreadable)
            throw Error(vx::exceptionMessage(e) + "\n" + unreadableAnswer(reply, Messages::ETransport));
        throw Error(vx::exceptionMessage(e) + "\nRaspuns ANAF: " + content);
    }
    journal.finish(Recorded::Yes);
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
