-- Operation types, each shown as its code and name ("40 - Import").
select cod_op, cod_op || ' - ' || den_op as den_op
from e_transp_tip_op
order by cod_op
