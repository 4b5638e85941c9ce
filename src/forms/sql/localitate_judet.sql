-- Localities with their counties and the county's numeric code without one leading zero.
select l.localitate, l.judet,
       case when left(j.cod_numeric_judet, 1) = '0' then substr(j.cod_numeric_judet, 2)
            else j.cod_numeric_judet end as cod_num_judet
from localitate_judet_tara l
left outer join judet j on upper(l.judet) = upper(j.judet)
order by l.localitate
