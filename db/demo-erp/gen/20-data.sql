-- Nomenclature data of the general database.

insert into servicii_web_anaf (serviciu_web, base_url_serviciu_web, obs) values
  ('contribuabili', 'https://webservicesapp.anaf.ro/PlatitorTvaRest/api/v8/ws/tva', 'interogare date contribuabili'),
  ('efactura', 'https://api.anaf.ro/prod/FCTEL/rest', 'RO e-Factura'),
  ('etransport', 'https://api.anaf.ro/prod/ETRANSPORT/ws/v1', 'RO e-Transport');

insert into iso_tara (cod_tara, tara, cod_tara3, da_nu_ue) values
  ('RO', 'Romania', 'ROU', true),
  ('HU', 'Ungaria', 'HUN', true),
  ('BG', 'Bulgaria', 'BGR', true),
  ('DE', 'Germania', 'DEU', true),
  ('AT', 'Austria', 'AUT', true),
  ('IT', 'Italia', 'ITA', true),
  ('FR', 'Franta', 'FRA', true),
  ('PL', 'Polonia', 'POL', true),
  ('CZ', 'Cehia', 'CZE', true),
  ('SK', 'Slovacia', 'SVK', true),
  ('NL', 'Tarile de Jos', 'NLD', true),
  ('ES', 'Spania', 'ESP', true),
  ('GR', 'Grecia', 'GRC', true),
  ('SI', 'Slovenia', 'SVN', true),
  ('HR', 'Croatia', 'HRV', true),
  ('MD', 'Republica Moldova', 'MDA', false),
  ('UA', 'Ucraina', 'UKR', false),
  ('RS', 'Serbia', 'SRB', false),
  ('TR', 'Turcia', 'TUR', false),
  ('GB', 'Regatul Unit', 'GBR', false),
  ('CN', 'China', 'CHN', false),
  ('US', 'Statele Unite ale Americii', 'USA', false);

insert into e_transp_tip_confirm (cod_tip_confirm, den_tip_confirm) values
  ('10', 'Confirmat'),
  ('20', 'Confirmat partial'),
  ('30', 'Infirmat');

-- The eleven operation types, named exactly as the client compares them.
insert into e_transp_tip_op (cod_op, den_op) values
  ('10', 'Achizitie intracomunitara'),
  ('12', 'Operatiuni in sistem lohn (UE) - intrare'),
  ('14', 'Stocuri la dispozitia clientului (Call-off stock) - intrare'),
  ('20', 'Livrare intracomunitara'),
  ('22', 'Operatiuni in sistem lohn (UE) - iesire'),
  ('24', 'Stocuri la dispozitia clientului (Call-off stock) - iesire'),
  ('30', 'Transport pe teritoriul national'),
  ('40', 'Import'),
  ('50', 'Export'),
  ('60', 'Tranzactie intracomunitara - Intrare pentru depozitare/formare nou transport'),
  ('70', 'Tranzactie intracomunitara - Iesire dupa depozitare/formare nou transport');

insert into oauth2_api_anaf_quv (cid, cs, cbu) values
  ('5f3c1a9e0b7d4c2a8e6f1b3d5a7c9e0f2b4d6a8c1e3f5a7b',
   '9c2e4a6b8d0f1e3c5a7b9d1f3e5c7a9b0d2f4e6a8c0b2d4f6e8a0c2e4b6d8f0a',
   'http://127.0.0.1:50000/AnafApi/v1/CallBack');

insert into n_cpv (cod_cpv, den_cpv_ro, den_cpv_en) values
  ('03212100-1', 'Cartofi', 'Potatoes'),
  ('03221200-8', 'Legume cu radacina', 'Root vegetables'),
  ('03222110-8', 'Fructe tropicale', 'Tropical fruit'),
  ('03222220-2', 'Portocale', 'Oranges'),
  ('15110000-2', 'Carne', 'Meat'),
  ('15411210-9', 'Ulei de gatit', 'Cooking oil'),
  ('15831000-2', 'Zahar', 'Sugar'),
  ('15931100-6', 'Vin spumant', 'Sparkling wine'),
  ('03142500-3', 'Oua', 'Eggs'),
  ('44111200-3', 'Ciment', 'Cement'),
  ('44212322-0', 'Bare de otel', 'Steel bars'),
  ('03419100-1', 'Produse din lemn', 'Timber products'),
  ('18331000-8', 'Tricouri', 'T-shirts'),
  ('18800000-7', 'Incaltaminte', 'Footwear'),
  ('30213100-6', 'Computere portabile', 'Portable computers'),
  ('39100000-3', 'Mobilier', 'Furniture'),
  ('30197630-1', 'Hartie pentru imprimare', 'Printing paper'),
  ('09134100-8', 'Motorina', 'Diesel oil'),
  ('79342000-3', 'Servicii de marketing', 'Marketing services'),
  ('60100000-9', 'Servicii de transport rutier', 'Road transport services');

insert into nc (cnkey, cod_nc, nbdash, dashes, dm_ro, dm_en, su) values
  ('020000000080', '02', '0', '', 'CAPITOLUL 2 - CARNE SI ORGANE COMESTIBILE', 'CHAPTER 2 - MEAT AND EDIBLE MEAT OFFAL', null),
  ('020100000080', '0201', '0', '', 'Carne de bovine, proaspata sau refrigerata', 'Meat of bovine animals, fresh or chilled', null),
  ('020130000080', '02013000', '1', '-', 'Dezosata', 'Boneless', 'kg'),
  ('040000000080', '04', '0', '', 'CAPITOLUL 4 - LAPTE SI PRODUSE LACTATE; OUA DE PASARI', 'CHAPTER 4 - DAIRY PRODUCE; BIRDS'' EGGS', null),
  ('040721000080', '04072100', '2', '- -', 'Oua de gaini proaspete', 'Fresh eggs of fowls', 'p/st'),
  ('070000000080', '07', '0', '', 'CAPITOLUL 7 - LEGUME, PLANTE, RADACINI SI TUBERCULI ALIMENTARI', 'CHAPTER 7 - EDIBLE VEGETABLES', null),
  ('070190500080', '07019050', '2', '- -', 'Cartofi noi', 'New potatoes', 'kg'),
  ('080000000080', '08', '0', '', 'CAPITOLUL 8 - FRUCTE COMESTIBILE', 'CHAPTER 8 - EDIBLE FRUIT AND NUTS', null),
  ('080510220080', '08051022', '3', '- - -', 'Portocale dulci, proaspete', 'Sweet oranges, fresh', 'kg'),
  ('150000000080', '15', '0', '', 'CAPITOLUL 15 - GRASIMI SI ULEIURI', 'CHAPTER 15 - FATS AND OILS', null),
  ('151219910080', '15121991', '3', '- - -', 'Ulei de floarea-soarelui rafinat', 'Refined sunflower-seed oil', 'kg'),
  ('170000000080', '17', '0', '', 'CAPITOLUL 17 - ZAHAR SI PRODUSE ZAHAROASE', 'CHAPTER 17 - SUGARS AND SUGAR CONFECTIONERY', null),
  ('170199100080', '17019910', '3', '- - -', 'Zahar alb', 'White sugar', 'kg'),
  ('220000000080', '22', '0', '', 'CAPITOLUL 22 - BAUTURI, LICHIDE ALCOOLICE SI OTET', 'CHAPTER 22 - BEVERAGES, SPIRITS AND VINEGAR', null),
  ('220421790080', '22042179', '4', '- - - -', 'Vin alb cu denumire de origine protejata', 'White wine with PDO', 'l'),
  ('250000000080', '25', '0', '', 'CAPITOLUL 25 - SARE; SULF; PAMANTURI SI PIETRE; CIMENT', 'CHAPTER 25 - SALT; SULPHUR; EARTHS AND STONE; CEMENT', null),
  ('252329000080', '25232900', '2', '- -', 'Ciment Portland, altul decat alb', 'Portland cement, other than white', null),
  ('440000000080', '44', '0', '', 'CAPITOLUL 44 - LEMN SI ARTICOLE DIN LEMN', 'CHAPTER 44 - WOOD AND ARTICLES OF WOOD', null),
  ('440711900080', '44071190', '3', '- - -', 'Lemn de pin, taiat longitudinal', 'Pine wood, sawn lengthwise', 'm3'),
  ('610000000080', '61', '0', '', 'CAPITOLUL 61 - IMBRACAMINTE TRICOTATA', 'CHAPTER 61 - KNITTED APPAREL', null),
  ('610910000080', '61091000', '1', '-', 'Tricouri din bumbac', 'T-shirts of cotton', 'p/st'),
  ('640000000080', '64', '0', '', 'CAPITOLUL 64 - INCALTAMINTE', 'CHAPTER 64 - FOOTWEAR', null),
  ('640399930080', '64039993', '4', '- - - -', 'Incaltaminte cu talpa exterioara din cauciuc', 'Footwear with outer soles of rubber', 'pa'),
  ('720000000080', '72', '0', '', 'CAPITOLUL 72 - FONTA, FIER SI OTEL', 'CHAPTER 72 - IRON AND STEEL', null),
  ('721420000080', '72142000', '1', '-', 'Bare pentru beton armat', 'Concrete reinforcing bars', null),
  ('840000000080', '84', '0', '', 'CAPITOLUL 84 - MASINI SI APARATE', 'CHAPTER 84 - MACHINERY', null),
  ('847130000080', '84713000', '1', '-', 'Masini automate de prelucrare a datelor, portabile', 'Portable automatic data-processing machines', 'p/st'),
  ('940000000080', '94', '0', '', 'CAPITOLUL 94 - MOBILA', 'CHAPTER 94 - FURNITURE', null),
  ('940360100080', '94036010', '2', '- -', 'Mobilier din lemn pentru sufragerie', 'Wooden dining-room furniture', 'p/st'),
  ('480000000080', '48', '0', '', 'CAPITOLUL 48 - HARTIE SI CARTON', 'CHAPTER 48 - PAPER AND PAPERBOARD', null),
  ('480256900080', '48025690', '3', '- - -', 'Hartie pentru scris sau tiparit, in foi', 'Writing or printing paper, in sheets', 'kg'),
  ('270000000080', '27', '0', '', 'CAPITOLUL 27 - COMBUSTIBILI MINERALI', 'CHAPTER 27 - MINERAL FUELS', null),
  ('271019430080', '27101943', '4', '- - - -', 'Motorina cu continut de sulf de maximum 0,001 %', 'Gas oil with sulphur content not exceeding 0,001 %', 'kg');

insert into anaf_entitati_publice (cif, denumire) values
  ('4267117', 'Ministerul Finantelor'),
  ('4221306', 'Primaria Municipiului Bucuresti'),
  ('4305857', 'Primaria Municipiului Cluj-Napoca'),
  ('4701126', 'Primaria Municipiului Iasi');
