-- What ANAF's schema or business rules would refuse in an e-Transport request
-- is refused before the request is built, with a message that names the
-- document, the field and the value:
--   Declaratia e-Transport FactCI nr. F-1 din 2026-03-10 scv 1: tara
--   organizatorului transportului "XC" nu este in lista ANAF a tarilor

-- ANAF's code lists, as the general database holds them (written there from
-- ANAF's schema by anaf_code_lists.py, or ANAF's operation and confirmation
-- types): countries, border crossing points, customs offices, operation types
-- and confirmation types, read in one dblink call.
create or replace function o_etransp_liste_anaf(out tari text[], out ptf text[], out birouri text[],
                                                out operatiuni text[], out confirmari text[])
language sql stable as $$
    select l.tari, l.ptf, l.birouri, l.operatiuni, l.confirmari
    from dblink(o_quv_gen_connstr(),
                'select (select array_agg(cod_tara::text) from e_transp_tara), '
                '(select array_agg(cod_ptf::text) from e_transp_ptf), '
                '(select array_agg(cod_birou_vamal::text) from e_transp_birou_vamal), '
                '(select array_agg(cod_op::text) from e_transp_tip_op), '
                '(select array_agg(cod_tip_confirm::text) from e_transp_tip_confirm)')
         as l(tari text[], ptf text[], birouri text[], operatiuni text[], confirmari text[])
$$;

-- A text with its control characters written as their codes ("<U+000B>"), to be
-- shown in a message.
create or replace function o_etransp_vizibil(p text) returns text
language plpgsql immutable as $$
declare
    v text := coalesce(p, '');
    i integer;
begin
    foreach i in array array[1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                             27, 28, 29, 30, 31, 65534, 65535] loop
        v := replace(v, chr(i), '<U+' || upper(lpad(to_hex(i), 4, '0')) || '>');
    end loop;
    return v;
end
$$;

-- Raises the refusal of a field's value: "<document>: <field> "<value>" <reason>".
create or replace function o_etransp_refuz(p_doc text, p_camp text, p_valoare text, p_motiv text)
returns void
language plpgsql as $$
begin
    raise exception '%: % "%" %', p_doc, p_camp, o_etransp_vizibil(p_valoare), p_motiv;
end
$$;

-- A field that ANAF requires: refused when it holds nothing but blanks.
create or replace function o_etransp_verif_completat(p_doc text, p_camp text, p_valoare text)
returns void
language plpgsql as $$
begin
    if coalesce(trim(p_valoare), '') = '' then
        perform o_etransp_refuz(p_doc, p_camp, p_valoare, 'lipseste: completati campul');
    end if;
end
$$;

-- A code that must be in one of ANAF's lists (p_lista, named by p_den_lista):
-- refused when it is missing or not in the list; the code otherwise.
create or replace function o_etransp_verif_cod(p_doc text, p_camp text, p_cod text, p_lista text[],
                                               p_den_lista text)
returns text
language plpgsql as $$
begin
    perform o_etransp_verif_completat(p_doc, p_camp, p_cod);
    if not trim(p_cod) = any(coalesce(p_lista, '{}')) then
        perform o_etransp_refuz(p_doc, p_camp, p_cod, 'nu este in lista ANAF ' || p_den_lista);
    end if;
    return trim(p_cod);
end
$$;

-- A text that XML cannot carry: refused when it holds a control character
-- other than a tab or a line break (U+0001 to U+001F) or U+FFFE, U+FFFF.
create or replace function o_etransp_verif_text(p_doc text, p_camp text, p_valoare text)
returns void
language plpgsql as $$
begin
    if p_valoare <> o_etransp_vizibil(p_valoare) then
        perform o_etransp_refuz(p_doc, p_camp, p_valoare,
                                'contine un caracter de control, pe care un document XML nu il poate avea');
    end if;
end
$$;

-- A quantity, weight or value as ANAF takes it: at most 12 digits before the
-- decimal point.
create or replace function o_etransp_verif_numar(p_doc text, p_camp text, p_valoare numeric)
returns void
language plpgsql as $$
begin
    if abs(p_valoare) >= 1e12 then
        perform o_etransp_refuz(p_doc, p_camp, p_valoare::text,
                                'are mai mult de 12 cifre inainte de zecimale, cat primeste ANAF');
    end if;
end
$$;
