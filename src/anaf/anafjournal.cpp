#include "anaf/anafjournal.h"

#include <algorithm>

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
    throw Error(QStringLiteral("Jurnalul cererilor catre ANAF %1 %2: %3").arg(journal::filePath(), what, reason));
}

}  // namespace

bool isEFactura(JournalAction action) { return action == JournalAction::EFactUpload; }

QString eFactIndex(const QString& body)
{
    try {
        return XmlAnswer(body).root("index_incarcare");
    } catch (const Error&) {
        return {};  // not XML: no index in it
    }
}

EntryState stateOf(const JournalEntry& e)
{
    if (e.sentAgain.isValid()) return EntryState::Record;
    if (!e.answer) return EntryState::Unanswered;
    if (e.answer->status != 200) return EntryState::Done;
    if (isEFactura(e.action))
        // Only the production environment keeps an upload's outcome.
        return e.urlMod == QLatin1String("prod") && !eFactIndex(e.answer->body).isEmpty() ? EntryState::ToRecord
                                                                                          : EntryState::Done;
    return readAcceptedAnswer(e.answer->body) ? EntryState::ToRecord : EntryState::Done;
}

bool belongsTo(const JournalEntry& e, const Company& company)
{
    return e.company.database == company.database && (e.company.cif.isEmpty() || e.company.cif == company.cif);
}

bool sameSubject(const JournalEntry& entry, const JournalEntry& next)
{
    return belongsTo(entry, next.company) && isEFactura(entry.action) == isEFactura(next.action) &&
           entry.dataDoc == next.dataDoc && entry.tipDoc == next.tipDoc && entry.nrDoc == next.nrDoc &&
           (isEFactura(entry.action) || entry.scv == next.scv);
}

bool issues(JournalAction action)
{
    return action == JournalAction::ETranspUpload || action == JournalAction::EFactUpload;
}

Pending pendingFor(const QList<JournalEntry>& all, const JournalEntry& next)
{
    Pending p;
    for (const JournalEntry& e : all) {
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
    return settings.dir().filePath(settings.completeBaseName() + ".jurnal-anaf.json");
}

QList<JournalEntry> entries()
{
    std::optional<QByteArray> bytes;
    try {
        bytes = readPrivateFile(filePath());
    } catch (const Error& e) {
        raise(QStringLiteral("nu poate fi citit"), e.message());
    }
    if (!bytes) return {};
    try {
        return parse(*bytes);
    } catch (const Error& e) {
        raise(QStringLiteral("nu poate fi citit"),
              e.message() + QStringLiteral(". Fisierul a ramas cum era; nu se trimite nimic la ANAF pana cand nu "
                                           "este refacut"));
    }
}

void requireReadable() { entries(); }

Locked::Locked()
{
    try {
        lock_ = std::make_unique<FileLock>(filePath() + QStringLiteral(".lock"));
    } catch (const Error& e) {
        raise(QStringLiteral("nu poate fi blocat"), e.message());
    }
    entries_ = journal::entries();
}

Locked::~Locked() = default;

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

void update(const std::function<bool(QList<JournalEntry>&)>& change)
{
    Locked held;
    if (change(held.entries())) held.write();
}

}  // namespace journal

WriteAhead::WriteAhead(JournalEntry entry, const QStringList& sentPast)
{
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.sent = QDateTime::currentDateTimeUtc();
    try {
        journal::Locked held;
        // The request was cleared before its XML was built; another program
        // of the user may have sent one of the same subject since.
        const Pending p = pendingFor(held.entries(), entry);
        const bool unansweredMeanwhile = std::any_of(p.unanswered.begin(), p.unanswered.end(),
                                                     [&](const JournalEntry& e) { return !sentPast.contains(e.id); });
        if ((issues(entry.action) && !p.toRecord.isEmpty()) || unansweredMeanwhile)
            throw Error(QStringLiteral("Intre timp, un alt program a trimis la ANAF o cerere pentru %1")
                            .arg(isEFactura(entry.action) ? QStringLiteral("acelasi document")
                                                          : QStringLiteral("aceeasi declaratie")));
        for (const QString& id : sentPast)
            if (JournalEntry* e = held.find(id)) e->sentAgain = entry.sent;
        held.entries() << entry;
        held.write();
    } catch (const Error& e) {
        throw Error(e.message() + QStringLiteral(". Cererea nu a fost trimisa la ANAF."));
    }
    id_ = entry.id;
}

WriteAhead::~WriteAhead() = default;

void WriteAhead::remove()
{
    // Under the lock taken with the answer, or under a new one.
    std::unique_ptr<journal::Locked> held = std::move(held_);
    if (!held) held = std::make_unique<journal::Locked>();
    if (held->entries().removeIf([&](const JournalEntry& e) { return e.id == id_; }) > 0) held->write();
}

void WriteAhead::withdraw()
{
    try {
        remove();
    } catch (const Error& e) {
        qCWarning(lcAnaf, "the journal keeps entry %s of a request ANAF took nothing of: %s", qPrintable(id_),
                  qPrintable(e.message()));
    }
}

void WriteAhead::unanswered(const QString& failure)
{
    try {
        journal::Locked held;
        if (JournalEntry* e = held.find(id_)) {
            e->failure = failure;
            held.write();
        }
    } catch (const Error& e) {
        qCWarning(lcAnaf, "the journal entry %s of a request without answer lost its reason (%s): %s", qPrintable(id_),
                  qPrintable(failure), qPrintable(e.message()));
    }
}

void WriteAhead::answered(const JournalAnswer& answer)
{
    try {
        held_ = std::make_unique<journal::Locked>();
        JournalEntry* e = held_->find(id_);
        if (!e) throw Error(QStringLiteral("intrarea %1 nu mai este in jurnal").arg(id_));
        e->answer = answer;
        held_->write();
    } catch (const Error& e) {
        // The answer goes on in memory: every later failure shows it.
        qCWarning(lcAnaf, "ANAF's answer to journal entry %s is not in the journal (%s): %s", qPrintable(id_),
                  qPrintable(e.message()), qPrintable(answer.body));
        held_.reset();
    }
}

void WriteAhead::finish(Outcome outcome)
{
    if (outcome == Outcome::Dealt) {
        try {
            remove();
        } catch (const Error& e) {
            qCWarning(lcAnaf, "the journal keeps entry %s, whose answer was dealt with: %s", qPrintable(id_),
                      qPrintable(e.message()));
        }
    }
    held_.reset();
}

}  // namespace vx::anaf
