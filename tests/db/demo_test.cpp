// The demo data: every classification of the documents list occurs, the
// excluded documents stay out, and the declarations show a realistic history.
#include "db_fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>

namespace {

using vx::test::sql;
using vx::test::sqlValue;

// The documents list's classification, written out for checking the data.
const char* const kDocumentsQuery = R"SQL(
with p as (select (current_date - 30)::timestamp as data_incep),
art as (
  select dp.data_doc, dp.tip_doc, dp.nr_doc, a.risc_evaziune_fiscala_etransport as risc,
         dp.cant, dp.pret, a.greutate_bruta, a.greutate_neta
  from doc_poz dp left join articol a on a.articol = dp.articol, p
  where dp.data_doc >= p.data_incep and dp.cant > 0 and a.da_nu_stocabil),
doc_art_risc as (
  select data_doc, tip_doc, nr_doc, count(*) nr,
         sum(cant * greutate_bruta)::numeric(18, 2) gb, sum(cant * pret)::numeric(18, 2) val,
         min(coalesce(pret, 0)) pret_minim, min(coalesce(greutate_bruta, 0)) gb_minima
  from art where risc group by 1, 2, 3),
doc_art as (
  select data_doc, tip_doc, nr_doc, count(*) nr,
         sum(cant * greutate_bruta)::numeric(18, 2) gb, sum(cant * pret)::numeric(18, 2) val,
         min(coalesce(pret, 0)) pret_minim, min(coalesce(greutate_bruta, 0)) gb_minima
  from art group by 1, 2, 3),
excl as (
  select distinct c.data_doc, c.tip_doc, c.nr_doc from doc_creare c, p
  where (c.tip_doc = 'FactCI' and c.tip_doc_sursa = 'AVZ_C' and c.data_doc >= p.data_incep)
     or (c.tip_doc = 'FactFI' and c.tip_doc_sursa = 'AVZ_F' and c.data_doc >= p.data_incep)
     or (c.tip_doc in ('FactFI', 'FactFE', 'FactCI', 'FactCE') and c.tip_doc_sursa = 'CMR')
     or (c.tip_doc in ('FactFI', 'FactFE', 'AVZ_F') and c.tip_doc_sursa = 'CmdWmsR')),
i as (
  select d.nr_doc, pa.adr_cod_iso_tara tara, da.nr nr_art_stocabile, dr.nr nr_risc,
         case when pa.adr_cod_iso_tara = 'RO' then dr.gb else da.gb end greutate_bruta,
         case when pa.adr_cod_iso_tara = 'RO' then dr.val else da.val end * d.curs total_valoare_fara_tva,
         (pa.adr_cod_iso_tara <> 'RO' and da.pret_minim = 0) is not true ok_pret,
         (pa.adr_cod_iso_tara = 'RO' and dr.pret_minim = 0) is not true ok_pret_risc,
         (pa.adr_cod_iso_tara <> 'RO' and da.gb_minima = 0) is not true ok_gb,
         (pa.adr_cod_iso_tara = 'RO' and dr.gb_minima = 0) is not true ok_gb_risc
  from doc d
  left join partener pa on pa.partener = d.partener
  left join doc_art da on (da.data_doc, da.tip_doc, da.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
  left join doc_art_risc dr on (dr.data_doc, dr.tip_doc, dr.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
  left join excl x on (x.data_doc, x.tip_doc, x.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc), p
  where d.tip_doc in ('AVZ_C', 'FactCI', 'AVZ_F', 'FactFI', 'FactCE', 'FactFE', 'CMR', 'B_Casa', 'CmdWmsR')
    and x.nr_doc is null
    and (pa.adr_cod_iso_tara is distinct from 'RO' or dr.nr > 0)
    and d.data_doc >= p.data_incep)
select nr_doc,
  case when tara is null then 'partener fara tara'
       when tara <> 'RO' and nr_art_stocabile is null then 'fara art. stocabile'
       when tara = 'RO' and not ok_pret_risc then 'probleme Pret risc'
       when tara <> 'RO' and not ok_pret then 'probleme Pret'
       when tara = 'RO' and not ok_gb_risc then 'probleme GrBruta risc'
       when tara <> 'RO' and not ok_gb then 'probleme GrBruta'
       when tara <> 'RO' then 'Trebuie UIT'
       when greutate_bruta >= 500 or total_valoare_fara_tva >= 10000 then 'Trebuie UIT'
       else 'Nu trebuie UIT' end
from i order by nr_doc
)SQL";

// A suite of its own, whose name also names each test's fresh databases through DbTest.
class DemoTest : public DbTest {};

// The query covers the last 30 days and drops documents matched by the excl rules. It keeps RO
// partners only when they have risk-flagged stockable goods. Its CASE takes the first label that
// applies, so FCE-3005, with a zero price and a zero weight, is labelled for the price.
TEST_F(DemoTest, DocumentsOfTheLastMonthCoverEveryClassification)
{
    std::map<std::string, std::string> got;
    // Keying by document number ignores row order and shows missing and extra documents in the
    // failure; a duplicated number would keep only its last row.
    for (const auto& r : sql(dbs->company(), kDocumentsQuery))
        got[r[0]] = r[1];
    // For RO the limits are inclusive: 500 kg or 10000 lei gives Trebuie UIT, 499.99 kg with
    // 9999.99 lei does not. The value is multiplied by the document's rate, so a foreign-currency
    // document is judged in lei. A missing rate makes the value null, so the comparison is not
    // true and falls to Nu trebuie UIT. Non-RO documents that pass the checks always give Trebuie
    // UIT.
    const std::map<std::string, std::string> expected = {
        {"FCI-2001", "Trebuie UIT"},            // 500 kg exactly, 9999.99 lei
        {"FCI-2002", "Nu trebuie UIT"},         // 499.99 kg, 9999.99 lei
        {"FCI-2003", "Trebuie UIT"},            // 10000 lei exactly
        {"FCI-2004", "Trebuie UIT"},            // 2500 EUR, over the limit in lei
        {"FCI-2012", "Nu trebuie UIT"},         // no exchange rate: the value is unknown, 120 kg
        {"AVC-1002", "Nu trebuie UIT"},
        {"FCI-2006", "probleme Pret risc"},
        {"FCI-2007", "probleme GrBruta risc"},
        {"AVC-1003", "Trebuie UIT"},
        {"AVC-1001", "Trebuie UIT"},
        {"BC-5001", "Trebuie UIT"},
        {"FFI-7001", "Trebuie UIT"},
        {"AVF-7000", "Trebuie UIT"},
        {"FCE-3001", "Trebuie UIT"},
        {"FCE-3002", "Trebuie UIT"},
        {"FCE-3003", "fara art. stocabile"},    // services only
        {"FCE-3004", "fara art. stocabile"},    // no positive quantity
        {"FCE-3005", "probleme Pret"},          // also a zero weight: the price comes first
        {"FCE-3006", "probleme GrBruta"},
        {"FCE-3007", "Trebuie UIT"},
        {"FCI-2011", "partener fara tara"},
        {"CMR-9001", "partener fara tara"},     // no partner at all
        {"CMR-9002", "Trebuie UIT"},
        {"AVF-7100", "Trebuie UIT"},
        {"FFE-8001", "Trebuie UIT"},
        {"CWR-6001", "Trebuie UIT"},
    };
    // Not listed: FCI-2005 (no high-risk goods), FCI-2008 (returned goods),
    // FCI-2010, FFI-7000, FCE-3008, FFE-8002 (created from another document),
    // NIR-4001 (other type) and the documents older than 30 days.
    EXPECT_EQ(got, expected);
}

// Besides the current action (a), e finds an error only if it is newer than that action and is
// reported as true/false, and c finds the newest confirmation. coalesce turns every absent value
// into -, so a declaration with no actions still shows a full row.
TEST_F(DemoTest, DeclarationsShowTheirCurrentUitAndState)
{
    // the workspace's reading: the newest action that is not an error
    const auto rows = sql(dbs->company(), R"SQL(
        select t.nr_doc || '/' || t.scv, coalesce(a.actiune, '-'), coalesce(a.uit, '-'), coalesce(a.stare, '-'),
               coalesce(e.err_incarcare is not null, false)::text, coalesce(c.actiune, '-')
        from anaf_e_transp t
        left join lateral (select * from anaf_e_transp_actiuni x
                           where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
                             and x.actiune not ilike 'eroare%' order by x.cand desc limit 1) a on true
        left join lateral (select * from anaf_e_transp_actiuni x
                           where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
                             and x.actiune ilike 'eroare%' and (a.cand is null or x.cand > a.cand)
                           order by x.cand desc limit 1) e on true
        left join lateral (select * from anaf_e_transp_actiuni x
                           where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
                             and x.actiune = 'confirmare' order by x.cand desc limit 1) c on true
        where t.data_doc >= current_date - 30
        order by 1)SQL");
    // Holding the five columns as one vector per declaration makes a failure show which column
    // differs for which declaration.
    std::map<std::string, std::vector<std::string>> got;
    for (const auto& r : rows)
        got[r[0]] = {r[1], r[2], r[3], r[4], r[5]};
    // FCI-2004's stergere carries no UIT, so - shows. FCE-3002 has only an error, so it has no
    // current action but its flag is true. FCI-2003 has an error after a good notification, so
    // both appear.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"AVC-1003/1", {"notificare", "5A7C9E1H3J5L7N74", "ok", "false", "-"}},
        {"AVF-7100/1", {"confirmare", "3H5J7L9N1Q3T5U19", "ok", "false", "confirmare"}},
        {"BC-5001/1", {"-", "-", "-", "false", "-"}},
        {"FCE-3001/1", {"notificare", "8D0F2H4K6M8P0R88", "nok", "false", "-"}},
        {"FCE-3001/2", {"-", "-", "-", "false", "-"}},
        {"FCE-3002/1", {"-", "-", "-", "true", "-"}},
        {"FCE-3007/1", {"modifVehicul", "2F4H6K8M0P2R4T02", "ok", "false", "-"}},
        {"FCI-2001/1", {"confirmare", "4P8K2N6Q1R9T3W36", "ok", "false", "confirmare"}},
        {"FCI-2003/1", {"notificare", "6C8D0F2H4K6M8P79", "ok", "true", "-"}},
        {"FCI-2004/1", {"stergere", "-", "ok", "false", "-"}},
        {"FFE-8001/1", {"notificare", "9E1H3J5L7N9Q1T05", "-", "false", "-"}},
        {"FFI-7001/1", {"notificare", "1H3K5M7P9R1T3V21", "ok", "false", "-"}},
    };
    EXPECT_EQ(got, expected);
}

// Each action kind needs at least one stored row, and each of its rows must contain that kind's
// opening tag. Every stergere row must match the fragment whole, including its uit.
TEST_F(DemoTest, StoredRequestsAreTheXmlOfTheirAction)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"notificare", "<notificare "}, {"stergere", "<stergere uit=\"7C9E1H3J5L7N9Q94\"/>"},
        {"confirmare", "<confirmare "}, {"modifVehicul", "<modifVehicul "}};
    for (const auto& [actiune, fragment] : cases) {
        const auto rows = sql(dbs->company(), "select xml_e_transp from anaf_e_transp_actiuni where actiune = '" +
                                                  actiune + "'");
        // Without this, a kind with no rows would pass, since the loop below would check nothing.
        ASSERT_FALSE(rows.empty()) << actiune;
        for (const auto& r : rows)
            EXPECT_NE(r[0].find(fragment), std::string::npos) << actiune << ": " << r[0];
    }
    // first notifications carry no correction
    EXPECT_EQ(sqlValue(dbs->company(), "select count(*) from anaf_e_transp_actiuni where actiune = 'notificare' "
                                       "and xml_e_transp like '%<corectie%'"),
              "0");
}

// The XML is generated for every declaration, not only the last month's. Each must parse and have
// both route ends, given by a locatie child or a codPtf or codBirouVamal attribute, plus a
// bunuriTransportate element.
TEST_F(DemoTest, EveryDeclarationYieldsWellFormedXmlWithBothRouteEnds)
{
    const auto rows = sql(dbs->company(), "select nr_doc, o_gen_xml_etransp(data_doc, tip_doc, nr_doc, scv) "
                                          "from anaf_e_transp order by 1");
    // The lower bound stops an empty or near-empty table from passing.
    ASSERT_GE(rows.size(), 10u);
    for (const auto& r : rows) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(r[1].c_str())) << r[0];
        // A missing child is an empty pugixml node that converts to false, so an absent notificare
        // fails the checks below instead of crashing.
        const auto n = doc.document_element().child("notificare");
        for (const char* side : {"locStartTraseuRutier", "locFinalTraseuRutier"}) {
            const auto loc = n.child(side);
            EXPECT_TRUE(loc.child("locatie") || loc.attribute("codPtf") || loc.attribute("codBirouVamal"))
                << r[0] << " " << side;
        }
        EXPECT_TRUE(n.child("bunuriTransportate")) << r[0];
    }
}

// Each probe compares a single value as text: booleans come back as t and counts as digits, and
// cod_cci is stripped to its digits before comparing.
TEST_F(DemoTest, OperatorsLoginsAndServiceLinks)
{
    const std::vector<std::pair<std::string, std::string>> probes = {
        {"select count(*) from emitent where emitent = 'QUV' and operator_parola = 'qpx'", "1"},
        {"select em_outgoing_email_server || ':' || em_outgoing_email_port || ':' || em_outgoing_email_secure "
         "from emitent where emitent = 'QUV'", "127.0.0.1:2525:false"},
        {"select c.at from oauth2_client_serviciu_em l left join oauth2_client c on c.cid = l.cid "
         "where l.emitent = 'QUV' and l.serviciu = 'eTransp' order by l.cid limit 1", "demo-token"},
        {"select count(*) from oauth2_client_serviciu_em where emitent = 'ANA'", "0"},
        {"select regexp_replace(cod_cci, '[^0-9]', '', 'g') from eu", "12345678"},
        {"select count(*) from digital_certif where serial_no = '1A2B3C4D'", "1"},
        {"select operator_parola is null from emitent where emitent = 'VECHI'", "t"},
    };
    for (const auto& [q, v] : probes)
        EXPECT_EQ(sqlValue(dbs->company(), q), v) << q;
}

// Only Turda of the two towns falls within 100 days, and the transporter check shows the newer of
// two TRANS names.
TEST_F(DemoTest, PickerWindowsHaveRowsOnBothSidesOfTheirLimits)
{
    // recent addresses: 100 days included, 101 out; transporters: more recent than 365 days
    EXPECT_EQ(sqlValue(dbs->company(), "select string_agg(distinct ld_localit, ',' order by ld_localit) "
                                       "from anaf_e_transp where data_doc >= current_date - 100 "
                                       "and cod_tip_op_transp = '30' and ld_localit in ('Turda', 'Dej')"),
              "Turda");
    // The > here, against >= for the addresses, makes the 365-day limit exclusive.
    EXPECT_EQ(sqlValue(dbs->company(), "select string_agg(distinct tr_den, ',' order by tr_den) from anaf_e_transp "
                                       "where data_doc > current_date - 365 and tr_den like 'TRANS%'"),
              "TRANS RAPID SRL");
    // The older transporter exists at all, so its absence above comes from the date limit.
    EXPECT_EQ(sqlValue(dbs->company(), "select count(*) from anaf_e_transp where tr_den = 'TRANS VECHI SRL'"), "1");
}

}  // namespace
