-- e-Factura: the UBL invoice of a document, the reply message, the storage of
-- downloaded messages and the reading of a received invoice.

create or replace function o_efact_suma(v numeric) returns text
language sql immutable as $$
    select to_char(round(coalesce(v, 0), 2), 'FM9999999999999990.00')
$$;

-- ISO 3166-2 code of a Romanian county ("RO-CJ"), null when unknown.
create or replace function o_efact_subentitate(p_judet text) returns text
language sql stable as $$
    select 'RO-' || j.cod_judet from judet j where o_judet_cheie(j.judet) = o_judet_cheie(p_judet) limit 1
$$;

-- The city of a Romanian address: in Bucharest (RO-B) its sector code
-- ("Bucuresti Sector 3" gives "SECTOR3"), elsewhere the locality.
create or replace function o_efact_localitate(p_localitate text, p_subentitate text) returns text
language sql immutable as $$
    select case when p_subentitate = 'RO-B' and p_localitate ~* 'sector\s*[1-6]'
                then 'SECTOR' || substring(p_localitate from '(?i)sector\s*([1-6])')
                else p_localitate end
$$;

-- The ISO 3166 code of a country as an invoice writes it: Greece is "GR", also
-- when the ERP holds e-Transport's "EL"; null when none is given.
create or replace function o_efact_cod_tara(p text) returns text
language sql immutable as $$
    select case upper(trim(p)) when 'EL' then 'GR' when '' then null else upper(trim(p)) end
$$;

-- A postal address of an invoice, whole: street, city, the country's
-- subdivision and the country, as cac:PostalAddress (a party's) or cac:Address
-- (the place of delivery). A Romanian address names its county by its ISO
-- code ("RO-CJ") and, in Bucharest, its sector as the city. An address that
-- lacks its street, its city, a county of Romania that the code list knows,
-- the sector of a Bucharest address or, where p_regiune_obligatorie says so,
-- the subdivision of a foreign country raises an error that begins with
-- p_cine (who the address belongs to) and says what is missing; nothing is
-- written empty.
create or replace function o_efact_adresa(p_elem text, p_cine text, p_strada text, p_localitate text, p_judet text,
                                          p_tara text, p_regiune_obligatorie boolean)
returns xml
language plpgsql stable as $$
declare
    tara text := coalesce(o_efact_cod_tara(p_tara), 'RO');
    strada text := nullif(trim(p_strada), '');
    localitate text := nullif(trim(p_localitate), '');
    subentitate text := nullif(trim(p_judet), '');
    lipsa text[];
    continut xml;
begin
    if strada is null then
        lipsa := lipsa || 'strada'::text;
    end if;
    if localitate is null then
        lipsa := lipsa || 'localitatea'::text;
    end if;
    if tara = 'RO' then
        subentitate := o_efact_subentitate(p_judet);
        if subentitate is null and nullif(trim(p_judet), '') is null then
            lipsa := lipsa || 'judetul'::text;
        elsif subentitate is null then
            lipsa := lipsa || format('judetul ("%s" nu este un judet al Romaniei)', trim(p_judet));
        elsif localitate is not null then
            localitate := o_efact_localitate(localitate, subentitate);
            if subentitate = 'RO-B' and localitate !~ '^SECTOR[1-6]$' then
                lipsa := lipsa || format('sectorul localitatii "%s"', localitate);
            end if;
        end if;
    elsif subentitate is null and p_regiune_obligatorie then
        lipsa := lipsa || 'regiunea'::text;
    end if;
    if lipsa is not null then
        raise exception '%: adresa incompleta, lipseste %', p_cine, array_to_string(lipsa, ', ');
    end if;
    continut := xmlconcat(
        xmlelement(name "cbc:StreetName", strada),
        xmlelement(name "cbc:CityName", localitate),
        case when subentitate is not null then xmlelement(name "cbc:CountrySubentity", subentitate) end,
        xmlelement(name "cac:Country", xmlelement(name "cbc:IdentificationCode", tara)));
    if p_elem = 'cac:Address' then
        return xmlelement(name "cac:Address", continut);
    end if;
    return xmlelement(name "cac:PostalAddress", continut);
end
$$;

-- A partner's VAT number: its fiscal code with the country's prefix ("EL" for
-- Greece), which foreign fiscal codes usually carry already.
create or replace function o_efact_cod_tva(p_cod_fiscal text, p_cod_tara text) returns text
language sql immutable as $$
    select case when v ~ '^[A-Z]{2}' then v
                else case upper(p_cod_tara) when 'GR' then 'EL' else upper(p_cod_tara) end || v end
    from (select nullif(upper(regexp_replace(p_cod_fiscal, '\s', '', 'g')), '') as v) c
$$;

-- The invoice lines of a document; the VAT rate applies to category S only.
create or replace function o_efact_linii(pdatadoc date, ptipdoc text, pnrdoc text, pcategorie text)
returns table (scv integer, articol text, um text, cant numeric, pret numeric, valoare numeric, cota numeric)
language sql stable as $$
    select dp.scv, dp.articol::text, o_um_cod_unece(ar.um), coalesce(dp.cant, 0), coalesce(dp.pret, 0),
           round(coalesce(dp.cant, 0) * coalesce(dp.pret, 0), 2),
           case when pcategorie = 'S' then coalesce(dp.cota_tva, 19) else 0 end
    from doc_poz dp
    left join articol ar on ar.articol = dp.articol
    where dp.data_doc = pdatadoc and dp.tip_doc = ptipdoc and dp.nr_doc = pnrdoc
$$;

-- UBL 2.1 invoice (CIUS-RO) of a company document. It carries the document's
-- due date (an error when a positive amount has none) and the whole addresses
-- of the company and of the partner (an error naming the one whose address is
-- incomplete); an intra-community delivery carries the buyer's VAT number, the
-- delivery date (the document's) and the partner's address as the place of
-- delivery, which then needs the region of the partner's country too.
create or replace function o_gen_xml_efactura(pdatadoc date, ptipdoc text, pnrdoc text)
returns text
language plpgsql stable as $$
declare
    d doc%rowtype;
    p partener%rowtype;
    e eu%rowtype;
    moneda text;
    linii xml;
    taxe xml;
    total_fara numeric;
    total_tva numeric;
    categorie text;
    furnizor xml;
    client xml;
    livrare xml;
begin
    select * into d from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
    if not found then
        raise exception 'Documentul % nr. % din % nu exista', ptipdoc, pnrdoc, pdatadoc;
    end if;
    select * into p from partener where partener = d.partener;
    select * into e from eu limit 1;
    moneda := coalesce(nullif(trim(d.moneda), ''), 'RON');
    if moneda = 'LEI' then
        moneda := 'RON';
    end if;
    -- the European Union's countries are those of e-Transport's list
    categorie := case when coalesce(o_efact_cod_tara(p.adr_cod_iso_tara), 'RO') = 'RO' then 'S'
                      when o_tara_ue(o_cod_tara_anaf(o_efact_cod_tara(p.adr_cod_iso_tara))) then 'K'
                      else 'G' end;

    select coalesce(sum(valoare), 0) into total_fara from o_efact_linii(pdatadoc, ptipdoc, pnrdoc, categorie);
    select coalesce(sum(round(s.baza * s.cota / 100, 2)), 0) into total_tva
    from (select cota, sum(valoare) baza from o_efact_linii(pdatadoc, ptipdoc, pnrdoc, categorie) group by cota) s;
    if total_fara + total_tva > 0 and d.data_scadenta is null then
        raise exception 'Documentul % nr. % din %: completati data scadentei', ptipdoc, pnrdoc, pdatadoc;
    end if;

    select xmlagg(xmlelement(name "cac:TaxSubtotal",
               xmlelement(name "cbc:TaxableAmount", xmlattributes(moneda as "currencyID"), o_efact_suma(s.baza)),
               xmlelement(name "cbc:TaxAmount", xmlattributes(moneda as "currencyID"),
                          o_efact_suma(round(s.baza * s.cota / 100, 2))),
               xmlelement(name "cac:TaxCategory",
                   xmlelement(name "cbc:ID", categorie),
                   xmlelement(name "cbc:Percent", trim_scale(s.cota)),
                   case when categorie = 'K' then xmlelement(name "cbc:TaxExemptionReasonCode", 'VATEX-EU-IC')
                        when categorie = 'G' then xmlelement(name "cbc:TaxExemptionReasonCode", 'VATEX-EU-G') end,
                   xmlelement(name "cac:TaxScheme", xmlelement(name "cbc:ID", 'VAT')))) order by s.cota)
    into taxe
    from (select cota, sum(valoare) baza from o_efact_linii(pdatadoc, ptipdoc, pnrdoc, categorie) group by cota) s;

    select xmlagg(xmlelement(name "cac:InvoiceLine",
               xmlelement(name "cbc:ID", l.scv),
               xmlelement(name "cbc:InvoicedQuantity", xmlattributes(l.um as "unitCode"), trim_scale(l.cant)),
               xmlelement(name "cbc:LineExtensionAmount", xmlattributes(moneda as "currencyID"),
                          o_efact_suma(l.valoare)),
               xmlelement(name "cac:Item",
                   xmlelement(name "cbc:Name", l.articol),
                   xmlelement(name "cac:ClassifiedTaxCategory",
                       xmlelement(name "cbc:ID", categorie),
                       xmlelement(name "cbc:Percent", trim_scale(l.cota)),
                       xmlelement(name "cac:TaxScheme", xmlelement(name "cbc:ID", 'VAT')))),
               xmlelement(name "cac:Price",
                   xmlelement(name "cbc:PriceAmount", xmlattributes(moneda as "currencyID"), trim_scale(l.pret))))
           order by l.scv)
    into linii
    from o_efact_linii(pdatadoc, ptipdoc, pnrdoc, categorie) l;

    furnizor := xmlelement(name "cac:AccountingSupplierParty", xmlelement(name "cac:Party",
        o_efact_adresa('cac:PostalAddress', format('Firma "%s"', e.eu),
                       coalesce(nullif(trim(e.adresa), ''), concat_ws(' ', e.strada, e.nr_strada)), e.localit,
                       (select l.judet from localitate_judet_tara l where l.localitate = e.localit limit 1),
                       e.tara, false),
        xmlelement(name "cac:PartyTaxScheme",
            xmlelement(name "cbc:CompanyID", 'RO' || o_eu_cui_num()),
            xmlelement(name "cac:TaxScheme", xmlelement(name "cbc:ID", 'VAT'))),
        xmlelement(name "cac:PartyLegalEntity",
            xmlelement(name "cbc:RegistrationName", e.eu),
            xmlelement(name "cbc:CompanyID", concat_ws('/', e.reg_comert_jud, e.reg_comert_nr)))));

    client := xmlelement(name "cac:AccountingCustomerParty", xmlelement(name "cac:Party",
        o_efact_adresa('cac:PostalAddress', format('Partenerul "%s"', coalesce(p.partener, d.partener)),
                       p.adresa, p.localitate, p.judet, p.adr_cod_iso_tara, false),
        case when categorie = 'K' then
            xmlelement(name "cac:PartyTaxScheme",
                xmlelement(name "cbc:CompanyID", o_efact_cod_tva(p.cod_fiscal, p.adr_cod_iso_tara)),
                xmlelement(name "cac:TaxScheme", xmlelement(name "cbc:ID", 'VAT')))
        end,
        xmlelement(name "cac:PartyLegalEntity",
            xmlelement(name "cbc:RegistrationName", coalesce(p.partener, d.partener)),
            xmlelement(name "cbc:CompanyID", p.cod_fiscal))));

    if categorie = 'K' then
        livrare := xmlelement(name "cac:Delivery",
            xmlelement(name "cbc:ActualDeliveryDate", to_char(pdatadoc, 'YYYY-MM-DD')),
            xmlelement(name "cac:DeliveryLocation",
                o_efact_adresa('cac:Address', format('Partenerul "%s" (locul livrarii)', p.partener),
                               p.adresa, p.localitate, p.judet, p.adr_cod_iso_tara, true)));
    end if;

    return '<?xml version="1.0" encoding="UTF-8"?>' || chr(10) ||
        xmlelement(name "Invoice", xmlattributes(
                'urn:oasis:names:specification:ubl:schema:xsd:Invoice-2' as xmlns,
                'urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2' as "xmlns:cac",
                'urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2' as "xmlns:cbc"),
            xmlelement(name "cbc:CustomizationID",
                       'urn:cen.eu:en16931:2017#compliant#urn:efactura.mfinante.ro:CIUS-RO:1.0.1'),
            xmlelement(name "cbc:ID", pnrdoc),
            xmlelement(name "cbc:IssueDate", to_char(pdatadoc, 'YYYY-MM-DD')),
            case when d.data_scadenta is not null then
                xmlelement(name "cbc:DueDate", to_char(d.data_scadenta, 'YYYY-MM-DD'))
            end,
            xmlelement(name "cbc:InvoiceTypeCode", '380'),
            xmlelement(name "cbc:DocumentCurrencyCode", moneda),
            case when moneda <> 'RON' then xmlelement(name "cbc:TaxCurrencyCode", 'RON') end,
            furnizor,
            client,
            livrare,
            xmlelement(name "cac:TaxTotal",
                xmlelement(name "cbc:TaxAmount", xmlattributes(moneda as "currencyID"), o_efact_suma(total_tva)),
                taxe),
            case when moneda <> 'RON' then
                xmlelement(name "cac:TaxTotal",
                    xmlelement(name "cbc:TaxAmount", xmlattributes('RON' as "currencyID"),
                               o_efact_suma(total_tva * coalesce(d.curs, 1))))
            end,
            xmlelement(name "cac:LegalMonetaryTotal",
                xmlelement(name "cbc:LineExtensionAmount", xmlattributes(moneda as "currencyID"), o_efact_suma(total_fara)),
                xmlelement(name "cbc:TaxExclusiveAmount", xmlattributes(moneda as "currencyID"), o_efact_suma(total_fara)),
                xmlelement(name "cbc:TaxInclusiveAmount", xmlattributes(moneda as "currencyID"),
                           o_efact_suma(total_fara + total_tva)),
                xmlelement(name "cbc:PayableAmount", xmlattributes(moneda as "currencyID"),
                           o_efact_suma(total_fara + total_tva))),
            linii)::text;
end
$$;

-- A message to ANAF about an uploaded invoice (uploaded with standard RASP).
create or replace function o_gen_xml_efact_trimite_mesaj(pindexincarcare text, pmesaj text)
returns text
language sql stable as $$
    select '<?xml version="1.0" encoding="UTF-8"?>' || chr(10) ||
        xmlelement(name header, xmlattributes(
                'mfp:anaf:dgti:spv:reqMesaj:v1' as xmlns,
                trim(pindexincarcare) as index_incarcare,
                pmesaj as message))::text
$$;

-- Stores one downloaded e-Factura message (a later download of the same id
-- replaces it).
create or replace function o_anaf_e_fact_msg_ins(pidmesaj text, pindexincarcare text, pmesaj text,
                                                 pmesajdetalii text, pmesajtip text, pmesajsemnatura text,
                                                 pmesajdata text, pmesajzip bytea)
returns text
language plpgsql as $$
begin
    if coalesce(trim(pidmesaj), '') = '' then
        raise exception 'o_anaf_e_fact_msg_ins: lipseste id-ul mesajului';
    end if;
    insert into anaf_e_fact_msg as m (id_mesaj, index_incarcare, mesaj, mesaj_detalii, mesaj_tip,
                                      mesaj_semnatura, mesaj_data, mesaj_zip)
    values (pidmesaj, pindexincarcare, pmesaj, pmesajdetalii, pmesajtip, pmesajsemnatura, pmesajdata, pmesajzip)
    on conflict (id_mesaj) do update set
        index_incarcare = excluded.index_incarcare, mesaj = excluded.mesaj,
        mesaj_detalii = excluded.mesaj_detalii, mesaj_tip = excluded.mesaj_tip,
        mesaj_semnatura = excluded.mesaj_semnatura, mesaj_data = excluded.mesaj_data,
        mesaj_zip = excluded.mesaj_zip, data_ins = clock_timestamp();
    return 'ok';
end
$$;

-- Reads the key data of a received invoice (or credit note). A text that is
-- not XML yields the parser's message in err_xml and nulls elsewhere.
create or replace function o_e_fact_read_xml(pxml text,
                                             out err_xml text, out data_doc_xml date, out tip_doc_xml text,
                                             out nr_doc_xml text, out partener_xml text)
language plpgsql stable as $$
declare
    x xml;
    tara text;
    radacina text;
begin
    if pxml is null or trim(pxml) = '' then
        err_xml := 'lipseste XML-ul facturii';
        return;
    end if;
    begin
        x := xmlparse(document regexp_replace(pxml, '^\s*<\?xml[^>]*\?>', ''));
    exception when others then
        err_xml := sqlerrm;
        return;
    end;
    radacina := (xpath('local-name(/*)', x))[1]::text;
    nr_doc_xml := (xpath('/*/*[local-name()="ID"]/text()', x))[1]::text;
    partener_xml := coalesce(
        (xpath('/*/*[local-name()="AccountingSupplierParty"]/*[local-name()="Party"]/*[local-name()="PartyLegalEntity"]/*[local-name()="RegistrationName"]/text()', x))[1]::text,
        (xpath('/*/*[local-name()="AccountingSupplierParty"]/*[local-name()="Party"]/*[local-name()="PartyName"]/*[local-name()="Name"]/text()', x))[1]::text);
    tara := (xpath('/*/*[local-name()="AccountingSupplierParty"]/*[local-name()="Party"]/*[local-name()="PostalAddress"]/*[local-name()="Country"]/*[local-name()="IdentificationCode"]/text()', x))[1]::text;
    tip_doc_xml := case when coalesce(tara, 'RO') = 'RO' then 'FactFI' else 'FactFE' end;
    begin
        data_doc_xml := ((xpath('/*/*[local-name()="IssueDate"]/text()', x))[1]::text)::date;
    exception when others then
        err_xml := 'data facturii nu este valida';
    end;
    if radacina not in ('Invoice', 'CreditNote') then
        err_xml := concat_ws('; ', err_xml, 'documentul nu este o factura UBL (' || radacina || ')');
    elsif nr_doc_xml is null then
        err_xml := concat_ws('; ', err_xml, 'lipseste numarul facturii');
    end if;
    -- unescape XML entities in the texts read
    nr_doc_xml := replace(replace(replace(nr_doc_xml, '&lt;', '<'), '&gt;', '>'), '&amp;', '&');
    partener_xml := replace(replace(replace(partener_xml, '&lt;', '<'), '&gt;', '>'), '&amp;', '&');
end
$$;
