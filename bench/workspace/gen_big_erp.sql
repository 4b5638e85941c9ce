-- A large, realistic ERP in the company database, for the workspace benchmark:
-- 5,000 partners, 20,000 articles, 100,000 documents of the nine types over the
-- last two years, 1,000,000 positions, 50,000 declarations and 200,000 action
-- rows. Deterministic: the same figures every run. Replaces the rows of the
-- tables it fills.
\set ON_ERROR_STOP on
set synchronous_commit = off;

truncate doc, doc_poz, doc_creare, articol, partener, anaf_e_transp, anaf_e_transp_actiuni;

-- Partners: 70 % Romanian, 25 % from other countries, 5 % without a country.
insert into partener (partener, cod_fiscal, adr_cod_iso_tara, judet, localitate, adresa, email_adr)
select 'PARTENER ' || lpad(k::text, 5, '0'),
       'RO' || (1000000 + k * 37)::text,
       case when k % 20 < 14 then 'RO'
            when k % 20 = 14 then 'DE' when k % 20 = 15 then 'HU' when k % 20 = 16 then 'BG'
            when k % 20 = 17 then 'IT' when k % 20 = 18 then 'FR'
            else null end,
       'JUDET ' || (k % 41), 'LOCALITATE ' || (k % 997), 'Strada ' || (k % 311) || ' nr. ' || (k % 57),
       'office' || k || '@partener.example'
from generate_series(1, 5000) k;

-- Articles: a third of high fiscal risk, a tenth not stockable, a few without weights.
insert into articol (articol, um, detaliu_articol, risc_evaziune_fiscala_etransport, da_nu_stocabil, cod_nc,
                     greutate_bruta, greutate_neta)
select 'ARTICOL ' || lpad(j::text, 5, '0'), 'BUC', 'detaliu ' || (j % 1000),
       j % 3 = 0, j % 10 <> 0, lpad(((j * 7919) % 99999999)::text, 8, '0'),
       case when j % 97 = 0 then null else ((j % 50) + 0.5)::numeric end,
       case when j % 97 = 0 then null else ((j % 50) + 0.25)::numeric end
from generate_series(1, 20000) j;

-- Documents: the nine types, 137 a day over 730 days.
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, magazie_sursa, data_doc_baza, tip_doc_baza,
                 nr_doc_baza, emitent)
select current_date - (i % 730),
       (array['AVZ_C', 'FactCI', 'AVZ_F', 'FactFI', 'FactCE', 'FactFE', 'CMR', 'B_Casa', 'CmdWmsR'])[1 + i % 9],
       'G' || i,
       case when i % 211 = 0 then null else 'PARTENER ' || lpad((1 + (i * 7) % 5000)::text, 5, '0') end,
       case when i % 9 in (4, 5) then 'EUR' else 'RON' end,
       case when i % 9 in (4, 5) then 4.97 else 1 end,
       'M' || (i % 12),
       case when i % 9 = 7 then current_date - (i % 730) - 1 end,
       case when i % 9 = 7 then 'FactCI' end,
       case when i % 9 = 7 then 'F' || i end,
       'admin'
from generate_series(1, 100000) i;

-- Positions: ten per document, some with a zero price or a non-positive quantity.
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, detaliu_articol, cant, pret)
select d.data_doc, d.tip_doc, d.nr_doc, s,
       'ARTICOL ' || lpad((1 + (d.i * 13 + s * 101) % 20000)::text, 5, '0'),
       'pozitia ' || s,
       case when (d.i + s) % 53 = 0 then -1 else ((d.i + s) % 20) + 1 end,
       case when (d.i * s) % 331 = 0 then 0 else ((d.i * s) % 500) + 0.99 end
from (select substr(nr_doc, 2)::int as i, data_doc, tip_doc, nr_doc from doc) d
cross join generate_series(1, 10) s;

-- Documents created from others: invoices from delivery notes, CMRs and warehouse orders.
insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
select d.data_doc, d.tip_doc, d.nr_doc, d.data_doc,
       case when d.tip_doc = 'FactCI' then 'AVZ_C' when d.tip_doc = 'FactFI' then 'AVZ_F'
            when d.tip_doc in ('FactCE', 'FactFE') then 'CMR' else 'CmdWmsR' end,
       'S' || d.nr_doc
from doc d
where d.tip_doc in ('FactCI', 'FactFI', 'FactCE', 'FactFE', 'AVZ_F') and substr(d.nr_doc, 2)::int % 7 = 0;

-- Declarations: one for every second document.
insert into anaf_e_transp (data_doc, tip_doc, nr_doc, scv, cod_tip_op_transp, nr_auto, nr_remorca_1, tr_cod_tara,
                           tr_cod, tr_den, data_incep_transp, li_judet, li_localit, li_strada, ld_judet, ld_localit,
                           ld_strada)
select d.data_doc, d.tip_doc, d.nr_doc, 1,
       (array['30', '20', '10', '50', '40'])[1 + d.i % 5],
       'B ' || (100 + d.i % 900) || ' ABC', case when d.i % 3 = 0 then 'B ' || (d.i % 97) || ' REM' end,
       'RO', 'RO' || (2000000 + d.i % 300), 'TRANSPORT ' || (d.i % 300) || ' SRL', d.data_doc,
       'ILFOV', 'VOLUNTARI', 'Strada Depozitului 1', 'CLUJ', 'CLUJ-NAPOCA', 'Strada Fabricii ' || (d.i % 40)
from (select substr(nr_doc, 2)::int as i, data_doc, tip_doc, nr_doc from doc) d
where d.i % 2 = 0;

-- Actions: four per declaration (notification, correction, a refused correction, confirmation).
insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, cand, actiune, err_incarcare, data_incarcare,
                                   index_incarcare, uit, scv, stare, data_stare)
select t.data_doc, t.tip_doc, t.nr_doc, t.data_doc + make_interval(hours => 8 + k),
       (array['notificare', 'corectie', 'eroare corectie', 'confirmare'])[k],
       case when k = 3 then 'eroare transmitere XML - corectie: [{"errorMessage":"E"}]' end,
       t.data_doc + make_interval(hours => 8 + k),
       case when k <> 3 then (5000000 + row_number() over ())::text end,
       'UIT' || upper(md5(t.nr_doc)) ,
       1,
       case when k <> 3 then 'ok' end,
       case when k <> 3 then t.data_doc + make_interval(hours => 9 + k) end
from anaf_e_transp t
cross join generate_series(1, 4) k;

-- Settled tables: nothing left for the autovacuum to do while the benchmark runs.
vacuum (analyze) doc, doc_poz, doc_creare, articol, partener, anaf_e_transp, anaf_e_transp_actiuni;
checkpoint;
