-- Trailers used with one transporter during the last 365 days, in either place.
select tr_den, nr_remorca_1 as nr_remorca
from anaf_e_transp
where data_doc > current_date - 365
  and tr_den = :tr_den
  and nr_remorca_1 is not null
union
select tr_den, nr_remorca_2 as nr_remorca
from anaf_e_transp
where data_doc > current_date - 365
  and tr_den = :tr_den
  and nr_remorca_2 is not null
order by tr_den, nr_remorca
