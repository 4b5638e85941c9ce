-- Ordered by cnkey: chapters, headings and their subdivisions as the
-- nomenclature lists them, which is not the order of the codes.
select cnkey, cod_nc, nbdash, dashes, dm_ro, dm_en, su
from nc
order by cnkey
