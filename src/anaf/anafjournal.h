#pragma once
// The journal of requests that can make ANAF issue or change something
// (e-Transport notification or correction, deletion, confirmation, vehicle
// change; e-Factura upload). It is written ahead: a request's entry is on the
// disk before the request leaves, ANAF's answer is added to it as soon as it
// arrives, and the entry goes once the answer has been dealt with. So a UIT
// or an index that ANAF issued is never lost to a killed program or a failing
// database, and a request whose answer never came is known the next time.
//
// The journal is a file beside the settings file, readable by its owner only,
// changed under a lock that every program of the user respects. A journal that
// cannot be read is never taken as empty, written over or removed: every
// function here raises, naming the file. A missing file is an empty journal.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "anaf/anafjournalformat.h"

namespace vx {
class FileLock;
}

namespace vx::anaf {

// What ANAF's answer to a request says it did with it. Only an answer that
// was read decides: one that cannot be read (cut short, a gateway's HTML
// page, an empty body, a server error, a status ANAF does not give for a
// refusal) may come after ANAF took the request.
enum class Verdict {
    Accepted,    // ANAF took it (an upload index, a UIT)
    Refused,     // ANAF took nothing: a refusal it sends before or instead of processing
    Unreadable,  // sent, no readable answer
};
Verdict verdictOf(JournalAction action, const JournalAnswer& answer);
// The statuses ANAF answers a request with that it refused before
// processing it: a request it cannot take (400), a caller it does not let in
// (401, 403), an address that names no resource (404), the call limit (429).
bool refusedBeforeProcessing(int status);

// What is left to do about an entry.
enum class EntryState {
    Unanswered,  // the request may have reached ANAF and no readable answer is known
    ToRecord,    // ANAF accepted it (a UIT or an index); the database does not hold the answer yet
    Done,        // nothing: ANAF's answer takes nothing, or nothing of it is kept in the database
    Record,      // kept only as a record: the user sent the document again past it, and that
                 // request's answer has not been dealt with yet
};
EntryState stateOf(const JournalEntry& e);

// Whether an entry was made for a company (an entry of the earlier form names
// the database only).
bool belongsTo(const JournalEntry& e, const Company& company);
// Whether two requests are about the same thing: the same company, service
// (e-Transport or e-Factura) and declaration (for e-Factura: document).
bool sameSubject(const JournalEntry& a, const JournalEntry& b);
// Requests that could have ANAF issue a UIT or an upload index.
bool issues(JournalAction action);
// Requests to e-Factura (the others go to e-Transport).
bool isEFactura(JournalAction action);
// ANAF's upload index in an answer to an e-Factura upload; empty when there
// is none, or when the answer is not XML.
QString eFactIndex(const QString& body);

// What the journal holds about the subject of the next request.
struct Pending {
    QList<JournalEntry> toRecord;    // accepted, not yet in the database
    QList<JournalEntry> unanswered;  // may have been accepted
};
Pending pendingFor(const QList<JournalEntry>& all, const JournalEntry& next);

namespace journal {

QString filePath();

// What the file holds.
QList<JournalEntry> entries();

// Whether an entry is the record of a request that the user sent again past
// and whose resend has been dealt with (it is no longer in `all`): it ends.
bool recordEnded(const JournalEntry& e, const QList<JournalEntry>& all);

// An answer that could not be added to its entry (the journal was held by
// another program too long, or could not be written): kept in memory and
// added to the entry at the next change of the journal; until then every
// reading of the journal here sees it.
void keepAnswer(const QString& id, const JournalAnswer& answer);
// Adds the answers kept in memory to the file now, when there are any; what
// cannot be added yet stays in memory (logged).
void addKeptAnswers();

// How long a change of the journal waits for another program of the user
// that holds it (30 s unless set); that program holds it only while it reads
// and writes the file. Past it the change raises, naming the lock file.
void setLockWait(std::chrono::milliseconds wait);

// Raises, naming the file, when the journal cannot be read: what it holds
// might stand in the way of a request, and nothing may go to ANAF then.
void requireReadable();

// The journal held under its lock for a read-modify-write: read when taken,
// written (whole, flushed) by write(), let go when the object goes.
class Locked {
public:
    // An answer in the file whose text is `heldAnswer` (one the caller holds
    // already) shares it: a long answer is not held twice.
    explicit Locked(const QString& heldAnswer = QString());
    ~Locked();

    QList<JournalEntry>& entries() { return entries_; }
    JournalEntry* find(const QString& id);
    void write();

private:
    std::unique_ptr<vx::FileLock> lock_;
    QList<JournalEntry> entries_;
};

// One read-modify-write; `change` returns whether it changed anything (the
// file is written only then).
void update(const std::function<bool(QList<JournalEntry>&)>& change, const QString& heldAnswer = QString());

}  // namespace journal

// One request followed through the journal, from before it leaves until its
// answer has been dealt with. Whatever the program does not get to (it is
// killed, a step fails) stays in the journal.
class WriteAhead {
public:
    // Writes the entry (its id and time set here) and marks as sent past the
    // entries `sentPast` names, before the request leaves. Raises, naming the
    // file and the reason, when that cannot be done, and when the journal now
    // holds what would have stopped the request (another program sent one of
    // the same subject after it was cleared): nothing may be sent then.
    WriteAhead(JournalEntry entry, const QStringList& sentPast);
    ~WriteAhead();

    const QString& id() const { return entry_.id; }

    // ANAF took nothing of the request (it did not leave, or a complete
    // answer said so before the program saw it): the entry goes.
    void withdraw();
    // The request left and its complete answer did not come: the entry stays,
    // with the reason.
    void unanswered(const QString& failure);
    // The answer arrived: it is added to the entry before anything is done
    // with it. Returns false when it could not be: the answer is then kept
    // in memory (journal::keepAnswer) and the caller must show it.
    bool answered(const JournalAnswer& answer);
    // What ANAF's answer says; Unreadable before an answer.
    Verdict verdict() const;
    // The answer has been dealt with. The entry goes when the answer takes
    // nothing or has been recorded; it stays when ANAF accepted the request
    // and the database does not hold the answer, and when the answer could
    // not be read. With it go the entries the user sent this request past.
    enum class Recorded { No, Yes };
    void finish(Recorded recorded);

private:
    // The text of the answer, when it has come: the journal shares it.
    QString heldAnswer() const;

    JournalEntry entry_;
};

}  // namespace vx::anaf
