-- Localities, each with its county by ANAF's name (80-counties.sql).

insert into localitate_judet_tara (localitate, judet, cod_tara) values
  ('Cluj-Napoca', 'Cluj', 'RO'), ('Turda', 'Cluj', 'RO'), ('Dej', 'Cluj', 'RO'), ('Floresti', 'Cluj', 'RO'),
  ('Apahida', 'Cluj', 'RO'), ('Bucuresti Sector 1', 'Municipiul Bucureşti', 'RO'),
  ('Bucuresti Sector 3', 'Municipiul Bucureşti', 'RO'), ('Bucuresti Sector 6', 'Municipiul Bucureşti', 'RO'), ('Otopeni', 'Ilfov', 'RO'), ('Chiajna', 'Ilfov', 'RO'),
  ('Iasi', 'Iaşi', 'RO'), ('Pascani', 'Iaşi', 'RO'), ('Timisoara', 'Timiş', 'RO'), ('Lugoj', 'Timiş', 'RO'),
  ('Arad', 'Arad', 'RO'), ('Nadlac', 'Arad', 'RO'), ('Oradea', 'Bihor', 'RO'), ('Bors', 'Bihor', 'RO'),
  ('Brasov', 'Braşov', 'RO'), ('Constanta', 'Constanţa', 'RO'), ('Agigea', 'Constanţa', 'RO'),
  ('Giurgiu', 'Giurgiu', 'RO'), ('Galati', 'Galaţi', 'RO'), ('Sibiu', 'Sibiu', 'RO'), ('Ploiesti', 'Prahova', 'RO'),
  ('Pitesti', 'Argeş', 'RO'), ('Craiova', 'Dolj', 'RO'), ('Calafat', 'Dolj', 'RO'), ('Suceava', 'Suceava', 'RO'),
  ('Siret', 'Suceava', 'RO'), ('Bacau', 'Bacău', 'RO'), ('Targu Mures', 'Mureş', 'RO'),
  ('Alba Iulia', 'ALBA', 'RO'), ('Deva', 'Hunedoara', 'RO'), ('Baia Mare', 'Maramureş', 'RO'),
  ('Satu Mare', 'Satu Mare', 'RO'), ('Zalau', 'Sălaj', 'RO'), ('Bistrita', 'Bistriţa-Năsăud', 'RO'),
  ('Focsani', 'Vrancea', 'RO'), ('Chisinau', 'Mun. Chisinau', 'MD');
