// PDF rendering and the message lists.
#include <QFile>

#include "efact_fixture.h"
#include "platform/data/dataset.h"

namespace vx::anaf::test {
namespace {

// Fixture that calls either PDF conversion with the same XML. The out parameter starts as "vechi",
// and pdf returns what the call wrote into it.
class EFactPdf : public EFactTest {
protected:
    QString pdf(bool api, const QString& index, const QString& kind)
    {
        QString file = "vechi";
        // Picks the member to call: the API variant or the public one, each taking the XML, the
        // index, the kind and the file.
        std::invoke(api ? &TfProcAnaf::Transformare_xml_eFact_pdfApi : &TfProcAnaf::Transformare_xml_eFact_pdf,
                    *proc_, "<Invoice/>", index, kind, file);
        return file;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // An unreadable file yields "<missing>", so a missing PDF shows up in the comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(EFactPdf, SavesThePdfUnderTheIndex)
{
    // 17 bytes including a NUL and 0xff. Passing the length keeps the bytes after the NUL, which
    // the C-string constructor would drop.
    const std::string bytes("%PDF-1.4\x00\xff binar", 17);
    // Expected paths: the API variant posts to transformare/<kind>, the public one appends /DA.
    // Invoice becomes FACT1 and CreditNote becomes FCN, while "invoice" in lower case leaves the
    // segment empty.
    struct Case {
        bool api;
        const char* kind;
        std::string path;
    } cases[] = {
        {true, "Invoice", "/prod/FCTEL/rest/transformare/FACT1"},
        {false, "Invoice", "/prod/FCTEL/rest/transformare/FACT1/DA"},
        {true, "CreditNote", "/prod/FCTEL/rest/transformare/FCN"},
        {false, "invoice", "/prod/FCTEL/rest/transformare//DA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        answer("*", 200, bytes, "application/pdf");
        const QString file = pdf(c.api, "123", c.kind);
        // The file is tmp/pdf/<index>.pdf with native separators, whichever variant ran.
        EXPECT_EQ(file, QDir::toNativeSeparators(tmp.filePath("pdf/123.pdf")));
        EXPECT_EQ(read(file).toStdString(), bytes);
        const auto r = received().back();
        // The API variant goes to the api listener with Authorization, the public one to the
        // public listener without it.
        EXPECT_EQ(r.listener, c.api ? "api" : "public");
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.query, "");
        EXPECT_EQ(r.body, "<Invoice/>");
        EXPECT_EQ(r.hasHeader("Authorization"), c.api);
    }
    // A second conversion replaces the file.
    answer("*", 200, "%PDF-2", "application/pdf");
    // The second conversion for the same index overwrites the earlier file.
    EXPECT_EQ(read(pdf(true, "123", "Invoice")), "%PDF-2");
}

TEST_F(EFactPdf, RefusedConversionsWriteNoFile)
{
    // A JSON answer with status 200 is also a refusal, and its content goes into the message. A
    // 400 gets the status message, whose two spaces before 400 are part of the expected text.
    struct Case {
        bool api;
        int status;
        const char* type;
        QString error;
    } cases[] = {
        {true, 200, "application/json",
         R"((Transformare_xml_eFact_pdfApi) EROARE - content={"eroare":"xml invalid"})"},
        {false, 200, "application/json", R"((Transformare_xml_eFact_pdf) EROARE - content={"eroare":"xml invalid"})"},
        {false, 400, "application/json",
         R"((Transformare_xml_eFact_pdf) EROARE - XML-ul nu s-a putut transforma in PDF. StatusCode =  400, )"
         R"(content = {"eroare":"xml invalid"})"},
    };
    for (const Case& c : cases) {
        answer("*", c.status, R"({"eroare":"xml invalid"})", c.type);
        QString file = "vechi";
        EXPECT_EQ(errorOf([&] { file = pdf(c.api, "9", "Invoice"); }), c.error);
        // No PDF file is written for any refusal.
        EXPECT_FALSE(QFile::exists(tmp.filePath("pdf/9.pdf")));
    }
    // An index that would lead out of the folder is refused before sending.
    sandbox().clearReceived();
    // "../x" is refused with a message about the file name, and nothing is sent.
    EXPECT_NE(errorOf([&] { pdf(false, "../x", "Invoice"); }).indexOf("nume de fisier"), -1);
    EXPECT_TRUE(received().empty());
}

class EFactList : public EFactTest {};

TEST_F(EFactList, RequestsAndAnswers)
{
    int code = -1;
    QString text = "x", content = "x";
    answer("*", 200, R"({"mesaje":[]})");
    // Days and CIF go into the query in this order, to the cert listener, with no User-Agent
    // header.
    proc_->GetListaMesaje("prod", "60", kCif, code, text, content);
    auto r = received().back();
    EXPECT_EQ(r.listener, "cert");
    EXPECT_EQ(r.path, "/prod/FCTEL/rest/listaMesajeFactura");
    EXPECT_EQ(r.query, "zile=60&cif=12345678");
    EXPECT_FALSE(r.hasHeader("User-Agent"));
    EXPECT_EQ(code, 200);
    EXPECT_EQ(content, R"({"mesaje":[]})");

    // Local times are sent as Unix milliseconds, and the 750 ms of the end time are dropped:
    // 08:15:30.750 UTC gives 1705392930000.
    const QDateTime start(QDate(2024, 1, 15), QTime(0, 0), Qt::LocalTime);
    const QDateTime end(QDate(2024, 1, 16), QTime(10, 15, 30, 750), Qt::LocalTime);
    // Both 400 and 429 return their status but leave text and content empty.
    for (int status : {400, 429}) {
        answer("*", status, R"({"eroare":"x"})");
        proc_->GetListaMesajeCuPagApi("prod", start, end, kCif, "2", code, text, content);
        EXPECT_EQ(code, status);
        EXPECT_EQ(text, "");
        EXPECT_EQ(content, "");
    }
    r = received().back();
    EXPECT_EQ(r.listener, "api");
    EXPECT_EQ(r.path, "/prod/FCTEL/rest/listaMesajePaginatieFactura");
    // 2024-01-14 22:00 UTC and 2024-01-16 08:15:30 UTC
    EXPECT_EQ(r.query, "startTime=1705269600000&endTime=1705392930000&cif=12345678&pagina=2");
    EXPECT_EQ(r.header("Accept"), "application/json");

    answer("*", 200, "[]");
    // The page text "abc" is passed into the query unchanged, with no check that it is a number.
    proc_->GetListaMesajeCuPag("test", start, end, kCif, "abc", code, text, content);
    EXPECT_EQ(received().back().query, "startTime=1705269600000&endTime=1705392930000&cif=12345678&pagina=abc");
}

TEST_F(EFactList, PagedListsFailBeforeSending)
{
    const QDateTime start(QDate(2024, 3, 30), QTime(10, 0), Qt::LocalTime);
    const QDateTime missing(QDate(2024, 3, 31), QTime(3, 30), Qt::LocalTime);  // the clock jumps over it
    // Both paged lists refuse the missing hour before sending. code stays -1, and text and content
    // are emptied.
    for (auto list : {&TfProcAnaf::GetListaMesajeCuPag, &TfProcAnaf::GetListaMesajeCuPagApi}) {
        int code = -1;
        QString text = "x", content = "x";
        EXPECT_EQ(errorOf([&] { (proc_.get()->*list)("prod", start, missing, kCif, "1", code, text, content); }),
                  "Ora locala 31.03.2024 03:30:00 nu exista (trecerea la ora de vara)");
        EXPECT_EQ(code, -1);
        EXPECT_EQ(text, "");
        EXPECT_EQ(content, "");
    }
    // An operator without a client of "eFact" is told so first.
    con_->glUser = "ANA";
    int code = -1;
    QString text, content;
    EXPECT_EQ(errorOf([&] { proc_->GetListaMesajeCuPagApi("prod", start, missing, kCif, "1", code, text, content); }),
              "Userul \"ANA\", nu are drepturi de acces la serviciul = \"eFact\" (tabela oauth2_client_serviciu_em)");
    EXPECT_TRUE(received().empty());
}

TEST(UnixMillis, LocalTimesOfBucharest)
{
    // Helper that turns a local date and time into the milliseconds text.
    auto at = [](int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
        return TfProcAnaf::unixMillisText(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime));
    };
    // Milliseconds are dropped, so 10:15:30.750 and 10:15:30 give the same text.
    EXPECT_EQ(at(2024, 3, 1, 10, 15, 30, 750), at(2024, 3, 1, 10, 15, 30));
    // One day apart is exactly 86400000 ms.
    EXPECT_EQ(at(2024, 3, 2, 10, 0).toLongLong() - at(2024, 3, 1, 10, 0).toLongLong(), 86400000);
    // Local midnight of 1970-01-01 is two hours before the epoch, matching UTC+2.
    EXPECT_EQ(at(1970, 1, 1, 0, 0), "-7200000");
    // 27 October 2024: 03:30 happens twice and is taken as winter time (01:30 UTC).
    EXPECT_EQ(at(2024, 10, 27, 3, 30), "1729992600000");
    // 31 March 2024: 03:30 does not exist.
    EXPECT_THROW(at(2024, 3, 31, 3, 30), vx::Error);
}

class ListToDs : public EFactTest {
protected:
    void SetUp() override
    {
        EFactTest::SetUp();
        // All six fields are strings of 200, wide enough for every value in these lists.
        for (const char* f : {"data_creare", "cif", "id_solicitare", "detalii", "tip", "id"})
            table.addField(f, vx::data::FieldType::String, {.size = 200});
    }
    vx::data::MemTable table;
};

TEST_F(ListToDs, ChoosesByKindAndAppends)
{
    const QString list = R"({"mesaje":[
        {"data_creare":"202410281000","cif":"111","id_solicitare":"5001","detalii":"d1","tip":"FACTURA PRIMITA","id":"31"},
        {"data_creare":"202410281001","cif":"222","id_solicitare":"5002","detalii":"d2","tip":"FACTURA TRIMISA","id":"32"},
        {"data_creare":"202410281002","cif":"333","id_solicitare":"5003","detalii":"d3","tip":"FACTURA PRIMITA","id":"33"},
        {"data_creare":"202410281003","cif":"444","id_solicitare":"5004","detalii":"d4","tip":"ERORI FACTURA","id":34},
        {"data_creare":"202410281004","cif":"555","id_solicitare":"5005","detalii":"d5","tip":"MESAJ","id":"35"}],
        "Errors":[],"serial":"x","cui":"12345678","titlu":"Lista Mesaje"})";
    struct Case {
        const char* kind;
        int rows;
    } cases[] = {{"Furn", 2}, {"Client", 3}, {"Toate", 5}, {"toate", 0}};
    for (const Case& c : cases) {
        // close empties the table, so each case counts only its own rows.
        table.close();
        proc_->ListaMesajeToDs(list, c.kind, table);
        EXPECT_EQ(table.recordCount(), c.rows) << c.kind;
    }
    // Without close, two calls append: 5 + 5 gives 10 rows.
    proc_->ListaMesajeToDs(list, "Toate", table);
    proc_->ListaMesajeToDs(list, "Toate", table);
    ASSERT_EQ(table.recordCount(), 10);
    // Record 3, counted from 0, is the fourth message, whose id is the JSON number 34, stored as
    // the text "34".
    table.moveTo(3);
    EXPECT_EQ(table.fieldByName("id").asString(), "34");  // a number as written
    EXPECT_EQ(table.fieldByName("tip").asString(), "ERORI FACTURA");
    EXPECT_EQ(table.fieldByName("data_creare").asString(), "202410281003");
}

TEST_F(ListToDs, AValueWiderThanTheTableIsRefusedNeverCut)
{
    vx::data::MemTable narrow;
    for (const char* f : {"data_creare", "cif", "id_solicitare", "detalii", "tip", "id"})
        narrow.addField(f, vx::data::FieldType::String, {.size = 12});
    const QString list = R"({"mesaje":[
        {"data_creare":"202410281000","cif":"111","id_solicitare":"5001","detalii":"d1","tip":"MESAJ","id":"3001234567"},
        {"data_creare":"202410281001","cif":"222","id_solicitare":"5002","detalii":"d2","tip":"MESAJ","id":3001234567890}]})";
    // The second message's id has 13 characters against a field of 12, so it is refused, with
    // messages counted from 1.
    EXPECT_EQ(errorOf([&] { proc_->ListaMesajeToDs(list, "Toate", narrow); }),
              "Mesajul ANAF nr. 2: Textul \"3001234567890\" are 13 caractere, mai multe decat cele 12 ale campului "
              "\"id\".");
    // The message before it stays, as after any error while appending; none is cut.
    ASSERT_EQ(narrow.recordCount(), 1);
    narrow.first();
    EXPECT_EQ(narrow.fieldByName("id").asString(), "3001234567");
    // The refused row leaves the table out of edit mode, with only the first row kept.
    EXPECT_FALSE(narrow.isEditing());
}

// A number field keeps a value only when it keeps it exactly: an 18-digit id
// is refused, naming the field, as a text too long is; what a double holds
// (a decimal fraction, 15 digits) is taken.
TEST_F(ListToDs, ANumberTheFieldCannotHoldExactlyIsRefusedNeverRounded)
{
    // Both Float and Numeric fields follow the same rule.
    for (const vx::data::FieldType type : {vx::data::FieldType::Float, vx::data::FieldType::Numeric}) {
        SCOPED_TRACE(int(type));
        vx::data::MemTable numbers;
        for (const char* f : {"data_creare", "cif", "id_solicitare", "detalii", "tip"})
            numbers.addField(f, vx::data::FieldType::String, {.size = 40});
        numbers.addField("id", type);
        struct Case {
            const char* id;  // as ANAF writes it
            QString error;   // "" taken
        } cases[] = {
            {"\"123456789012345\"", ""},
            {"0.1", ""},
            {"\"-2.50\"", ""},
            {"3001234567", ""},
            {"\"123456789012345678\"",
             "Mesajul ANAF nr. 1: Valoarea \"123456789012345678\" nu poate fi pastrata exact "
             "in campul \"id\"."},
            {"123456789012345678",
             "Mesajul ANAF nr. 1: Valoarea \"123456789012345678\" nu poate fi pastrata exact in "
             "campul \"id\"."},
            {"\"0.12345678901234567\"",
             "Mesajul ANAF nr. 1: Valoarea \"0.12345678901234567\" nu poate fi pastrata "
             "exact in campul \"id\"."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            numbers.close();
            // The id is inserted as written, so it can be a JSON string or a JSON number.
            const QString list =
                QString(R"({"mesaje":[{"data_creare":"202410281000","cif":"111","id_solicitare":"5001",)"
                        R"("detalii":"d1","tip":"MESAJ","id":%1}]})")
                    .arg(c.id);
            EXPECT_EQ(errorOf([&] { proc_->ListaMesajeToDs(list, "Toate", numbers); }),
                      c.error.isEmpty() ? QString("<no error>") : c.error);
            // A refused value appends no row, and the table is not left editing.
            EXPECT_EQ(numbers.recordCount(), c.error.isEmpty() ? 1 : 0);
            EXPECT_FALSE(numbers.isEditing());
        }
    }
}

TEST_F(ListToDs, ErrorAnswersLeaveTheTable)
{
    table.close();
    // An answer with eroare raises its text, and the closed table stays closed.
    EXPECT_EQ(errorOf([&] { proc_->ListaMesajeToDs(R"({"eroare":"Nu exista mesaje in ultimele 60 zile"})", "Toate", table); }),
              "Nu exista mesaje in ultimele 60 zile");
    EXPECT_FALSE(table.isActive());
    EXPECT_EQ(errorOf([&] {
                  // Only the first errorMessage of Errors is raised.
                  proc_->ListaMesajeToDs(R"({"Errors":[{"errorMessage":"CIF gresit"},{"errorMessage":"b"}]})",
                                         "Toate", table);
              }),
              "CIF gresit");
    EXPECT_FALSE(table.isActive());
}

}  // namespace
}  // namespace vx::anaf::test
