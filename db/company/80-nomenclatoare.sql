-- Counties (with the numeric codes that ANAF uses) and localities.

insert into judet (judet, cod_judet, cod_numeric_judet) values
  ('Alba', 'AB', '01'), ('Arad', 'AR', '02'), ('Arges', 'AG', '03'), ('Bacau', 'BC', '04'),
  ('Bihor', 'BH', '05'), ('Bistrita-Nasaud', 'BN', '06'), ('Botosani', 'BT', '07'), ('Brasov', 'BV', '08'),
  ('Braila', 'BR', '09'), ('Buzau', 'BZ', '10'), ('Caras-Severin', 'CS', '11'), ('Cluj', 'CJ', '12'),
  ('Constanta', 'CT', '13'), ('Covasna', 'CV', '14'), ('Dambovita', 'DB', '15'), ('Dolj', 'DJ', '16'),
  ('Galati', 'GL', '17'), ('Gorj', 'GJ', '18'), ('Harghita', 'HR', '19'), ('Hunedoara', 'HD', '20'),
  ('Ialomita', 'IL', '21'), ('Iasi', 'IS', '22'), ('Ilfov', 'IF', '23'), ('Maramures', 'MM', '24'),
  ('Mehedinti', 'MH', '25'), ('Mures', 'MS', '26'), ('Neamt', 'NT', '27'), ('Olt', 'OT', '28'),
  ('Prahova', 'PH', '29'), ('Satu Mare', 'SM', '30'), ('Salaj', 'SJ', '31'), ('Sibiu', 'SB', '32'),
  ('Suceava', 'SV', '33'), ('Teleorman', 'TR', '34'), ('Timis', 'TM', '35'), ('Tulcea', 'TL', '36'),
  ('Vaslui', 'VS', '37'), ('Valcea', 'VL', '38'), ('Vrancea', 'VN', '39'), ('Bucuresti', 'B', '40'),
  ('Calarasi', 'CL', '51'), ('Giurgiu', 'GR', '52');

insert into localitate_judet_tara (localitate, judet, cod_tara) values
  ('Cluj-Napoca', 'Cluj', 'RO'), ('Turda', 'Cluj', 'RO'), ('Dej', 'Cluj', 'RO'), ('Floresti', 'Cluj', 'RO'),
  ('Apahida', 'Cluj', 'RO'), ('Bucuresti Sector 1', 'Bucuresti', 'RO'), ('Bucuresti Sector 3', 'Bucuresti', 'RO'),
  ('Bucuresti Sector 6', 'Bucuresti', 'RO'), ('Otopeni', 'Ilfov', 'RO'), ('Chiajna', 'Ilfov', 'RO'),
  ('Iasi', 'Iasi', 'RO'), ('Pascani', 'Iasi', 'RO'), ('Timisoara', 'Timis', 'RO'), ('Lugoj', 'Timis', 'RO'),
  ('Arad', 'Arad', 'RO'), ('Nadlac', 'Arad', 'RO'), ('Oradea', 'Bihor', 'RO'), ('Bors', 'Bihor', 'RO'),
  ('Brasov', 'Brasov', 'RO'), ('Constanta', 'Constanta', 'RO'), ('Agigea', 'Constanta', 'RO'),
  ('Giurgiu', 'Giurgiu', 'RO'), ('Galati', 'Galati', 'RO'), ('Sibiu', 'Sibiu', 'RO'), ('Ploiesti', 'Prahova', 'RO'),
  ('Pitesti', 'Arges', 'RO'), ('Craiova', 'Dolj', 'RO'), ('Calafat', 'Dolj', 'RO'), ('Suceava', 'Suceava', 'RO'),
  ('Siret', 'Suceava', 'RO'), ('Bacau', 'Bacau', 'RO'), ('Targu Mures', 'Mures', 'RO'),
  ('Alba Iulia', 'ALBA', 'RO'), ('Deva', 'Hunedoara', 'RO'), ('Baia Mare', 'Maramures', 'RO'),
  ('Satu Mare', 'Satu Mare', 'RO'), ('Zalau', 'Salaj', 'RO'), ('Bistrita', 'Bistrita-Nasaud', 'RO'),
  ('Focsani', 'Vrancea', 'RO'), ('Chisinau', 'Mun. Chisinau', 'MD');
