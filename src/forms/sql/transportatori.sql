-- Transporters named by the declarations of the last 365 days, with the code
-- and country of each one's latest declaration.
select distinct on (tr_den) tr_den, tr_cod_tara, tr_cod
from anaf_e_transp
where data_doc > current_date - 365
order by tr_den, data_doc desc
