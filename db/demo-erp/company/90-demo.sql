-- Demo company: operators, settings, articles, partners and the documents of
-- the last 30 days with their e-Transport declarations and actions. Dates are
-- relative to the day the data is loaded. Needs the psql variables genhost and
-- genport (the general database's socket folder or host, and its port).

insert into eu (cod_cci, atribut_fiscal, tip_societate, reg_comert_jud, reg_comert_nr, reg_comert_data, eu, eu_sediu,
                data_incep_activitate, tara, localit, adresa, telefon, email_adr, web_adr, strada, nr_strada,
                cod_postal_adresa, eu_cui, eu_cif, eu_reprezentant_legal, cod_caen, capital_social, mod_plata_tva)
values ('RO 12345678', 'RO', 'SRL', 'J12', '1234/2010', date '2010-03-15', 'DEMO TRANS SRL', 'Cluj-Napoca',
        date '2010-04-01', 'RO', 'Cluj-Napoca', 'Str. Fabricii nr. 10', '0264 400 100', 'office@demo-trans.ro',
        'www.demo-trans.ro', 'Str. Fabricii', '10', '400620', '12345678', 'RO12345678', 'Ion Popescu', '4690',
        200.00, 'lunar');

insert into config_quv (da_nu_ssl, path_opfv, ip_quv_gen, port_quv_gen, versiune_quv, da_nu_super_login,
                        cod_bare_nr_incep, cod_bare_nr_sf, text_body_mail_fact_ci, da_nu_cod_bare_doc,
                        da_nu_inchid_turism_grup, da_nu_pos_nou, da_nu_verif_pret_la_listare_factura,
                        da_nu_verif_stoc_la_listare_factura, platitor_tva, certificare_produse_bio, da_nu_prorata_anual)
values (false, null, :'genhost', :'genport', '2024.10', false, 2000000000001, 2000000099999,
        'Va transmitem atasat factura.', false, false, false, true, true, true, null, false);

insert into conexiune_quv_gen (id, host, port, dbname, usr, psw)
values (1, :'genhost', :'genport', 'quv_gen', 'quv', 'quv');

insert into emitent (emitent, emitent_corect, este_emitent, este_operator, operator_parola, moneda,
                     magazie_sursa_default, functie, em_email_adr, tel_mobil, em_outgoing_email_server,
                     em_outgoing_email_port, em_outgoing_email_secure, em_outgoing_email_user, em_outgoing_email_psw,
                     rol_win)
values
  ('QUV', 'Operator QUV', true, true, 'qpx', 'RON', 'M01', 'Logistica', 'quv@demo-trans.ro', '0740 000 001',
   '127.0.0.1', 2525, false, 'quv@demo-trans.ro', 'mail-qpx', 'admin'),
  -- second operator: no OAuth2 link (works with client certificates only);
  -- no outgoing user, so the mail goes out from the own address
  ('ANA', 'Ana Ionescu', false, true, 'ana1', 'RON', 'M02', 'Vanzari', 'ana@demo-trans.ro', '0740 000 002',
   '127.0.0.1', 2525, false, null, null, 'vanzari'),
  -- an operator without a password can never log in
  ('VECHI', 'Operator vechi', false, true, null, 'RON', 'M01', null, null, null, null, null, false, null, null, null);

insert into oauth2_client (cid, cs, at, rt, emitent, obs) values
  ('7e1f3a5c9b2d4e6f8a0c1e3b5d7f9a2c4e6b8d0f1a3c5e7b', '3b5d7f9a1c3e5b7d9f1a3c5e7b9d1f3a5c7e9b1d3f5a7c9e1b3d5f7a9c1e3b5d',
   'demo-token', 'demo-refresh-token', 'QUV', 'client demo');

insert into oauth2_client_serviciu_em (emitent, serviciu, cid) values
  ('QUV', 'eTransp', '7e1f3a5c9b2d4e6f8a0c1e3b5d7f9a2c4e6b8d0f1a3c5e7b'),
  ('QUV', 'eFact', '7e1f3a5c9b2d4e6f8a0c1e3b5d7f9a2c4e6b8d0f1a3c5e7b');

-- replaced by scripts/demo with the serial number of the demo certificate
insert into digital_certif (serial_no, obs) values ('1A2B3C4D', 'certificat demo');

insert into aplicatie_mob (aplicatie, activ) values ('eTransport mobil', false);

-- judet is a Romanian partner's county or a foreign partner's region (the
-- place of delivery of an intra-community invoice names it). The partner
-- without a country has no address at all: its invoice is refused.
insert into partener (partener, cod_fiscal, reg_com, adr_cod_iso_tara, judet, localitate, adresa, email_adr, telefon,
                      da_nu_client, da_nu_furnizor) values
  ('AGRO FRUCT SRL', 'RO 23456789', 'J22/455/2012', 'RO', 'Iaşi', 'Iasi', 'Sos. Pacurari nr. 120', 'office@agrofruct.ro', null, true, false),
  ('CONSTRUCT MATERIALE SA', 'RO34567890', 'J12/88/1998', 'RO', 'Cluj', 'Turda', 'Str. Libertatii nr. 5', 'logistica@constructmat.ro', null, true, false),
  ('MAGAZIN CENTRAL SRL', '45678901', 'J40/1200/2015', 'RO', 'Municipiul Bucureşti', 'Bucuresti Sector 3', 'Bd. Unirii nr. 20', 'comenzi@magazincentral.ro', null, true, false),
  ('MOBILA NORD SRL', 'RO56789012', 'J24/300/2011', 'RO', 'Maramureş', 'Baia Mare', 'Str. Vasile Lucaciu nr. 3', 'mobila@nord.ro', null, true, false),
  ('FURNIZOR OUA SRL', 'RO67890123', 'J05/77/2009', 'RO', 'Bihor', 'Oradea', 'Calea Aradului nr. 40', 'vanzari@furnizoroua.ro', null, false, true),
  ('HUNGARO TRADE KFT', 'HU12345678', null, 'HU', 'Budapest', 'Budapest', 'Vaci ut 15', 'info@hungarotrade.hu', null, true, false),
  ('BERLIN HANDEL GMBH', 'DE123456789', null, 'DE', 'Berlin', 'Berlin', 'Friedrichstrasse 100', 'einkauf@berlinhandel.de', null, true, false),
  ('SOFIA LOGISTIC EOOD', 'BG123456789', null, 'BG', 'Sofia-grad', 'Sofia', 'bul. Vitosha 25', 'office@sofialogistic.bg', null, true, false),
  ('MOLDOVA IMPEX SRL', '1003600012345', null, 'MD', 'Chisinau', 'Chisinau', 'str. Stefan cel Mare 80', 'impex@moldova.md', null, true, false),
  ('ISTANBUL TEKSTIL AS', 'TR1234567890', null, 'TR', 'Istanbul', 'Istanbul', 'Ataturk Cad. 12', 'export@istanbultekstil.com.tr', null, true, false),
  ('ITALIA VINI SPA', 'IT01234567890', null, 'IT', 'Veneto', 'Verona', 'Via Roma 1', 'ordini@italiavini.it', null, false, true),
  ('CHINA ELECTRONICS LTD', 'CN91110000', null, 'CN', 'Guangdong', 'Shenzhen', 'Futian District', 'sales@chinaelectronics.cn', null, false, true),
  ('CLIENT FARA TARA SRL', '78901234', null, null, null, null, null, 'client@faratara.ro', null, true, false);

insert into articol (articol, um, detaliu_articol, cod_ean, risc_evaziune_fiscala, risc_evaziune_fiscala_etransport,
                     cod_cpv, da_nu_stocabil, discontinued, cod_nc, greutate_bruta, greutate_neta) values
  ('Cartofi albi', 'KG', 'vrac', null, true, true, '03212100-1', true, false, '07019050', 1.02, 1.00),
  ('Portocale', 'KG', 'lada 10 kg', null, true, true, '03222220-2', true, false, '08051022', 1.05, 1.00),
  ('Mere Ionatan', 'KG', 'vrac', null, true, true, '03222110-8', true, false, '08081080', null, null),
  ('Ulei floarea soarelui 1L', 'BUC', 'PET 1 L', '5941234000017', true, true, '15411210-9', true, false, '15121991', 0.95, 0.92),
  ('Zahar alb 1kg', 'BUC', 'punga 1 kg', '5941234000024', true, true, '15831000-2', true, false, '17019910', 1.00, 1.00),
  ('Oua categoria A', 'CUT', 'cofraj 30 buc', null, true, true, '03142500-3', true, false, '04072100', 1.90, 1.80),
  ('Vin alb sec 0.75L', 'BUC', 'sticla', '8001234000011', true, true, '15931100-6', true, false, '22042179', 1.30, 0.75),
  ('Ciment Portland 40kg', 'BUC', 'sac 40 kg', null, true, true, '44111200-3', true, false, '25232900', 40.20, 40.00),
  ('Bare otel beton 12mm', 'KG', 'PC52', null, true, true, '44212322-0', true, false, '72142000', 1.00, 1.00),
  ('Cherestea pin', 'MC', 'scandura 25 mm', null, true, true, '03419100-1', true, false, '44071190', 550.00, 520.00),
  ('Tricou bumbac', 'BUC', 'alb, marimi asortate', null, true, true, '18331000-8', true, false, '61091000', 0.25, 0.20),
  ('Pantofi sport', 'PER', 'talpa cauciuc', null, true, true, '18800000-7', true, false, '64039993', 1.20, 0.90),
  ('Laptop 15 inch', 'BUC', null, '4711234000019', false, false, '30213100-6', true, false, '84713000', 2.80, 2.20),
  ('Mobilier sufragerie', 'SET', 'masa + 6 scaune', null, false, false, '39100000-3', true, false, '94036010', 85.00, 80.00),
  ('Hartie copiator A4', 'BUC', 'top 500 coli', null, false, false, '30197630-1', true, false, '48025690', 2.60, 2.50),
  ('Imprimanta laser', 'BUC', null, null, false, false, null, true, false, '84433210', 0, 0),
  ('Mostra gratuita', 'BUC', null, null, false, false, null, true, false, null, 0.50, 0.40),
  ('Servicii transport', 'BUC', null, null, false, false, '60100000-9', false, false, null, null, null),
  ('Servicii marketing', 'BUC', null, null, false, false, '79342000-3', false, false, null, null, null),
  ('Motorina', 'L', null, null, true, true, '09134100-8', true, true, '27101943', 0.85, 0.84);

-- Documents. Each comment names the class the documents list gives it.
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, magazie_sursa, data_doc_baza, tip_doc_baza, nr_doc_baza, emitent, obs) values
  -- Romanian partners: high-risk totals against 500 kg / 10000 lei
  (current_date - 3,  'FactCI', 'FCI-2001', 'MAGAZIN CENTRAL SRL', 'RON', 1, 'M01', null, null, null, 'QUV', '500 kg exact, 9999.99 lei: Trebuie UIT'),
  (current_date - 4,  'FactCI', 'FCI-2002', 'MAGAZIN CENTRAL SRL', 'RON', 1, 'M01', null, null, null, 'QUV', '499.99 kg, 9999.99 lei: Nu trebuie UIT'),
  (current_date - 5,  'FactCI', 'FCI-2003', 'AGRO FRUCT SRL', 'RON', 1, 'M01', null, null, null, 'QUV', '10000 lei exact: Trebuie UIT'),
  (current_date - 6,  'FactCI', 'FCI-2004', 'AGRO FRUCT SRL', 'EUR', 4.975, 'M01', null, null, null, 'QUV', 'valoare in lei peste prag'),
  (current_date - 6,  'FactCI', 'FCI-2012', 'AGRO FRUCT SRL', 'EUR', null, 'M01', null, null, null, 'QUV', 'fara curs: valoarea nu se compara'),
  (current_date - 7,  'AVZ_C',  'AVC-1002', 'AGRO FRUCT SRL', 'RON', 1, 'M02', null, null, null, 'ANA', 'sub praguri: Nu trebuie UIT'),
  (current_date - 8,  'FactCI', 'FCI-2005', 'MOBILA NORD SRL', 'RON', 1, 'M01', null, null, null, 'ANA', 'fara risc fiscal: nu se listeaza'),
  (current_date - 9,  'FactCI', 'FCI-2006', 'AGRO FRUCT SRL', 'RON', 1, 'M01', null, null, null, 'QUV', 'pret 0: probleme Pret risc'),
  (current_date - 10, 'FactCI', 'FCI-2007', 'AGRO FRUCT SRL', 'RON', 1, 'M01', null, null, null, 'QUV', 'greutate lipsa: probleme GrBruta risc'),
  (current_date - 11, 'FactCI', 'FCI-2008', 'AGRO FRUCT SRL', 'RON', 1, 'M01', null, null, null, 'QUV', 'storno: nu se listeaza'),
  (current_date,      'AVZ_C',  'AVC-1003', 'CONSTRUCT MATERIALE SA', 'RON', 1, 'M01', null, null, null, 'QUV', 'ciment 804 kg'),
  (current_date - 1,  'AVZ_C',  'AVC-1001', 'CONSTRUCT MATERIALE SA', 'RON', 1, 'M01', null, null, null, 'QUV', 'aviz facturat ulterior'),
  (current_date - 1,  'FactCI', 'FCI-2010', 'CONSTRUCT MATERIALE SA', 'RON', 1, 'M01', null, null, null, 'QUV', 'factura din aviz: nu se listeaza'),
  (current_date - 2,  'B_Casa', 'BC-5001', 'MAGAZIN CENTRAL SRL', 'RON', 1, 'M01', current_date - 2, 'FactCI', 'FCI-1999', 'ANA', 'bon cu factura'),
  (current_date - 12, 'FactFI', 'FFI-7001', 'FURNIZOR OUA SRL', 'RON', 1, 'M01', null, null, null, 'QUV', 'achizitie oua'),
  (current_date - 12, 'AVZ_F',  'AVF-7000', 'FURNIZOR OUA SRL', 'RON', 1, 'M01', null, null, null, 'QUV', 'aviz furnizor'),
  (current_date - 12, 'FactFI', 'FFI-7000', 'FURNIZOR OUA SRL', 'RON', 1, 'M01', null, null, null, 'QUV', 'factura din aviz furnizor: nu se listeaza'),
  -- foreign partners
  (current_date - 1,  'FactCE', 'FCE-3001', 'HUNGARO TRADE KFT', 'EUR', 4.9755, 'M01', null, null, null, 'QUV', 'livrare intracomunitara'),
  (current_date - 13, 'FactCE', 'FCE-3002', 'BERLIN HANDEL GMBH', 'EUR', 4.9740, 'M01', null, null, null, 'QUV', 'livrare intracomunitara'),
  (current_date - 14, 'FactCE', 'FCE-3003', 'SOFIA LOGISTIC EOOD', 'EUR', 4.9750, 'M01', null, null, null, 'ANA', 'doar servicii: fara art. stocabile'),
  (current_date - 15, 'FactCE', 'FCE-3004', 'SOFIA LOGISTIC EOOD', 'EUR', 4.9750, 'M01', null, null, null, 'ANA', 'cantitati nepozitive: fara art. stocabile'),
  (current_date - 16, 'FactCE', 'FCE-3005', 'ISTANBUL TEKSTIL AS', 'EUR', 4.9760, 'M01', null, null, null, 'QUV', 'pret 0 si greutate 0: probleme Pret'),
  (current_date - 17, 'FactCE', 'FCE-3006', 'MOLDOVA IMPEX SRL', 'EUR', 4.9760, 'M01', null, null, null, 'QUV', 'greutate 0: probleme GrBruta'),
  (current_date - 2,  'FactCE', 'FCE-3007', 'MOLDOVA IMPEX SRL', 'EUR', 4.9760, 'M01', null, null, null, 'QUV', 'export'),
  (current_date - 18, 'FactCI', 'FCI-2011', 'CLIENT FARA TARA SRL', 'RON', 1, 'M01', null, null, null, 'ANA', 'partener fara tara'),
  (current_date - 19, 'CMR',    'CMR-9001', null, 'RON', 1, 'M01', null, null, null, 'QUV', 'CMR fara partener'),
  (current_date - 20, 'CMR',    'CMR-9002', 'BERLIN HANDEL GMBH', 'EUR', 4.9740, 'M01', null, null, null, 'QUV', 'CMR facturat ulterior'),
  (current_date - 20, 'FactCE', 'FCE-3008', 'BERLIN HANDEL GMBH', 'EUR', 4.9740, 'M01', null, null, null, 'QUV', 'factura din CMR: nu se listeaza'),
  (current_date - 21, 'AVZ_F',  'AVF-7100', 'ITALIA VINI SPA', 'EUR', 4.9745, 'M02', null, null, null, 'QUV', 'achizitie intracomunitara'),
  (current_date - 22, 'FactFE', 'FFE-8001', 'CHINA ELECTRONICS LTD', 'USD', 4.5810, 'M02', null, null, null, 'QUV', 'import'),
  (current_date - 23, 'CmdWmsR','CWR-6001', 'ITALIA VINI SPA', 'EUR', 4.9745, 'M02', null, null, null, 'QUV', 'receptie WMS'),
  (current_date - 23, 'FactFE', 'FFE-8002', 'ITALIA VINI SPA', 'EUR', 4.9745, 'M02', null, null, null, 'QUV', 'factura din receptie WMS: nu se listeaza'),
  (current_date - 24, 'NIR',    'NIR-4001', 'FURNIZOR OUA SRL', 'RON', 1, 'M01', null, null, null, 'QUV', 'alt tip de document: nu se listeaza'),
  -- older documents, outside the default search period
  (current_date - 45, 'FactCI', 'FCI-1901', 'AGRO FRUCT SRL', 'RON', 1, 'M01', null, null, null, 'QUV', 'mai vechi de 30 de zile'),
  (current_date - 100, 'FactCI', 'FCI-1801', 'CONSTRUCT MATERIALE SA', 'RON', 1, 'M01', null, null, null, 'QUV', 'declarat acum 100 de zile'),
  (current_date - 101, 'FactCI', 'FCI-1800', 'CONSTRUCT MATERIALE SA', 'RON', 1, 'M01', null, null, null, 'QUV', 'declarat acum 101 zile'),
  (current_date - 364, 'FactCE', 'FCE-1701', 'HUNGARO TRADE KFT', 'EUR', 4.9300, 'M01', null, null, null, 'QUV', 'transportator de acum 364 de zile'),
  (current_date - 365, 'FactCE', 'FCE-1700', 'HUNGARO TRADE KFT', 'EUR', 4.9300, 'M01', null, null, null, 'QUV', 'transportator de acum 365 de zile');

-- Every demo document is payable in 30 days.
update doc set data_scadenta = data_doc + 30;

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, detaliu_articol, cant, pret, cota_tva) values
  (current_date - 3,  'FactCI', 'FCI-2001', 1, 'Bare otel beton 12mm', null, 499, 20, 19),
  (current_date - 3,  'FactCI', 'FCI-2001', 2, 'Zahar alb 1kg', null, 1, 19.99, 9),
  (current_date - 3,  'FactCI', 'FCI-2001', 3, 'Servicii transport', 'livrare', 1, 150, 19),
  (current_date - 4,  'FactCI', 'FCI-2002', 1, 'Bare otel beton 12mm', null, 498.99, 20, 19),
  (current_date - 4,  'FactCI', 'FCI-2002', 2, 'Zahar alb 1kg', null, 1, 20.19, 9),
  (current_date - 5,  'FactCI', 'FCI-2003', 1, 'Vin alb sec 0.75L', null, 200, 50, 19),
  (current_date - 6,  'FactCI', 'FCI-2004', 1, 'Pantofi sport', null, 100, 25, 19),
  (current_date - 6,  'FactCI', 'FCI-2012', 1, 'Pantofi sport', null, 100, 25, 19),
  (current_date - 7,  'AVZ_C',  'AVC-1002', 1, 'Portocale', null, 100, 5, 9),
  (current_date - 8,  'FactCI', 'FCI-2005', 1, 'Laptop 15 inch', null, 10, 3500, 19),
  (current_date - 8,  'FactCI', 'FCI-2005', 2, 'Mobilier sufragerie', null, 2, 4200, 19),
  (current_date - 9,  'FactCI', 'FCI-2006', 1, 'Cartofi albi', null, 1000, 0, 9),
  (current_date - 9,  'FactCI', 'FCI-2006', 2, 'Portocale', null, 200, 6.5, 9),
  (current_date - 10, 'FactCI', 'FCI-2007', 1, 'Mere Ionatan', null, 300, 3, 9),
  (current_date - 10, 'FactCI', 'FCI-2007', 2, 'Portocale', null, 500, 6.5, 9),
  (current_date - 11, 'FactCI', 'FCI-2008', 1, 'Cartofi albi', 'retur', -10, 2, 9),
  (current_date,      'AVZ_C',  'AVC-1003', 1, 'Ciment Portland 40kg', null, 20, 38, 19),
  (current_date,      'AVZ_C',  'AVC-1003', 2, 'Laptop 15 inch', null, 1, 3500, 19),
  (current_date - 1,  'AVZ_C',  'AVC-1001', 1, 'Ciment Portland 40kg', null, 30, 38, 19),
  (current_date - 1,  'FactCI', 'FCI-2010', 1, 'Ciment Portland 40kg', null, 30, 38, 19),
  (current_date - 2,  'B_Casa', 'BC-5001', 1, 'Ulei floarea soarelui 1L', null, 600, 9.5, 9),
  (current_date - 2,  'B_Casa', 'BC-5001', 2, 'Hartie copiator A4', null, 10, 25, 19),
  (current_date - 12, 'FactFI', 'FFI-7001', 1, 'Oua categoria A', null, 400, 28, 9),
  (current_date - 12, 'AVZ_F',  'AVF-7000', 1, 'Oua categoria A', null, 300, 28, 9),
  (current_date - 12, 'FactFI', 'FFI-7000', 1, 'Oua categoria A', null, 300, 28, 9),
  (current_date - 1,  'FactCE', 'FCE-3001', 1, 'Cartofi albi', null, 20000, 0.25, 0),
  (current_date - 1,  'FactCE', 'FCE-3001', 2, 'Servicii transport', null, 1, 400, 0),
  (current_date - 13, 'FactCE', 'FCE-3002', 1, 'Laptop 15 inch', null, 10, 700, 0),
  (current_date - 13, 'FactCE', 'FCE-3002', 2, 'Mobilier sufragerie', null, 4, 850, 0),
  (current_date - 14, 'FactCE', 'FCE-3003', 1, 'Servicii marketing', null, 1, 2000, 0),
  (current_date - 15, 'FactCE', 'FCE-3004', 1, 'Laptop 15 inch', 'retur', -2, 700, 0),
  (current_date - 15, 'FactCE', 'FCE-3004', 2, 'Tricou bumbac', null, 0, 3, 0),
  (current_date - 16, 'FactCE', 'FCE-3005', 1, 'Tricou bumbac', null, 500, 3, 0),
  (current_date - 16, 'FactCE', 'FCE-3005', 2, 'Mostra gratuita', null, 5, 0, 0),
  (current_date - 16, 'FactCE', 'FCE-3005', 3, 'Imprimanta laser', null, 1, 180, 0),
  (current_date - 17, 'FactCE', 'FCE-3006', 1, 'Imprimanta laser', null, 3, 180, 0),
  (current_date - 17, 'FactCE', 'FCE-3006', 2, 'Hartie copiator A4', null, 50, 5, 0),
  (current_date - 2,  'FactCE', 'FCE-3007', 1, 'Cartofi albi', null, 5000, 0.3, 0),
  (current_date - 2,  'FactCE', 'FCE-3007', 2, 'Zahar alb 1kg', null, 1000, 0.8, 0),
  (current_date - 18, 'FactCI', 'FCI-2011', 1, 'Portocale', null, 50, 6, 9),
  (current_date - 19, 'CMR',    'CMR-9001', 1, 'Hartie copiator A4', null, 100, 25, 19),
  (current_date - 20, 'CMR',    'CMR-9002', 1, 'Mobilier sufragerie', null, 6, 850, 0),
  (current_date - 20, 'FactCE', 'FCE-3008', 1, 'Mobilier sufragerie', null, 6, 850, 0),
  (current_date - 21, 'AVZ_F',  'AVF-7100', 1, 'Vin alb sec 0.75L', null, 1200, 4.2, 0),
  (current_date - 22, 'FactFE', 'FFE-8001', 1, 'Laptop 15 inch', null, 50, 520, 0),
  (current_date - 22, 'FactFE', 'FFE-8001', 2, 'Imprimanta laser', 'cu greutate completata la receptie', 0, 0, 0),
  (current_date - 23, 'CmdWmsR','CWR-6001', 1, 'Vin alb sec 0.75L', null, 600, 4.2, 0),
  (current_date - 23, 'FactFE', 'FFE-8002', 1, 'Vin alb sec 0.75L', null, 600, 4.2, 0),
  (current_date - 24, 'NIR',    'NIR-4001', 1, 'Oua categoria A', null, 400, 28, 9),
  (current_date - 45, 'FactCI', 'FCI-1901', 1, 'Cartofi albi', null, 2000, 1.5, 9),
  (current_date - 100, 'FactCI', 'FCI-1801', 1, 'Ciment Portland 40kg', null, 40, 38, 19),
  (current_date - 101, 'FactCI', 'FCI-1800', 1, 'Ciment Portland 40kg', null, 40, 38, 19),
  (current_date - 364, 'FactCE', 'FCE-1701', 1, 'Cartofi albi', null, 10000, 0.25, 0),
  (current_date - 365, 'FactCE', 'FCE-1700', 1, 'Cartofi albi', null, 10000, 0.25, 0);

insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa) values
  (current_date - 1,  'FactCI', 'FCI-2010', current_date - 1,  'AVZ_C',   'AVC-1001'),
  (current_date - 12, 'FactFI', 'FFI-7000', current_date - 12, 'AVZ_F',   'AVF-7000'),
  (current_date - 20, 'FactCE', 'FCE-3008', current_date - 60, 'CMR',     'CMR-9002'),
  (current_date - 23, 'FactFE', 'FFE-8002', current_date - 23, 'CmdWmsR', 'CWR-6001');
