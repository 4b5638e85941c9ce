/*
 * Keeps a write-ahead journal of ANAF requests in a private JSON file beside the settings file.
 * Free functions classify entries from their stored answers: verdictOf reads the answer, stateOf
 * turns that into what is left to do, and pendingFor gathers the open entries of one subject.
 * journal::Locked takes the file lock, reads the file and writes it back whole. WriteAhead follows
 * one request: it appends the entry before sending, stores the answer as soon as it comes and
 * removes the entry once it is dealt with. Answers that could not be written wait in a
 * process-wide map keyed by entry id, are merged into every read, and are written by the next
 * Locked.
 */
#include "anaf/anafjournal.h"

#include <algorithm>
#include <map>

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include "anaf/anafanswer.h"
#include "anaf/anaflog.h"
#include "anaf/efactanswer.h"
#include "platform/core/error.h"
#include "platform/core/privatefile.h"
#include "platform/core/settings.h"

namespace vx::anaf {
namespace {

// "Jurnalul cererilor catre ANAF <file> <what>: <reason>"
[[noreturn]] void raise(const QString& what, const QString& reason)
{
    // Every read, lock and write failure of the journal passes through here, so each message names
    // the file, what failed and why.
    throw Error(QStringLiteral("Jurnalul cererilor catre ANAF %1 %2: %3").arg(journal::filePath(), what, reason));
}

}  // namespace

bool isEFactura(JournalAction action)
{
    return action == JournalAction::EFactUpload || action == JournalAction::EFactReply;
}

QString eFactIndex(const QString& body)
{
    // Any Error from XmlAnswer counts as not XML, so the caller gets the same empty text for an
    // unreadable body as for an answer without an index.
    try {
        return XmlAnswer(body).root("index_incarcare");
    } catch (const Error&) {
        return {};  // not XML: no index in it
    }
}

bool refusedBeforeProcessing(int status)
{
    return status == 400 || status == 401 || status == 403 || status == 404 || status == 429;
}

Verdict verdictOf(JournalAction action, const JournalAnswer& answer)
{
    // A status other than 200 decides alone: 429 gives Refused, while 500 or 502 gives Unreadable,
    // since a server error may come after ANAF took the request.
    if (answer.status != 200) return refusedBeforeProcessing(answer.status) ? Verdict::Refused : Verdict::Unreadable;
    if (isEFactura(action)) {
        try {
            const XmlAnswer a(answer.body);
            // The index is checked first, so an XML answer holding both an index and error
            // messages counts as accepted.
            if (!a.root("index_incarcare").isEmpty()) return Verdict::Accepted;
            if (a.root("ExecutionStatus") == QLatin1String("1") || !a.errors("errorMessage").isEmpty())
                return Verdict::Refused;
        } catch (const Error&) {
            // not XML: nothing read
        }
        return Verdict::Unreadable;
    }
    // readAcceptedAnswer runs first, so a JSON answer whose "ExecutionStatus" reads "0" is
    // accepted even when it also carries "Errors". Otherwise status "1" or any "Errors" member
    // refuses, and status "2" without "Errors" stays Unreadable. The empty parse message is never
    // shown, since the Error is caught below.
    if (readAcceptedAnswer(answer.body)) return Verdict::Accepted;
    try {
        const AnswerObject a = AnswerObject::parse(answer.body, QString(), JsonBuild::TopLevel);
        if (a.text(QStringLiteral("ExecutionStatus")) == QLatin1String("1") || a.has(QStringLiteral("Errors")))
            return Verdict::Refused;
    } catch (const Error&) {
        // not a JSON object: nothing read
    }
    return Verdict::Unreadable;
}

EntryState stateOf(const JournalEntry& e)
{
    // A sent-past entry is a Record whatever its answer, even an accepted one. An unreadable
    // answer leaves the entry Unanswered, because ANAF may have taken the request.
    if (e.sentAgain.isValid()) return EntryState::Record;
    if (!e.answer) return EntryState::Unanswered;
    switch (verdictOf(e.action, *e.answer)) {
        case Verdict::Unreadable:
            return EntryState::Unanswered;
        case Verdict::Refused:
            return EntryState::Done;
        case Verdict::Accepted:
            break;
    }
    // Only the production environment keeps an upload's outcome; of a reply
    // message nothing is kept.
    if (e.action == JournalAction::EFactReply) return EntryState::Done;
    if (isEFactura(e.action) && e.urlMod != QLatin1String("prod")) return EntryState::Done;
    // An accepted e-Transport request, or an accepted e-Factura upload in "prod", waits for the
    // database.
    return EntryState::ToRecord;
}

bool belongsTo(const JournalEntry& e, const Company& company)
{
    // An entry with an empty cif matches every company of the same database.
    return e.company.database == company.database && (e.company.cif.isEmpty() || e.company.cif == company.cif);
}

bool sameSubject(const JournalEntry& entry, const JournalEntry& next)
{
    // The company test uses only the company of `next`, so with an empty cif on one side the
    // result depends on the order of the arguments; e-Factura entries ignore scv.
    return belongsTo(entry, next.company) && isEFactura(entry.action) == isEFactura(next.action) &&
           entry.dataDoc == next.dataDoc && entry.tipDoc == next.tipDoc && entry.nrDoc == next.nrDoc &&
           (isEFactura(entry.action) || entry.scv == next.scv);
}

bool issues(JournalAction action)
{
    return action == JournalAction::ETranspUpload || action == JournalAction::EFactUpload ||
           action == JournalAction::EFactReply;
}

Pending pendingFor(const QList<JournalEntry>& all, const JournalEntry& next)
{
    Pending p;
    for (const JournalEntry& e : all) {
        // Entries of the subject that are Done or Record are left out; only the open ones go into
        // p.
        if (!sameSubject(e, next)) continue;
        switch (stateOf(e)) {
            case EntryState::ToRecord:
                p.toRecord << e;
                break;
            case EntryState::Unanswered:
                p.unanswered << e;
                break;
            case EntryState::Done:
            case EntryState::Record:
                break;
        }
    }
    return p;
}

namespace journal {

QString filePath()
{
    const QFileInfo settings(vx::Settings::filePath());
    // completeBaseName drops only the last suffix: settings "vx.app.ini" give
    // "vx.app.jurnal-anaf.json" in the same directory.
    return settings.dir().filePath(settings.completeBaseName() + ".jurnal-anaf.json");
}

namespace {

// Answers that could not be added to their entries, by entry id.
std::map<QString, JournalAnswer>& keptAnswers()
{
    // One map for the whole process, outliving every Locked and WriteAhead, so an answer kept for
    // one request is seen by later reads of the journal.
    static std::map<QString, JournalAnswer> kept;
    return kept;
}

// What becomes of an answer kept in memory whose entry is no longer in the journal.
enum class IfEntryGone { Keep, LetGo };

// Adds the answers kept in memory to their entries; returns the ids of those added.
QStringList addKeptAnswers(QList<JournalEntry>& entries, IfEntryGone ifGone)
{
    QStringList added;
    for (auto it = keptAnswers().begin(); it != keptAnswers().end();) {
        // An entry that already has an answer keeps it, yet its id still counts as added and the
        // caller erases its kept copy. Only LetGo drops the kept answer of an entry that is gone;
        // Keep leaves it for a later chance.
        auto e = std::find_if(entries.begin(), entries.end(), [&](const JournalEntry& x) { return x.id == it->first; });
        if (e != entries.end()) {
            if (!e->answer) e->answer = it->second;
            added << it->first;
        } else if (ifGone == IfEntryGone::LetGo) {
            qCWarning(lcAnaf, "ANAF's answer kept for journal entry %s is let go: the entry is no longer there (%s)",
                      qPrintable(it->first), qPrintable(it->second.body));
            it = keptAnswers().erase(it);
            continue;
        }
        ++it;
    }
    return added;
}

QList<JournalEntry> readFile(const QString& heldAnswer = QString())
{
    std::optional<QByteArray> bytes;
    try {
        bytes = readPrivateFile(journal::filePath());
    } catch (const Error& e) {
        raise(QStringLiteral("nu poate fi citit"), e.message());
    }
    // No bytes means no file, read as an empty journal. A file that fails to parse raises instead,
    // so it is never taken as empty.
    if (!bytes) return {};
    try {
        return journal::parse(std::move(*bytes), heldAnswer);
    } catch (const Error& e) {
        raise(QStringLiteral("nu poate fi citit"),
              e.message() + QStringLiteral(". Fisierul a ramas cum era; nu se trimite nimic la ANAF pana cand nu "
                                           "este refacut"));
    }
}

// Whether `e` was sent again past by `resend`.
bool sentPastBy(const JournalEntry& e, const JournalEntry& resend)
{
    // A record is linked to the request that replaced it by time: its sentAgain equals that
    // request's sent time, and both have the same subject.
    return e.sentAgain.isValid() && e.sentAgain == resend.sent && sameSubject(e, resend);
}

}  // namespace

QList<JournalEntry> entries()
{
    QList<JournalEntry> all = readFile();
    // Keep, since this read holds no lock and writes nothing: the kept answers are only shown
    // here, never dropped or saved.
    if (!keptAnswers().empty()) addKeptAnswers(all, IfEntryGone::Keep);
    return all;
}

bool recordEnded(const JournalEntry& e, const QList<JournalEntry>& all)
{
    // An entry never sent past is no ended record. One sent past ends once no entry in `all` is
    // the resend sent at its sentAgain time.
    return e.sentAgain.isValid() &&
           std::none_of(all.begin(), all.end(), [&](const JournalEntry& resend) { return sentPastBy(e, resend); });
}

namespace {
// Read by each Locked made afterwards; setLockWait changes it for the whole process.
std::chrono::milliseconds lockWait = std::chrono::seconds(30);
}

void setLockWait(std::chrono::milliseconds wait) { lockWait = wait; }

void keepAnswer(const QString& id, const JournalAnswer& answer) { keptAnswers()[id] = answer; }

void addKeptAnswers()
{
    if (keptAnswers().empty()) return;
    try {
        // Constructing Locked merges and writes the kept answers; a lock, read or write failure
        // leaves them in memory.
        Locked held;  // adds them
    } catch (const Error& e) {
        qCWarning(lcAnaf, "%zu answers of ANAF stay in memory only: %s", keptAnswers().size(), qPrintable(e.message()));
    }
}

// The entries are read and dropped; only the Error that readFile may raise matters.
void requireReadable() { readFile(); }

Locked::Locked(const QString& heldAnswer)
{
    try {
        // The lock is taken before the file is read, so a program that holds the same lock cannot
        // change the file between this read and write(). It is let go when lock_ is destroyed.
        lock_ = std::make_unique<FileLock>(filePath() + QStringLiteral(".lock"), lockWait);
    } catch (const Error& e) {
        raise(QStringLiteral("nu poate fi blocat"), e.message());
    }
    entries_ = readFile(heldAnswer);
    // The first chance to add the answers that could not be added before.
    if (keptAnswers().empty()) return;
    // LetGo here, because the file was just read under the lock: an entry missing from it is gone.
    // The kept answers are erased only after write() returns; if it raises, they stay in memory.
    const QStringList added = addKeptAnswers(entries_, IfEntryGone::LetGo);
    if (added.isEmpty()) return;
    write();
    for (const QString& id : added) keptAnswers().erase(id);
}

Locked::~Locked() = default;

// Linear search; the pointer stays valid only until entries_ changes.
JournalEntry* Locked::find(const QString& id)
{
    for (JournalEntry& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

void Locked::write()
{
    try {
        writePrivateFile(filePath(), serialize(entries_));
    } catch (const Error& e) {
        raise(QStringLiteral("nu poate fi scris"), e.message());
    }
}

void update(const std::function<bool(QList<JournalEntry>&)>& change, const QString& heldAnswer)
{
    // The lock is let go when `held` goes, after the write.
    Locked held(heldAnswer);
    if (change(held.entries())) held.write();
}

}  // namespace journal

WriteAhead::WriteAhead(JournalEntry entry, const QStringList& sentPast)
{
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.sent = QDateTime::currentDateTimeUtc();
    try {
        // The check and the append happen under one lock, so no other program can add an entry of
        // the same subject in between. The new entry is not in the list yet, so it cannot count
        // against itself.
        journal::Locked held;
        // The request was cleared before its XML was built; another program
        // of the user may have sent one of the same subject since.
        const Pending p = pendingFor(held.entries(), entry);
        // The unanswered entries named in sentPast were known when the request was cleared. Any
        // other stops it: with sentPast {A} and A and B unanswered, B does. For an issuing action,
        // any entry still to record stops it too.
        const bool unansweredMeanwhile = std::any_of(p.unanswered.begin(), p.unanswered.end(),
                                                     [&](const JournalEntry& e) { return !sentPast.contains(e.id); });
        if ((issues(entry.action) && !p.toRecord.isEmpty()) || unansweredMeanwhile)
            throw Error(QStringLiteral("Intre timp, un alt program a trimis la ANAF o cerere pentru %1")
                            .arg(isEFactura(entry.action) ? QStringLiteral("acelasi document")
                                                          : QStringLiteral("aceeasi declaratie")));
        // This request's sent time becomes each named entry's sentAgain, which sentPastBy and
        // recordEnded later match on.
        for (const QString& id : sentPast)
            if (JournalEntry* e = held.find(id)) e->sentAgain = entry.sent;
        held.entries() << entry;
        held.write();
    } catch (const Error& e) {
        // Every failure, the journal's own read, lock and write errors included, gets this note;
        // entry_ is set only once the entry is on disk.
        throw Error(e.message() + QStringLiteral(". Cererea nu a fost trimisa la ANAF."));
    }
    entry_ = std::move(entry);
}

WriteAhead::~WriteAhead() = default;

QString WriteAhead::heldAnswer() const { return entry_.answer ? entry_.answer->body : QString(); }

Verdict WriteAhead::verdict() const
{
    return entry_.answer ? verdictOf(entry_.action, *entry_.answer) : Verdict::Unreadable;
}

void WriteAhead::withdraw()
{
    try {
        // Undoes the constructor: the entries this one was sent past lose their mark, matched by
        // its sent time, and its own entry goes. The change always writes, and a failure is only
        // logged.
        journal::update([&](QList<JournalEntry>& all) {
            // The requests it was to be sent past are again without answer.
            for (JournalEntry& e : all)
                if (journal::sentPastBy(e, entry_)) e.sentAgain = QDateTime();
            all.removeIf([&](const JournalEntry& e) { return e.id == entry_.id; });
            return true;
        });
    } catch (const Error& e) {
        qCWarning(lcAnaf, "the journal keeps entry %s of a request ANAF took nothing of: %s", qPrintable(entry_.id),
                  qPrintable(e.message()));
    }
}

void WriteAhead::unanswered(const QString& failure)
{
    try {
        // Writes only when the entry is still there.
        journal::update([&](QList<JournalEntry>& all) {
            for (JournalEntry& e : all)
                if (e.id == entry_.id) {
                    e.failure = failure;
                    return true;
                }
            return false;
        });
    } catch (const Error& e) {
        qCWarning(lcAnaf, "the journal entry %s of a request without answer lost its reason (%s): %s",
                  qPrintable(entry_.id), qPrintable(failure), qPrintable(e.message()));
    }
}

bool WriteAhead::answered(const JournalAnswer& answer)
{
    // Set before the journal is touched, so verdict() and finish() see the answer even when
    // storing it fails.
    entry_.answer = answer;
    try {
        journal::Locked held(heldAnswer());
        JournalEntry* e = held.find(entry_.id);
        // An entry that is gone is treated like a failed write: the answer is kept in memory.
        if (!e) throw Error(QStringLiteral("intrarea %1 nu mai este in jurnal").arg(entry_.id));
        e->answer = answer;
        held.write();
        return true;
    } catch (const Error& e) {
        // The answer goes on in memory, is added at the next chance, and the
        // caller shows it.
        qCWarning(lcAnaf, "ANAF's answer to journal entry %s is not in the journal yet (%s): %s", qPrintable(entry_.id),
                  qPrintable(e.message()), qPrintable(answer.body));
        journal::keepAnswer(entry_.id, answer);
        return false;
    }
}

void WriteAhead::finish(Recorded recorded)
{
    const EntryState state = stateOf(entry_);
    // Returns without touching the journal while the entry is Unanswered or Record, or ToRecord
    // and not yet recorded.
    if (state != EntryState::Done && !(state == EntryState::ToRecord && recorded == Recorded::Yes)) return;
    try {
        journal::update(
            [&](QList<JournalEntry>& all) {
                // Removes this entry and the entries it was sent past; the file is written only
                // when something was removed.
                return all.removeIf([&](const JournalEntry& e) {
                    return e.id == entry_.id || journal::sentPastBy(e, entry_);
                }) > 0;
            },
            heldAnswer());
        // Reached only when the update succeeded; the answer has been dealt with, so its kept copy
        // goes too.
        journal::keptAnswers().erase(entry_.id);
    } catch (const Error& e) {
        qCWarning(lcAnaf, "the journal keeps entry %s, whose answer was dealt with: %s", qPrintable(entry_.id),
                  qPrintable(e.message()));
    }
}

}  // namespace vx::anaf
