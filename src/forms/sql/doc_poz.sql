-- Every position of one document with its article's risk, weights and stock flag.
select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv, dp.articol, dp.detaliu_articol,
       dp.cant::float8 as cant, dp.pret::float8 as pret,
       a.risc_evaziune_fiscala_etransport, a.greutate_neta::float8 as greutate_neta,
       a.greutate_bruta::float8 as greutate_bruta, a.cod_nc, a.da_nu_stocabil,
       (dp.cant * dp.pret)::float8 as val_fara_tva,
       (dp.cant * a.greutate_neta)::float8 as total_gr_neta,
       (dp.cant * a.greutate_bruta)::float8 as total_gr_bruta
from doc_poz dp
left outer join articol a on a.articol = dp.articol
where dp.data_doc = :data_doc
  and dp.tip_doc = :tip_doc
  and dp.nr_doc = :nr_doc
order by dp.scv
