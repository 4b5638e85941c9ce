// RO e-Transport: the state of an upload and the message list. Each "Api"
// operation and its twin run one code path.
#include "anaf/anafanswer.h"
#include "anaf/dmprocanaf.h"
#include "anaf/fprocanaf_request.h"
#include "anaf/messagetables.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"

using vx::Error;
using vx::data::Timestamp;

// ---------------------------------------------------------------------------
// State and message list

void TfProcAnaf::runState(ETranspTwin twin, const QString& urlMod, const QString& pIndexIncarcare,
                          const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc, int pScv,
                          const Timestamp& pCand, int& statusCode, QString& statusText, QString& content)
{
    vx::BusyCursor busy;
    // Outputs are cleared first, so if the journal check or the send throws, the caller is left
    // with status 0 and empty texts rather than an earlier call's values.
    statusCode = 0;
    statusText.clear();
    content.clear();
    // Like every declaration action, it first records what the journal of
    // requests holds; a journal that cannot be read stops it here.
    recordJournal();
    // The request sets no journal entry, so it keeps AnafRequest's default Query effect; its
    // answer is capped at kSmallAnswerBytes and kept only as text, since a state answer is a short
    // JSON text.
    const AnafReply reply =
        eTranspSend(twin, {.path = "/" + urlMod + "/ETRANSPORT/ws/v1/stareMesaj/" + pIndexIncarcare,
                           .answerLimit = vx::anaf::kSmallAnswerBytes,
                           .bytes = AnafRequest::Bytes::Dropped});
    // The caller gets ANAF's status and body whatever they are; only a 200 goes on to be parsed
    // and stored.
    reply.copyTo(statusCode, statusText, content);
    if (statusCode != 200)
        return;

    // The parse-failure message names the twin, so an error tells which of the two operations read
    // the answer.
    const vx::anaf::StateAnswer answer = vx::anaf::readStateAnswer(
        content, twin == ETranspTwin::Api ? QStringLiteral("(PreluareStare_eTransApi) Eroare la parsare Json")
                                          : QStringLiteral("(PreluareStare_eTrans) Eroare la parsare Json"));

    // The action's row is updated with the state read from the answer, matched by document date,
    // type, number, scv and pCand; an empty error text is stored as null.
    vx::data::Statement& st = *dmProcAnaf->updateEtranspActiuneStare;
    vx::anaf::setTextOrNull(st.paramByName("pErrStare"), answer.errStare);
    st.paramByName("pDataStare").setDateTime(answer.dataStare);
    st.paramByName("pStare").setString(answer.stare);
    // The date is stored as its midnight in UTC, so a date D is matched as D 00:00:00 UTC whatever
    // the local zone.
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
    runState(ETranspTwin::Api, urlMod, pIndexIncarcare, pDataDoc, pTipDoc, pNrDoc, pScv, pCand, statusCode, statusText,
             content);
}

void TfProcAnaf::GetStare_eTransp(const QString& urlMod, const QString& pIndexIncarcare, const QDate& pDataDoc,
                                  const QString& pTipDoc, const QString& pNrDoc, int pScv, const Timestamp& pCand,
                                  int& statusCode, QString& statusText, QString& content)
{
    runState(ETranspTwin::Direct, urlMod, pIndexIncarcare, pDataDoc, pTipDoc, pNrDoc, pScv, pCand, statusCode,
             statusText, content);
}

void TfProcAnaf::runList(ETranspTwin twin, const QString& urlMod, const QString& nrZile, const QString& cif,
                         int& statusCode, QString& statusText, QString& content)
{
    vx::BusyCursor busy;
    statusCode = 0;
    statusText.clear();
    content.clear();
    // The list query sets no answer limit or byte mode, so it takes AnafRequest's defaults
    // (kMaxAnswerBytes, bytes kept); nrZile and cif are put into the path as given.
    const AnafReply reply = eTranspSend(twin, {.path = "/" + urlMod + "/ETRANSPORT/ws/v1/lista/" + nrZile + "/" + cif});
    // Nothing is stored here; the caller turns the text into rows with ListaMesajeToDs_eTransp.
    reply.copyTo(statusCode, statusText, content);
}

void TfProcAnaf::GetListaMesaje_eTranspApi(const QString& urlMod, const QString& nrZile, const QString& cif,
                                           int& statusCode, QString& statusText, QString& content)
{
    runList(ETranspTwin::Api, urlMod, nrZile, cif, statusCode, statusText, content);
}

void TfProcAnaf::GetListaMesaje_eTransp(const QString& urlMod, const QString& nrZile, const QString& cif,
                                        int& statusCode, QString& statusText, QString& content)
{
    runList(ETranspTwin::Direct, urlMod, nrZile, cif, statusCode, statusText, content);
}

void TfProcAnaf::ListaMesajeToDs_eTransp(const QString& strListaMesaje, vx::data::MemTable& ds)
{
    vx::anaf::etransportListToTable(strListaMesaje, ds);
}
