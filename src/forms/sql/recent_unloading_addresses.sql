-- Unloading addresses of the declarations of one operation type dated from
-- 100 days before the server's date on; each address once, with the partner of
-- one of the documents that used it.
select x.ld_judet, x.ld_localit, x.ld_strada, x.partener
from (
  select distinct on (t.ld_judet, t.ld_localit, t.ld_strada)
         t.ld_judet, t.ld_localit, t.ld_strada, d.partener
  from anaf_e_transp t
  left outer join doc d on d.data_doc = t.data_doc and d.tip_doc = t.tip_doc and d.nr_doc = t.nr_doc
  where t.data_doc >= current_date - 100
    and t.cod_tip_op_transp = :pCodTipOpTransp
  order by t.ld_judet, t.ld_localit, t.ld_strada
) x
order by x.partener, x.ld_judet, x.ld_localit, x.ld_strada
