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

-- A county name reduced for comparison: capitals, no Romanian diacritics, no
-- leading "Municipiul" ("Municipiul Bucureşti", "BUCURESTI" and "Bucuresti"
-- compare equal).
create or replace function o_judet_cheie(p_judet text) returns text
language sql immutable as $$
    select upper(translate(regexp_replace(trim(p_judet), '^(municipiul|mun\.)\s+', '', 'i'),
                           'ăâîșşțţĂÂÎȘŞȚŢ', 'aaissttAAISSTT'))
$$;

-- ANAF's county code of a county name ("05" is sent as "5").
create or replace function o_cod_judet_anaf(p_judet text) returns text
language sql stable as $$
    select case when left(j.cod_numeric_judet, 1) = '0' then substr(j.cod_numeric_judet, 2)
                else j.cod_numeric_judet end
    from judet j
    where o_judet_cheie(j.judet) = o_judet_cheie(p_judet)
    limit 1
$$;

-- A text attribute of ANAF's schema: blanks collapsed as the schema reads
-- them, cut to the schema's length, no attribute when nothing is left.
create or replace function o_etransp_text(p text, p_max integer) returns text
language sql immutable as $$
    select nullif(trim(left(trim(regexp_replace(p, '\s+', ' ', 'g')), p_max)), '')
$$;

-- A vehicle or trailer number as ANAF takes it: capitals and digits only
-- ("cj 10-abc" goes out as "CJ10ABC"); no attribute when nothing is typed.
create or replace function o_etransp_nr_auto(p text) returns text
language plpgsql immutable as $$
declare
    v text := regexp_replace(upper(coalesce(p, '')), '[^0-9A-Z]', '', 'g');
begin
    if v = '' then
        return null;
    end if;
    if length(v) not between 2 and 20 then
        raise exception 'Numarul de inmatriculare "%" nu este valid: 2-20 litere si cifre', p;
    end if;
    return v;
end
$$;

-- ANAF's code of a country: ISO 3166 but "EL" for Greece.
create or replace function o_cod_tara_anaf(p text) returns text
language sql immutable as $$
    select case upper(trim(p)) when 'GR' then 'EL' when '' then null else upper(trim(p)) end
$$;

-- The countries of the European Union as ANAF writes them (Greece "EL",
-- Northern Ireland "XI").
create or replace function o_tara_ue(p_cod_tara text) returns boolean
language sql immutable as $$
    select coalesce(p_cod_tara = any(array['AT', 'BE', 'BG', 'CZ', 'CY', 'DE', 'DK', 'EE', 'EL', 'ES', 'FI', 'HR',
                                           'HU', 'IE', 'IT', 'FR', 'LV', 'LT', 'LU', 'MT', 'NL', 'PL', 'PT', 'RO',
                                           'SI', 'SE', 'SK', 'XI']), false)
$$;

-- The commercial partner's country as the operation needs it: another
-- country of the European Union for an intra-community operation (10, 12,
-- 14, 20, 22, 24, 60, 70), Romania for a national transport (30), a country
-- outside the Union for an import or an export (40, 50); an error naming the
-- partner otherwise.
create or replace function o_etransp_tara_partener(p_cod_tara text, p_cod_op text, p_partener text) returns text
language plpgsql immutable as $$
declare
    v text := o_cod_tara_anaf(p_cod_tara);
    cerut text;
begin
    if v is null then
        raise exception 'Partenerul "%" nu are tara: completati tara partenerului', p_partener;
    end if;
    if p_cod_op in ('10', '12', '14', '20', '22', '24', '60', '70') and (v = 'RO' or not o_tara_ue(v)) then
        cerut := 'un partener dintr-o alta tara a Uniunii Europene';
    elsif p_cod_op = '30' and v <> 'RO' then
        cerut := 'un partener din Romania';
    elsif p_cod_op in ('40', '50') and o_tara_ue(v) then
        cerut := 'un partener din afara Uniunii Europene';
    end if;
    if cerut is not null then
        raise exception 'Partenerul "%" este din tara %, dar operatiunea % cere %', p_partener, v, p_cod_op, cerut;
    end if;
    return v;
end
$$;

-- A Romanian fiscal code as ANAF takes it, "RO" and blanks dropped ("RO
-- 11223344" as "11223344"): a CUI of 2 to 10 digits or a CNP of 13, no
-- leading zero; "PF" for a private person without one where p_pf allows it.
-- Otherwise an error naming whose code it is (p_cine) and what needs it
-- (p_cerut).
create or replace function o_etransp_cod_fiscal_ro(p_cod text, p_pf boolean, p_cine text, p_cerut text) returns text
language plpgsql immutable as $$
declare
    v text := regexp_replace(coalesce(p_cod, ''), '^\s*(RO)?|\s', '', 'gi');
begin
    if p_pf and upper(v) = 'PF' then
        return 'PF';
    end if;
    if v !~ '^([1-9][0-9]{12}|[1-9][0-9]{1,9})$' then
        raise exception '%: codul "%" nu este un cod fiscal romanesc valid (CUI sau CNP), cerut %',
            p_cine, coalesce(p_cod, ''), p_cerut;
    end if;
    return v;
end
$$;

-- The transport organiser's code: a Romanian organiser's fiscal code goes out
-- bare ("RO 11223344" as "11223344") except on a national transport (30).
-- A Romanian organiser of a transport that is not national needs a valid
-- Romanian fiscal code (CUI of 2 to 10 digits or CNP of 13, no leading zero,
-- "RO" and blanks dropped); "PF" and the like are taken only nationally.
create or replace function o_etransp_cod_org(p_cod text, p_cod_tara text, p_cod_op text) returns text
language sql immutable as $$
    select case when o_cod_tara_anaf(p_cod_tara) is distinct from 'RO' or coalesce(p_cod_op, '') = '30'
                then o_etransp_text(p_cod, 30)
                else o_etransp_cod_fiscal_ro(p_cod, false, 'Organizatorul transportului',
                                             'pentru operatiunea ' || coalesce(p_cod_op, ''))
           end
$$;

-- ANAF's tariff code of an article's NC code: 4, 6 or 8 digits (a longer
-- TARIC code gives its first 8); an error naming the article otherwise.
create or replace function o_etransp_cod_tarifar(p_cod_nc text, p_articol text) returns text
language plpgsql immutable as $$
declare
    v text := regexp_replace(coalesce(p_cod_nc, ''), '[^0-9]', '', 'g');
begin
    if v = '' then
        return null;
    end if;
    if length(v) > 8 then
        v := left(v, 8);
    end if;
    if length(v) not in (4, 6, 8) then
        raise exception 'Articolul "%": codul NC "%" trebuie sa aiba 4, 6 sau 8 cifre', p_articol, p_cod_nc;
    end if;
    return v;
end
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

-- The UIT in force of a declaration for its next upload: the UIT of its last
-- accepted action, unless ANAF never validated it. A UIT is not validated when
-- the notification that issued it came back "nok" or "XML cu erori nepreluat
-- de sistem", or when the last action came back so and the notification's own
-- state is not known to be "ok". A correction refused in processing leaves a
-- validated UIT in force.
create or replace function o_etransp_uit_in_vigoare(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer)
returns text
language plpgsql stable as $$
declare
    refuzat constant text[] := array['nok', 'XML cu erori nepreluat de sistem'];
    ultima anaf_e_transp_actiuni%rowtype;
    stare_notificare text;
begin
    select * into ultima from o_etransp_ultima_actiune(pdatadoc, ptipdoc, pnrdoc, pscv);
    if nullif(trim(ultima.uit), '') is null then
        return null;
    end if;
    select n.stare into stare_notificare
    from anaf_e_transp_actiuni n
    where n.data_doc = pdatadoc and n.tip_doc = ptipdoc and n.nr_doc = pnrdoc and n.scv = pscv
      and n.actiune = 'notificare' and n.uit = ultima.uit
    order by n.cand desc
    limit 1;
    if stare_notificare = any(refuzat)
       or (ultima.stare = any(refuzat) and stare_notificare is distinct from 'ok') then
        return null;
    end if;
    return trim(ultima.uit);
end
$$;

-- One end of the road route: <locStartTraseuRutier> or <locFinalTraseuRutier>.
-- The kind is the first one allowed by the operation whose column holds a
-- value: the address (locality), the border crossing point, the customs office.
-- An end without any of them, or an address without a county of Romania or
-- with a locality or a street shorter than 2 characters, raises an error
-- naming the end; a border crossing point or a customs office outside ANAF's
-- lists (p_ptf, p_bv) one naming the document p_doc, the end and the code.
create or replace function o_etransp_xml_loc(p_elem text, p_cod_op text, p_final boolean,
                                             p_judet text, p_localit text, p_strada text, p_alte text,
                                             p_cod_ptf text, p_cod_birou_vamal text,
                                             p_doc text, p_ptf text[], p_bv text[])
returns xml
language plpgsql stable as $$
declare
    permise text := o_etransp_loc_permise(p_cod_op, p_final);
    capat text := case when p_final then 'Sfarsitul traseului' else 'Inceputul traseului' end;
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
    if k is null then
        raise exception '%: completati %, pentru operatiunea %', capat, array_to_string(array[
            case when permise like '%A%' then 'adresa (localitatea)' end,
            case when permise like '%P%' then 'punctul de trecere a frontierei' end,
            case when permise like '%V%' then 'biroul vamal' end], ' sau '), coalesce(p_cod_op, '');
    end if;
    if k = 'A' then
        if o_cod_judet_anaf(p_judet) is null then
            raise exception '%: judetul "%" nu este un judet al Romaniei', capat, coalesce(trim(p_judet), '');
        end if;
        if length(o_etransp_text(p_localit, 100)) < 2 then
            raise exception '%: localitatea "%" trebuie sa aiba cel putin 2 caractere', capat, trim(p_localit);
        end if;
        if coalesce(length(o_etransp_text(p_strada, 100)), 0) < 2 then
            raise exception '%: strada "%" trebuie sa aiba cel putin 2 caractere', capat, coalesce(trim(p_strada), '');
        end if;
        locatie := xmlelement(name locatie, xmlattributes(
            o_cod_judet_anaf(p_judet) as "codJudet",
            o_etransp_text(p_localit, 100) as "denumireLocalitate",
            o_etransp_text(p_strada, 100) as "denumireStrada",
            o_etransp_text(p_alte, 200) as "alteInfo"));
    elsif k = 'P' then
        attr_ptf := o_etransp_verif_cod(p_doc, lower(capat) || ': punctul de trecere a frontierei', p_cod_ptf,
                                        p_ptf, 'a punctelor de trecere a frontierei');
    elsif k = 'V' then
        attr_bv := o_etransp_verif_cod(p_doc, lower(capat) || ': biroul vamal', p_cod_birou_vamal, p_bv,
                                       'a birourilor vamale');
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
                          o_etransp_text(p_ref, 50) as "refDeclarant",
                          case when upper(trim(coalesce(p_post_avarie, ''))) = 'D' then 'D' end as "declPostAvarie"),
            p_continut)::text
$$;

-- Notification of a declaration, or its correction while a UIT is in force.
-- Quantities and weights go out with two decimals. What ANAF would refuse
-- raises an error that names the article, the partner, the route's end or the
-- document instead: a partner from a country the operation does not allow or,
-- from Romania, without a valid fiscal code; an article without a gross
-- weight, or whose quantity or weight rounds to nothing, a net weight above
-- the gross one; and, except on the operations 60 and 70, which may leave them
-- out, an article without an NC code or a net weight, a value below zero, a
-- foreign currency without a rate. What ANAF's schema or code lists would
-- refuse raises an error naming the document, the field and the value: an
-- operation, a country, a border crossing point or a customs office outside
-- ANAF's lists, an empty vehicle number, transport date, organiser country or
-- name, no goods to declare, a quantity, weight or value of more than 12
-- digits, a text with a control character.
create or replace function o_gen_xml_etransp(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer)
returns text
language plpgsql stable as $$
declare
    t anaf_e_transp%rowtype;
    d doc%rowtype;
    p partener%rowtype;
    uit_curent text;
    nume_partener text;
    cod_tara text;
    cod_partener text;
    cod_scop text;
    tip_document text;
    bunuri xml;
    continut xml;
    curs_lei numeric;
    -- the operations 60 and 70 may leave out the tariff code, the net weight
    -- and the value; every other operation declares them
    complet boolean;
    cod_tarifar text;
    poz record;
    liste record;
    camp record;
    doc_et text := format('Declaratia e-Transport %s nr. %s din %s scv %s', ptipdoc, pnrdoc, pdatadoc, pscv);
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

    uit_curent := o_etransp_uit_in_vigoare(pdatadoc, ptipdoc, pnrdoc, pscv);
    nume_partener := coalesce(p.partener, d.partener, '');

    select * into liste from o_etransp_liste_anaf();
    perform o_etransp_verif_cod(doc_et, 'tipul operatiunii', t.cod_tip_op_transp, liste.operatiuni,
                                'a tipurilor de operatiuni');
    for camp in
        select * from (values
            ('numele partenerului', nume_partener), ('codul partenerului', p.cod_fiscal),
            ('numele organizatorului transportului', t.tr_den), ('codul organizatorului transportului', t.tr_cod),
            ('judetul de la inceputul traseului', t.li_judet), ('localitatea de la inceputul traseului', t.li_localit),
            ('strada de la inceputul traseului', t.li_strada), ('alte informatii de la inceputul traseului', t.li_alte),
            ('judetul de la sfarsitul traseului', t.ld_judet), ('localitatea de la sfarsitul traseului', t.ld_localit),
            ('strada de la sfarsitul traseului', t.ld_strada), ('alte informatii de la sfarsitul traseului', t.ld_alte),
            ('numarul documentului', pnrdoc), ('tipul documentului', ptipdoc)) v(camp, valoare)
    loop
        perform o_etransp_verif_text(doc_et, camp.camp, camp.valoare);
    end loop;
    if o_cod_tara_anaf(p.adr_cod_iso_tara) is not null then
        perform o_etransp_verif_cod(doc_et, format('tara partenerului "%s"', nume_partener),
                                    o_cod_tara_anaf(p.adr_cod_iso_tara), liste.tari, 'a tarilor');
    end if;
    perform o_etransp_verif_cod(doc_et, 'tara organizatorului transportului', o_cod_tara_anaf(t.tr_cod_tara),
                                liste.tari, 'a tarilor');
    perform o_etransp_verif_completat(doc_et, 'numele organizatorului transportului', o_etransp_text(t.tr_den, 200));
    if o_etransp_nr_auto(t.nr_auto) is null then
        perform o_etransp_refuz(doc_et, 'numarul vehiculului', t.nr_auto, 'lipseste: completati campul');
    end if;
    if t.data_incep_transp is null then
        perform o_etransp_refuz(doc_et, 'data transportului', null, 'lipseste: completati campul');
    end if;
    cod_tara := o_etransp_tara_partener(p.adr_cod_iso_tara, t.cod_tip_op_transp, nume_partener);
    -- a Romanian partner's fiscal code, or "PF"; a foreign partner's as written
    cod_partener := case when cod_tara = 'RO'
        then o_etransp_cod_fiscal_ro(p.cod_fiscal, true, 'Partenerul "' || nume_partener || '"',
                                     'pentru operatiunea ' || coalesce(t.cod_tip_op_transp, '') ||
                                     ' (pentru o persoana fizica fara cod: "PF")')
        else o_etransp_text(p.cod_fiscal, 30) end;

    -- lei need no rate; a foreign currency without a positive rate has no value in lei
    curs_lei := case when coalesce(upper(trim(d.moneda)), 'RON') in ('RON', 'LEI') then coalesce(d.curs, 1)
                     when d.curs > 0 then d.curs end;
    complet := coalesce(t.cod_tip_op_transp, '') not in ('60', '70');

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
    for poz in
        select dp.scv, coalesce(nullif(trim(ar.articol), ''), dp.articol) as articol, ar.cod_nc, ar.um,
               dp.cant as cant_doc, round(dp.cant, 2) as cant,
               round(dp.cant * ar.greutate_neta, 2) as neta,
               round(dp.cant * ar.greutate_bruta, 2) as bruta,
               round(dp.cant * coalesce(dp.pret, 0) * curs_lei, 2) as valoare
        from doc_poz dp
        join articol ar on ar.articol = dp.articol
        where dp.data_doc = pdatadoc and dp.tip_doc = ptipdoc and dp.nr_doc = pnrdoc
          and dp.cant > 0 and ar.da_nu_stocabil
          and (coalesce(p.adr_cod_iso_tara, '') <> 'RO' or ar.risc_evaziune_fiscala_etransport)
        order by dp.scv
    loop
        if poz.cant <= 0 then
            raise exception 'Articolul "%": cantitatea % are mai mult de doua zecimale; alegeti alta unitate de masura',
                poz.articol, trim_scale(poz.cant_doc);
        end if;
        perform o_etransp_verif_text(doc_et, 'denumirea articolului', poz.articol);
        perform o_etransp_verif_numar(doc_et, format('cantitatea articolului "%s"', poz.articol), poz.cant);
        perform o_etransp_verif_numar(doc_et, format('greutatea neta a articolului "%s"', poz.articol), poz.neta);
        perform o_etransp_verif_numar(doc_et, format('greutatea bruta a articolului "%s"', poz.articol), poz.bruta);
        perform o_etransp_verif_numar(doc_et, format('valoarea in lei a articolului "%s"', poz.articol), poz.valoare);
        if coalesce(poz.bruta, 0) <= 0 then
            raise exception 'Articolul "%" nu are greutate bruta: completati greutatea articolului', poz.articol;
        end if;
        if poz.neta > poz.bruta then
            raise exception 'Articolul "%": greutatea neta % este mai mare decat greutatea bruta %',
                poz.articol, poz.neta, poz.bruta;
        end if;
        cod_tarifar := o_etransp_cod_tarifar(poz.cod_nc, poz.articol);
        if complet then
            if cod_tarifar is null then
                raise exception 'Articolul "%" nu are cod NC: completati codul NC al articolului', poz.articol;
            end if;
            if coalesce(poz.neta, 0) <= 0 then
                raise exception 'Articolul "%" nu are greutate neta: completati greutatea neta a articolului',
                    poz.articol;
            end if;
            if curs_lei is null then
                raise exception 'Documentul % nr. % din %: completati cursul monedei % (valoarea in lei a bunurilor)',
                    ptipdoc, pnrdoc, pdatadoc, trim(d.moneda);
            end if;
            if poz.valoare < 0 then
                raise exception 'Articolul "%": valoarea % lei este negativa', poz.articol, poz.valoare;
            end if;
        end if;
        bunuri := xmlconcat(bunuri, xmlelement(name "bunuriTransportate", xmlattributes(
            cod_scop as "codScopOperatiune",
            cod_tarifar as "codTarifar",
            o_etransp_text(poz.articol, 200) as "denumireMarfa",
            trim_scale(poz.cant) as "cantitate",
            o_um_cod_unece(poz.um) as "codUnitateMasura",
            case when poz.neta > 0 then poz.neta end as "greutateNeta",
            poz.bruta as "greutateBruta",
            case when poz.valoare >= 0 then poz.valoare end as "valoareLeiFaraTva")));
    end loop;
    if bunuri is null then
        raise exception '%: nu are bunuri de declarat (pozitii stocabile cu cantitate pozitiva%)', doc_et,
            case when coalesce(p.adr_cod_iso_tara, '') = 'RO' then ', de risc fiscal ridicat pentru un partener din Romania'
                 else '' end;
    end if;

    continut := xmlelement(name notificare, xmlattributes(t.cod_tip_op_transp as "codTipOperatiune"),
        case when uit_curent is not null then xmlelement(name corectie, xmlattributes(uit_curent as uit)) end,
        bunuri,
        xmlelement(name "partenerComercial", xmlattributes(
            cod_tara as "codTara",
            cod_partener as cod,
            o_etransp_text(nume_partener, 200) as denumire)),
        xmlelement(name "dateTransport", xmlattributes(
            o_etransp_nr_auto(t.nr_auto) as "nrVehicul",
            o_etransp_nr_auto(t.nr_remorca_1) as "nrRemorca1",
            o_etransp_nr_auto(t.nr_remorca_2) as "nrRemorca2",
            o_cod_tara_anaf(t.tr_cod_tara) as "codTaraOrgTransport",
            o_etransp_cod_org(t.tr_cod, t.tr_cod_tara, t.cod_tip_op_transp) as "codOrgTransport",
            o_etransp_text(t.tr_den, 200) as "denumireOrgTransport",
            to_char(t.data_incep_transp, 'YYYY-MM-DD') as "dataTransport")),
        o_etransp_xml_loc('locStartTraseuRutier', t.cod_tip_op_transp, false,
                          t.li_judet, t.li_localit, t.li_strada, t.li_alte, t.cod_ptf, t.cod_birou_vamal,
                          doc_et, liste.ptf, liste.birouri),
        o_etransp_xml_loc('locFinalTraseuRutier', t.cod_tip_op_transp, true,
                          t.ld_judet, t.ld_localit, t.ld_strada, t.ld_alte, t.cod_ptf_final, t.cod_birou_vamal_final,
                          doc_et, liste.ptf, liste.birouri),
        xmlelement(name "documenteTransport", xmlattributes(
            tip_document as "tipDocument",
            o_etransp_text(pnrdoc, 50) as "numarDocument",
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

-- Confirmation of a declared transport, from the confirmation columns; a
-- confirmation type outside ANAF's list or a remark with a control character
-- raises an error naming the document, the field and the value.
create or replace function o_gen_xml_etransp_confirm(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer)
returns text
language plpgsql stable as $$
declare
    t anaf_e_transp%rowtype;
    doc_et text;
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
    doc_et := format('Declaratia e-Transport %s nr. %s din %s scv %s', ptipdoc, pnrdoc, pdatadoc, pscv);
    perform o_etransp_verif_cod(doc_et, 'tipul confirmarii', t.tip_confirmare, (o_etransp_liste_anaf()).confirmari,
                                'a tipurilor de confirmare');
    perform o_etransp_verif_text(doc_et, 'observatiile confirmarii', t.obs_confirmare);
    return o_etransp_xml_radacina(ptipdoc || ' ' || pnrdoc || '/' || pscv, null,
        xmlelement(name confirmare, xmlattributes(
            o_etransp_uit_curent(pdatadoc, ptipdoc, pnrdoc, pscv) as uit,
            trim(t.tip_confirmare) as "tipConfirmare",
            o_etransp_text(t.obs_confirmare, 200) as observatii)));
end
$$;

-- Change of the vehicle of a declared transport, from the UIT alone; a change
-- without the vehicle's number or the moment it applies from, or with a
-- control character in its remark, raises an error naming the UIT, the field
-- and the value.
create or replace function o_gen_xml_etransp_modif_vehicul(puit text, pdatamodificare timestamp,
                                                           pnrvehicul text, pnrremorca1 text, pnrremorca2 text,
                                                           pobservatii text, pdeclpostavarie text)
returns text
language plpgsql stable as $$
begin
    if coalesce(trim(puit), '') = '' then
        raise exception 'Modificare vehicul: lipseste UIT';
    end if;
    if o_etransp_nr_auto(pnrvehicul) is null then
        perform o_etransp_refuz('Modificare vehicul UIT ' || trim(puit), 'numarul vehiculului', pnrvehicul,
                                'lipseste: completati campul');
    end if;
    if pdatamodificare is null then
        perform o_etransp_refuz('Modificare vehicul UIT ' || trim(puit), 'data modificarii', null,
                                'lipseste: completati campul');
    end if;
    perform o_etransp_verif_text('Modificare vehicul UIT ' || trim(puit), 'observatiile', pobservatii);
    return o_etransp_xml_radacina(null, pdeclpostavarie,
        xmlelement(name "modifVehicul", xmlattributes(
            trim(puit) as uit,
            to_char(pdatamodificare, 'YYYY-MM-DD"T"HH24:MI:SS') as "dataModificare",
            o_etransp_nr_auto(pnrvehicul) as "nrVehicul",
            o_etransp_nr_auto(pnrremorca1) as "nrRemorca1",
            o_etransp_nr_auto(pnrremorca2) as "nrRemorca2",
            o_etransp_text(pobservatii, 200) as observatii)));
end
$$;
