// The processing state stored on its action row, and the message list.
#include "anaf_fixture.h"

namespace vx::anaf::test {
namespace {

using vx::test::kNull;
using vx::test::Rows;

// Each test starts with one declaration, T-STARE, and two action rows whose cand times are one
// microsecond apart, both with state "nok" and the error text "vechi". A state answer must change
// only the row whose cand is passed; the second row shows whether any other row changed.
class State : public AnafTest {
protected:
    void SetUp() override
    {
        AnafTest::SetUp();
        k = newDeclaration("T-STARE");
        // Two actions of the declaration a microsecond apart, both with an old "nok".
        vx::test::sql(db(), "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, "
                            "index_incarcare, uit, stare, err_stare) values "
                            "(current_date - 2, 'B_Casa', 'T-STARE', 1, timestamp '2024-10-28 10:00:00.123456', "
                            "'notificare', '5001', 'U1', 'nok', 'vechi'),"
                            "(current_date - 2, 'B_Casa', 'T-STARE', 1, timestamp '2024-10-28 10:00:00.123457', "
                            "'corectie', '5002', 'U1', 'nok', 'vechi')");
        // cands gives the rows' cand times; the tests take c[0] as the row that states() lists
        // first.
        c = cands(k);
        ASSERT_EQ(c.size(), 2u);
    }

    // One row per action: its state, its error text, and data_stare to the second, which is enough
    // to check dateResponse.
    Rows states() const { return actions(k, "stare, err_stare, to_char(data_stare, 'YYYY-MM-DD HH24:MI:SS')"); }

    DeclKey k;
    std::vector<vx::data::Timestamp> c;
};

// dateResponse "202410281531" becomes data_stare 2024-10-28 15:31:00. Only "nok" spelled exactly
// so stores the Errors array as err_stare; "ok" clears it to null, and any other word, "NOK"
// included, leaves it null.
TEST_F(State, UpdatesOnlyTheRowNamedByItsCand)
{
    struct Case {
        const char* answer;
        vx::test::Row first;
    } cases[] = {
        // "ok" clears an earlier error text
        {R"({"stare":"ok","dateResponse":"202410281531"})", {"ok", kNull, "2024-10-28 15:31:00"}},
        {R"({"stare":"nok","dateResponse":"202410281532","Errors":[{"errorMessage":"Cod țară greșit"}]})",
         {"nok", R"([{"errorMessage":"Cod țară greșit"}])", "2024-10-28 15:32:00"}},
        // another word, letter case included, is stored as it is
        {R"({"stare":"NOK","dateResponse":"202410281533","Errors":[{"errorMessage":"x"}]})",
         {"NOK", kNull, "2024-10-28 15:33:00"}},
        {R"({"stare":"in prelucrare","dateResponse":"202410281534"})",
         {"in prelucrare", kNull, "2024-10-28 15:34:00"}},
    };
    // Every case rewrites the first row, so the cases do not depend on their order, and each route
    // is checked on all of them.
    for (Route route : {Route::Bearer, Route::Direct}) {
        for (const Case& cs : cases) {
            SCOPED_TRACE(std::string(routeName(route)) + " " + cs.answer);
            script(200, cs.answer);
            const Answer a = stare(route, "5001", k, c[0]);
            EXPECT_EQ(a.statusCode, 200);
            EXPECT_EQ(states(), (Rows{cs.first, {"nok", "vechi", kNull}}));
        }
    }
    const auto all = received();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().method, "GET");
    // The index passed to stare ends the path, and the request is a GET.
    EXPECT_EQ(all.back().path, "/prod/ETRANSPORT/ws/v1/stareMesaj/5001");
}

TEST_F(State, ACandThatNamesNoRowChangesNothing)
{
    script(200, R"({"stare":"ok","dateResponse":"202410281531"})");
    // c[1] is c[0] plus one microsecond, so c[0] plus two names neither row, and even a 200 answer
    // changes nothing.
    const vx::data::Timestamp other = vx::data::Timestamp::fromMicroseconds(c[0].microseconds() + 2);
    EXPECT_EQ(stare(Route::Bearer, "5001", k, other).statusCode, 200);
    EXPECT_EQ(states(), (Rows{{"nok", "vechi", kNull}, {"nok", "vechi", kNull}}));
}

// The expected text is the whole message, including the tag of the route's operation (eTransApi or
// eTrans); "<no error>" means errorOf caught nothing.
TEST_F(State, FailuresWriteNothing)
{
    struct Case {
        Route route;
        int status;
        const char* body;
        const char* error;
    } cases[] = {
        {Route::Bearer, 200, R"({"stare":"ok"})", "(PreluareStare_eTransApi) Eroare la parsare Json"},
        {Route::Certificate, 200, "<html/>", "(PreluareStare_eTransApi) Eroare la parsare Json"},
        {Route::Direct, 200, R"({"stare":"ok"})", "(PreluareStare_eTrans) Eroare la parsare Json"},
        {Route::Direct, 200, R"({"stare":"nok","dateResponse":"202410281531"})",
         "(PreluareStare_eTrans) Eroare la parsare Json"},
        {Route::Bearer, 200, R"(["stare"])", "Invalid class typecast"},
        {Route::Bearer, 200, R"({"stare":"ok","dateResponse":"202413011200"})",
         "'2024-13-1 12:0:0.0' is not a valid date and time"},
        // ANAF refuses the request itself: its reason after the operation's tag
        {Route::Bearer, 200,
         R"({"Errors":[{"errorMessage":"Nu aveti dreptul de inteorgare pentru id_incarcare= 1"}],)"
         R"("dateResponse":"202208021111","ExecutionStatus":1,"trace_id":"70798a90"})",
         "(PreluareStare_eTransApi) Nu aveti dreptul de inteorgare pentru id_incarcare= 1"},
        {Route::Direct, 200,
         R"({"Errors":[{"errorMessage":"Nu exista niciun CIF petru care sa aveti drept"},{"errorMessage":"x"}],)"
         R"("dateResponse":"202208021111","ExecutionStatus":1})",
         "(PreluareStare_eTrans) Nu exista niciun CIF petru care sa aveti drept"},
        {Route::Bearer, 404, R"({"stare":"ok","dateResponse":"202410281531"})", "<no error>"},
        {Route::Bearer, 503, "", "HTTP/1.1 503 Service Unavailable"},
        {Route::Direct, 503, "", "<no error>"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(std::string(routeName(cs.route)) + " " + cs.body);
        script(cs.status, cs.body);
        // Each case must leave both rows unchanged, which the single check after the loops
        // confirms for all of them.
        EXPECT_EQ(errorOf([&] { stare(cs.route, "5001", k, c[0]); }), cs.error);
    }
    // A state answer longer than the call takes (ANAF's are a few hundred bytes) is not read.
    const std::string longer = R"({"stare":"ok","dateResponse":"202410281531"})" + std::string(10 * 1024 * 1024, ' ');
    for (Route route : {Route::Bearer, Route::Direct}) {
        SCOPED_TRACE(std::string(routeName(route)) + ", an answer over the call's limit");
        script(200, longer);
        const QString err = errorOf([&] { stare(route, "5001", k, c[0]); });
        EXPECT_TRUE(err.contains("Raspunsul serverului depaseste 10 MB; transferul a fost oprit."))
            << err.toStdString();
    }
    // After every failure both rows still hold the old "nok" and "vechi", with no state date.
    EXPECT_EQ(states(), (Rows{{"nok", "vechi", kNull}, {"nok", "vechi", kNull}}));
}

// ---------------------------------------------------------------------------
// Message list

class MessageList : public AnafTest {
protected:
    void SetUp() override
    {
        AnafTest::SetUp();
        // A string field 2000 characters wide, so a longer message must be refused rather than
        // cut.
        mem.addField("mesaje", vx::data::FieldType::String, {.size = 2000});
    }

    // The table is inactive until a list first fills it, so the list is empty then.
    QStringList rows()
    {
        QStringList out;
        if (!mem.isActive())
            return out;
        for (mem.first(); !mem.eof(); mem.next())
            out << mem.fieldByName("mesaje").asString();
        return out;
    }

    // Builds a list of n messages U1 to Un; each row keeps one message's JSON text in the compact
    // form written here.
    static QString listOf(int n)
    {
        QStringList items;
        for (int i = 1; i <= n; ++i)
            items << QString(R"({"uit":"U%1","tip":"mesaj"})").arg(i);
        return R"({"mesaje":[)" + items.join(",") + R"(],"serial":"x","cui":"12345678"})";
    }

    vx::data::MemTable mem;
};

TEST_F(MessageList, ANewListReplacesTheRowsAndAnEmptyOneKeepsThem)
{
    proc_->ListaMesajeToDs_eTransp(listOf(5), mem);
    ASSERT_EQ(rows().size(), 5);
    proc_->ListaMesajeToDs_eTransp(listOf(3), mem);
    EXPECT_EQ(rows(), (QStringList{R"({"uit":"U1","tip":"mesaj"})", R"({"uit":"U2","tip":"mesaj"})",
                                   R"({"uit":"U3","tip":"mesaj"})"}));
    // An empty array, a missing "mesaje" and a "mesaje" that is an object all leave the three rows
    // as they were.
    for (const char* keeps : {R"({"mesaje":[]})", R"({"serial":"x"})", R"({"mesaje":{}})"}) {
        proc_->ListaMesajeToDs_eTransp(keeps, mem);
        EXPECT_EQ(rows().size(), 3) << keeps;
    }
}

TEST_F(MessageList, AMessageIsNeverCut)
{
    // 23 characters before the x's, 2500 x's and 2 after make 2525, the length the error names.
    const QString longOne = QString(R"({"uit":"U1","detalii":"%1"})").arg(QString(2500, 'x'));
    const QString list = R"({"mesaje":[{"uit":"U0"},)" + longOne + "]}";
    // A table without a width takes it whole.
    vx::data::MemTable wide;
    // A memo field has no size, so nothing limits the message.
    wide.addField("mesaje", vx::data::FieldType::Memo);
    proc_->ListaMesajeToDs_eTransp(list, wide);
    wide.last();
    EXPECT_EQ(wide.fieldByName("mesaje").asString(), longOne);
    // One too narrow for it is left as it was.
    proc_->ListaMesajeToDs_eTransp(listOf(2), mem);
    // Messages are numbered from 1, so the long one after U0 is number 2; the list is refused
    // whole.
    EXPECT_EQ(errorOf([&] { proc_->ListaMesajeToDs_eTransp(list, mem); }),
              "Mesajul ANAF nr. 2 are 2525 caractere, mai multe decat cele 2000 ale campului \"mesaje\"; "
              "lista nu a fost preluata.");
    // The two earlier rows survive the refusal.
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(MessageList, AnafsRefusalIsRaisedAndTheRowsStay)
{
    proc_->ListaMesajeToDs_eTransp(listOf(2), mem);
    struct Case {
        const char* body;
        const char* error;
    } cases[] = {
        {R"({"eroare":"Nu exista mesaje in intervalul selectat","mesaje":[{"a":1}]})",
         "Nu exista mesaje in intervalul selectat"},
        {R"({"Errors":[{"errorMessage":"Numarul de zile trebuie sa fie intre 1 si 60"},{"errorMessage":"b"}]})",
         "Numarul de zile trebuie sa fie intre 1 si 60"},
        {"<html/>", "(ListaMesajeToDs_eTransp) Eroare la parsare Json"},
        {"[]", "Invalid class typecast"},
    };
    for (const Case& cs : cases) {
        EXPECT_EQ(errorOf([&] { proc_->ListaMesajeToDs_eTransp(cs.body, mem); }), cs.error);
        EXPECT_EQ(rows().size(), 2) << cs.body;
    }
}

TEST_F(MessageList, SandboxAnswersOnEachRoute)
{
    for (Route route : {Route::Bearer, Route::Certificate, Route::Direct}) {
        SCOPED_TRACE(routeName(route));
        // Outside 1 to 60 days ANAF answers 200 with its error list.
        Answer a = lista(route, "61");
        ASSERT_EQ(a.statusCode, 200) << a.content.toStdString();
        EXPECT_EQ(errorOf([&] { proc_->ListaMesajeToDs_eTransp(a.content, mem); }),
                  "Numarul de zile trebuie sa fie intre 1 si 60");

        a = lista(route, "60");
        ASSERT_EQ(a.statusCode, 200);
        // An empty list says so in "eroare".
        EXPECT_NE(errorOf([&] { proc_->ListaMesajeToDs_eTransp(a.content, mem); }), "<no error>");
        // The path holds the number of days and then the fiscal code.
        EXPECT_EQ(received().back().path, "/prod/ETRANSPORT/ws/v1/lista/60/12345678");
        EXPECT_EQ(received().back().method, "GET");
    }
}

}  // namespace
}  // namespace vx::anaf::test
