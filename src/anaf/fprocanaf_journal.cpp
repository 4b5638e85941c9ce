// The journal of requests to ANAF as the operations use it: the company the
// entries belong to, what stands in the way of the next request, and the
// recording of the answers the database did not take at the time.
#include <algorithm>

#include <QSet>

#include "anaf/anafanswer.h"
#include "anaf/anafjournal.h"
#include "anaf/anaflog.h"
#include "anaf/dmprocanaf.h"
#include "anaf/fprocanaf_request.h"
#include "app/dmcon.h"
#include "platform/core/error.h"

using vx::Error;
using namespace vx::anaf;

namespace {

// How the messages name a request.
QString requestName(JournalAction action)
{
    static const std::pair<JournalAction, const char*> names[] = {
        {JournalAction::ETranspUpload, "notificarea/corectia"},
        {JournalAction::ETranspDelete, "stergerea notificarii"},
        {JournalAction::ETranspConfirm, "confirmarea"},
        {JournalAction::ETranspVehicle, "modificarea vehiculului"},
        {JournalAction::EFactUpload, "incarcarea facturii"},
        {JournalAction::EFactReply, "mesajul de raspuns"},
    };
    for (const auto& [a, name] : names)
        if (a == action) return QLatin1String(name);
    return {};
}

QString subjectOf(const JournalEntry& e)
{
    if (e.action == JournalAction::EFactReply) return QStringLiteral("index_incarcare %1").arg(e.nrDoc);
    if (isEFactura(e.action))
        return QStringLiteral("documentul %1 %2 din %3").arg(e.tipDoc, e.nrDoc, e.dataDoc.toString("dd.MM.yyyy"));
    return QStringLiteral("nrDoc=%1, scv. %2").arg(e.nrDoc).arg(e.scv);
}

QString sentAt(const JournalEntry& e)
{
    return e.sent.isValid() ? e.sent.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                            : QStringLiteral("?");
}

// What ANAF issued with its accepted answer to an entry: "UIT <uit>" or
// "index_incarcare <index>".
QString issuedBy(const JournalEntry& e)
{
    if (isEFactura(e.action)) return "index_incarcare " + eFactIndex(e.answer->body);
    const std::optional<ActionAnswer> a = readAcceptedAnswer(e.answer->body);
    const QString uit = a->uit.value_or(e.uit);
    return uit.isEmpty() ? "index_incarcare " + a->indexIncarcare : "UIT " + uit;
}

// ANAF accepted an earlier upload of the subject and the database does not
// hold the answer yet: sending again would have ANAF issue a second UIT or index.
QString acceptedNotRecorded(const JournalEntry& e)
{
    if (isEFactura(e.action))
        return QStringLiteral(
                   "ANAF a primit deja %1 (%2), dar raspunsul nu este inca inregistrat in "
                   "anaf_e_fact. Nu retrimiteti factura; raspunsul se inregistreaza la urmatoarea "
                   "incarcare sau la urmatoarea pornire.")
            .arg(subjectOf(e), issuedBy(e));
    return QStringLiteral(
               "ANAF a acceptat deja o actiune a acestei declaratii (%1), dar raspunsul nu este inca "
               "inregistrat in jurnalul de actiuni. Nu retrimiteti declaratia; raspunsul se "
               "inregistreaza la urmatoarea actiune sau la urmatoarea pornire.")
        .arg(issuedBy(e));
}

// Why a request got no readable answer, as the question says it:
// " (<reason>)", or nothing when that is not known.
QString failureOf(const JournalEntry& e)
{
    if (!e.failure.isEmpty()) return " (" + e.failure.section('\n', 0, 0) + ")";
    if (e.answer)
        return QStringLiteral(" (raspuns HTTP %1 %2 care nu poate fi citit)")
            .arg(e.answer->status)
            .arg(e.answer->statusText);
    return {};
}

// "<request> pentru <subject>, trimisa la ANAF la <time>"
QString requestOf(const JournalEntry& e)
{
    return QStringLiteral("%1 pentru %2, trimisa la ANAF la %3").arg(requestName(e.action), subjectOf(e), sentAt(e));
}

// The request of the subject that got no complete answer, as the question and
// the refusal describe it: "<Request> pentru <subject>, trimisa la <time>,".
QString unansweredRequest(const JournalEntry& e)
{
    QString s = requestOf(e) + ",";
    s[0] = s[0].toUpper();
    return s;
}

// ANAF's answer to an earlier request of the subject was recorded just now,
// after the caller read the declaration or the invoice: what the caller acts
// on (its UIT, its index) may be older than that answer.
QString justRecorded(const JournalEntry& e)
{
    return QStringLiteral(
               "Raspunsul ANAF (%1) la %2, tocmai a fost inregistrat in %3. Cititi din nou %4 si verificati-o "
               "inainte de a relua actiunea. Nu s-a trimis nimic la ANAF.")
        .arg(issuedBy(e), requestOf(e),
             isEFactura(e.action) ? QStringLiteral("anaf_e_fact") : QStringLiteral("jurnalul de actiuni"),
             isEFactura(e.action) ? QStringLiteral("factura") : QStringLiteral("declaratia"));
}

}  // namespace

Company TfProcAnaf::companyHere()
{
    // What the server says it is, however it was reached.
    const vx::data::Result r = dmCon->conQuv->exec(
        "select current_database(),\n"
        "       coalesce((select regexp_replace(cod_cci, '[^0-9]', '', 'g') from eu limit 1), '')",
        {}, vx::data::Access::Read);
    return {.cif = QString::fromUtf8(r.rawAt(0, 1)), .database = QString::fromUtf8(r.rawAt(0, 0))};
}

void TfProcAnaf::recordJournal()
{
    if (!dmProcAnaf || !dmCon) return;
    // An answer that could not be added to the journal earlier is added first.
    journal::addKeptAnswers();
    const QList<JournalEntry> all = journal::entries();
    // An empty journal asks the database nothing.
    if (!all.isEmpty()) recordJournal(companyHere(), all);
}

QList<JournalEntry> TfProcAnaf::recordJournal(const Company& here, const QList<JournalEntry>& read)
{
    // What is left to do about an entry of this company that has been dealt
    // with at ANAF; none for another company's entry or one still open.
    auto settled = [&](const JournalEntry& e) -> std::optional<EntryState> {
        if (!belongsTo(e, here)) return std::nullopt;
        const EntryState state = stateOf(e);
        if (state == EntryState::ToRecord || state == EntryState::Done) return state;
        return std::nullopt;
    };
    const bool recordsEnded =
        std::any_of(read.begin(), read.end(), [&](const JournalEntry& e) { return journal::recordEnded(e, read); });
    if (!recordsEnded &&
        std::none_of(read.begin(), read.end(), [&](const JournalEntry& e) { return settled(e).has_value(); }))
        return {};
    // The database is asked with the journal let go: another program of the
    // user waits for the journal only while it is read and written. An answer
    // that two programs record at once is written once (the log's row is
    // written only when the log does not hold its upload index yet).
    QList<JournalEntry> recorded;
    QSet<QString> gone;
    for (const JournalEntry& e : read) {
        const std::optional<EntryState> state = settled(e);
        if (!state) continue;
        if (*state == EntryState::ToRecord) {
            try {
                if (isEFactura(e.action))
                    recordEFactEntry(e);
                else
                    recordETranspEntry(e);
                recorded << e;
            } catch (const std::exception& x) {
                qCWarning(lcAnaf, "ANAF's answer to %s of %s stays in the journal, not recorded: %s",
                          qPrintable(journal::actionWord(e.action)), qPrintable(subjectOf(e)),
                          qPrintable(vx::exceptionMessage(x)));
                continue;
            }
        }
        gone << e.id;
    }
    journal::update([&](QList<JournalEntry>& entries) {
        const qsizetype removed = entries.removeIf([&](const JournalEntry& e) { return gone.contains(e.id); });
        // With them go the requests the user sent them past.
        const QList<JournalEntry> left = entries;
        return removed + entries.removeIf([&](const JournalEntry& e) { return journal::recordEnded(e, left); }) > 0;
    });
    return recorded;
}

QStringList TfProcAnaf::clearToSend(const JournalEntry& next)
{
    // Answers that the database refused earlier are recorded first.
    for (const JournalEntry& e : recordJournal(next.company, journal::entries()))
        if (sameSubject(e, next)) throw Error(justRecorded(e));
    const Pending p = pendingFor(journal::entries(), next);
    if (issues(next.action) && !p.toRecord.isEmpty()) throw Error(acceptedNotRecorded(p.toRecord.front()));
    if (p.unanswered.isEmpty()) return {};
    const JournalEntry& last =
        *std::max_element(p.unanswered.begin(), p.unanswered.end(),
                          [](const JournalEntry& a, const JournalEntry& b) { return a.sent < b.sent; });
    const Messages messages = isEFactura(next.action) ? Messages::EFactura : Messages::ETransport;
    const QString where = messagesPlace(messages);
    const QString risk = !issues(next.action)             ? QString()
                         : messages == Messages::EFactura ? QStringLiteral(" ANAF poate primi factura de doua ori.")
                                                          : QStringLiteral(" ANAF poate emite un al doilea UIT.");
    const QString question = QStringLiteral(
                                 "%1 nu a primit raspuns complet%2: este posibil ca ANAF sa o fi acceptat deja.\n"
                                 "Verificati %3 inainte de a trimite din nou.%4\n\n"
                                 "Ati verificat si trimiteti totusi %5?")
                                 .arg(unansweredRequest(last), failureOf(last), where, risk, requestName(next.action));
    if (!askUser(question))
        throw Error(QStringLiteral("Nu s-a trimis nimic la ANAF. %1 nu a primit raspuns complet: este posibil ca "
                                   "ANAF sa o fi acceptat deja. Verificati %2.")
                        .arg(unansweredRequest(last), where));
    QStringList ids;
    for (const JournalEntry& e : p.unanswered) ids << e.id;
    return ids;
}

TfProcAnaf::AnafReply TfProcAnaf::submit(const AnafRequest& request)
{
    JournalEntry entry = request.entry;
    if (entry.company.database.isEmpty())
        throw Error(
            QStringLiteral("Cererea catre ANAF %1 nu are intrare in jurnal: nu a fost trimisa").arg(request.path));
    entry.xml = QString::fromUtf8(request.body);
    const QStringList sentPast = request.sentPast ? *request.sentPast : clearToSend(entry);
    // On the disk before the request leaves; nothing leaves without it.
    const auto journal = std::make_shared<vx::anaf::WriteAhead>(entry, sentPast);
    AnafReply reply;
    try {
        reply = transmit(request);
    } catch (const vx::net::TransportError& e) {
        if (e.delivery() == vx::net::TransportError::Delivery::SentWithoutAnswer)
            journal->unanswered(e.message());
        else
            journal->withdraw();
        throw;
    } catch (...) {
        journal->withdraw();
        throw;
    }
    reply.journal = journal;
    const JournalAnswer answer{.status = reply.statusCode, .statusText = reply.statusText, .body = reply.content};
    if (!journal->answered(answer)) tellUser(notInJournal(request, answer));
    // A status ANAF does not refuse with may come after ANAF took the
    // request: the entry stays, and the next request of the subject asks.
    if (reply.statusCode != 200 && journal->verdict() == Verdict::Unreadable)
        throw Error(reply.statusLine + "\n" + unreadableAnswer(reply, request.messages));
    return reply;
}

QString TfProcAnaf::unreadableAnswer(const AnafReply& reply, Messages messages)
{
    return "Raspuns ANAF: " + reply.content +
           QStringLiteral(
               "\nCererea a fost trimisa, dar raspunsul ANAF (%1) nu poate fi citit: este posibil ca ANAF "
               "sa o fi acceptat. Verificati %2 inainte de a trimite din nou.")
               .arg(reply.statusLine, vx::anaf::messagesPlace(messages));
}

QString TfProcAnaf::notInJournal(const AnafRequest& request, const JournalAnswer& answer)
{
    QString issued;
    if (request.messages == Messages::EFactura) {
        if (const QString index = eFactIndex(answer.body); !index.isEmpty()) issued = "index_incarcare " + index;
    } else if (const std::optional<ActionAnswer> a = readAcceptedAnswer(answer.body)) {
        issued = a->uit ? "UIT " + *a->uit : "index_incarcare " + a->indexIncarcare;
    }
    return QStringLiteral(
               "Raspunsul ANAF%1 nu a putut fi adaugat in jurnalul cererilor catre ANAF %2. Notati-l: programul il "
               "adauga in jurnal la urmatoarea ocazie, dar il pierde daca este inchis inainte.\n"
               "Raspuns ANAF (%3 %4): %5")
        .arg(issued.isEmpty() ? QString() : " (" + issued + ")", journal::filePath())
        .arg(answer.status)
        .arg(answer.statusText, answer.body);
}

void TfProcAnaf::tellUser(const QString& text)
{
    if (tell)
        tell(text);
    else
        qCWarning(lcAnaf, "no window to show: %s", qPrintable(text));
}

bool TfProcAnaf::askUser(const QString& text)
{
    if (ask) return ask(text);
    qCWarning(lcAnaf, "no window to ask, answered No: %s", qPrintable(text));
    return false;
}
