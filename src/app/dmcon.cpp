/*
 * Builds the program's data module: two PostgreSQL connections, one to the company database and
 * one to the general database, and every query, stored function and statement the ANAF code
 * reaches through the global dmCon. All objects are created in the constructor and parented to the
 * module, with their SQL and field declarations, but nothing is opened. Queries on the company
 * database hold the operator, the company, the OAuth2 clients and the e-Factura data. Those on the
 * general database hold the shared nomenclatures, the service URLs and the application's own
 * OAuth2 client. The field declarations list the columns a query must return, typed where the
 * program reads them.
 */
#include "app/dmcon.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/core/settings.h"

// Set by the constructor to the module just built; nullptr until one is built.
TdmCon* dmCon = nullptr;

using vx::data::Connection;
using vx::data::Dataset;
using vx::data::FieldDef;
using vx::data::FieldOptions;
using vx::data::FieldType;
using vx::data::StoredFunc;

namespace {

// Field lists of the wide ERP tables, in their declared order. Fields the
// program reads carry their type; the rest are declared as text so that the
// open still checks that the columns are there.
const char* const kEmitentFields =
    "emitent emitent_corect este_emitent este_operator este_comisionar este_sofer operator_parola cod_casier_pos "
    "banca_eu_default cont_banca_eu_default casa moneda magazie_sursa_default magazie_dest_default functie "
    "eu_punct_lucru com_int loc nr_obiect ci_nume ci_serie ci_nr ci_data_elib ci_elib cnp transport_mijloc "
    "transport_nr da_nu_schimbare_pl da_nu_adaugare_partener da_nu_adaugare_articol da_nu_acces_la_politica_pret "
    "da_nu_modif_data_listare da_nu_acces_limita_creditare prez_of_stoc_fact_cl prez_of_stoc_av_exp "
    "prez_of_stoc_bte prez_of_stoc_bc pret_fact_cl_cu_tva da_nu_fact_pe_calc da_nu_modif_nr_fact_pe_calc "
    "da_nu_fact_autocopy da_nu_aviz_autocopy da_nu_modif_data_livrare nr_zile_prezentare_doc data_ins "
    "da_nu_fact_ci_rosu em_email_adr tel_fix tel_mobil proc_comisionar em_outgoing_email_server "
    "em_outgoing_email_port em_outgoing_email_secure em_outgoing_email_user em_outgoing_email_psw em_outlook lang "
    "rol_web rol_win web_theme discontinued data_export data_import vede_pret_stoc da_nu_generare_op "
    "da_nu_stoc_scad_anul";

// The last name, cod_cci_num, is not a column of eu: it is the digits-only copy that the dsEu
// query computes, and it is declared read-only there.
const char* const kEuFields =
    "cod_cci atribut_fiscal tip_societate reg_comert_jud reg_comert_nr reg_comert_data reg_comert_jud_suc "
    "reg_comert_nr_suc reg_comert_data_suc cnp_a eu eu_sediu data_incep_activitate trezoreria trezoreria_cont "
    "data_gen_fact tara localit adresa telefon fax email_adr web_adr nr_insp_munca nr_pers_hand_suta_ang "
    "da_nu_modif_ore_prez da_nu_dimin_avans_cu_ret formula_calcul_co proc_avans_co formula_calcul_avans_q "
    "formula_calcul_penalitati proc_avans rotunjire_avans rotunjire_lichidare proc_diminuare_bugetari "
    "nr_autorizatie_alcool metoda_stoc da_nu_scadere_stoc_in_viitor da_nu_impozit_profit da_nu_nevoi_firma "
    "da_nu_platitor_tva_in_vama proc_impozit_profit proc_deductibilitate prez_of_stoc_fact_cl da_nu_postcalcul "
    "prez_of_stoc_av_exp prez_of_stoc_bte prez_of_stoc_bc pret_fact_cl_cu_tva pret_nir_cu_tva "
    "pret_cmd_client_cu_tva da_nu_tva_neexigibil da_nu_list_fact_pr_ctl da_nu_list_fact_neop_stoc "
    "da_nu_bon_pe_calc da_nu_cmd_pe_extrasb da_nu_fact_pe_calc da_nu_fact_autocopy da_nu_aviz_autocopy "
    "da_nu_nir_in_mag_dest tip_contabilitate da_nu_politica_pret_punct_lucru da_nu_nota_c_fara_restrictie "
    "da_nu_mon_cont_tip_doc data_denominare da_nu_balanta_pe_obiective da_nu_rezervare_stoc da_nu_contare_avz_c "
    "da_nu_contare_nirad norma data_avans data_lichidare strada nr_strada bloc scara etaj apt sector "
    "cod_postal_adresa sup_eu_denumire sup_eu_cui eu_cui eu_cif eu_reprezentant_legal val_limita_casa_lei "
    "proc_penaliz_intirziere cod_forma_proprietate cod_forma_organizare cod_tip_societate cod_caen cod_siruta "
    "tip_administrare_soc capital_social da_nu_autoinchidere_cmd_client da_nu_autoinchidere_cmd_furn "
    "da_nu_institutie_publica casa_asig_sanatate nr_licenta_turism da_nu_balanta_pe_subunitati da_nu_b_casa_stoc "
    "da_nu_b_casa_articol da_nu_salarii_in_postcalcul da_nu_turism_in_comision da_nu_confirmare_comanda "
    "da_nu_micro_intreprindere da_nu_tva_nededus_cont_separat jas_ip jas_ip_ext mod_plata_tva gln "
    "reges_cod_tip_angajator reges_cod_forma_organizare reges_cod_forma_juridica reges_cod_tip_societate "
    "reges_cod_forma_proprietate reges_cod_act_id_pf saft_cod cod_cci_num";

// Declares the fields of a space-separated list; `typed` overrides the
// declaration of the fields the program reads.
void declareFields(Dataset* ds, const char* names, const std::vector<FieldDef>& typed)
{
    // Splitting on spaces with empty parts skipped lets the lists span several string pieces with
    // any spacing. Every name becomes an unsized text field unless typed holds a definition with
    // the same name.
    for (const QString& name : QString::fromLatin1(names).split(' ', Qt::SkipEmptyParts)) {
        FieldDef def = FieldDef::of(name, FieldType::String);
        // When names repeat, the last matching entry of typed wins. An entry of typed whose name
        // is not in the list is never added.
        for (const FieldDef& t : typed)
            if (t.name == name)
                def = t;
        ds->addField(def);
    }
}

// A text field: text("emitent", {.size = 100, .required = true}).
FieldDef text(const char* name, const FieldOptions& options = {})
{
    return FieldDef::of(name, FieldType::String, options);
}

// A field of another type: typed("activ", FieldType::Boolean, {.required = true}).
FieldDef typed(const char* name, FieldType type, const FieldOptions& options = {})
{
    return FieldDef::of(name, type, options);
}

// Unlike declareFields, declares exactly the given fields, for the queries whose columns are all
// listed here.
void declare(Dataset* ds, const std::vector<FieldDef>& defs)
{
    for (const FieldDef& d : defs)
        ds->addField(d);
}

}  // namespace

TdmCon::TdmCon(QObject* parent) : QObject(parent)
{
    setObjectName("dmCon");
    // Each TdmCon that is built overwrites the global dmCon with itself.
    dmCon = this;

    // The company database uses the host from settings, the fixed port 5432 and the database quv1.
    // Its credentials, SSL and statement timeout come from the same settings as conQuvGen's.
    conQuv = new Connection("conQuv", this);
    conQuv->setServer(vx::Settings::companyServer());
    conQuv->setPort(5432);
    conQuv->setDatabase("quv1");
    conQuv->setUsername(vx::Settings::dbUser());
    conQuv->setPassword(vx::Settings::dbPassword());
    // Only conQuv gets this fixed application name; conQuvGen takes its name from the executable
    // through the hook below.
    conQuv->setApplicationName("Pelrox");
    conQuv->setSslMode(vx::Settings::dbSslMode());
    conQuv->setSslRootCert(vx::Settings::dbSslRootCert());
    conQuv->setStatementTimeout(vx::Settings::dbStatementTimeout());

    // The general database takes its host, port and name from settings, and the name defaults to
    // quv_gen.
    conQuvGen = new Connection("conQuvGen", this);
    conQuvGen->setServer(vx::Settings::generalHost());
    conQuvGen->setPort(vx::Settings::generalPort());
    conQuvGen->setDatabase(vx::Settings::value("database/generalDatabase", "quv_gen"));
    conQuvGen->setUsername(vx::Settings::dbUser());
    conQuvGen->setPassword(vx::Settings::dbPassword());
    conQuvGen->setSslMode(vx::Settings::dbSslMode());
    conQuvGen->setSslRootCert(vx::Settings::dbSslRootCert());
    conQuvGen->setStatementTimeout(vx::Settings::dbStatementTimeout());
    // conQuvGenBeforeConnect receives the connection being opened and names it after the
    // executable's file.
    conQuvGen->beforeConnect = [this](Connection& c) { conQuvGenBeforeConnect(c); };

    // --- operator, company, settings ---
    dsEmitent = vx::data::query(this, "dsEmitent", conQuv,
                                "select *\nfrom emitent\nwhere emitent = :pEmitent\n  and operator_parola = :pParola");
    // dsEmitent finds an operator by name and password, both passed as parameters. Only the fields
    // typed here get sizes; the mail port is an integer, the secure flag a required boolean, and
    // the rest are unsized text.
    declareFields(dsEmitent, kEmitentFields,
                  {text("emitent", {.size = 100, .required = true}), text("operator_parola", {.size = 256}),
                   text("em_email_adr", {.size = 50}), text("em_outgoing_email_server", {.size = 50}),
                   typed("em_outgoing_email_port", FieldType::Integer),
                   typed("em_outgoing_email_secure", FieldType::Boolean, {.required = true}),
                   text("em_outgoing_email_user", {.size = 50}), text("em_outgoing_email_psw", {.size = 50})});

    // regexp_replace keeps only the digits of cod_cci, so "RO12345" gives "12345" in cod_cci_num.
    dsEu = vx::data::query(this, "dsEu", conQuv,
                           "select *, regexp_replace(cod_cci, '[^0-9]', '', 'g') as cod_cci_num\nfrom eu");
    declareFields(dsEu, kEuFields,
                  {text("cod_cci", {.size = 20, .required = true}), text("eu", {.size = 100}),
                   text("cod_cci_num", {.readOnly = true})});

    dsConfigQuv = vx::data::query(this, "dsConfigQuv", conQuv, "select *\nfrom config_quv");
    // These twenty fields are all that is declared for config_quv: mostly flags, with the barcode
    // number bounds as LargeInt and the mail bodies as unsized text.
    declare(dsConfigQuv, {typed("da_nu_ssl", FieldType::Boolean, {.required = true}),
                          text("path_opfv"),
                          text("ip_quv_gen"),
                          text("port_quv_gen"),
                          text("versiune_quv"),
                          typed("da_nu_super_login", FieldType::Boolean, {.required = true}),
                          typed("cod_bare_nr_incep", FieldType::LargeInt),
                          typed("cod_bare_nr_sf", FieldType::LargeInt),
                          text("text_body_mail_fact_ci"),
                          text("text_body_mail_op_pl"),
                          text("text_body_instiintare_plata"),
                          text("text_body_mail_confirmare_sold"),
                          typed("da_nu_cod_bare_doc", FieldType::Boolean, {.required = true}),
                          typed("da_nu_inchid_turism_grup", FieldType::Boolean, {.required = true}),
                          typed("da_nu_pos_nou", FieldType::Boolean, {.required = true}),
                          typed("da_nu_verif_pret_la_listare_factura", FieldType::Boolean),
                          typed("da_nu_verif_stoc_la_listare_factura", FieldType::Boolean, {.required = true}),
                          typed("platitor_tva", FieldType::Boolean),
                          text("certificare_produse_bio", {.size = 1000}),
                          typed("da_nu_prorata_anual", FieldType::Boolean)});

    // --- service settings and OAuth2 ---
    dsServiciiWebAnaf = vx::data::query(this, "dsServiciiWebAnaf", conQuvGen,
                                        "select *\nfrom servicii_web_anaf\nwhere serviciu_web = 'contribuabili'");
    // The query fixes serviciu_web to 'contribuabili', so it yields only that service's base URL.
    declare(dsServiciiWebAnaf, {text("serviciu_web", {.size = 100, .required = true}), text("base_url_serviciu_web")});

    // For one operator and service, the first client id in cid order, with its secret and tokens.
    // The left join keeps the row with empty cs, at and rt when the client row is missing.
    dsOauth2Emitent = vx::data::query(this, "dsOauth2Emitent", conQuv,
                                      "select e.cid, c.cs, c.at, c.rt\n"
                                      "from oauth2_client_serviciu_em e\n"
                                      "left outer join oauth2_client c on c.cid = e.cid\n"
                                      "where e.emitent = :pEmitent\n  and e.serviciu = :pServiciu\n"
                                      "order by e.cid\nlimit 1");
    declare(dsOauth2Emitent, {text("cid", {.required = true}), text("cs", {.readOnly = true}),
                              text("at", {.readOnly = true}), text("rt", {.readOnly = true})});

    dsOauth2Client = vx::data::query(this, "dsOauth2Client", conQuv, "select *\nfrom oauth2_client\nwhere cid = :pCid");
    declare(dsOauth2Client,
            {text("cid", {.required = true}), text("cs"), text("at"), text("rt"), text("emitent"), text("obs")});
    // Writes go to oauth2_client keyed by cid; the joined secret and tokens of dsOauth2Emitent are
    // read-only and never written back.
    dsOauth2Client->setUpdateTable("oauth2_client", {"cid"});

    // The application's own OAuth2 client, read from the general database. The query has no
    // filter, so it returns every row of the table.
    dsOauth2ApiAnafQuv =
        vx::data::query(this, "dsOauth2ApiAnafQuv", conQuvGen, "select cid, cs, cbu\nfrom oauth2_api_anaf_quv");
    declare(dsOauth2ApiAnafQuv, {text("cid"), text("cs"), text("cbu")});

    // --- nomenclature lookups and the server clock ---
    dsIsoTara = vx::data::query(this, "dsIsoTara", conQuvGen, "select tara, cod_tara\nfrom iso_tara\norder by tara");
    declare(dsIsoTara, {text("tara"), text("cod_tara")});

    dsPtf = vx::data::query(this, "dsPtf", conQuvGen,
                            "select cod_ptf, den_ptf, cod_ptf || ' - ' || den_ptf as cod_den_ptf\n"
                            "from e_transp_ptf\norder by cod_ptf");
    // cod_den_ptf joins the code and the name with " - " for display. dsPtf is the only
    // nomenclature here that is set read-only.
    declare(dsPtf,
            {text("cod_ptf", {.size = 2, .required = true}), text("den_ptf"), text("cod_den_ptf", {.readOnly = true})});
    dsPtf->setReadOnly(true);

    dsBirouVamal = vx::data::query(this, "dsBirouVamal", conQuvGen,
                                   "select cod_birou_vamal, den_birou_vamal,\n"
                                   "       cod_birou_vamal || ' - ' || den_birou_vamal as cod_den_birou_vamal\n"
                                   "from e_transp_birou_vamal\norder by cod_birou_vamal");
    declare(dsBirouVamal, {text("cod_birou_vamal", {.size = 6, .required = true}), text("den_birou_vamal"),
                           text("cod_den_birou_vamal", {.readOnly = true})});

    dsTipConfirmare = vx::data::query(this, "dsTipConfirmare", conQuvGen,
                                      "select *, cod_tip_confirm || ' - ' || den_tip_confirm as cod_den_tip_confirm\n"
                                      "from e_transp_tip_confirm\norder by cod_tip_confirm");
    declare(dsTipConfirmare, {text("cod_tip_confirm", {.size = 2, .required = true}), text("den_tip_confirm"),
                              text("cod_den_tip_confirm", {.readOnly = true})});

    // Reads the server clock in four forms: current_timestamp with its zone, localtimestamp in the
    // session's zone, a 20-digit text (8 for the date, 6 for the time, 6 for the microseconds) and
    // current_date.
    dsDataPostgreSQL =
        vx::data::query(this, "dsDataPostgreSQL", conQuv,
                        "select current_timestamp as data_postgresql,\n"
                        "       localtimestamp as data_postgresql_lt,\n"
                        "       to_char(current_timestamp, 'YYYYMMDDHH24MISSUS') as data_postgresql_fmt,\n"
                        "       current_date");
    declare(dsDataPostgreSQL, {typed("data_postgresql", FieldType::DateTime, {.readOnly = true}),
                               typed("data_postgresql_lt", FieldType::DateTime, {.readOnly = true}),
                               text("data_postgresql_fmt", {.readOnly = true}),
                               typed("current_date", FieldType::Date, {.readOnly = true})});

    // The dsou names are aliases: each holds the same query object as the field it is assigned
    // from.
    dsouIsoTara = dsIsoTara;
    dsouPtf = dsPtf;
    dsouBirouVamal = dsBirouVamal;
    dsouTipConfirmare = dsTipConfirmare;

    dsAnafInfCui =
        vx::data::query(this, "dsAnafInfCui", conQuv,
                        "select *\nfrom anaf_inf_cui\nwhere data_interogare = :pDataInterogare\n  and cui = :pCui");
    // Only the two filter columns are declared; the other columns of anaf_inf_cui are not listed
    // here.
    declare(dsAnafInfCui, {typed("data_interogare", FieldType::Date), text("cui")});
    dsAplicatieMob = vx::data::query(this, "dsAplicatieMob", conQuv, "select activ\nfrom aplicatie_mob");
    declare(dsAplicatieMob, {typed("activ", FieldType::Boolean)});

    // --- functions building the XML sent to ANAF ---
    o_gen_xml_etransp = function("o_gen_xml_etransp",
                                 "SELECT o_gen_xml_etransp(:pdatadoc, :ptipdoc, :pnrdoc, :pscv)", "pxmlet");
    // Each XML function is a StoredFunc on conQuv whose single output is named by the third
    // argument: pxmlet for e-Transport and pxmlef for e-Factura.
    o_gen_xml_etransp_sterge = function("o_gen_xml_etransp_sterge",
                                        "SELECT o_gen_xml_etransp_sterge(:pdatadoc, :ptipdoc, :pnrdoc, :pscv)",
                                        "pxmlet");
    o_gen_xml_etransp_confirm = function("o_gen_xml_etransp_confirm",
                                         "SELECT o_gen_xml_etransp_confirm(:pdatadoc, :ptipdoc, :pnrdoc, :pscv)",
                                         "pxmlet");
    // The vehicle change is keyed by the transport's UIT and carries the new vehicle and trailer
    // numbers, not a document key.
    o_gen_xml_etransp_modif_vehicul =
        function("o_gen_xml_etransp_modif_vehicul",
                 "SELECT o_gen_xml_etransp_modif_vehicul(:puit, :pdatamodificare, :pnrvehicul, :pnrremorca1, "
                 ":pnrremorca2, :pobservatii, :pdeclpostavarie)",
                 "pxmlet");
    o_gen_xml_efactura = function("o_gen_xml_efactura", "SELECT o_gen_xml_efactura(:pdatadoc, :ptipdoc, :pnrdoc)",
                                  "pxmlef");
    o_gen_xml_efact_trimite_mesaj =
        function("o_gen_xml_efact_trimite_mesaj", "SELECT o_gen_xml_efact_trimite_mesaj(:pindexincarcare, :pmesaj)",
                 "pxmltrimitemesaj");

    // --- e-Factura tables ---
    dsAnaf_eFact = vx::data::query(this, "dsAnaf_eFact", conQuv,
                                   "select *\nfrom anaf_e_fact\nwhere data_doc = :pDataDoc\n  and tip_doc = :pTipDoc\n"
                                   "  and nr_doc = :pNrDoc");
    // The three key fields are required and sized. Writes go to anaf_e_fact keyed by the same
    // triple the query filters on.
    declare(dsAnaf_eFact,
            {typed("data_doc", FieldType::Date, {.required = true}), text("tip_doc", {.size = 7, .required = true}),
             text("nr_doc", {.size = 15, .required = true}), text("data_incarcare"), text("index_incarcare"),
             text("err_incarcare"), text("stare"), typed("data_stare", FieldType::DateTime)});
    dsAnaf_eFact->setUpdateTable("anaf_e_fact", {"data_doc", "tip_doc", "nr_doc"});

    o_anaf_e_fact_msg_ins =
        vx::data::query(this, "o_anaf_e_fact_msg_ins", conQuv,
                        "select *\nfrom o_anaf_e_fact_msg_ins(:pidmesaj, :pindexincarcare, :pmesaj, "
                        ":pmesajdetalii, :pmesajtip, :pmesajsemnatura, :pmesajdata, :pmesajzip)");
    o_anaf_e_fact_msg_ins->setOpenAccess(vx::data::Access::Write);  // it inserts: never run twice

    // The six message columns shared by the three message queries. msg_id is the only required one
    // and the key that both update tables use.
    const std::vector<FieldDef> msgColumns = {text("msg_data_creare"), text("msg_id", {.required = true}),
                                              text("msg_cif"),         text("msg_index_incarcare"),
                                              text("msg_detalii"),     text("msg_tip")};
    // Each stored supplier message is joined laterally with the fields that o_e_fact_read_xml
    // reads from its XML. msg_data_creare is text in YYYYMMDDHH24MI form; the date filter parses
    // it, and sorting the text descending puts the newest first while it keeps that fixed width.
    dsAnafEFactFurnMsg = vx::data::query(
        this, "dsAnafEFactFurnMsg", conQuv,
        "select x.err_xml, x.data_doc_xml, x.tip_doc_xml, x.nr_doc_xml, x.partener_xml,\n"
        "       to_timestamp(m.msg_data_creare, 'YYYYMMDDHH24MI')::timestamp as msg_data_creare_d,\n"
        "       m.*\n"
        "from anaf_e_fact_furn_msg m\n"
        "cross join lateral o_e_fact_read_xml(m.msg_xml) x\n"
        "where to_timestamp(m.msg_data_creare, 'YYYYMMDDHH24MI')::date between :pDataIncep and :pDataSfarsit\n"
        "order by m.msg_data_creare desc");
    // Three declare calls build the field list in order: the computed columns, all read-only, then
    // the shared message columns, then the columns only this table stores.
    declare(dsAnafEFactFurnMsg,
            {text("err_xml", {.readOnly = true}), typed("data_doc_xml", FieldType::Date, {.readOnly = true}),
             text("tip_doc_xml", {.readOnly = true}), text("nr_doc_xml", {.readOnly = true}),
             text("partener_xml", {.readOnly = true}),
             typed("msg_data_creare_d", FieldType::DateTime, {.readOnly = true})});
    declare(dsAnafEFactFurnMsg, msgColumns);
    declare(dsAnafEFactFurnMsg, {text("msg_xml"), typed("msg_zip", FieldType::Bytes),
                                 typed("data_ins_quv", FieldType::DateTime), text("err_ins_quv")});
    // Updates go back to anaf_e_fact_furn_msg keyed by msg_id, and dsouAnafEFactFurnMsg is another
    // name for the same query.
    dsAnafEFactFurnMsg->setUpdateTable("anaf_e_fact_furn_msg", {"msg_id"});
    dsouAnafEFactFurnMsg = dsAnafEFactFurnMsg;

    dsAnafEfactMsgToate =
        vx::data::query(this, "dsAnafEfactMsgToate", conQuv, "select *\nfrom anaf_e_fact_msg_toate\nwhere 1 = 0");
    declare(dsAnafEfactMsgToate, msgColumns);
    declare(dsAnafEfactMsgToate, {text("msg_factura_xml"), text("msg_semnatura_xml"),
                                  typed("msg_zip", FieldType::Bytes), typed("data_ins_quv", FieldType::DateTime),
                                  text("err_ins_quv")});
    dsAnafEfactMsgToate->setUpdateTable("anaf_e_fact_msg_toate", {"msg_id"});

    // Messages that have a zip but no invoice XML yet, oldest first. Only the shared message
    // columns are declared.
    dsAnafEfactMsgToate_xml_null = vx::data::query(this, "dsAnafEfactMsgToate_xml_null", conQuv,
                                                   "select *\nfrom anaf_e_fact_msg_toate\n"
                                                   "where msg_zip is not null\n  and msg_factura_xml is null\n"
                                                   "order by msg_data_creare");
    declare(dsAnafEfactMsgToate_xml_null, msgColumns);

    // These functions return their value through an output named result.
    o_efact_furn_ins_quv_tot = function("o_efact_furn_ins_quv_tot", "SELECT o_efact_furn_ins_quv_tot()", "result");
    o_cl_doc_verif_list = function("o_cl_doc_verif_list",
                                   "SELECT o_cl_doc_verif_list(:pdatadoc, :ptipdoc, :pnrdoc)", "result");
    o_efact_furn_marcheaza_ins_quv = function("o_efact_furn_marcheaza_ins_quv",
                                              "SELECT o_efact_furn_marcheaza_ins_quv(:pmsgid)", "result");
    o_efact_furn_ins_quv_unu = function("o_efact_furn_ins_quv_unu", "SELECT o_efact_furn_ins_quv_unu(:pmsgid)",
                                        "result");
    o_import_xml_efactura_client = function("o_import_xml_efactura_client",
                                            "SELECT o_import_xml_efactura_client(:pxml)", "result");

    // --- mail log ---
    PgSQLInsertDocEmail = new vx::data::Statement("PgSQLInsertDocEmail", this);
    PgSQLInsertDocEmail->setConnection(conQuv);
    PgSQLInsertDocEmail->setSql(
        "insert into doc_email (data_doc, tip_doc, nr_doc, emitent, email_adr)\n"
        "values (:pDataDoc, :pTipDoc, :pNrDoc, :pEmitent, :pEmailAdr)");
}

// Every stored function made here is bound to conQuv; none runs on the general database.
StoredFunc* TdmCon::function(const char* name, const QString& sql, const QString& out)
{
    auto* f = new StoredFunc(name, this);
    f->setConnection(conQuv);
    f->setSql(sql, out);
    return f;
}

QString TdmCon::applicationTitle()
{
    // completeBaseName drops only the last suffix, so "archive.tar.gz" gives "archive.tar".
    QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (base.isEmpty())
        return base;
    // The first character keeps its case and the rest is lowered: "APP.exe" gives "App", and
    // "myApp" gives "myapp".
    return base.left(1) + base.mid(1).toLower();
}

void TdmCon::conQuvGenBeforeConnect(Connection& sender)
{
    // conQuvGen is named after the executable, while conQuv keeps the fixed name set in the
    // constructor.
    sender.setApplicationName(applicationTitle());
}
