-- General database "quv_gen": nomenclatures shared by every company and the
-- settings of the web services the ERP reaches.

create table servicii_web_anaf (
    serviciu_web          varchar(100) primary key,
    base_url_serviciu_web text,
    obs                   text
);

create table iso_tara (
    cod_tara  varchar(2) primary key,
    tara      text not null,
    cod_tara3 varchar(3),
    da_nu_ue  boolean not null default false
);

-- Countries of RO e-Transport, by ANAF's codes (Greece "EL", Northern Ireland
-- "XI"); da_nu_ue: a member of the European Union.
create table e_transp_tara (
    cod_tara varchar(2) primary key,
    den_tara text not null,
    da_nu_ue boolean not null
);

-- Border crossing points of RO e-Transport.
create table e_transp_ptf (
    cod_ptf  varchar(2) primary key,
    den_ptf  text not null,
    cod_tara varchar(2)
);

-- Customs offices of RO e-Transport.
create table e_transp_birou_vamal (
    cod_birou_vamal varchar(6) primary key,
    den_birou_vamal text not null
);

create table e_transp_tip_confirm (
    cod_tip_confirm varchar(2) primary key,
    den_tip_confirm text not null
);

-- Operation types; cod_op || ' - ' || den_op is the text the client shows and
-- compares, so den_op holds the name alone.
create table e_transp_tip_op (
    cod_op varchar(2) primary key,
    den_op text not null
);

-- The OAuth2 application registered with ANAF and its callback address.
create table oauth2_api_anaf_quv (
    cid text primary key,
    cs  text,
    cbu text
);

create table n_cpv (
    cod_cpv    text primary key,
    den_cpv_ro text,
    den_cpv_en text
);

-- Combined nomenclature (NC). cnkey orders the tree: chapters, headings and
-- their subdivisions, the codes' own order differing at the levels with dashes.
create table nc (
    cnkey  text primary key,
    cod_nc text,
    nbdash text,
    dashes text,
    dm_ro  text,
    dm_en  text,
    su     text
);
create index nc_cod_nc on nc (cod_nc);

create table anaf_entitati_publice (
    cif      text primary key,
    denumire text
);
