-- Loading addresses of the declarations of one operation type dated from 100
-- days before the server's date on; each address once.
select distinct on (t.li_judet, t.li_localit, t.li_strada)
       t.li_judet, t.li_localit, t.li_strada
from anaf_e_transp t
where t.data_doc >= current_date - 100
  and t.cod_tip_op_transp = :pCodTipOpTransp
order by t.li_judet, t.li_localit, t.li_strada
