// Message downloads: the archive, its file and the three stores.
#include <QFile>

#include "efact_fixture.h"
#include "platform/zip/zipreader.h"

namespace vx::anaf::test {
namespace {

using vx::test::kNull;
using vx::test::Rows;

// Picks which of the six download methods of TfProcAnaf get() calls.
enum class Member { Mesaj, MesajApi, Furn, FurnApi, Toate, ToateApi };

// The starting values differ from everything the tests expect. A method that never sets a field
// therefore shows up as a mismatch rather than a false pass.
struct Out {
    int code = -1;
    QString text = "x", errLaINS = "x";
};

class Download : public EFactTest {
protected:
    // Results land in the member out rather than only in the return value. This lets a test read
    // code and errLaINS after get() has thrown inside errorOf. out is reset on each call so values
    // never carry over from an earlier one. Only the Furn and Toate members take cif and report
    // errLaINS, and only the Furn pair takes scrie.
    Out get(Member m, const QString& urlMod = "prod", const QString& id = "31", const QString& file = {},
            bool scrie = true)
    {
        out = Out();
        TfProcAnaf& p = *proc_;
        const QString idx = "5001", cif = "111", det = "Factura 1", tip = "FACTURA PRIMITA", data = "202410281000";
        switch (m) {
        case Member::Mesaj:
            p.GetMesaj(urlMod, id, idx, det, tip, data, file, out.code, out.text);
            break;
        case Member::MesajApi:
            p.GetMesajApi(urlMod, id, idx, det, tip, data, file, out.code, out.text);
            break;
        case Member::Furn:
            p.GetMesajFurn(urlMod, id, idx, cif, det, tip, data, file, scrie, out.code, out.text, out.errLaINS);
            break;
        case Member::FurnApi:
            p.GetMesajFurnApi(urlMod, id, idx, cif, det, tip, data, file, scrie, out.code, out.text, out.errLaINS);
            break;
        case Member::Toate:
            p.GetMesajToate(urlMod, id, idx, cif, det, tip, data, file, out.code, out.text, out.errLaINS);
            break;
        case Member::ToateApi:
            p.GetMesajToateApi(urlMod, id, idx, cif, det, tip, data, file, out.code, out.text, out.errLaINS);
            break;
        }
        return out;
    }
    void zipAnswer(const QList<QPair<QString, QByteArray>>& members)
    {
        // The built archive is served as application/zip to the next request whose path ends in
        // /descarcare.
        const QByteArray z = vx::zip::buildArchive(members);
        answer("*/descarcare", 200, z.toStdString(), "application/zip");
    }
    // The invoice and its signature, named after index 5001, which get() passes. The non-ASCII
    // letter shows the XML text is stored without damage.
    static QList<QPair<QString, QByteArray>> pair()
    {
        return {{"5001.xml", "<Invoice>ă</Invoice>"}, {"semnatura_5001.xml", "<Signature/>"}};
    }
    std::string count(const char* table) const { return vx::test::sqlValue(db(), std::string("select count(*) from ") + table); }

    Out out;
};

const Member kAll[] = {Member::Mesaj, Member::MesajApi, Member::Furn, Member::FurnApi, Member::Toate, Member::ToateApi};

TEST_F(Download, EmptyIdIsRefusedBeforeSending)
{
    for (Member m : kAll) {
        // Each of the six members refuses an empty id with the same message.
        EXPECT_EQ(errorOf([&] { get(m, "prod", ""); }),
                  "Id mesaj este null (trebuie sa aveti mesaje in tabela \"Lista Mesaje\").");
    }
    // With glUser set to ANA, MesajApi's error for the same empty id contains "nu are drepturi"
    // instead. Its rights check therefore runs before the id check.
    con_->glUser = "ANA";
    EXPECT_NE(errorOf([&] { get(Member::MesajApi, "prod", ""); }).indexOf("nu are drepturi"), -1);
    // None of the refused calls reached the sandbox.
    EXPECT_TRUE(received().empty());
}

TEST_F(Download, LimitsRaiseOnlyWhereTheMemberHasThem)
{
    struct Case {
        Member m;
        const char* error;
    } cases[] = {
        {Member::Mesaj, "(GetMesaj) Eroare : Apelul nu a fost autorizat de catre ANAF"},
        {Member::FurnApi, "(GetMesajFurnApi) Eroare : Apelul nu a fost autorizat de catre ANAF"},
        {Member::ToateApi, "(GetMesajToateApi) Eroare : Apelul nu a fost autorizat de catre ANAF"},
        {Member::Furn, "<no error>"},
        {Member::Toate, "<no error>"},
    };
    // A 403 makes Mesaj, FurnApi and ToateApi throw, while Furn and Toate return normally, as
    // errorOf's "<no error>" shows. Every member still reports code 403 and the status phrase
    // Forbidden, not the body x.
    for (const Case& c : cases) {
        answer("*", 403, "x", "text/plain");
        EXPECT_EQ(errorOf([&] { get(c.m); }).toStdString(), c.error);
        EXPECT_EQ(out.code, 403);
        EXPECT_EQ(out.text, "Forbidden");
    }
    answer("*", 429, "x", "text/plain");
    EXPECT_EQ(errorOf([&] { get(Member::ToateApi); }),
              "(GetMesajToateApi) Eroare : S-a depasit limita maxima de 100 de apeluri pe minut, stabilita de "
              "catre ANAF. Reluati descarcarea.");
    // The request path carries urlMod, here prod, and the message id travels as the query
    // parameter id=31.
    const auto r = received().back();
    EXPECT_EQ(r.path, "/prod/FCTEL/rest/descarcare");
    EXPECT_EQ(r.query, "id=31");
}

TEST_F(Download, WrongMediaTypesWriteNoFile)
{
    const QString file = tmp.filePath("m.zip");
    answer("*", 200, R"({"eroare":"Mesaj inexistent"})", "application/json");
    // A JSON reply is treated as an error, and its body is quoted whole in the message.
    EXPECT_EQ(errorOf([&] { get(Member::ToateApi, "prod", "31", file); }),
              R"((GetMesajToateApi) Content = {"eroare":"Mesaj inexistent"})");
    answer("*", 200, "<html/>", "text/html; charset=utf-8");
    // The message names only the media type: the charset parameter of text/html is dropped.
    EXPECT_EQ(errorOf([&] { get(Member::Furn, "prod", "31", file); }),
              "(GetMesajFurn) ContentType necunoscut. ContentType= text/html");
    // Neither refused reply created the target file.
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(Download, OutsideProductionOnlyTheFileIsWritten)
{
    const QString file = tmp.filePath("m.zip");
    const QByteArray z = vx::zip::buildArchive({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    answer("*/descarcare", 200, z.toStdString(), "application/zip");
    get(Member::ToateApi, "test", "31", file);
    EXPECT_EQ(out.code, 200);
    EXPECT_EQ(out.errLaINS, "");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), z);
    EXPECT_EQ(received().back().path, "/test/FCTEL/rest/descarcare");
    // Nothing is stored for a test download.
    EXPECT_EQ(count("anaf_e_fact_msg_toate"), "0");
}

TEST_F(Download, ArchiveChecksInProduction)
{
    const QString file = tmp.filePath("m.zip");
    zipAnswer({{"5001.xml", "<Invoice/>"}});
    // With one member the download fails, yet removing the file succeeds, so the file was written
    // before the member count was checked.
    EXPECT_EQ(errorOf([&] { get(Member::Toate, "prod", "31", file); }),
              "Eroare in procedura GetMesajToate, fisierul zip trebuie sa aiba 2 fisiere. Nr. Fisiere=1");
    EXPECT_TRUE(QFile::remove(file));
    zipAnswer({{"5001.xml", "<Invoice/>"}});
    // Mesaj fails on the missing signature member, and the file it wrote is kept.
    EXPECT_EQ(errorOf([&] { get(Member::Mesaj, "prod", "31", file); }),
              "Fisierul semnatura_5001.xml nu exista in arhiva ZIP");
    EXPECT_TRUE(QFile::exists(file));
    // Not storing still checks the archive.
    zipAnswer({{"5001.xml", "1"}, {"semnatura_5001.xml", "2"}, {"x", "3"}});
    EXPECT_NE(errorOf([&] { get(Member::Furn, "prod", "31", {}, false); }).indexOf("Nr. Fisiere=3"), -1);
    answer("*/descarcare", 200, "nu e zip", "application/zip");
    // A body served as zip that is not one is reported as an invalid archive.
    EXPECT_NE(errorOf([&] { get(Member::FurnApi); }).indexOf("Arhiva ZIP invalida"), -1);
    EXPECT_EQ(count("anaf_e_fact_msg"), "0");
    EXPECT_EQ(count("anaf_e_fact_furn_msg"), "0");
}

TEST_F(Download, StoresOfEachPair)
{
    // GetMesaj: the database function only; an upper-case extension is found.
    zipAnswer({{"5001.XML", "<Invoice>ă</Invoice>"}, {"SEMNATURA_5001.xml", "<Signature/>"}, {"extra", "3"}});
    get(Member::MesajApi);
    // length(mesaj_zip) > 100 checks that the whole archive was kept without comparing its bytes.
    EXPECT_EQ(vx::test::sql(db(), "select id_mesaj, index_incarcare, mesaj, mesaj_detalii, mesaj_tip, "
                                  "mesaj_semnatura, mesaj_data, length(mesaj_zip) > 100 from anaf_e_fact_msg"),
              (Rows{{"31", "5001", "<Invoice>ă</Invoice>", "Factura 1", "FACTURA PRIMITA", "<Signature/>",
                     "202410281000", "t"}}));

    // Supplier pair: a row of anaf_e_fact_furn_msg when asked for, nothing when not.
    zipAnswer(pair());
    get(Member::Furn, "prod", "41", {}, false);
    EXPECT_EQ(out.errLaINS, "");
    EXPECT_EQ(count("anaf_e_fact_furn_msg"), "0");
    zipAnswer(pair());
    get(Member::FurnApi, "prod", "41");
    EXPECT_EQ(out.errLaINS, "");
    // A fresh row leaves data_ins_quv and err_ins_quv null.
    EXPECT_EQ(vx::test::sql(db(), "select msg_data_creare, msg_id, msg_cif, msg_index_incarcare, msg_detalii, "
                                  "msg_tip, msg_xml, msg_zip is not null, data_ins_quv, err_ins_quv "
                                  "from anaf_e_fact_furn_msg"),
              (Rows{{"202410281000", "41", "111", "5001", "Factura 1", "FACTURA PRIMITA", "<Invoice>ă</Invoice>",
                     "t", kNull, kNull}}));

    // All messages: a row of anaf_e_fact_msg_toate and the database function.
    zipAnswer(pair());
    get(Member::ToateApi, "prod", "51");
    EXPECT_EQ(out.errLaINS, "");
    EXPECT_EQ(vx::test::sql(db(), "select msg_id, msg_cif, msg_factura_xml, msg_semnatura_xml, msg_zip is not null "
                                  "from anaf_e_fact_msg_toate"),
              (Rows{{"51", "111", "<Invoice>ă</Invoice>", "<Signature/>", "t"}}));
    // Two rows: one from MesajApi and one from ToateApi's call of the database function, so
    // FurnApi does not add one.
    EXPECT_EQ(count("anaf_e_fact_msg"), "2");

    // A second download of the same messages: the refused rows come back in errLaINS.
    for (Member m : {Member::Furn, Member::Toate}) {
        zipAnswer(pair());
        get(m, "prod", m == Member::Furn ? "41" : "51");
        EXPECT_NE(out.errLaINS, "");
        EXPECT_EQ(out.code, 200);
    }
    EXPECT_EQ(count("anaf_e_fact_furn_msg"), "1");
    EXPECT_EQ(count("anaf_e_fact_msg_toate"), "1");
}

TEST_F(Download, AFailingDatabaseFunction)
{
    // Replaces the database function with one that always raises refuzat.
    vx::test::sql(db(), "create or replace function o_anaf_e_fact_msg_ins(pidmesaj text, pindexincarcare text, "
                        "pmesaj text, pmesajdetalii text, pmesajtip text, pmesajsemnatura text, pmesajdata text, "
                        "pmesajzip bytea) returns text language plpgsql as $$ begin raise exception 'refuzat'; end $$");
    zipAnswer(pair());
    // Mesaj passes the function's error on, while Toate neither throws nor reports it and still
    // stores its own row.
    EXPECT_NE(errorOf([&] { get(Member::Mesaj); }).indexOf("refuzat"), -1);
    // Test string fields
    zipAnswer(pair());
    EXPECT_EQ(errorOf([&] { get(Member::Toate); }), "<no error>");
    EXPECT_EQ(out.errLaINS, "");
    EXPECT_EQ(count("anaf_e_fact_msg_toate"), "1");
}

}  // namespace
}  // namespace vx::anaf::test
