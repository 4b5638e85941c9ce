// The journal of requests to ANAF on its own, without network or database:
// its text, what it decides about an entry, and its file (absent, damaged,
// private, written ahead).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "anaf/anafjournal.h"
#include "anaf_fixture.h"
#include "platform/core/error.h"
#include "platform/core/settings.h"
#include "printers.h"

namespace vx::anaf::test {
namespace {

// The company that every helper entry belongs to; a case about another company copies an entry and
// changes only its cif or its database.
const Company kFirma{.cif = "12345678", .database = "quv1"};
// An eTransport answer with ExecutionStatus 0 and a UIT: stateOf takes it as accepted only with
// status 200, and the same body under 500 or 299 stays Unanswered.
const QString kAccepted =
    R"({"dateResponse":"202410281530","ExecutionStatus":0,"index_incarcare":"5009000001","UIT":"9X0Y1Z2A3B4C5D6E"})";
// A refusal with ExecutionStatus 1 and an Errors list: under status 200 the entry is Done, and an
// entry like it written by another program does not stop a request.
const QString kRefused =
    R"({"dateResponse":"202410281530","ExecutionStatus":1,"Errors":[{"errorMessage":"E: date incorecte"}]})";
// e-Factura answers are XML attributes on a header element rather than JSON, so an invoice
// answered with "{}" cannot be read and stays Unanswered.
const QString kEFactAccepted = R"(<header dateResponse="202410281531" ExecutionStatus="0" index_incarcare="3001"/>)";
const QString kEFactRefused =
    R"(<header dateResponse="202410281532" ExecutionStatus="1"><Errors errorMessage="CIF invalid"/></header>)";

// The id joins nrDoc and scv with no separator, so upload() has the id "u-BC-50011", which a later
// case names literally; the sent time carries milliseconds so the round trip must keep them.
JournalEntry upload(const QString& nrDoc = "BC-5001", int scv = 1)
{
    return {.id = "u-" + nrDoc + QString::number(scv),
            .company = kFirma,
            .action = JournalAction::ETranspUpload,
            .urlMod = "prod",
            .dataDoc = QDate(2024, 10, 26),
            .tipDoc = "B_Casa",
            .nrDoc = nrDoc,
            .scv = scv,
            .xml = "<eTransport/>",
            .sent = QDateTime(QDate(2024, 10, 28), QTime(13, 30, 1, 250), Qt::UTC)};
}

// Takes the entry by value and returns the copy with its answer set; statusText is "OK" for 200
// and "Unauthorized" for any other status, while the state cases differ only in status and body.
JournalEntry answered(JournalEntry e, int status, const QString& body)
{
    e.answer = JournalAnswer{.status = status, .statusText = status == 200 ? "OK" : "Unauthorized", .body = body};
    return e;
}

// Starts from upload("FCI-2001", 0) and replaces its id, action, type and mode, so invoice() has
// the id "f-prod" and invoice("test") has "f-test", with the same company and sent time as the
// uploads.
JournalEntry invoice(const QString& urlMod = "prod")
{
    JournalEntry e = upload("FCI-2001", 0);
    e.id = "f-" + urlMod;
    e.action = JournalAction::EFactUpload;
    e.tipDoc = "FactCI";
    e.urlMod = urlMod;
    return e;
}

// A reply message to the invoice uploaded with index 3001: no document date.
JournalEntry reply()
{
    // Built on invoice(), so it keeps the production mode and the company; the document date
    // becomes an invalid QDate, which must still serialize and parse back equal.
    JournalEntry e = invoice();
    e.id = "r-3001";
    e.action = JournalAction::EFactReply;
    e.dataDoc = QDate();
    e.tipDoc = "RASP";
    e.nrDoc = "3001";
    return e;
}

}  // namespace

// ---------------------------------------------------------------------------
// The text of the journal

TEST(JournalText, EveryEntryReadsBackAsItWasWritten)
{
    // A vehicle change fills the members that no upload uses, so their serialization is covered
    // too.
    JournalEntry vehicle = upload("AVC-1003");
    vehicle.action = JournalAction::ETranspVehicle;
    vehicle.uit = "5A7C9E1H3J5L7N74";
    vehicle.dataModificare = QDateTime(QDate(2024, 10, 28), QTime(14, 5, 30), Qt::UTC);
    vehicle.nrVehicul = "CJ22NOU";
    vehicle.nrRemorca1 = "CJ92REM";
    // Quotes, a newline and Romanian diacritics check both the escaping and the UTF-8 round trip.
    vehicle.observatii = "pana la Turda, \"dupa\" avarie\nsi ş ț";
    JournalEntry lost = upload("BC-5002");
    lost.failure = "Empty reply from server";
    // A copy of lost, failure text included, differing only in its id and its sentAgain time.
    JournalEntry past = lost;
    past.id = "trecut";
    past.sentAgain = QDateTime(QDate(2024, 10, 29), QTime(8, 0), Qt::UTC);
    // Covers each action and each stage of an entry: written ahead, answered, failed, sent past;
    // the equality below compares every member, answer and times included.
    const QList<JournalEntry> all = {upload(), answered(upload("BC-5003"), 200, kAccepted), vehicle, lost,
                                     past,     answered(invoice(), 200, kEFactAccepted),    reply()};
    const QByteArray text = journal::serialize(all);
    EXPECT_EQ(journal::parse(text), all);
    // The journal's own words name the actions, not the program's identifiers.
    for (const char* word :
         {"etransport-incarcare", "etransport-modificare-vehicul", "efactura-incarcare", "efactura-raspuns"})
        EXPECT_TRUE(text.contains(word)) << word;
}

// A long answer is written into the text straight from the entry, and read
// back, when the caller holds it already, by comparing it with the text:
// whatever characters it holds, it reads back as it came, and the caller's
// text is shared only when it is the same.
TEST(JournalText, ALongAnswerOfAnyCharactersReadsBackAsItCame)
{
    // The body only looks like JSON; it is a string, and the loop makes it longer than 40000
    // characters. Each round adds escaped quotes and backslashes, control characters 0x01 and
    // 0x1f, tab, newline, carriage return, backspace, form feed and 0x7f, each of which JSON
    // writes in its own way.
    QString body = R"({"ExecutionStatus":0,"Errors":[)";
    while (body.size() < 40000)
        body += QString::fromUtf8("{\"errorMessage\":\"ş \\\"citat\\\" \\\\ \\n\"},") + QChar(0x01) + QChar(0x1f) +
                u'\t' + u'\n' + u'\r' + u'\b' + u'\f' + QChar(0x7f);
    // A surrogate pair across the place where the writer cuts its pieces.
    body.insert(16383, QString::fromUtf8("😀"));
    body += "]}";
    const JournalEntry entry = answered(upload("BC-5004"), 200, body);
    // The long body appears twice, in an eTransport entry and in an invoice, so both must come
    // back shared with the caller's text; kAccepted in the first entry is not that text.
    const QList<JournalEntry> all = {answered(upload(), 200, kAccepted), entry, answered(invoice(), 200, body)};
    const QByteArray text = journal::serialize(all);
    // The text is JSON as the general reader reads it.
    const nlohmann::json tree = nlohmann::json::parse(text.toStdString());
    // The layout is fixed by this path: a top object with an "intrari" array, and each entry's
    // answer under "raspuns" with its text in "continut".
    EXPECT_EQ(tree["intrari"][1]["raspuns"]["continut"].get<std::string>(), body.toStdString());
    EXPECT_EQ(journal::parse(text), all);
    // Given a held text, parse returns each body that equals it as that very QString, which
    // isSharedWith proves, rather than as a fresh copy.
    const QList<JournalEntry> shared = journal::parse(text, entry.answer->body);
    EXPECT_EQ(shared, all);
    EXPECT_TRUE(shared[1].answer->body.isSharedWith(entry.answer->body));
    EXPECT_TRUE(shared[2].answer->body.isSharedWith(entry.answer->body));
    // Held, but another text: each answer reads as the file says.
    for (QString other : {body.left(body.size() - 1), body + u' ', QString(body).replace(20000, 1, u'x')}) {
        const QList<JournalEntry> read = journal::parse(text, other);
        EXPECT_EQ(read, all);
        EXPECT_FALSE(read[1].answer->body.isSharedWith(other));
    }
}

// Every damaged text must make parse throw; errorOf gives the message, and each case checks one
// word of it (the messages are in Romanian).
TEST(JournalText, WhatIsNotAJournalThisProgramReadsIsRefusedWhole)
{
    const QByteArray good = journal::serialize({answered(upload(), 200, kAccepted)});
    // Asserts that the text to be replaced is present, so a change in the serializer's spacing
    // fails here rather than leaving the text unchanged and letting it parse.
    auto edited = [&](const char* from, const char* to) {
        QByteArray t = good;
        EXPECT_TRUE(t.contains(from)) << from;
        return t.replace(from, to);
    };
    const struct {
        const char* name;
        QByteArray text;
        const char* says;
    } cases[] = {
        {"empty", "", "gol"},
        {"cut short by three bytes", good.left(good.size() - 3), "JSON"},
        {"not JSON", "jurnal", "JSON"},
        {"another format", R"({"format":"alt","versiune":1,"intrari":[]})", "nu este un jurnal"},
        {"a later version", edited(R"("versiune": 1)", R"("versiune": 2)"), "versiunea"},
        {"an unknown action", edited("etransport-incarcare", "upload"), "actiunea \"upload\""},
        {"a number as text", edited(R"("scv": 1)", R"("scv": "1")"), "\"scv\""},
        {"a missing member", edited(R"("xml": "<eTransport/>",)", ""), "lipseste \"xml\""},
        {"a status as text", edited(R"("status": 200)", R"("status": "200")"), "\"status\""},
        {"no date", edited(R"("data_doc": "2024-10-26")", R"("data_doc": "26.10.2024")"), "\"data_doc\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message is checked only for the word of its case, so wording elsewhere may change.
        const QString err = errorOf([&] { journal::parse(c.text); });
        EXPECT_TRUE(err.contains(QLatin1String(c.says))) << err.toStdString();
    }
}

TEST(JournalText, TheEarlierFormIsReadAsAcceptedAnswers)
{
    // The earlier form is a bare array with no format or version: the action is named "upload",
    // scv is text (which the current form refuses), and the answer is a plain string.
    const QByteArray earlier =
        R"([{"id":"a1","baza_date":"localhost:5432/quv1","action":"upload","data_doc":"2024-10-26",)"
        R"("tip_doc":"B_Casa","nr_doc":"BC-5001","scv":"1","uit":"","xml":"<x/>","data_modificare":"",)"
        R"("nr_vehicul":"","nr_remorca_1":"","nr_remorca_2":"","observatii":"","raspuns":"{}"}])";
    const QList<JournalEntry> read = journal::parse(earlier);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].action, JournalAction::ETranspUpload);
    // The database name is what follows the last slash of "localhost:5432/quv1", and the earlier
    // form carries no fiscal code.
    EXPECT_EQ(read[0].company, (Company{.cif = "", .database = "quv1"}));
    // An earlier answer string is read as status 200 with an empty status text.
    EXPECT_EQ(read[0].answer, (JournalAnswer{.status = 200, .statusText = "", .body = "{}"}));
    // It named the company by the server as typed: the database's name is
    // what is left of it, and it belongs to that database whatever its code.
    EXPECT_TRUE(belongsTo(read[0], kFirma));
    // The same fiscal code in another database does not match, because the database is compared
    // even when the cif is empty.
    EXPECT_FALSE(belongsTo(read[0], Company{.cif = "12345678", .database = "quv2"}));
}

// ---------------------------------------------------------------------------
// What the journal decides

TEST(JournalDecisions, WhatIsLeftToDoAboutAnEntry)
{
    // A set sentAgain is what makes the entry a Record; this entry has no answer.
    JournalEntry past = upload();
    past.sentAgain = QDateTime::currentDateTimeUtc();
    const struct {
        const char* name;
        JournalEntry entry;
        EntryState state;
    } cases[] = {
        {"written ahead, no answer", upload(), EntryState::Unanswered},
        {"accepted", answered(upload(), 200, kAccepted), EntryState::ToRecord},
        {"refused", answered(upload(), 200, kRefused), EntryState::Done},
        {"refused, Errors only", answered(upload(), 200, R"({"Errors":[{"errorMessage":"x"}]})"), EntryState::Done},
        // An answer that cannot be read may come after ANAF took the request.
        {"an HTML page", answered(upload(), 200, "<html>gateway</html>"), EntryState::Unanswered},
        {"cut short", answered(upload(), 200, kAccepted.chopped(20)), EntryState::Unanswered},
        {"empty", answered(upload(), 200, ""), EntryState::Unanswered},
        {"JSON saying neither", answered(upload(), 200, "{}"), EntryState::Unanswered},
        {"server error with a UIT", answered(upload(), 500, kAccepted), EntryState::Unanswered},
        {"unavailable", answered(upload(), 503, ""), EntryState::Unanswered},
        {"request time-out", answered(upload(), 408, ""), EntryState::Unanswered},
        {"unknown status", answered(upload(), 299, kAccepted), EntryState::Unanswered},
        {"not authorized", answered(upload(), 401, kAccepted), EntryState::Done},
        {"no such resource", answered(upload(), 404, ""), EntryState::Done},
        {"sent again past it", past, EntryState::Record},
        {"invoice accepted", answered(invoice(), 200, kEFactAccepted), EntryState::ToRecord},
        {"invoice refused", answered(invoice(), 200, kEFactRefused), EntryState::Done},
        {"invoice outside production", answered(invoice("test"), 200, kEFactAccepted), EntryState::Done},
        {"invoice answer not XML", answered(invoice(), 200, "{}"), EntryState::Unanswered},
        {"invoice answer cut short", answered(invoice(), 200, kEFactAccepted.chopped(20)), EntryState::Unanswered},
        {"invoice refused before processing", answered(invoice(), 400, "{}"), EntryState::Done},
        {"invoice, call limit", answered(invoice(), 429, ""), EntryState::Done},
        {"invoice, server error", answered(invoice(), 500, kEFactAccepted), EntryState::Unanswered},
        {"reply accepted: nothing to keep", answered(reply(), 200, kEFactAccepted), EntryState::Done},
        {"reply, answer cut short", answered(reply(), 200, kEFactAccepted.chopped(20)), EntryState::Unanswered},
    };
    // stateOf depends on the entry alone, so each case is checked on its own.
    for (const auto& c : cases) EXPECT_EQ(stateOf(c.entry), c.state) << c.name;
}

TEST(JournalDecisions, OnlyTheSameDeclarationOfTheSameCompanyStandsInTheWay)
{
    JournalEntry otherCompany = upload();
    otherCompany.company.cif = "87654321";
    JournalEntry otherDatabase = upload();
    otherDatabase.company.database = "quv2";
    JournalEntry earlierForm = upload();
    earlierForm.company.cif.clear();
    JournalEntry deletion = upload();
    deletion.action = JournalAction::ETranspDelete;
    JournalEntry invoiceOfTheSameNumber = invoice();
    invoiceOfTheSameNumber.nrDoc = "BC-5001";
    invoiceOfTheSameNumber.tipDoc = "B_Casa";
    const struct {
        const char* name;
        JournalEntry entry;
        bool inTheWay;
    } cases[] = {
        {"the same declaration", upload(), true},
        {"another action of it", deletion, true},
        {"an entry of the earlier form", earlierForm, true},
        {"another declaration of the document", upload("BC-5001", 2), false},
        {"another document", upload("BC-5002"), false},
        {"another fiscal code", otherCompany, false},
        {"another database", otherDatabase, false},
        {"an invoice of the same key", invoiceOfTheSameNumber, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal holds the entry twice, unanswered and answered with kAccepted, so an entry
        // that stands in the way yields one in each list and any other yields none.
        const Pending p = pendingFor({c.entry, answered(c.entry, 200, kAccepted)}, upload());
        EXPECT_EQ(p.unanswered.size(), c.inTheWay ? 1 : 0);
        // The accepted copy counts as one to record whenever the entry is in the way; the invoice
        // case is never in the way, so it expects zero in both lists.
        EXPECT_EQ(p.toRecord.size(), c.inTheWay && c.entry.action != JournalAction::EFactUpload ? 1 : 0);
    }
    // Only an upload can have ANAF issue a UIT or an index.
    EXPECT_TRUE(issues(JournalAction::ETranspUpload));
    EXPECT_TRUE(issues(JournalAction::EFactUpload));
    // A confirmation cannot issue anything, so the expectations above show only the two uploads
    // issuing.
    EXPECT_FALSE(issues(JournalAction::ETranspConfirm));
}

// ---------------------------------------------------------------------------
// The file

class JournalFile : public testing::Test {
protected:
    // Each test gets a fresh temporary folder: VORBALIX_CONFIG points the settings there, and
    // after Settings::reload the journal path follows them, so the reload must come before
    // filePath.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = dir.filePath("vorbalix.ini");
        qputenv("VORBALIX_CONFIG", QFile::encodeName(settings));
        vx::Settings::reload();
        path = journal::filePath();
    }

    // Returns only the permission bits; a file that stat cannot reach reads as 0, so a missing
    // file fails the comparison instead of crashing.
    static mode_t mode(const QString& file)
    {
        struct stat st = {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    // Writes raw bytes and bypasses the journal's own writer, for damaged text or for entries
    // another program would have written.
    void put(const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // The folder and everything written in it go when the fixture is destroyed.
    QTemporaryDir dir;
    QString settings, path;
};

TEST_F(JournalFile, LivesBesideTheSettingsAndAMissingOneIsEmpty)
{
    // The journal takes the settings file's base name with ".jurnal-anaf.json", in the same
    // folder.
    EXPECT_EQ(path, dir.filePath("vorbalix.jurnal-anaf.json"));
    EXPECT_TRUE(journal::entries().isEmpty());
    // Reading a missing journal returns no entries and does not create the file.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(JournalFile, ADamagedJournalIsNeverTakenAsEmptyWrittenOverOrRemoved)
{
    // Cutting three bytes leaves text that is not JSON, like a write that was stopped partway.
    const QByteArray good = journal::serialize({answered(upload(), 200, kAccepted)});
    put(good.left(good.size() - 3));
    const QByteArray damaged = bytes();
    // Reading, writing ahead and updating must each fail and name the file; none of them may treat
    // the damage as an empty journal.
    const QString read = errorOf([] { journal::entries(); });
    EXPECT_TRUE(read.contains(path)) << read.toStdString();
    const QString ahead = errorOf([] { WriteAhead w(upload("BC-5009"), {}); });
    EXPECT_TRUE(ahead.contains(path)) << ahead.toStdString();
    EXPECT_TRUE(ahead.contains("nu a fost trimisa")) << ahead.toStdString();
    EXPECT_NE(
        errorOf([] {
            // The callback removes every entry and returns true, which tells update that the list
            // changed; had the file been read, this would empty it.
            journal::update([](QList<JournalEntry>& all) { return all.removeIf([](auto&) { return true; }) > 0; });
        }),
        "<no error>");
    // The file must be byte for byte what it was before the three attempts.
    EXPECT_EQ(bytes(), damaged);
}

TEST_F(JournalFile, IsReadableByItsOwnerOnly)
{
    {
        // The entry outlives this WriteAhead: the read below still finds one entry after its scope
        // ends.
        WriteAhead w(upload(), {});
    }
    EXPECT_EQ(mode(path), 0600u);
    // The lock file beside the journal, with the ".lock" suffix, is private too.
    EXPECT_EQ(mode(path + ".lock"), 0600u);
    // A journal that others could read is made private when it is read.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // Reading the journal, not writing it, resets the mode from 0644 to 0600.
    EXPECT_EQ(journal::entries().size(), 1);
    EXPECT_EQ(mode(path), 0600u);
}

TEST_F(JournalFile, AnEntryIsOnTheDiskBeforeTheRequestLeavesAndGoesOnceDealtWith)
{
    // The constructor writes the entry before it returns, so it is on disk before anything could
    // be sent.
    WriteAhead first(upload(), {});
    QList<JournalEntry> on = journal::entries();
    ASSERT_EQ(on.size(), 1);
    EXPECT_EQ(on[0].id, first.id());
    EXPECT_TRUE(on[0].sent.isValid());
    EXPECT_FALSE(on[0].answer.has_value());

    // The answer is there before anything is done with it.
    first.answered({.status = 200, .statusText = "OK", .body = kAccepted});
    EXPECT_EQ(journal::entries()[0].answer->body, kAccepted);
    // Finishing with Recorded::No and an accepted answer leaves the entry in place, waiting to be
    // recorded.
    first.finish(WriteAhead::Recorded::No);
    EXPECT_EQ(stateOf(journal::entries()[0]), EntryState::ToRecord);

    // One that got no answer keeps why; one that did not leave goes.
    WriteAhead lost(upload("BC-5002"), {});
    // unanswered keeps the transport's text in failure, and the entry stays.
    lost.unanswered("Empty reply from server");
    WriteAhead refused(upload("BC-5003"), {});
    // withdraw removes the entry of a request that never left, which is why only two entries
    // remain.
    refused.withdraw();
    on = journal::entries();
    ASSERT_EQ(on.size(), 2);
    EXPECT_EQ(on[1].failure, "Empty reply from server");

    // Sending past an unanswered request keeps it, as a record, until the
    // answer to the request sent past it has been dealt with.
    WriteAhead again(upload("BC-5002"), {lost.id()});
    on = journal::entries();
    ASSERT_EQ(on.size(), 3);
    EXPECT_EQ(stateOf(on[1]), EntryState::Record);
    again.answered({.status = 200, .statusText = "OK", .body = kRefused});
    // A refused answer leaves nothing to do, so both the resend and the record it replaced go;
    // only first stays.
    again.finish(WriteAhead::Recorded::No);
    on = journal::entries();
    ASSERT_EQ(on.size(), 1);
    EXPECT_EQ(on[0].id, first.id());
}

// The user sends past a request without answer and the resend does not leave:
// the request is again one without answer. Once the resend's accepted
// answer is recorded, neither stays.
TEST_F(JournalFile, ARecordOfARequestSentAgainEndsWithTheResend)
{
    WriteAhead lost(upload(), {});
    // lost is the only entry, so index 0 below is always lost.
    lost.unanswered("Empty reply from server");
    {
        WriteAhead notSent(upload(), {lost.id()});
        EXPECT_EQ(stateOf(journal::entries()[0]), EntryState::Record);
        // Withdrawing the resend also clears the mark on lost, which becomes Unanswered again.
        notSent.withdraw();
    }
    ASSERT_EQ(journal::entries().size(), 1);
    EXPECT_EQ(stateOf(journal::entries()[0]), EntryState::Unanswered);

    WriteAhead again(upload(), {lost.id()});
    again.answered({.status = 200, .statusText = "OK", .body = kAccepted});
    again.finish(WriteAhead::Recorded::No);
    // With Recorded::No the accepted resend and the record it replaced both stay.
    EXPECT_EQ(journal::entries().size(), 2);
    // finish may be called again on the same object; with Recorded::Yes both entries go.
    again.finish(WriteAhead::Recorded::Yes);
    EXPECT_TRUE(journal::entries().isEmpty());
}

// Another program may send a request of the same declaration between the
// check before a request and the writing of its entry: the entry is not
// written and nothing is sent.
TEST_F(JournalFile, AnEntryOfTheSameSubjectWrittenMeanwhileStopsTheRequest)
{
    JournalEntry deletion = upload();
    deletion.action = JournalAction::ETranspDelete;
    JournalEntry otherDeclaration = upload("BC-5001", 2);
    const struct {
        const char* name;
        // A stop requires an upload unanswered or accepted but not recorded, for the same
        // declaration and company. An accepted upload does not stop a deletion, and a request that
        // names the entry in sentPast is not stopped by it.
        JournalEntry meanwhile;  // what the other program wrote
        JournalEntry next;
        QStringList sentPast;
        bool stops;
    } cases[] = {
        {"sent, no answer yet", upload(), upload(), {}, true},
        {"accepted, not recorded", answered(upload(), 200, kAccepted), upload(), {}, true},
        {"no answer, before a deletion", upload(), deletion, {}, true},
        {"accepted, before a deletion", answered(upload(), 200, kAccepted), deletion, {}, false},
        {"refused", answered(upload(), 200, kRefused), upload(), {}, false},
        {"the one the user sent past", upload(), upload(), {"u-BC-50011"}, false},
        {"another declaration", otherDeclaration, upload(), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a journal holding only the entry the other program wrote.
        QFile::remove(path);
        put(journal::serialize({c.meanwhile}));
        const QByteArray before = bytes();
        // The WriteAhead is destroyed inside the lambda; when it is not stopped, its entry stays,
        // which makes the two entries checked below.
        const QString err = errorOf([&] { WriteAhead w(c.next, c.sentPast); });
        if (c.stops) {
            EXPECT_TRUE(err.contains("alt program")) << err.toStdString();
            EXPECT_TRUE(err.endsWith("Cererea nu a fost trimisa la ANAF.")) << err.toStdString();
            // A stopped request must leave the file byte for byte as the other program left it.
            EXPECT_TRUE(bytes() == before) << "the journal was written";
        } else {
            EXPECT_EQ(err, "<no error>");
            EXPECT_EQ(journal::entries().size(), 2);
        }
    }
}

TEST_F(JournalFile, NothingIsSentWhenTheEntryCannotBeWritten)
{
    // A file stands where the folder should be (permissions would not stop root).
    QFile blocker(dir.filePath("blocat"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path inside a regular file fails with "Not a directory" whatever the user's rights; the
    // next test's SetUp points the settings back to its own folder.
    qputenv("VORBALIX_CONFIG", QFile::encodeName(dir.filePath("blocat/vorbalix.ini")));
    const QString err = errorOf([] { WriteAhead w(upload(), {}); });
    // The error names the journal path the writer tried, the system's reason, and that the request
    // was not sent.
    EXPECT_TRUE(err.contains(dir.filePath("blocat/vorbalix.jurnal-anaf.json"))) << err.toStdString();
    EXPECT_TRUE(err.contains("Not a directory")) << err.toStdString();
    EXPECT_TRUE(err.contains("Cererea nu a fost trimisa")) << err.toStdString();
}

}  // namespace vx::anaf::test
