select cod_cpv, den_cpv_ro
from n_cpv
order by cod_cpv
