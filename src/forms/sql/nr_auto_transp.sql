-- Vehicles used with one transporter during the last 365 days.
select distinct tr_den, nr_auto
from anaf_e_transp
where data_doc > current_date - 365
  and tr_den = :tr_den
order by tr_den, nr_auto
