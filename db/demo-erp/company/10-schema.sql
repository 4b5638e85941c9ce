-- Company database of the Quv ERP ("quv1"): the tables the e-Transport client
-- reads and writes. Column order follows the ERP's own definitions.

create extension if not exists dblink;

-- Operators of the ERP (application logins, not database roles).
create table emitent (
    emitent                       varchar(100) primary key,
    emitent_corect                varchar(100),
    este_emitent                  boolean not null default false,
    este_operator                 boolean not null default true,
    este_comisionar               boolean not null default false,
    este_sofer                    boolean not null default false,
    operator_parola               varchar(256),
    cod_casier_pos                varchar(20),
    banca_eu_default              varchar(100),
    cont_banca_eu_default         varchar(34),
    casa                          varchar(20),
    moneda                        varchar(3),
    magazie_sursa_default         varchar(5),
    magazie_dest_default          varchar(5),
    functie                       varchar(100),
    eu_punct_lucru                varchar(100),
    com_int                       varchar(50),
    loc                           varchar(100),
    nr_obiect                     varchar(20),
    ci_nume                       varchar(100),
    ci_serie                      varchar(2),
    ci_nr                         varchar(10),
    ci_data_elib                  date,
    ci_elib                       varchar(100),
    cnp                           varchar(13),
    transport_mijloc              varchar(50),
    transport_nr                  varchar(20),
    da_nu_schimbare_pl            boolean not null default false,
    da_nu_adaugare_partener       boolean not null default true,
    da_nu_adaugare_articol        boolean not null default true,
    da_nu_acces_la_politica_pret  boolean not null default false,
    da_nu_modif_data_listare      boolean not null default false,
    da_nu_acces_limita_creditare  boolean not null default false,
    prez_of_stoc_fact_cl          boolean not null default false,
    prez_of_stoc_av_exp           boolean not null default false,
    prez_of_stoc_bte              boolean not null default false,
    prez_of_stoc_bc               boolean not null default false,
    pret_fact_cl_cu_tva           boolean not null default false,
    da_nu_fact_pe_calc            boolean not null default false,
    da_nu_modif_nr_fact_pe_calc   boolean not null default false,
    da_nu_fact_autocopy           boolean not null default false,
    da_nu_aviz_autocopy           boolean not null default false,
    da_nu_modif_data_livrare      boolean not null default false,
    nr_zile_prezentare_doc        integer default 30,
    data_ins                      timestamp default now(),
    da_nu_fact_ci_rosu            boolean not null default false,
    em_email_adr                  varchar(50),
    tel_fix                       varchar(20),
    tel_mobil                     varchar(20),
    proc_comisionar               numeric(5, 2),
    em_outgoing_email_server      varchar(50),
    em_outgoing_email_port        integer,
    em_outgoing_email_secure      boolean not null default false,
    em_outgoing_email_user        varchar(50),
    em_outgoing_email_psw         varchar(50),
    em_outlook                    boolean not null default false,
    lang                          varchar(5) default 'ro',
    rol_web                       varchar(50),
    rol_win                       varchar(50),
    web_theme                     varchar(50),
    discontinued                  boolean not null default false,
    data_export                   timestamp,
    data_import                   timestamp,
    vede_pret_stoc                boolean not null default true,
    da_nu_generare_op             boolean not null default false,
    da_nu_stoc_scad_anul          boolean not null default false
);

-- The company itself (normally one row).
create table eu (
    cod_cci                          varchar(20) not null primary key,
    atribut_fiscal                   varchar(5),
    tip_societate                    varchar(20),
    reg_comert_jud                   varchar(5),
    reg_comert_nr                    varchar(20),
    reg_comert_data                  date,
    reg_comert_jud_suc               varchar(5),
    reg_comert_nr_suc                varchar(20),
    reg_comert_data_suc              date,
    cnp_a                            varchar(13),
    eu                               varchar(100),
    eu_sediu                         varchar(200),
    data_incep_activitate            date,
    trezoreria                       varchar(100),
    trezoreria_cont                  varchar(34),
    data_gen_fact                    date,
    tara                             varchar(2),
    localit                          varchar(100),
    adresa                           varchar(200),
    telefon                          varchar(30),
    fax                              varchar(30),
    email_adr                        varchar(100),
    web_adr                          varchar(100),
    nr_insp_munca                    varchar(30),
    nr_pers_hand_suta_ang            integer,
    da_nu_modif_ore_prez             boolean not null default false,
    da_nu_dimin_avans_cu_ret         boolean not null default false,
    formula_calcul_co                text,
    proc_avans_co                    numeric(5, 2),
    formula_calcul_avans_q           text,
    formula_calcul_penalitati        text,
    proc_avans                       numeric(5, 2),
    rotunjire_avans                  numeric(10, 2),
    rotunjire_lichidare              numeric(10, 2),
    proc_diminuare_bugetari          numeric(5, 2),
    nr_autorizatie_alcool            varchar(30),
    metoda_stoc                      varchar(10),
    da_nu_scadere_stoc_in_viitor     boolean not null default false,
    da_nu_impozit_profit             boolean not null default true,
    da_nu_nevoi_firma                boolean not null default false,
    da_nu_platitor_tva_in_vama       boolean not null default false,
    proc_impozit_profit              numeric(5, 2),
    proc_deductibilitate             numeric(5, 2),
    prez_of_stoc_fact_cl             boolean not null default false,
    da_nu_postcalcul                 boolean not null default false,
    prez_of_stoc_av_exp              boolean not null default false,
    prez_of_stoc_bte                 boolean not null default false,
    prez_of_stoc_bc                  boolean not null default false,
    pret_fact_cl_cu_tva              boolean not null default false,
    pret_nir_cu_tva                  boolean not null default false,
    pret_cmd_client_cu_tva           boolean not null default false,
    da_nu_tva_neexigibil             boolean not null default false,
    da_nu_list_fact_pr_ctl           boolean not null default false,
    da_nu_list_fact_neop_stoc        boolean not null default false,
    da_nu_bon_pe_calc                boolean not null default false,
    da_nu_cmd_pe_extrasb             boolean not null default false,
    da_nu_fact_pe_calc               boolean not null default false,
    da_nu_fact_autocopy              boolean not null default false,
    da_nu_aviz_autocopy              boolean not null default false,
    da_nu_nir_in_mag_dest            boolean not null default false,
    tip_contabilitate                varchar(20),
    da_nu_politica_pret_punct_lucru  boolean not null default false,
    da_nu_nota_c_fara_restrictie     boolean not null default false,
    da_nu_mon_cont_tip_doc           boolean not null default false,
    data_denominare                  date,
    da_nu_balanta_pe_obiective       boolean not null default false,
    da_nu_rezervare_stoc             boolean not null default false,
    da_nu_contare_avz_c              boolean not null default false,
    da_nu_contare_nirad              boolean not null default false,
    norma                            numeric(5, 2),
    data_avans                       integer,
    data_lichidare                   integer,
    strada                           varchar(100),
    nr_strada                        varchar(20),
    bloc                             varchar(20),
    scara                            varchar(20),
    etaj                             varchar(20),
    apt                              varchar(20),
    sector                           varchar(20),
    cod_postal_adresa                varchar(10),
    sup_eu_denumire                  varchar(100),
    sup_eu_cui                       varchar(20),
    eu_cui                           varchar(20),
    eu_cif                           varchar(20),
    eu_reprezentant_legal            varchar(100),
    val_limita_casa_lei              numeric(18, 2),
    proc_penaliz_intirziere          numeric(7, 4),
    cod_forma_proprietate            varchar(10),
    cod_forma_organizare             varchar(10),
    cod_tip_societate                varchar(10),
    cod_caen                         varchar(10),
    cod_siruta                       varchar(10),
    tip_administrare_soc             varchar(20),
    capital_social                   numeric(18, 2),
    da_nu_autoinchidere_cmd_client   boolean not null default false,
    da_nu_autoinchidere_cmd_furn     boolean not null default false,
    da_nu_institutie_publica         boolean not null default false,
    casa_asig_sanatate               varchar(50),
    nr_licenta_turism                varchar(30),
    da_nu_balanta_pe_subunitati      boolean not null default false,
    da_nu_b_casa_stoc                boolean not null default false,
    da_nu_b_casa_articol             boolean not null default false,
    da_nu_salarii_in_postcalcul      boolean not null default false,
    da_nu_turism_in_comision         boolean not null default false,
    da_nu_confirmare_comanda         boolean not null default false,
    da_nu_micro_intreprindere        boolean not null default false,
    da_nu_tva_nededus_cont_separat   boolean not null default false,
    jas_ip                           varchar(100),
    jas_ip_ext                       varchar(100),
    mod_plata_tva                    varchar(20),
    gln                              varchar(13),
    reges_cod_tip_angajator          varchar(10),
    reges_cod_forma_organizare       varchar(10),
    reges_cod_forma_juridica         varchar(10),
    reges_cod_tip_societate          varchar(10),
    reges_cod_forma_proprietate      varchar(10),
    reges_cod_act_id_pf              varchar(10),
    saft_cod                         varchar(20)
);

create table config_quv (
    da_nu_ssl                           boolean not null default false,
    path_opfv                           text,
    ip_quv_gen                          text,
    port_quv_gen                        text,
    versiune_quv                        text,
    da_nu_super_login                   boolean not null default false,
    cod_bare_nr_incep                   bigint,
    cod_bare_nr_sf                      bigint,
    text_body_mail_fact_ci              text,
    text_body_mail_op_pl                text,
    text_body_instiintare_plata         text,
    text_body_mail_confirmare_sold      text,
    da_nu_cod_bare_doc                  boolean not null default false,
    da_nu_inchid_turism_grup            boolean not null default false,
    da_nu_pos_nou                       boolean not null default false,
    da_nu_verif_pret_la_listare_factura boolean,
    da_nu_verif_stoc_la_listare_factura boolean not null default false,
    platitor_tva                        boolean,
    certificare_produse_bio             varchar(1000),
    da_nu_prorata_anual                 boolean
);

-- Where the general database lives, for the dblink queries of the company
-- database (one row; see o_quv_gen_connstr).
create table conexiune_quv_gen (
    id     integer primary key default 1 check (id = 1),
    host   text not null,
    port   text not null default '5432',
    dbname text not null default 'quv_gen',
    usr    text not null default 'quv',
    psw    text
);

create table partener (
    partener         varchar(100) primary key,
    cod_fiscal       varchar(20),
    reg_com          varchar(30),
    adr_cod_iso_tara varchar(2),
    judet            text,
    localitate       text,
    adresa           text,
    email_adr        varchar(100),
    telefon          varchar(30),
    da_nu_client     boolean not null default true,
    da_nu_furnizor   boolean not null default false
);

create table articol (
    articol                          varchar(200) primary key,
    um                               varchar(5),
    detaliu_articol                  varchar(100),
    cod_ean                          varchar(20),
    risc_evaziune_fiscala            boolean default false,
    risc_evaziune_fiscala_etransport boolean not null default false,
    cod_cpv                          varchar(20),
    da_nu_stocabil                   boolean default true,
    discontinued                     boolean default false,
    cod_nc                           varchar(23),
    greutate_bruta                   numeric(18, 4),
    greutate_neta                    numeric(18, 4)
);

-- Commercial documents and their positions.
create table doc (
    data_doc       date not null,
    tip_doc        varchar(7) not null,
    nr_doc         varchar(15) not null,
    partener       varchar(100),
    moneda         varchar(3) default 'RON',
    curs           numeric(18, 6) default 1,
    magazie_sursa  varchar(5),
    magazie_dest   varchar(5),
    data_doc_baza  date,
    tip_doc_baza   varchar(7),
    nr_doc_baza    varchar(15),
    emitent        varchar(100),
    obs            text,
    data_scadenta  date,
    primary key (data_doc, tip_doc, nr_doc)
);
create index doc_partener on doc (partener);

create table doc_poz (
    data_doc        date not null,
    tip_doc         varchar(7) not null,
    nr_doc          varchar(15) not null,
    scv             integer not null,
    articol         varchar(200),
    detaliu_articol varchar(100),
    cant            numeric(18, 4),
    pret            numeric(18, 4),
    cota_tva        numeric(5, 2) default 19,
    primary key (data_doc, tip_doc, nr_doc, scv)
);
create index doc_poz_articol on doc_poz (articol, data_doc);

-- Documents created from another document (an invoice from a delivery note...).
create table doc_creare (
    data_doc       date not null,
    tip_doc        varchar(7) not null,
    nr_doc         varchar(15) not null,
    data_doc_sursa date not null,
    tip_doc_sursa  varchar(7) not null,
    nr_doc_sursa   varchar(15) not null,
    primary key (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
);
create index doc_creare_sursa on doc_creare (tip_doc_sursa, tip_doc, data_doc);

-- e-Transport declarations, one row per declaration of a document.
create table anaf_e_transp (
    data_doc              date not null,
    tip_doc               varchar(7) not null,
    nr_doc                varchar(15) not null,
    scv                   integer not null,
    cod_tip_op_transp     varchar(2),
    nr_auto               text,
    nr_remorca_1          text,
    nr_remorca_2          text,
    tr_cod_tara           varchar(2),
    tr_cod                text,
    tr_den                text,
    data_incep_transp     date,
    cod_ptf               varchar(2),
    cod_birou_vamal       text,
    li_judet              text,
    li_localit            text,
    li_strada             text,
    li_alte               text,
    ld_judet              text,
    ld_localit            text,
    ld_strada             text,
    ld_alte               text,
    tip_confirmare        varchar(2),
    obs_confirmare        varchar(200),
    cod_ptf_final         varchar(2),
    cod_birou_vamal_final text,
    decl_post_avarie      varchar(1),
    primary key (data_doc, tip_doc, nr_doc, scv)
);
create index anaf_e_transp_op on anaf_e_transp (cod_tip_op_transp, data_doc);
create index anaf_e_transp_tr on anaf_e_transp (tr_den, data_doc);

-- Log of every action ANAF answered; cand is the insert moment and, with the
-- declaration key, identifies the row (microseconds, as clock_timestamp()).
create table anaf_e_transp_actiuni (
    data_doc           date not null,
    tip_doc            varchar(7) not null,
    nr_doc             varchar(15) not null,
    cand               timestamp not null default clock_timestamp(),
    actiune            varchar(37) not null,
    err_incarcare      text,
    data_incarcare     timestamp,
    index_incarcare    text,
    uit                text,
    xml_e_transp       text,
    err_stare          text,
    data_stare         timestamp,
    stare              varchar(37),
    scv                integer not null,
    nr_auto            text,
    nr_remorca_1       text,
    nr_remorca_2       text,
    data_modif_vehicul timestamp,
    obs_modif_vehicul  varchar(200),
    primary key (data_doc, tip_doc, nr_doc, scv, cand)
);

-- OAuth2 clients of the operators and their links to the ANAF services.
create table oauth2_client (
    cid     text primary key,
    cs      text,
    at      text,
    rt      text,
    emitent varchar(100),
    obs     text
);

create table oauth2_client_serviciu_em (
    emitent  varchar(100) not null,
    serviciu varchar(20) not null,
    cid      text not null,
    primary key (emitent, serviciu, cid)
);

-- Serial numbers of the client certificates accepted for ANAF. A number may be
-- listed twice by mistake; the client then refuses that certificate.
create table digital_certif (
    serial_no varchar(100) not null,
    obs       text
);
create index digital_certif_serial on digital_certif (serial_no);

-- e-Factura.
create table anaf_e_fact (
    data_doc        date not null,
    tip_doc         varchar(7) not null,
    nr_doc          varchar(15) not null,
    data_incarcare  text,
    index_incarcare text,
    err_incarcare   text,
    stare           text,
    data_stare      timestamp,
    primary key (data_doc, tip_doc, nr_doc)
);

create table anaf_e_fact_furn_msg (
    msg_data_creare     text not null,
    msg_id              text not null primary key,
    msg_cif             text,
    msg_index_incarcare text,
    msg_detalii         text,
    msg_tip             text,
    msg_xml             text,
    msg_zip             bytea,
    data_ins_quv        timestamp,
    err_ins_quv         text
);

create table anaf_e_fact_msg_toate (
    msg_data_creare     text not null,
    msg_id              text not null primary key,
    msg_cif             text,
    msg_index_incarcare text,
    msg_detalii         text,
    msg_tip             text,
    msg_factura_xml     text,
    msg_semnatura_xml   text,
    msg_zip             bytea,
    data_ins_quv        timestamp,
    err_ins_quv         text
);

-- Messages stored by o_anaf_e_fact_msg_ins.
create table anaf_e_fact_msg (
    id_mesaj        text primary key,
    index_incarcare text,
    mesaj           text,
    mesaj_detalii   text,
    mesaj_tip       text,
    mesaj_semnatura text,
    mesaj_data      text,
    mesaj_zip       bytea,
    data_ins        timestamp not null default clock_timestamp()
);

-- Log of e-mailed documents.
create table doc_email (
    id        bigserial primary key,
    data_doc  date,
    tip_doc   varchar(7),
    nr_doc    varchar(15),
    emitent   varchar(100),
    email_adr text,
    cand      timestamp not null default clock_timestamp()
);
create index doc_email_doc on doc_email (data_doc, tip_doc, nr_doc);

-- Localities with their counties, and the counties with ANAF's numeric codes.
create table judet (
    judet             text primary key,
    cod_judet         varchar(2),
    cod_numeric_judet varchar(2)
);

create table localitate_judet_tara (
    localitate text not null,
    judet      text not null,
    cod_tara   varchar(2) not null default 'RO',
    primary key (localitate, judet)
);
create index localitate_judet_tara_localitate on localitate_judet_tara (localitate);

-- Answers of ANAF's taxpayer service, kept per day and fiscal code.
create table anaf_inf_cui (
    data_interogare date not null,
    cui             text not null,
    raspuns         text,
    denumire        text,
    adresa          text,
    scp_tva         boolean,
    primary key (data_interogare, cui)
);

create table aplicatie_mob (
    aplicatie text primary key,
    activ     boolean not null default false
);
