// The schema of both databases: column lists that the program's datasets
// declare field by field, the operation types, keys and the action log's
// insert moment.
#include "db_fixture.h"

#include <gtest/gtest.h>

namespace {

using vx::test::sql;
using vx::test::sqlValue;

// The exact ordered column list that select * from emitent must produce. EXPECT_EQ compares the
// vectors element by element, so any added, dropped, renamed or moved column in the table fails
// the test.
const std::vector<std::string> kEmitent = {
    "emitent", "emitent_corect", "este_emitent", "este_operator", "este_comisionar", "este_sofer", "operator_parola",
    "cod_casier_pos", "banca_eu_default", "cont_banca_eu_default", "casa", "moneda", "magazie_sursa_default",
    "magazie_dest_default", "functie", "eu_punct_lucru", "com_int", "loc", "nr_obiect", "ci_nume", "ci_serie",
    "ci_nr", "ci_data_elib", "ci_elib", "cnp", "transport_mijloc", "transport_nr", "da_nu_schimbare_pl",
    "da_nu_adaugare_partener", "da_nu_adaugare_articol", "da_nu_acces_la_politica_pret", "da_nu_modif_data_listare",
    "da_nu_acces_limita_creditare", "prez_of_stoc_fact_cl", "prez_of_stoc_av_exp", "prez_of_stoc_bte",
    "prez_of_stoc_bc", "pret_fact_cl_cu_tva", "da_nu_fact_pe_calc", "da_nu_modif_nr_fact_pe_calc",
    "da_nu_fact_autocopy", "da_nu_aviz_autocopy", "da_nu_modif_data_livrare", "nr_zile_prezentare_doc", "data_ins",
    "da_nu_fact_ci_rosu", "em_email_adr", "tel_fix", "tel_mobil", "proc_comisionar", "em_outgoing_email_server",
    "em_outgoing_email_port", "em_outgoing_email_secure", "em_outgoing_email_user", "em_outgoing_email_psw",
    "em_outlook", "lang", "rol_web", "rol_win", "web_theme", "discontinued", "data_export", "data_import",
    "vede_pret_stoc", "da_nu_generare_op", "da_nu_stoc_scad_anul"};
// The columns of eu in table order, followed by cod_cci_num. That last name is not a table column:
// the eu case's query adds it as a computed alias after the star, so it must stay last.
const std::vector<std::string> kEuWithDigits = {
    "cod_cci", "atribut_fiscal", "tip_societate", "reg_comert_jud", "reg_comert_nr", "reg_comert_data",
    "reg_comert_jud_suc", "reg_comert_nr_suc", "reg_comert_data_suc", "cnp_a", "eu", "eu_sediu",
    "data_incep_activitate", "trezoreria", "trezoreria_cont", "data_gen_fact", "tara", "localit", "adresa",
    "telefon", "fax", "email_adr", "web_adr", "nr_insp_munca", "nr_pers_hand_suta_ang", "da_nu_modif_ore_prez",
    "da_nu_dimin_avans_cu_ret", "formula_calcul_co", "proc_avans_co", "formula_calcul_avans_q",
    "formula_calcul_penalitati", "proc_avans", "rotunjire_avans", "rotunjire_lichidare", "proc_diminuare_bugetari",
    "nr_autorizatie_alcool", "metoda_stoc", "da_nu_scadere_stoc_in_viitor", "da_nu_impozit_profit",
    "da_nu_nevoi_firma", "da_nu_platitor_tva_in_vama", "proc_impozit_profit", "proc_deductibilitate",
    "prez_of_stoc_fact_cl", "da_nu_postcalcul", "prez_of_stoc_av_exp", "prez_of_stoc_bte", "prez_of_stoc_bc",
    "pret_fact_cl_cu_tva", "pret_nir_cu_tva", "pret_cmd_client_cu_tva", "da_nu_tva_neexigibil",
    "da_nu_list_fact_pr_ctl", "da_nu_list_fact_neop_stoc", "da_nu_bon_pe_calc", "da_nu_cmd_pe_extrasb",
    "da_nu_fact_pe_calc", "da_nu_fact_autocopy", "da_nu_aviz_autocopy", "da_nu_nir_in_mag_dest", "tip_contabilitate",
    "da_nu_politica_pret_punct_lucru", "da_nu_nota_c_fara_restrictie", "da_nu_mon_cont_tip_doc", "data_denominare",
    "da_nu_balanta_pe_obiective", "da_nu_rezervare_stoc", "da_nu_contare_avz_c", "da_nu_contare_nirad", "norma",
    "data_avans", "data_lichidare", "strada", "nr_strada", "bloc", "scara", "etaj", "apt", "sector",
    "cod_postal_adresa", "sup_eu_denumire", "sup_eu_cui", "eu_cui", "eu_cif", "eu_reprezentant_legal",
    "val_limita_casa_lei", "proc_penaliz_intirziere", "cod_forma_proprietate", "cod_forma_organizare",
    "cod_tip_societate", "cod_caen", "cod_siruta", "tip_administrare_soc", "capital_social",
    "da_nu_autoinchidere_cmd_client", "da_nu_autoinchidere_cmd_furn", "da_nu_institutie_publica",
    "casa_asig_sanatate", "nr_licenta_turism", "da_nu_balanta_pe_subunitati", "da_nu_b_casa_stoc",
    "da_nu_b_casa_articol", "da_nu_salarii_in_postcalcul", "da_nu_turism_in_comision", "da_nu_confirmare_comanda",
    "da_nu_micro_intreprindere", "da_nu_tva_nededus_cont_separat", "jas_ip", "jas_ip_ext", "mod_plata_tva", "gln",
    "reges_cod_tip_angajator", "reges_cod_forma_organizare", "reges_cod_forma_juridica", "reges_cod_tip_societate",
    "reges_cod_forma_proprietate", "reges_cod_act_id_pf", "saft_cod", "cod_cci_num"};
// The ordered columns of config_quv. Any change to the table, including a change of column order,
// has to be mirrored here.
const std::vector<std::string> kConfigQuv = {
    "da_nu_ssl", "path_opfv", "ip_quv_gen", "port_quv_gen", "versiune_quv", "da_nu_super_login", "cod_bare_nr_incep",
    "cod_bare_nr_sf", "text_body_mail_fact_ci", "text_body_mail_op_pl", "text_body_instiintare_plata",
    "text_body_mail_confirmare_sold", "da_nu_cod_bare_doc", "da_nu_inchid_turism_grup", "da_nu_pos_nou",
    "da_nu_verif_pret_la_listare_factura", "da_nu_verif_stoc_la_listare_factura", "platitor_tva",
    "certificare_produse_bio", "da_nu_prorata_anual"};

// The ordered columns of anaf_e_transp. The first four, data_doc, tip_doc, nr_doc and scv, are the
// columns the key test below uses to build a duplicate declaration.
const std::vector<std::string> kAnafETransp = {
    "data_doc", "tip_doc", "nr_doc", "scv", "cod_tip_op_transp", "nr_auto", "nr_remorca_1", "nr_remorca_2",
    "tr_cod_tara", "tr_cod", "tr_den", "data_incep_transp", "cod_ptf", "cod_birou_vamal", "li_judet", "li_localit",
    "li_strada", "li_alte", "ld_judet", "ld_localit", "ld_strada", "ld_alte", "tip_confirmare", "obs_confirmare",
    "cod_ptf_final", "cod_birou_vamal_final", "decl_post_avarie"};

// The ordered columns of anaf_e_transp_actiuni. cand is the per-row insert moment that the update
// test uses to single out one of two rows that share the same document key.
const std::vector<std::string> kActiuni = {
    "data_doc", "tip_doc", "nr_doc", "cand", "actiune", "err_incarcare", "data_incarcare", "index_incarcare", "uit",
    "xml_e_transp", "err_stare", "data_stare", "stare", "scv", "nr_auto", "nr_remorca_1", "nr_remorca_2",
    "data_modif_vehicul", "obs_modif_vehicul"};

// The column names of a query's result, in order.
std::vector<std::string> resultColumns(const std::string& db, const std::string& query)
{
    // Wrapping the query in a view makes PostgreSQL resolve its output columns without the test
    // reading any rows. pg_attribute then lists them: attnum > 0 skips system columns, and
    // ordering by attnum gives select-list order.
    sql(db, "create view vx_cols_probe as " + query);
    const auto rows = sql(db, "select attname from pg_attribute where attrelid = 'vx_cols_probe'::regclass "
                              "and attnum > 0 order by attnum");
    // The view name is fixed, so dropping it is what lets the next call create it again in the
    // same database.
    sql(db, "drop view vx_cols_probe");
    std::vector<std::string> names;
    for (const auto& r : rows)
        names.push_back(r[0]);
    return names;
}

// Adds nothing to DbTest; the tests below use its dbs for the company and general database names.
class SchemaTest : public DbTest {};

// One table check: name labels the failure message, and expected points at one of the global lists
// instead of holding a copy.
struct ColumnCase {
    const char* name;
    std::string query;
    const std::vector<std::string>* expected;
};

TEST_F(SchemaTest, QueriesOverTheTablesYieldTheDeclaredColumnsInOrder)
{
    // In the eu case, regexp_replace with [^0-9] and the g flag strips every non-digit, so
    // 'AB-12/3' would become '123'. Only the column's name is compared here, not its values.
    const std::vector<ColumnCase> cases = {
        {"emitent", "select * from emitent", &kEmitent},
        {"eu", "select *, regexp_replace(cod_cci, '[^0-9]', '', 'g') as cod_cci_num from eu", &kEuWithDigits},
        {"config_quv", "select * from config_quv", &kConfigQuv},
        {"anaf_e_transp", "select * from anaf_e_transp", &kAnafETransp},
        {"anaf_e_transp_actiuni", "select * from anaf_e_transp_actiuni", &kActiuni},
    };
    // Every case runs against the company database. The streamed name tells which table's list
    // differed.
    for (const auto& c : cases)
        EXPECT_EQ(resultColumns(dbs->company(), c.query), *c.expected) << c.name;
}

TEST_F(SchemaTest, OperationTypesReadExactlyAsTheClientComparesThem)
{
    // Each row becomes one string of code, ' - ', name. With every expected code two digits long,
    // ordering by cod_op gives the same order whether the column is text or numeric.
    const auto rows = sql(dbs->general(), "select cod_op || ' - ' || den_op from e_transp_tip_op order by cod_op");
    // Spelling, spacing and case must match exactly, because the whole joined string is compared.
    const std::vector<std::string> expected = {
        "10 - Achizitie intracomunitara",
        "12 - Operatiuni in sistem lohn (UE) - intrare",
        "14 - Stocuri la dispozitia clientului (Call-off stock) - intrare",
        "20 - Livrare intracomunitara",
        "22 - Operatiuni in sistem lohn (UE) - iesire",
        "24 - Stocuri la dispozitia clientului (Call-off stock) - iesire",
        "30 - Transport pe teritoriul national",
        "40 - Import",
        "50 - Export",
        "60 - Tranzactie intracomunitara - Intrare pentru depozitare/formare nou transport",
        "70 - Tranzactie intracomunitara - Iesire dupa depozitare/formare nou transport",
    };
    std::vector<std::string> got;
    for (const auto& r : rows)
        got.push_back(r[0]);
    EXPECT_EQ(got, expected);
}

TEST_F(SchemaTest, NomenclaturesHoldTheCodesTheDemoUses)
{
    // Each probe's query runs on the general database and must return exactly the given text. A
    // count equal to the number of listed codes means each listed code is present. The string_agg
    // probe joins all codes in the table, so an extra code fails as well. The last probe yields
    // PostgreSQL's text form of true, t.
    const std::vector<std::pair<std::string, std::string>> probes = {
        {"select count(*) from iso_tara where cod_tara in ('RO', 'HU', 'BG', 'DE', 'MD')", "5"},
        {"select count(*) from e_transp_ptf where cod_ptf in ('1', '2', '4', '32')", "4"},
        {"select count(*) from e_transp_birou_vamal where cod_birou_vamal in ('132901', '372902')", "2"},
        {"select string_agg(cod_tip_confirm, ',' order by cod_tip_confirm) from e_transp_tip_confirm", "10,20,30"},
        {"select count(*) from servicii_web_anaf where serviciu_web = 'contribuabili'", "1"},
        {"select count(*) > 0 from oauth2_api_anaf_quv where cbu like 'http%'", "t"},
    };
    for (const auto& [q, v] : probes)
        EXPECT_EQ(sqlValue(dbs->general(), q), v) << q;
}

TEST_F(SchemaTest, ActionInsertMomentIsFilledPerRowAndFindsItsRowAgain)
{
    // Both rows go in through one statement with identical key columns, differing only in actiune,
    // and neither names cand, so the table fills it in.
    sql(dbs->company(),
        "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, actiune) values "
        "('2026-01-05', 'FactCI', 'X-1', 1, 'notificare'), ('2026-01-05', 'FactCI', 'X-1', 1, 'corectie')");
    const auto rows = sql(dbs->company(), "select cand::text from anaf_e_transp_actiuni where nr_doc = 'X-1' "
                                          "order by cand");
    // ASSERT stops the test here if there are not exactly two rows, so the indexing on the next
    // lines stays in range.
    ASSERT_EQ(rows.size(), 2u);
    // The two rows written by one statement must get different cand values; a default that gave
    // one value per statement would fail here.
    EXPECT_NE(rows[0][0], rows[1][0]);
    // the text form carries the microseconds, so it finds exactly its row
    const auto updated = sql(dbs->company(),
                             "update anaf_e_transp_actiuni set stare = 'ok' where data_doc = '2026-01-05' and "
                             "tip_doc = 'FactCI' and nr_doc = 'X-1' and scv = 1 and cand = '" + rows[0][0] +
                                 "' returning actiune");
    // Exactly one updated row, and its returned actiune is that of the earlier row. This shows
    // that the key columns plus the text form of cand single out one row.
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0][0], "notificare");
}

TEST_F(SchemaTest, KeysRefuseDuplicatesAndRequiredColumns)
{
    // Every statement here must be refused. The first copies an existing declaration key. The
    // second leaves out scv, the third leaves out actiune, and the fourth inserts into articol.
    // The last uses an nr_doc of 18 characters, which the test expects the column to reject.
    const std::vector<std::string> refused = {
        // a declaration key that exists already
        "insert into anaf_e_transp (data_doc, tip_doc, nr_doc, scv) "
        "select data_doc, tip_doc, nr_doc, scv from anaf_e_transp limit 1",
        "insert into anaf_e_transp (data_doc, tip_doc, nr_doc) values ('2026-01-01', 'FactCI', 'Z-1')",
        "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv) values ('2026-01-01', 'FactCI', 'Z-1', 1)",
        "insert into articol (articol) values ('Cartofi albi')",
        "insert into anaf_e_transp (data_doc, tip_doc, nr_doc, scv) values ('2026-01-01', 'FactCI', "
        "'NUMAR-PREA-LUNG-16', 1)",
    };
    // Passes only if sql throws std::runtime_error. No exception, or an exception of another type,
    // fails and names the statement.
    for (const auto& s : refused)
        EXPECT_THROW(sql(dbs->company(), s), std::runtime_error) << s;
}

TEST_F(SchemaTest, CompanyDatabaseReachesItsOwnGeneralDatabaseThroughDblink)
{
    // The row is written only to this fixture's general database, so the company database can read
    // it only if o_quv_gen_connstr() leads to that same copy.
    sql(dbs->general(), "insert into n_cpv (cod_cpv, den_cpv_ro) values ('99999999-9', 'Cod numai in copie')");
    // dblink returns untyped records, so the column definition list n(cod_cpv text, den_cpv_ro
    // text) is needed to name and type them before filtering.
    EXPECT_EQ(sqlValue(dbs->company(), "select n.den_cpv_ro from dblink(o_quv_gen_connstr(), "
                                       "'select cod_cpv, den_cpv_ro from n_cpv') as n(cod_cpv text, den_cpv_ro text) "
                                       "where n.cod_cpv = '99999999-9'"),
              "Cod numai in copie");
}

}  // namespace
