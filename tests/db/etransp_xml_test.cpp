// The e-Transport request XML built by the company database's functions.
#include "db_fixture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

using vx::test::sql;
using vx::test::sqlValue;

// Tests the database functions that build e-Transport request XML: the notification, deletion,
// confirmation and vehicle-change requests. Each test starts from the fixture's two partners, one
// Romanian and one German. Each partner has an invoice with four positions. The test then adds a
// declaration row with `declare` and any action history with `act`. It calls a generator through
// `select` and parses the result with pugixml. `parse` checks every result for the `eTransport`
// root in the `kNs` namespace. The tests then check attributes, child order, escaping, which UIT a
// correction or deletion names, and that requests which cannot be built raise an error.
const char* const kNs = "mfp:anaf:dgti:eTransport:declaratie:v2";

class EtranspXmlTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The partner codes are stored as written, with 'RO 11110000' keeping its prefix and
        // space, so the partner test can show what the XML strips.
        sql(db(), "insert into partener (partener, cod_fiscal, adr_cod_iso_tara) values "
                  "('CLIENT TEST SRL', 'RO 11110000', 'RO'), ('KUNDE TEST GMBH', 'DE999888777', 'DE')");
        addDoc("T-1", "CLIENT TEST SRL");
        addDoc("T-2", "KUNDE TEST GMBH");
    }

    // Every helper sends its SQL to this company database.
    std::string db() const { return dbs->company(); }

    // A document of 2026-03-10 with a high-risk position, a position without
    // risk, a service and a returned position.
    void addDoc(const std::string& nr, const std::string& partener)
    {
        // The values are spliced into the SQL as written, so `nr` and `partener` must not contain
        // a quote.
        sql(db(), "insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs) values "
                  "('2026-03-10', 'FactCI', '" + nr + "', '" + partener + "', 'RON', 1)");
        // Positions 1 to 4 give the cases the goods tests rely on. Position 1 is 1000 × 1.5 =
        // 1500, position 4 has a negative quantity, and position 3 is a service.
        sql(db(), "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values "
                  "('2026-03-10', 'FactCI', '" + nr + "', 1, 'Cartofi albi', 1000, 1.5), "
                  "('2026-03-10', 'FactCI', '" + nr + "', 2, 'Laptop 15 inch', 2, 3000), "
                  "('2026-03-10', 'FactCI', '" + nr + "', 3, 'Servicii transport', 1, 100), "
                  "('2026-03-10', 'FactCI', '" + nr + "', 4, 'Portocale', -5, 6)");
    }

    // Declaration 1 of a test document; `set` is an SQL assignment list.
    void declare(const std::string& nr, const std::string& set)
    {
        // Each declaration is number 1 (scv 1) with operation code '30' and a fixed vehicle and
        // carrier. Tests override these fields through `set`.
        sql(db(), "insert into anaf_e_transp (data_doc, tip_doc, nr_doc, scv, cod_tip_op_transp, nr_auto, tr_cod_tara, "
                  "tr_cod, tr_den, data_incep_transp) values ('2026-03-10', 'FactCI', '" + nr +
                      "', 1, '30', 'CJ 10 ABC', 'RO', 'RO11223344', 'TRANS TEST SRL', '2026-03-11')");
        // The update matches on the document number alone, so it is meant for the single
        // declaration just inserted. `set` must already carry SQL quoting, with quotes doubled as
        // in `''x''`.
        if (!set.empty())
            sql(db(), "update anaf_e_transp set " + set + " where nr_doc = '" + nr + "'");
    }

    // Appends an action row, each one minute after the previous.
    void act(const std::string& nr, const std::string& actiune, const std::string& uit,
             const std::string& stare = "")
    {
        // An empty argument becomes SQL null rather than an empty string, so an action with no UIT
        // or state stores null.
        const auto lit = [](const std::string& v) { return v.empty() ? std::string("null") : "'" + v + "'"; };
        // The time is 10:00 plus one minute per row already stored for this document. The first
        // action lands at 10:00, the second at 10:01, and so on, which fixes the order in which
        // the actions were taken.
        sql(db(), "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, uit, stare) "
                  "select '2026-03-10', 'FactCI', '" + nr + "', 1, timestamp '2026-03-10 10:00' + "
                  "count(*) * interval '1 minute', '" + actiune + "', " + lit(uit) + ", " + lit(stare) +
                      " from anaf_e_transp_actiuni where nr_doc = '" + nr + "'");
    }

    // Returns the single value of the select. A test that expects the SQL to raise relies on this
    // throwing `std::runtime_error`.
    std::string call(const std::string& expr) { return sqlValue(db(), "select " + expr); }

    // Parses the XML of an expression; fails the test when it is not well-formed.
    pugi::xml_document parse(const std::string& expr)
    {
        pugi::xml_document doc;
        const std::string text = call(expr);
        const auto res = doc.load_string(text.c_str());
        // The checks use EXPECT, not ASSERT, so a malformed result is reported with its full text
        // while the test goes on with an empty document.
        EXPECT_TRUE(res) << res.description() << "\n" << text;
        EXPECT_STREQ(doc.document_element().name(), "eTransport") << text;
        EXPECT_STREQ(doc.document_element().attribute("xmlns").value(), kNs);
        return doc;
    }

    pugi::xml_node notificare(const std::string& nr)
    {
        // The document is kept in `doc_` because pugixml nodes point into their document. A node
        // returned from a local document would dangle. Each call replaces `doc_` and invalidates
        // nodes taken from the previous one.
        doc_ = parse("o_gen_xml_etransp('2026-03-10', 'FactCI', '" + nr + "', 1)");
        return doc_.document_element().child("notificare");
    }

    pugi::xml_document doc_;
};

TEST_F(EtranspXmlTest, NotificationCarriesDeclarantGoodsPartnerTransportAndDocument)
{
    declare("T-1", "li_judet = 'Cluj', li_localit = 'Cluj-Napoca', li_strada = 'Str. Fabricii 1', "
                   "ld_judet = 'Iasi', ld_localit = 'Iasi', ld_strada = 'Str. Lunga 2', nr_remorca_1 = 'CJ 90 REM'");
    // The declaration keeps operation code '30' from `declare`, so this is the national-transport
    // case.
    const auto n = notificare("T-1");
    const auto root = doc_.document_element();
    // The declarant code is not set in this file, so it must come from the fixture's company data.
    EXPECT_STREQ(root.attribute("codDeclarant").value(), "12345678");
    EXPECT_FALSE(root.attribute("declPostAvarie"));
    EXPECT_STREQ(n.attribute("codTipOperatiune").value(), "30");
    EXPECT_FALSE(n.child("corectie"));

    // a Romanian partner declares only the high-risk goods with a positive quantity
    std::vector<pugi::xml_node> goods;
    for (auto b : n.children("bunuriTransportate"))
        goods.push_back(b);
    // Only 'Cartofi albi' is left. The laptop has no high risk, the service is not goods, and
    // 'Portocale' has the quantity -5.
    ASSERT_EQ(goods.size(), 1u);
    // The value 1500.00 is 1000 × 1.5 at rate 1. The weights are formatted with two decimals even
    // though the quantity is an integer.
    const std::vector<std::pair<const char*, const char*>> goodsAttrs = {
        {"codScopOperatiune", "101"}, {"codTarifar", "07019050"}, {"denumireMarfa", "Cartofi albi"},
        {"cantitate", "1000"}, {"codUnitateMasura", "KGM"}, {"greutateNeta", "1000.00"},
        {"greutateBruta", "1020.00"}, {"valoareLeiFaraTva", "1500.00"}};
    for (const auto& [a, v] : goodsAttrs)
        EXPECT_STREQ(goods[0].attribute(a).value(), v) << a;

    const auto p = n.child("partenerComercial");
    EXPECT_STREQ(p.attribute("codTara").value(), "RO");
    // The partner's stored code 'RO 11110000' comes out without the 'RO' prefix and the space.
    EXPECT_STREQ(p.attribute("cod").value(), "11110000");
    EXPECT_STREQ(p.attribute("denumire").value(), "CLIENT TEST SRL");

    const auto t = n.child("dateTransport");
    // The plates 'CJ 10 ABC' and 'CJ 90 REM' come out without spaces.
    const std::vector<std::pair<const char*, const char*>> transportAttrs = {
        {"nrVehicul", "CJ10ABC"}, {"nrRemorca1", "CJ90REM"}, {"codTaraOrgTransport", "RO"},
        {"codOrgTransport", "RO11223344"}, {"denumireOrgTransport", "TRANS TEST SRL"},
        {"dataTransport", "2026-03-11"}};
    for (const auto& [a, v] : transportAttrs)
        EXPECT_STREQ(t.attribute(a).value(), v) << a;
    // A trailer that was never set produces no attribute at all, not an empty one.
    EXPECT_FALSE(t.attribute("nrRemorca2"));

    const auto d = n.child("documenteTransport");
    EXPECT_STREQ(d.attribute("tipDocument").value(), "20");
    EXPECT_STREQ(d.attribute("numarDocument").value(), "T-1");
    EXPECT_STREQ(d.attribute("dataDocument").value(), "2026-03-10");

    // element order of the schema
    std::vector<std::string> order;
    for (auto c : n.children())
        order.push_back(c.name());
    // The routes come from the li_ (start) and ld_ (end) columns. There is no `corectie` child,
    // because no action has been recorded.
    EXPECT_EQ(order, (std::vector<std::string>{"bunuriTransportate", "partenerComercial", "dateTransport",
                                               "locStartTraseuRutier", "locFinalTraseuRutier", "documenteTransport"}));
}

TEST_F(EtranspXmlTest, ForeignPartnerDeclaresEveryStockableGood)
{
    declare("T-2", "cod_tip_op_transp = '20', li_localit = 'Cluj-Napoca', li_judet = 'Cluj', cod_ptf_final = '4'");
    const auto n = notificare("T-2");
    std::vector<std::string> names;
    for (auto b : n.children("bunuriTransportate"))
        names.push_back(b.attribute("denumireMarfa").value());
    // With the German partner, the laptop is declared as well. The service and the returned
    // oranges are still left out, and the partner code keeps its 'DE' prefix.
    EXPECT_EQ(names, (std::vector<std::string>{"Cartofi albi", "Laptop 15 inch"}));
    EXPECT_STREQ(n.child("partenerComercial").attribute("cod").value(), "DE999888777");
}

TEST_F(EtranspXmlTest, GoodsValueIsInLeiAtTheDocumentsRate)
{
    declare("T-1", "");
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"moneda = 'RON', curs = null", "1500.00"},
        {"moneda = 'EUR', curs = 4.975", "7462.50"},
        {"moneda = 'lei', curs = null", "1500.00"},
    };
    for (const auto& [set, expected] : cases) {
        SCOPED_TRACE(set);
        // The document is updated in place, so the cases run in sequence on the same document.
        // Each call to `notificare` regenerates the XML.
        sql(db(), "update doc set " + set + " where nr_doc = 'T-1'");
        EXPECT_STREQ(notificare("T-1").child("bunuriTransportate").attribute("valoareLeiFaraTva").value(), expected);
    }
}

struct LocCase {
    const char* name;
    const char* set;       // columns of the declaration
    const char* side;      // locStartTraseuRutier or locFinalTraseuRutier
    // A "locatie" result names only the county code. Bihor gives 5, not 05, so the code is
    // compared as a bare number.
    const char* expected;  // "locatie:<codJudet>", "codPtf:<v>" or "codBirouVamal:<v>"
};

TEST_F(EtranspXmlTest, RouteEndsFollowTheKindAllowedByTheOperation)
{
    const std::vector<LocCase> cases = {
        {"address", "li_judet = 'Cluj', li_localit = 'Cluj-Napoca'", "locStartTraseuRutier", "locatie:12"},
        {"county code without its leading zero", "li_judet = 'Bihor', li_localit = 'Oradea'",
         "locStartTraseuRutier", "locatie:5"},
        {"county in other letter case", "ld_judet = 'ALBA', ld_localit = 'Alba Iulia'", "locFinalTraseuRutier",
         "locatie:1"},
        {"border point at the start of an acquisition", "cod_tip_op_transp = '10', cod_ptf = '2'",
         "locStartTraseuRutier", "codPtf:2"},
        {"customs office at the start of an import", "cod_tip_op_transp = '40', cod_birou_vamal = '132901'",
         "locStartTraseuRutier", "codBirouVamal:132901"},
        {"border point before customs office at the end of an export",
         "cod_tip_op_transp = '50', cod_ptf_final = '16', cod_birou_vamal_final = '22801'", "locFinalTraseuRutier",
         "codPtf:16"},
        {"customs office at the end of an export", "cod_tip_op_transp = '50', cod_birou_vamal_final = '22801'",
         "locFinalTraseuRutier", "codBirouVamal:22801"},
        {"address before border point", "cod_tip_op_transp = '10', li_localit = 'Dej', li_judet = 'Cluj', "
                                        "cod_ptf = '2'", "locStartTraseuRutier", "locatie:12"},
        {"border point not allowed on a national transport",
         "cod_tip_op_transp = '30', li_localit = 'Dej', li_judet = 'Cluj', cod_ptf = '2'", "locStartTraseuRutier",
         "locatie:12"},
        {"customs office not allowed at the end of an import",
         "cod_tip_op_transp = '40', ld_localit = 'Turda', ld_judet = 'Cluj', cod_birou_vamal_final = '22801'",
         "locFinalTraseuRutier", "locatie:12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The declaration is cleared first, so `declare` inserts the only row for T-1.
        sql(db(), "delete from anaf_e_transp");
        declare("T-1", c.set);
        const auto loc = notificare("T-1").child(c.side);
        ASSERT_TRUE(loc);
        std::string got;
        // The three parts are appended to one string. A location that wrongly carries two kinds
        // would produce a concatenation and fail the comparison with a single expected kind.
        if (auto l = loc.child("locatie"))
            got = std::string("locatie:") + l.attribute("codJudet").value();
        if (auto a = loc.attribute("codPtf"))
            got += std::string("codPtf:") + a.value();
        if (auto a = loc.attribute("codBirouVamal"))
            got += std::string("codBirouVamal:") + a.value();
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(EtranspXmlTest, AddressKeepsLocalityStreetAndOtherInformation)
{
    // 'Str. Fabricii 10' and 'rampa 2' must reach the address unchanged, since the test compares
    // them exactly.
    declare("T-1", "li_judet = 'Cluj', li_localit = 'Cluj-Napoca', li_strada = 'Str. Fabricii 10', "
                   "li_alte = 'rampa 2'");
    const auto l = notificare("T-1").child("locStartTraseuRutier").child("locatie");
    EXPECT_STREQ(l.attribute("denumireLocalitate").value(), "Cluj-Napoca");
    EXPECT_STREQ(l.attribute("denumireStrada").value(), "Str. Fabricii 10");
    EXPECT_STREQ(l.attribute("alteInfo").value(), "rampa 2");
}

struct Action {
    std::string actiune, uit, stare;
};

struct HistoryCase {
    const char* name;
    std::vector<Action> actions;
    // An empty string, not null, marks the case where no correction is expected. The check relies
    // on its first character.
    const char* correctedUit;  // empty: a first notification
};

TEST_F(EtranspXmlTest, CorrectionElementNamesTheUitLeftInForceByTheLastAcceptedAction)
{
    const std::vector<HistoryCase> cases = {
        {"never sent", {}, ""},
        {"notified", {{"notificare", "U1"}}, "U1"},
        {"correction refused", {{"notificare", "U1"}, {"eroare corectie", "U1"}}, "U1"},
        {"first notification refused", {{"eroare notificare", ""}}, ""},
        {"deleted", {{"notificare", "U1"}, {"stergere", ""}}, ""},
        {"notified again after deletion", {{"notificare", "U1"}, {"stergere", ""}, {"notificare", "U2"}}, "U2"},
        {"confirmed", {{"notificare", "U1"}, {"confirmare", "U1"}}, "U1"},
        {"vehicle changed", {{"notificare", "U1"}, {"modifVehicul", "U1"}}, "U1"},
        {"error word in capitals", {{"notificare", "U1"}, {"EROARE corectie", "U9"}}, "U1"},
        // a UIT that ANAF never validated is not in force
        {"notification refused in processing", {{"notificare", "U1", "nok"}}, ""},
        {"notification not taken in", {{"notificare", "U1", "XML cu erori nepreluat de sistem"}}, ""},
        {"state of a refused notification fetched again later",
         {{"notificare", "U1", "nok"}, {"eroare corectie", "U1"}}, ""},
        {"refused correction, notification state unknown", {{"notificare", "U1"}, {"corectie", "U1", "nok"}}, ""},
        {"notified again after a refused notification", {{"notificare", "U1", "nok"}, {"notificare", "U2"}}, "U2"},
        // a refused correction leaves a validated UIT in force
        {"refused correction of a validated notification",
         {{"notificare", "U1", "ok"}, {"corectie", "U1", "nok"}}, "U1"},
        {"refused confirmation of a validated notification",
         {{"notificare", "U1", "ok"}, {"confirmare", "U1", "XML cu erori nepreluat de sistem"}}, "U1"},
        {"notification in processing", {{"notificare", "U1", "in prelucrare"}}, "U1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are cleared in one call, so earlier cases leave no actions behind.
        sql(db(), "delete from anaf_e_transp; delete from anaf_e_transp_actiuni");
        // The addresses are set so that both route ends can be built from a locality.
        declare("T-1", "li_localit = 'Dej', li_judet = 'Cluj', ld_localit = 'Turda', ld_judet = 'Cluj'");
        for (const auto& a : c.actions)
            act("T-1", a.actiune, a.uit, a.stare);
        const auto n = notificare("T-1");
        const auto corectie = n.child("corectie");
        // `*c.correctedUit` is false exactly for the empty string, meaning no correction is
        // expected.
        if (*c.correctedUit) {
            ASSERT_TRUE(corectie);
            EXPECT_STREQ(corectie.attribute("uit").value(), c.correctedUit);
            // The correction must be the first child of the notification, ahead of the goods.
            EXPECT_EQ(n.first_child(), corectie);
        } else {
            EXPECT_FALSE(corectie);
        }
    }
}

TEST_F(EtranspXmlTest, PostAccidentFlagMarksTheRoot)
{
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"'D'", "D"}, {"''", nullptr}, {"null", nullptr}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        sql(db(), "delete from anaf_e_transp");
        declare("T-1", "decl_post_avarie = " + value);
        notificare("T-1");
        const auto a = doc_.document_element().attribute("declPostAvarie");
        if (expected)
            EXPECT_STREQ(a.value(), expected);
        else
            EXPECT_FALSE(a);
    }
}

TEST_F(EtranspXmlTest, TextsWithMarkupCharactersAreEscaped)
{
    // The doubled quotes are SQL escaping, so the stored carrier name is `A & B <Trans> "SRL"
    // 'x'`.
    declare("T-1", "tr_den = 'A & B <Trans> \"SRL\" ''x''', li_localit = 'Cluj-Napoca', li_judet = 'Cluj', "
                   "li_alte = '<![CDATA[x]]> & more'");
    const auto n = notificare("T-1");
    // The parser decodes entities, so matching the raw text shows that the generator escaped `&`,
    // `<` and quotes. Unescaped markup would fail `parse` or change the value.
    EXPECT_STREQ(n.child("dateTransport").attribute("denumireOrgTransport").value(), "A & B <Trans> \"SRL\" 'x'");
    EXPECT_STREQ(n.child("locStartTraseuRutier").child("locatie").attribute("alteInfo").value(),
                 "<![CDATA[x]]> & more");
}

TEST_F(EtranspXmlTest, DeletionNamesTheUitInForce)
{
    declare("T-1", "");
    act("T-1", "notificare", "U1");
    // A failed deletion leaves the notification's UIT in force, so a new deletion must name U1
    // again.
    act("T-1", "eroare stergere", "U1");
    const auto doc = parse("o_gen_xml_etransp_sterge('2026-03-10', 'FactCI', 'T-1', 1)");
    const auto s = doc.document_element().child("stergere");
    EXPECT_STREQ(s.attribute("uit").value(), "U1");
    // The deletion request holds the `stergere` element and nothing else.
    EXPECT_EQ(std::distance(doc.document_element().children().begin(), doc.document_element().children().end()), 1);
}

TEST_F(EtranspXmlTest, ConfirmationTakesTypeAndRemarkOfTheDeclaration)
{
    // The remark contains `&` to show that confirmation text is escaped too.
    declare("T-1", "tip_confirmare = '20', obs_confirmare = 'lipsa 2 baxuri & 1 palet'");
    act("T-1", "notificare", "U1");
    const auto doc = parse("o_gen_xml_etransp_confirm('2026-03-10', 'FactCI', 'T-1', 1)");
    const auto c = doc.document_element().child("confirmare");
    EXPECT_STREQ(c.attribute("uit").value(), "U1");
    EXPECT_STREQ(c.attribute("tipConfirmare").value(), "20");
    EXPECT_STREQ(c.attribute("observatii").value(), "lipsa 2 baxuri & 1 palet");
}

TEST_F(EtranspXmlTest, VehicleChangeIsBuiltFromItsArgumentsAlone)
{
    // The arguments are, in order: UIT, time, vehicle, trailer 1, trailer 2, remark and
    // post-accident flag. The vehicle 'cj 22 trr' becomes 'CJ22TRR', upper-cased with the spaces
    // removed.
    auto doc = parse("o_gen_xml_etransp_modif_vehicul('U7', timestamp '2026-03-11 14:05:00', 'cj 22 trr', "
                     "'CJ 92 REM', '', 'defect & <motor>', 'D')");
    auto root = doc.document_element();
    EXPECT_STREQ(root.attribute("declPostAvarie").value(), "D");
    EXPECT_STREQ(root.attribute("codDeclarant").value(), "12345678");
    const auto m = root.child("modifVehicul");
    EXPECT_STREQ(m.attribute("uit").value(), "U7");
    // The SQL timestamp is written with a 'T' between the date and the time.
    EXPECT_STREQ(m.attribute("dataModificare").value(), "2026-03-11T14:05:00");
    EXPECT_STREQ(m.attribute("nrVehicul").value(), "CJ22TRR");
    EXPECT_STREQ(m.attribute("nrRemorca1").value(), "CJ92REM");
    // An empty trailer 2 is left out, like a null one.
    EXPECT_FALSE(m.attribute("nrRemorca2"));
    EXPECT_STREQ(m.attribute("observatii").value(), "defect & <motor>");

    // Assigning to `doc` replaces the earlier document, so `root` and `m` from above no longer
    // point at valid nodes.
    doc = parse("o_gen_xml_etransp_modif_vehicul('U7', timestamp '2026-03-11 14:05:00', 'B 1 XYZ', null, null, "
                "null, '')");
    EXPECT_FALSE(doc.document_element().attribute("declPostAvarie"));
}

TEST_F(EtranspXmlTest, RequestsThatCannotBeBuiltRaiseInsteadOfReturningEmptyXml)
{
    declare("T-1", "");
    // After the first notification is refused, the document has no UIT in force. The deletion case
    // below depends on that.
    act("T-1", "eroare notificare", "");
    const std::vector<std::string> failing = {
        "o_gen_xml_etransp('2026-03-10', 'FactCI', 'T-1', 2)",          // no such declaration
        "o_gen_xml_etransp_sterge('2026-03-10', 'FactCI', 'T-1', 1)",   // no UIT in force
        "o_gen_xml_etransp_confirm('2026-03-10', 'FactCI', 'T-1', 1)",  // no confirmation type
        "o_gen_xml_etransp_modif_vehicul('', now()::timestamp, 'B 1 XYZ', '', '', '', '')",
    };
    for (const auto& f : failing)
        EXPECT_THROW(call(f), std::runtime_error) << f;
}

}  // namespace
