#pragma once
// The entries of the journal of requests to ANAF and the text of the journal
// file, apart from the file itself so that the reader can be tested and
// fuzzed on its own.
//
// The file is one JSON object:
//   {"format":"jurnal-cereri-anaf","versiune":1,"intrari":[ entry, ... ]}
// Each entry names its request by the journal's own words (kActionWords).
// A file of another format, of a later version, or with an entry that lacks
// a member or holds a value of the wrong kind is not read at all: the reader
// raises and nothing of it is taken. A bare array is the earlier form of the
// journal (answers only) and is read as such.
#include <optional>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace vx::anaf {

// What a request asks of ANAF.
enum class JournalAction { ETranspUpload, ETranspDelete, ETranspConfirm, ETranspVehicle, EFactUpload, EFactReply };

// The company a request was made for, as its database server names it.
struct Company {
    QString cif;       // the fiscal code's digits; empty in entries of the earlier form
    QString database;  // the database's own name
    bool operator==(const Company&) const = default;
};

// ANAF's answer as it arrived.
struct JournalAnswer {
    int status = 0;
    QString statusText, body;
    bool operator==(const JournalAnswer&) const = default;
};

struct JournalEntry {
    QString id = {};  // unique within the journal
    Company company = {};
    JournalAction action = JournalAction::ETranspUpload;
    QString urlMod = {};  // the environment segment the request went to
    // The document (and for e-Transport the declaration) the request is about;
    // of an e-Factura reply message: tip_doc "RASP", nr_doc the upload index
    // answered, no date.
    QDate dataDoc = {};
    QString tipDoc = {}, nrDoc = {};
    int scv = 0;
    QString uit = {};  // the UIT the request was sent with
    QString xml = {};  // the document sent
    // Vehicle change: a wall-clock value in a Qt::UTC container.
    QDateTime dataModificare = {};
    QString nrVehicul = {}, nrRemorca1 = {}, nrRemorca2 = {}, observatii = {};
    QDateTime sent = {};                       // when it was written, just before the request left
    std::optional<JournalAnswer> answer = {};  // none: no complete answer (yet)
    QString failure = {};                      // why the answer did not come, when that is known
    QDateTime sentAgain = {};                  // the user sent the document again past this entry; kept as a record
    bool operator==(const JournalEntry&) const = default;
};

namespace journal {

// The word of an action in the file, and the action of a word.
QString actionWord(JournalAction action);
std::optional<JournalAction> actionOfWord(const QString& word);

// The journal's text; parse(serialize(e)) == e.
QByteArray serialize(const QList<JournalEntry>& entries);
// Raises vx::Error saying what is wrong when `bytes` are not a journal this
// program can read (an empty text included). An answer whose text is
// `heldAnswer` (one the caller holds already) shares it. The bytes are let go
// once they have been read.
QList<JournalEntry> parse(QByteArray bytes, const QString& heldAnswer = QString());

}  // namespace journal
}  // namespace vx::anaf
