-- The declarations of one document with what the action log says about each.
select t.data_doc, t.tip_doc, t.nr_doc, t.scv, t.cod_tip_op_transp, t.nr_auto, t.nr_remorca_1, t.nr_remorca_2,
       t.tr_cod_tara, t.tr_cod, t.tr_den, t.data_incep_transp, t.cod_ptf, t.cod_birou_vamal,
       t.li_judet, t.li_localit, t.li_strada, t.li_alte, t.ld_judet, t.ld_localit, t.ld_strada, t.ld_alte,
       t.tip_confirmare, t.obs_confirmare, t.cod_ptf_final, t.cod_birou_vamal_final, t.decl_post_avarie,
       coalesce(t.decl_post_avarie = 'D', false) as da_nu_post_avarie_anaf,
       ok.cand, ok.actiune, ok.data_incarcare, ok.index_incarcare, nullif(ok.uit, '') as uit,
       ok.err_stare, ok.data_stare, ok.stare,
       ok.nr_auto as nr_auto_modif_vehicul, ok.nr_remorca_1 as nr_remorca_1_modif_vehicul,
       ok.nr_remorca_2 as nr_remorca_2_modif_vehicul, ok.data_modif_vehicul, ok.obs_modif_vehicul,
       conf.data_incarcare as data_incarcare_confirmare, conf.index_incarcare as index_incarcare_confirmare,
       err.err_incarcare
from anaf_e_transp t
-- The last action that is not an error.
left outer join lateral (
  select a.cand, a.actiune, a.data_incarcare, a.index_incarcare, a.uit, a.err_stare, a.data_stare, a.stare,
         a.nr_auto, a.nr_remorca_1, a.nr_remorca_2, a.data_modif_vehicul, a.obs_modif_vehicul
  from anaf_e_transp_actiuni a
  where a.data_doc = t.data_doc and a.tip_doc = t.tip_doc and a.nr_doc = t.nr_doc and a.scv = t.scv
    and a.actiune is not null and lower(a.actiune) not like 'eroare%'
  order by a.cand desc
  limit 1
) ok on true
-- The newest error after it (any error when there is none).
left outer join lateral (
  select a.err_incarcare
  from anaf_e_transp_actiuni a
  where a.data_doc = t.data_doc and a.tip_doc = t.tip_doc and a.nr_doc = t.nr_doc and a.scv = t.scv
    and lower(a.actiune) like 'eroare%'
    and (ok.cand is null or a.cand > ok.cand)
  order by a.cand desc
  limit 1
) err on true
-- The last confirmation.
left outer join lateral (
  select a.data_incarcare, a.index_incarcare
  from anaf_e_transp_actiuni a
  where a.data_doc = t.data_doc and a.tip_doc = t.tip_doc and a.nr_doc = t.nr_doc and a.scv = t.scv
    and a.actiune = 'confirmare'
  order by a.cand desc
  limit 1
) conf on true
where t.data_doc = :data_doc
  and t.tip_doc = :tip_doc
  and t.nr_doc = :nr_doc
order by t.scv
