-- Documents that may need a UIT, dated on or after :pDataIncep.
select q.*,
       case when q.tip_doc = 'B_Casa' then q.data_doc_baza end as data_fact_din_bcasa,
       case when q.tip_doc = 'B_Casa' then q.nr_doc_baza end as nr_fact_din_bcasa,
       case
         when q.adr_cod_iso_tara is null then 'partener fara tara'
         when q.adr_cod_iso_tara <> 'RO' and q.nr_art_stocabile is null then 'fara art. stocabile'
         when q.adr_cod_iso_tara = 'RO' and not q.ok_pret_risc then 'probleme Pret risc'
         when q.adr_cod_iso_tara <> 'RO' and not q.ok_pret then 'probleme Pret'
         when q.adr_cod_iso_tara = 'RO' and not q.ok_greutate_bruta_risc then 'probleme GrBruta risc'
         when q.adr_cod_iso_tara <> 'RO' and not q.ok_greutate_bruta then 'probleme GrBruta'
         when q.adr_cod_iso_tara <> 'RO' then 'Trebuie UIT'
         when q.adr_cod_iso_tara = 'RO'
              and (q.greutate_bruta >= 500 or q.total_valoare_fara_tva >= 10000) then 'Trebuie UIT'
         else 'Nu trebuie UIT'
       end as se_trimite
from (
  select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.magazie_sursa, d.data_doc_baza, d.nr_doc_baza,
         p.email_adr, p.adr_cod_iso_tara,
         doc_art.nr_art_evaziune_fiscala_stocabile,
         doc_art.nr_art_stocabile,
         case when p.adr_cod_iso_tara = 'RO' then doc_art.total_greutatea_bruta_art_cu_risc
              else doc_art.total_greutatea_bruta_art end::float8 as greutate_bruta,
         case when p.adr_cod_iso_tara = 'RO' then doc_art.total_greutatea_neta_art_cu_risc
              else doc_art.total_greutatea_neta_art end::float8 as greutate_neta,
         (case when p.adr_cod_iso_tara = 'RO' then doc_art.total_valoare_fara_tva_art_cu_risc
               else doc_art.total_valoare_fara_tva_art end * d.curs)::float8 as total_valoare_fara_tva,
         case when p.adr_cod_iso_tara <> 'RO' and doc_art.pret_minim = 0 then false else true end as ok_pret,
         case when p.adr_cod_iso_tara = 'RO' and doc_art.pret_minim_risc = 0 then false else true end as ok_pret_risc,
         case when p.adr_cod_iso_tara <> 'RO' and doc_art.greutate_bruta_minima = 0 then false else true end
           as ok_greutate_bruta,
         case when p.adr_cod_iso_tara = 'RO' and doc_art.greutate_bruta_minima_risc = 0 then false else true end
           as ok_greutate_bruta_risc,
         ult.cand, ult.actiune, ult.err_incarcare, ult.data_incarcare, ult.index_incarcare,
         ult.err_stare, ult.data_stare, ult.stare,
         conf.data_incarcare as data_incarcare_confirmare,
         conf.index_incarcare as index_incarcare_confirmare,
         uit.uit
  from doc d
  left outer join partener p on p.partener = d.partener
  -- Stockable positions with a positive quantity: all of them (doc_art) and those of
  -- high fiscal risk (doc_art_risc), aggregated in one pass.
  left outer join (
    select dp.data_doc, dp.tip_doc, dp.nr_doc,
           count(*) as nr_art_stocabile,
           sum(dp.cant * a.greutate_bruta)::numeric(18, 2) as total_greutatea_bruta_art,
           sum(dp.cant * a.greutate_neta)::numeric(18, 2) as total_greutatea_neta_art,
           sum(dp.cant * dp.pret)::numeric(18, 2) as total_valoare_fara_tva_art,
           min(coalesce(dp.pret, 0)) as pret_minim,
           min(coalesce(a.greutate_bruta, 0)) as greutate_bruta_minima,
           nullif(count(*) filter (where a.risc_evaziune_fiscala_etransport), 0) as nr_art_evaziune_fiscala_stocabile,
           (sum(dp.cant * a.greutate_bruta) filter (where a.risc_evaziune_fiscala_etransport))::numeric(18, 2)
             as total_greutatea_bruta_art_cu_risc,
           (sum(dp.cant * a.greutate_neta) filter (where a.risc_evaziune_fiscala_etransport))::numeric(18, 2)
             as total_greutatea_neta_art_cu_risc,
           (sum(dp.cant * dp.pret) filter (where a.risc_evaziune_fiscala_etransport))::numeric(18, 2)
             as total_valoare_fara_tva_art_cu_risc,
           min(coalesce(dp.pret, 0)) filter (where a.risc_evaziune_fiscala_etransport) as pret_minim_risc,
           min(coalesce(a.greutate_bruta, 0)) filter (where a.risc_evaziune_fiscala_etransport)
             as greutate_bruta_minima_risc
    from doc_poz dp
    left outer join articol a on a.articol = dp.articol
    where dp.data_doc >= :pDataIncep
      and dp.cant > 0
      and a.da_nu_stocabil
    group by dp.data_doc, dp.tip_doc, dp.nr_doc
  ) doc_art on doc_art.data_doc = d.data_doc and doc_art.tip_doc = d.tip_doc and doc_art.nr_doc = d.nr_doc
  -- The newest action of the document over all its declarations, errors included.
  -- (Every selection on the action log below reads the rows of the listed
  -- documents only: their date bound is the documents' own.)
  left outer join (
    select distinct on (x.data_doc, x.tip_doc, x.nr_doc)
           x.data_doc, x.tip_doc, x.nr_doc, x.cand, x.actiune, x.err_incarcare, x.data_incarcare,
           x.index_incarcare, x.err_stare, x.data_stare, x.stare
    from anaf_e_transp_actiuni x
    where x.data_doc >= :pDataIncep
    order by x.data_doc, x.tip_doc, x.nr_doc, x.cand desc
  ) ult on ult.data_doc = d.data_doc and ult.tip_doc = d.tip_doc and ult.nr_doc = d.nr_doc
  -- The newest confirmation.
  left outer join (
    select distinct on (x.data_doc, x.tip_doc, x.nr_doc)
           x.data_doc, x.tip_doc, x.nr_doc, x.data_incarcare, x.index_incarcare
    from anaf_e_transp_actiuni x
    where x.data_doc >= :pDataIncep
      and x.actiune = 'confirmare'
    order by x.data_doc, x.tip_doc, x.nr_doc, x.cand desc
  ) conf on conf.data_doc = d.data_doc and conf.tip_doc = d.tip_doc and conf.nr_doc = d.nr_doc
  -- The UIT of each declaration's newest action, when it has one.
  left outer join (
    select n.data_doc, n.tip_doc, n.nr_doc, string_agg(n.uit, ', ' order by n.scv) as uit
    from (
      select distinct on (x.data_doc, x.tip_doc, x.nr_doc, x.scv) x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.uit
      from anaf_e_transp_actiuni x
      where x.data_doc >= :pDataIncep
      order by x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.cand desc
    ) n
    where nullif(n.uit, '') is not null
    group by n.data_doc, n.tip_doc, n.nr_doc
  ) uit on uit.data_doc = d.data_doc and uit.tip_doc = d.tip_doc and uit.nr_doc = d.nr_doc
  where d.tip_doc in ('AVZ_C', 'FactCI', 'AVZ_F', 'FactFI', 'FactCE', 'FactFE', 'CMR', 'B_Casa', 'CmdWmsR')
    and d.data_doc >= :pDataIncep
    -- Documents created from another document that already travels on its own.
    and not exists (
      select 1
      from doc_creare c
      where c.data_doc = d.data_doc and c.tip_doc = d.tip_doc and c.nr_doc = d.nr_doc
        and ((c.tip_doc = 'FactCI' and c.tip_doc_sursa = 'AVZ_C')
          or (c.tip_doc = 'FactFI' and c.tip_doc_sursa = 'AVZ_F')
          or (c.tip_doc in ('FactFI', 'FactFE', 'FactCI', 'FactCE') and c.tip_doc_sursa = 'CMR')
          or (c.tip_doc in ('FactFI', 'FactFE', 'AVZ_F') and c.tip_doc_sursa = 'CmdWmsR'))
    )
    -- A Romanian partner's document matters only with goods of high fiscal risk.
    and (p.adr_cod_iso_tara is distinct from 'RO' or doc_art.nr_art_evaziune_fiscala_stocabile > 0)
) q
order by q.data_doc desc, q.tip_doc, q.nr_doc desc, q.partener
