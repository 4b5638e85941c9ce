-- Functions of the company database: the dblink target of the general
-- database and the XML documents sent to ANAF.

-- A libpq keyword value: single-quoted, with backslashes and quotes escaped.
create or replace function quote_conninfo(v text) returns text
language sql immutable as $$
    select case when v is null then null
                else '''' || replace(replace(v, '\', '\\'), '''', '\''') || '''' end
$$;

-- libpq connection string of the general database, for dblink:
--   dblink(o_quv_gen_connstr(), 'select cod_cpv, den_cpv_ro from n_cpv')
create or replace function o_quv_gen_connstr() returns text
language sql stable as $$
    select concat_ws(' ',
        'host=' || quote_conninfo(c.host),
        'port=' || quote_conninfo(c.port),
        'dbname=' || quote_conninfo(c.dbname),
        'user=' || quote_conninfo(c.usr),
        'password=' || quote_conninfo(c.psw),
        'application_name=quv_dblink')
    from conexiune_quv_gen c
    where c.id = 1
$$;

-- The company's fiscal code, digits only (first row of eu).
create or replace function o_eu_cui_num() returns text
language sql stable as $$
    select regexp_replace(cod_cci, '[^0-9]', '', 'g') from eu limit 1
$$;

-- UN/ECE unit code of an ERP unit of measure.
create or replace function o_um_cod_unece(p_um text) returns text
language sql immutable as $$
    select case upper(trim(coalesce(p_um, '')))
        when 'KG' then 'KGM'
        when 'G' then 'GRM'
        when 'T' then 'TNE'
        when 'TO' then 'TNE'
        when 'L' then 'LTR'
        when 'LITRI' then 'LTR'
        when 'M' then 'MTR'
        when 'ML' then 'MTR'
        when 'MP' then 'MTK'
        when 'M2' then 'MTK'
        when 'MC' then 'MTQ'
        when 'M3' then 'MTQ'
        when 'SET' then 'SET'
        when 'PER' then 'PR'
        when 'PAL' then 'XPX'
        when 'CUT' then 'XBX'
        else 'H87'
    end
$$;

-- ANAF's county code of a county name ("05" is sent as "5").
create or replace function o_cod_judet_anaf(p_judet text) returns text
language sql stable as $$
    select case when left(j.cod_numeric_judet, 1) = '0' then substr(j.cod_numeric_judet, 2)
                else j.cod_numeric_judet end
    from judet j
    where upper(j.judet) = upper(trim(p_judet))
    limit 1
$$;

-- Route kinds allowed by an operation type, in the order address (A), border
-- crossing point (P), customs office (V); p_final selects the route end.
create or replace function o_etransp_loc_permise(p_cod_op text, p_final boolean) returns text
language sql immutable as $$
    select case when p_final then
        case p_cod_op
            when '10' then 'AP' when '12' then 'A' when '14' then 'A'
            when '20' then 'AP' when '22' then 'AP' when '24' then 'AP'
            when '30' then 'A' when '40' then 'A' when '50' then 'APV'
            when '60' then 'A' when '70' then 'AP' else 'APV' end
    else
        case p_cod_op
            when '10' then 'AP' when '12' then 'AP' when '14' then 'AP'
            when '20' then 'A' when '22' then 'A' when '24' then 'A'
            when '30' then 'A' when '40' then 'APV' when '50' then 'A'
            when '60' then 'AP' when '70' then 'A' else 'APV' end
    end
$$;

-- The newest action of a declaration that is not an error (the one whose UIT
-- and state are in force), or no row.
create or replace function o_etransp_ultima_actiune(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer)
returns setof anaf_e_transp_actiuni
language sql stable as $$
    select a.*
    from anaf_e_transp_actiuni a
    where a.data_doc = pdatadoc and a.tip_doc = ptipdoc and a.nr_doc = pnrdoc and a.scv = pscv
      and a.actiune not ilike 'eroare%'
    order by a.cand desc
    limit 1
$$;

-- One end of the road route: <locStartTraseuRutier> or <locFinalTraseuRutier>.
-- The kind is the first one allowed by the operation whose column holds a
-- value: the address (locality), the border crossing point, the customs office.
create or replace function o_etransp_xml_loc(p_elem text, p_cod_op text, p_final boolean,
                                             p_judet text, p_localit text, p_strada text, p_alte text,
                                             p_cod_ptf text, p_cod_birou_vamal text)
returns xml
language plpgsql stable as $$
declare
    permise text := o_etransp_loc_permise(p_cod_op, p_final);
    k text;
    i integer;
    attr_ptf text;
    attr_bv text;
    locatie xml;
begin
    for i in 1 .. length(permise) loop
        k := substr(permise, i, 1);
        exit when (k = 'A' and coalesce(trim(p_localit), '') <> '')
               or (k = 'P' and coalesce(trim(p_cod_ptf), '') <> '')
               or (k = 'V' and coalesce(trim(p_cod_birou_vamal), '') <> '');
        k := null;
    end loop;
    if k = 'A' then
        locatie := xmlelement(name locatie, xmlattributes(
            o_cod_judet_anaf(p_judet) as "codJudet",
            p_localit as "denumireLocalitate",
            nullif(trim(p_strada), '') as "denumireStrada",
            nullif(trim(p_alte), '') as "alteInfo"));
    elsif k = 'P' then
        attr_ptf := trim(p_cod_ptf);
    elsif k = 'V' then
        attr_bv := trim(p_cod_birou_vamal);
    end if;
    if p_elem = 'locFinalTraseuRutier' then
        return xmlelement(name "locFinalTraseuRutier",
                          xmlattributes(attr_ptf as "codPtf", attr_bv as "codBirouVamal"), locatie);
    end if;
    return xmlelement(name "locStartTraseuRutier",
                      xmlattributes(attr_ptf as "codPtf", attr_bv as "codBirouVamal"), locatie);
end
$$;

-- Root element of every e-Transport request around its single child.
create or replace function o_etransp_xml_radacina(p_ref text, p_post_avarie text, p_continut xml)
returns text
language sql stable as $$
    select '<?xml version="1.0" encoding="UTF-8"?>' || chr(10) ||
        xmlelement(name "eTransport",
            xmlattributes('mfp:anaf:dgti:eTransport:declaratie:v2' as xmlns,
                          o_eu_cui_num() as "codDeclarant",
                          nullif(p_ref, '') as "refDeclarant",
                          case when upper(trim(coalesce(p_post_avarie, ''))) = 'D' then 'D' end as "declPostAvarie"),
            p_continut)::text
$$;

-- Notification of a declaration, or its correction while a UIT is in force.
create or replace function o_gen_xml_etransp(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer)
returns text
language plpgsql stable as $$
declare
    t anaf_e_transp%rowtype;
    d doc%rowtype;
    p partener%rowtype;
    uit_curent text;
    cod_scop text;
    tip_document text;
    bunuri xml;
    continut xml;
    curs_lei numeric;
begin
    select * into t from anaf_e_transp
    where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc and scv = pscv;
    if not found then
        raise exception 'Declaratia e-Transport % nr. % din % scv %: nu exista', ptipdoc, pnrdoc, pdatadoc, pscv;
    end if;
    select * into d from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
    if d.partener is not null then
        select * into p from partener where partener = d.partener;
    end if;

    select nullif(trim(a.uit), '') into uit_curent from o_etransp_ultima_actiune(pdatadoc, ptipdoc, pnrdoc, pscv) a;

    -- lei need no rate; a foreign currency without a rate leaves the value out
    curs_lei := case when coalesce(upper(trim(d.moneda)), 'RON') in ('RON', 'LEI') then coalesce(d.curs, 1)
                     else d.curs end;

    -- purpose of the goods: trade (101) for deliveries, acquisitions and national
    -- transports, "same as the operation" (9999) for the other operation types
    cod_scop := case when t.cod_tip_op_transp in ('10', '20', '30') then '101' else '9999' end;
    tip_document := case
        when ptipdoc like 'AVZ%' then '30'
        when ptipdoc like 'Fact%' then '20'
        when ptipdoc = 'CMR' then '10'
        else '9999' end;

    -- The goods: stockable positions with a positive quantity; for a Romanian
    -- partner only those of high fiscal risk.
    select xmlagg(xmlelement(name "bunuriTransportate", xmlattributes(
               cod_scop as "codScopOperatiune",
               nullif(regexp_replace(coalesce(ar.cod_nc, ''), '[^0-9]', '', 'g'), '') as "codTarifar",
               coalesce(nullif(trim(ar.articol), ''), dp.articol) as "denumireMarfa",
               trim_scale(round(dp.cant, 3)) as "cantitate",
               o_um_cod_unece(ar.um) as "codUnitateMasura",
               round(dp.cant * coalesce(ar.greutate_neta, 0), 2) as "greutateNeta",
               round(dp.cant * coalesce(ar.greutate_bruta, 0), 2) as "greutateBruta",
               round(dp.cant * coalesce(dp.pret, 0) * curs_lei, 2) as "valoareLeiFaraTva"))
           order by dp.scv)
    into bunuri
    from doc_poz dp
    join articol ar on ar.articol = dp.articol
    where dp.data_doc = pdatadoc and dp.tip_doc = ptipdoc and dp.nr_doc = pnrdoc
      and dp.cant > 0 and ar.da_nu_stocabil
      and (coalesce(p.adr_cod_iso_tara, '') <> 'RO' or ar.risc_evaziune_fiscala_etransport);

    continut := xmlelement(name notificare, xmlattributes(t.cod_tip_op_transp as "codTipOperatiune"),
        case when uit_curent is not null then xmlelement(name corectie, xmlattributes(uit_curent as uit)) end,
        bunuri,
        xmlelement(name "partenerComercial", xmlattributes(
            p.adr_cod_iso_tara as "codTara",
            case when p.adr_cod_iso_tara = 'RO'
                 then nullif(regexp_replace(coalesce(p.cod_fiscal, ''), '[^0-9]', '', 'g'), '')
                 else nullif(trim(p.cod_fiscal), '') end as cod,
            coalesce(p.partener, d.partener) as denumire)),
        xmlelement(name "dateTransport", xmlattributes(
            nullif(trim(t.nr_auto), '') as "nrVehicul",
            nullif(trim(t.nr_remorca_1), '') as "nrRemorca1",
            nullif(trim(t.nr_remorca_2), '') as "nrRemorca2",
            nullif(trim(t.tr_cod_tara), '') as "codTaraOrgTransport",
            nullif(trim(t.tr_cod), '') as "codOrgTransport",
            nullif(trim(t.tr_den), '') as "denumireOrgTransport",
            to_char(t.data_incep_transp, 'YYYY-MM-DD') as "dataTransport")),
        o_etransp_xml_loc('locStartTraseuRutier', t.cod_tip_op_transp, false,
                          t.li_judet, t.li_localit, t.li_strada, t.li_alte, t.cod_ptf, t.cod_birou_vamal),
        o_etransp_xml_loc('locFinalTraseuRutier', t.cod_tip_op_transp, true,
                          t.ld_judet, t.ld_localit, t.ld_strada, t.ld_alte, t.cod_ptf_final, t.cod_birou_vamal_final),
        xmlelement(name "documenteTransport", xmlattributes(
            tip_document as "tipDocument",
            pnrdoc as "numarDocument",
            to_char(pdatadoc, 'YYYY-MM-DD') as "dataDocument",
            case when tip_document = '9999' then ptipdoc end as observatii)));

    return o_etransp_xml_radacina(ptipdoc || ' ' || pnrdoc || '/' || pscv, t.decl_post_avarie, continut);
end
$$;

-- The UIT in force of a declaration; an error when it has none.
create or replace function o_etransp_uit_curent(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer)
returns text
language plpgsql stable as $$
declare
    u text;
begin
    select nullif(trim(a.uit), '') into u from o_etransp_ultima_actiune(pdatadoc, ptipdoc, pnrdoc, pscv) a;
    if u is null then
        raise exception 'Declaratia e-Transport % nr. % din % scv % nu are UIT', ptipdoc, pnrdoc, pdatadoc, pscv;
    end if;
    return u;
end
$$;

-- Deletion of a declared transport.
create or replace function o_gen_xml_etransp_sterge(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer)
returns text
language plpgsql stable as $$
begin
    return o_etransp_xml_radacina(ptipdoc || ' ' || pnrdoc || '/' || pscv, null,
        xmlelement(name stergere, xmlattributes(o_etransp_uit_curent(pdatadoc, ptipdoc, pnrdoc, pscv) as uit)));
end
$$;

-- Confirmation of a declared transport, from the confirmation columns.
create or replace function o_gen_xml_etransp_confirm(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer)
returns text
language plpgsql stable as $$
declare
    t anaf_e_transp%rowtype;
begin
    select * into t from anaf_e_transp
    where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc and scv = pscv;
    if not found then
        raise exception 'Declaratia e-Transport % nr. % din % scv %: nu exista', ptipdoc, pnrdoc, pdatadoc, pscv;
    end if;
    if coalesce(trim(t.tip_confirmare), '') = '' then
        raise exception 'Declaratia e-Transport % nr. % din % scv %: completati tipul confirmarii',
            ptipdoc, pnrdoc, pdatadoc, pscv;
    end if;
    return o_etransp_xml_radacina(ptipdoc || ' ' || pnrdoc || '/' || pscv, null,
        xmlelement(name confirmare, xmlattributes(
            o_etransp_uit_curent(pdatadoc, ptipdoc, pnrdoc, pscv) as uit,
            trim(t.tip_confirmare) as "tipConfirmare",
            nullif(trim(t.obs_confirmare), '') as observatii)));
end
$$;

-- Change of the vehicle of a declared transport, from the UIT alone.
create or replace function o_gen_xml_etransp_modif_vehicul(puit text, pdatamodificare timestamp,
                                                           pnrvehicul text, pnrremorca1 text, pnrremorca2 text,
                                                           pobservatii text, pdeclpostavarie text)
returns text
language plpgsql stable as $$
begin
    if coalesce(trim(puit), '') = '' then
        raise exception 'Modificare vehicul: lipseste UIT';
    end if;
    return o_etransp_xml_radacina(null, pdeclpostavarie,
        xmlelement(name "modifVehicul", xmlattributes(
            trim(puit) as uit,
            to_char(pdatamodificare, 'YYYY-MM-DD"T"HH24:MI:SS') as "dataModificare",
            nullif(upper(trim(pnrvehicul)), '') as "nrVehicul",
            nullif(upper(trim(pnrremorca1)), '') as "nrRemorca1",
            nullif(upper(trim(pnrremorca2)), '') as "nrRemorca2",
            nullif(trim(pobservatii), '') as observatii)));
end
$$;
