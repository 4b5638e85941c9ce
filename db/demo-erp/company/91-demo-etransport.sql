-- Demo e-Transport declarations and the actions ANAF answered for them.
-- Each accepted action stores the XML that the functions build at that point,
-- so the rows are inserted in the order in which they happened.

insert into anaf_e_transp (data_doc, tip_doc, nr_doc, scv, cod_tip_op_transp, nr_auto, nr_remorca_1, nr_remorca_2,
                           tr_cod_tara, tr_cod, tr_den, data_incep_transp, cod_ptf, cod_birou_vamal,
                           li_judet, li_localit, li_strada, li_alte, ld_judet, ld_localit, ld_strada, ld_alte,
                           tip_confirmare, obs_confirmare, cod_ptf_final, cod_birou_vamal_final, decl_post_avarie) values
  -- confirmed
  (current_date - 3, 'FactCI', 'FCI-2001', 1, '30', 'CJ10TRR', 'CJ90REM', null, 'RO', 'RO11223344', 'TRANS RAPID SRL',
   current_date - 3, null, null, 'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', 'rampa 2',
   'Municipiul Bucureşti', 'Bucuresti Sector 3', 'Bd. Unirii nr. 20', null, '10', 'marfa receptionata integral', null, null, null),
  -- notified, transport starts today
  (current_date, 'AVZ_C', 'AVC-1003', 1, '30', 'CJ01DMO', null, null, 'RO', '12345678', 'DEMO TRANS SRL',
   current_date, null, null, 'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', null,
   'Cluj', 'Turda', 'Str. Libertatii nr. 5', null, null, null, null, null, null),
  -- notified, then a correction that ANAF refused; starts later
  (current_date - 5, 'FactCI', 'FCI-2003', 1, '30', 'B100ALG', 'B200ALG', null, 'RO', '22334455', 'AUTO LOGISTIC SA',
   current_date + 2, null, null, 'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', null,
   'Iaşi', 'Iasi', 'Sos. Pacurari nr. 120', 'depozit', null, null, null, null, null),
  -- notified, then deleted
  (current_date - 6, 'FactCI', 'FCI-2004', 1, '30', 'CJ11TRR', null, null, 'RO', 'RO11223344', 'TRANS RAPID SRL',
   current_date - 6, null, null, 'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', null,
   'Municipiul Bucureşti', 'Bucuresti Sector 3', 'Bd. Unirii nr. 20', null, null, null, null, null, null),
  -- intra-EU delivery to the Nadlac border crossing, state "nok"; a second truck not sent yet
  (current_date - 1, 'FactCE', 'FCE-3001', 1, '20', 'ABC-123', 'XYZ-987', null, 'HU', 'HU87654321', 'MAGYAR FUVAR KFT',
   current_date - 1, null, null, 'Cluj', 'Apahida', 'Str. Garii nr. 2', null,
   null, null, null, null, null, null, '4', null, null),
  (current_date - 1, 'FactCE', 'FCE-3001', 2, '20', 'CJ11TRR', 'CJ91REM', null, 'RO', 'RO11223344', 'TRANS RAPID SRL',
   current_date + 1, null, null, 'Cluj', 'Apahida', 'Str. Garii nr. 2', null,
   null, null, null, null, null, null, '1', null, null),
  -- a first notification that ANAF refused
  (current_date - 13, 'FactCE', 'FCE-3002', 1, '20', 'CJ10TRR', 'CJ90REM', null, 'RO', 'RO11223344', 'TRANS RAPID SRL',
   current_date - 12, null, null, 'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', null,
   null, null, null, null, null, null, '1', null, null),
  -- import through the Constanta Sud customs office; state never fetched
  (current_date - 22, 'FactFE', 'FFE-8001', 1, '40', 'B100ALG', 'B200ALG', null, 'RO', '22334455', 'AUTO LOGISTIC SA',
   current_date - 21, null, '132901', null, null, null, null,
   'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', null, null, null, null, null, null),
  -- export to Moldova through Albita, declared after a breakdown, vehicle changed
  (current_date - 2, 'FactCE', 'FCE-3007', 1, '50', 'CJ10TRR', 'CJ90REM', null, 'RO', 'RO11223344', 'TRANS RAPID SRL',
   current_date - 2, null, null, 'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', null,
   null, null, null, null, null, null, '32', '372902', 'D'),
  -- intra-EU acquisition entering at Bors, partially confirmed
  (current_date - 21, 'AVZ_F', 'AVF-7100', 1, '10', 'FG 123 AB', null, null, 'IT', 'IT09876543210', 'TRASPORTI VERONA SRL',
   current_date - 21, '2', null, null, null, null, null,
   'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', null, '20', 'lipsa 2 baxuri', null, null, null),
  -- saved, never sent
  (current_date - 2, 'B_Casa', 'BC-5001', 1, '30', 'CJ01DMO', null, null, 'RO', '12345678', 'DEMO TRANS SRL',
   current_date + 3, null, null, 'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', null,
   'Municipiul Bucureşti', 'Bucuresti Sector 1', 'Calea Victoriei nr. 1', null, null, null, null, null, null),
  -- acquisition from a Romanian supplier, transport already under way
  (current_date - 12, 'FactFI', 'FFI-7001', 1, '30', 'BH05OUA', null, null, 'RO', 'RO67890123', 'FURNIZOR OUA SRL',
   current_date - 12, null, null, 'Bihor', 'Oradea', 'Calea Aradului nr. 40', null,
   'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', null, null, null, null, null, null),
  -- older declarations for the recent-address and transporter pickers
  (current_date - 100, 'FactCI', 'FCI-1801', 1, '30', 'CJ11TRR', null, null, 'RO', 'RO11223344', 'TRANS RAPID SRL',
   current_date - 100, null, null, 'Cluj', 'Floresti', 'Str. Avram Iancu nr. 7', null,
   'Cluj', 'Turda', 'Str. Fabricii nr. 3', null, null, null, null, null, null),
  (current_date - 101, 'FactCI', 'FCI-1800', 1, '30', 'CJ11TRR', null, null, 'RO', 'RO11223344', 'TRANS RAPID SRL',
   current_date - 101, null, null, 'Cluj', 'Dej', 'Str. 1 Mai nr. 2', null,
   'Cluj', 'Dej', 'Str. 1 Mai nr. 4', null, null, null, null, null, null),
  (current_date - 364, 'FactCE', 'FCE-1701', 1, '20', 'ABC-124', null, 'XYZ-988', 'HU', 'HU87654321', 'MAGYAR FUVAR KFT',
   current_date - 364, null, null, 'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', null,
   null, null, null, null, null, null, '4', null, null),
  (current_date - 365, 'FactCE', 'FCE-1700', 1, '20', 'CJ55VEC', null, null, 'RO', 'RO99887766', 'TRANS VECHI SRL',
   current_date - 365, null, null, 'Cluj', 'Cluj-Napoca', 'Str. Fabricii nr. 10', null,
   null, null, null, null, null, null, '4', null, null);

-- Accepted notifications: the XML is built before the row exists, so it is a
-- first notification.
create temporary table demo_notif (data_doc date, tip_doc text, nr_doc text, scv int, cand timestamp,
                                   uit text, idx text, stare text, err_stare text, data_stare timestamp);
insert into demo_notif values
  (current_date - 3,  'FactCI', 'FCI-2001', 1, (current_date - 3)  + time '08:01:12.345678', '4P8K2N6Q1R9T3W36', '5001001001', 'ok', null, (current_date - 3) + time '08:05'),
  -- today's: early in the day, and never later than the moment the demo is loaded
  (current_date,      'AVZ_C',  'AVC-1003', 1, least(current_date + time '07:30:05.100200', date_trunc('second', localtimestamp) - interval '2 minutes 0.8998 seconds'),
   '5A7C9E1H3J5L7N74', '5001001002', 'ok', null, least(current_date + time '07:32', date_trunc('minute', localtimestamp))),
  (current_date - 5,  'FactCI', 'FCI-2003', 1, (current_date - 5)  + time '10:00:00.000001', '6C8D0F2H4K6M8P79', '5001001003', 'ok', null, (current_date - 5) + time '10:03'),
  (current_date - 6,  'FactCI', 'FCI-2004', 1, (current_date - 6)  + time '09:15:30.500000', '7C9E1H3J5L7N9Q94', '5001001004', 'ok', null, (current_date - 6) + time '09:20'),
  (current_date - 1,  'FactCE', 'FCE-3001', 1, (current_date - 1)  + time '06:45:10.250000', '8D0F2H4K6M8P0R88', '5001001005', 'nok',
   '[{"errorMessage":"Valoarea codPtf=4 nu corespunde tarii partenerului"}]', (current_date - 1) + time '06:50'),
  (current_date - 22, 'FactFE', 'FFE-8001', 1, (current_date - 22) + time '11:11:11.111111', '9E1H3J5L7N9Q1T05', '5001001006', null, null, null),
  (current_date - 2,  'FactCE', 'FCE-3007', 1, (current_date - 2)  + time '05:55:00.000500', '2F4H6K8M0P2R4T02', '5001001007', 'ok', null, (current_date - 2) + time '06:00'),
  (current_date - 21, 'AVZ_F',  'AVF-7100', 1, (current_date - 21) + time '13:20:45.987654', '3H5J7L9N1Q3T5U19', '5001001008', 'ok', null, (current_date - 21) + time '13:25'),
  (current_date - 12, 'FactFI', 'FFI-7001', 1, (current_date - 12) + time '07:00:00.424242', '1H3K5M7P9R1T3V21', '5001001009', 'ok', null, (current_date - 12) + time '07:04'),
  (current_date - 100, 'FactCI', 'FCI-1801', 1, (current_date - 100) + time '09:00:00.000000', '4J6L8N0Q2T4U6W31', '5000900001', 'ok', null, (current_date - 100) + time '09:05'),
  (current_date - 101, 'FactCI', 'FCI-1800', 1, (current_date - 101) + time '09:00:00.000000', '5K7M9P1R3T5V7X45', '5000900002', 'ok', null, (current_date - 101) + time '09:05'),
  (current_date - 364, 'FactCE', 'FCE-1701', 1, (current_date - 364) + time '09:00:00.000000', '6L8N0Q2T4U6W8Y50', '5000800001', 'ok', null, (current_date - 364) + time '09:05'),
  (current_date - 365, 'FactCE', 'FCE-1700', 1, (current_date - 365) + time '09:00:00.000000', '7M9P1R3T5V7X9Y63', '5000800002', 'ok', null, (current_date - 365) + time '09:05');

insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, data_incarcare, index_incarcare, uit,
                                   xml_e_transp, stare, err_stare, data_stare)
select n.data_doc, n.tip_doc, n.nr_doc, n.scv, n.cand, 'notificare', date_trunc('minute', n.cand), n.idx, n.uit,
       o_gen_xml_etransp(n.data_doc, n.tip_doc, n.nr_doc, n.scv), n.stare, n.err_stare, n.data_stare
from demo_notif n;
drop table demo_notif;

-- A first notification refused by ANAF.
insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, err_incarcare, data_incarcare)
values (current_date - 13, 'FactCE', 'FCE-3002', 1, (current_date - 13) + time '15:40:02.020202', 'eroare notificare',
        'eroare transmitere XML - notificare: [{"errorMessage":"E: validare continut XML. Atributul codTarifar lipseste pentru pozitia 2."}]',
        (current_date - 13) + time '15:40');

-- A correction refused by ANAF: the UIT of the notification stays in force.
insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, err_incarcare, data_incarcare, uit)
values (current_date - 5, 'FactCI', 'FCI-2003', 1, (current_date - 4) + time '09:00:00.654321', 'eroare corectie',
        'eroare transmitere XML - corectie: [{"errorMessage":"Data transportului nu poate fi modificata cu mai mult de 5 zile."}]',
        (current_date - 4) + time '09:00', '6C8D0F2H4K6M8P79');

-- Deletion: the XML names the UIT in force before the row is stored; the row
-- itself carries no UIT.
insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, data_incarcare, index_incarcare,
                                   xml_e_transp, stare, data_stare)
values (current_date - 6, 'FactCI', 'FCI-2004', 1, (current_date - 5) + time '12:00:00.000100', 'stergere',
        (current_date - 5) + time '12:00', '5001001104',
        o_gen_xml_etransp_sterge(current_date - 6, 'FactCI', 'FCI-2004', 1), 'ok', (current_date - 5) + time '12:03');

-- Confirmations.
insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, data_incarcare, index_incarcare, uit,
                                   xml_e_transp, stare, data_stare)
values
  (current_date - 3, 'FactCI', 'FCI-2001', 1, (current_date - 2) + time '16:00:00.161616', 'confirmare',
   (current_date - 2) + time '16:00', '5001001101', '4P8K2N6Q1R9T3W36',
   o_gen_xml_etransp_confirm(current_date - 3, 'FactCI', 'FCI-2001', 1), 'ok', (current_date - 2) + time '16:02'),
  (current_date - 21, 'AVZ_F', 'AVF-7100', 1, (current_date - 19) + time '18:30:00.303030', 'confirmare',
   (current_date - 19) + time '18:30', '5001001108', '3H5J7L9N1Q3T5U19',
   o_gen_xml_etransp_confirm(current_date - 21, 'AVZ_F', 'AVF-7100', 1), 'ok', (current_date - 19) + time '18:35');

-- A vehicle change after a breakdown.
insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, data_incarcare, index_incarcare, uit,
                                   xml_e_transp, stare, data_stare, nr_auto, nr_remorca_1, nr_remorca_2,
                                   data_modif_vehicul, obs_modif_vehicul)
values (current_date - 2, 'FactCE', 'FCE-3007', 1, (current_date - 1) + time '14:10:00.777777', 'modifVehicul',
        (current_date - 1) + time '14:10', '5001001207', '2F4H6K8M0P2R4T02',
        o_gen_xml_etransp_modif_vehicul('2F4H6K8M0P2R4T02', (current_date - 1) + time '14:00', 'CJ22TRR',
                                        'CJ92REM', '', 'defectiune tehnica la Iasi', 'D'),
        'ok', (current_date - 1) + time '14:12', 'CJ22TRR', 'CJ92REM', null,
        (current_date - 1) + time '14:00', 'defectiune tehnica la Iasi');

-- e-Factura and mail log samples.
insert into anaf_e_fact (data_doc, tip_doc, nr_doc, data_incarcare, index_incarcare, err_incarcare, stare, data_stare)
values (current_date - 3, 'FactCI', 'FCI-2001', to_char(current_date - 3, 'YYYYMMDD') || '1000', '4100200300', null, 'ok',
        (current_date - 3) + time '10:10');

insert into anaf_e_fact_furn_msg (msg_data_creare, msg_id, msg_cif, msg_index_incarcare, msg_detalii, msg_tip, msg_xml)
values (to_char(current_date - 12, 'YYYYMMDD') || '0930', '3300100200', '12345678', '4100100100',
        'Factura cu id_incarcare=4100100100 emisa de cif_emitent=67890123 pentru cif_beneficiar=12345678',
        'FACTURA PRIMITA',
        '<?xml version="1.0" encoding="UTF-8"?>' ||
        '<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" ' ||
        'xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" ' ||
        'xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">' ||
        '<cbc:ID>FO-7001</cbc:ID><cbc:IssueDate>' || to_char(current_date - 12, 'YYYY-MM-DD') || '</cbc:IssueDate>' ||
        '<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode><cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>' ||
        '<cac:AccountingSupplierParty><cac:Party><cac:PostalAddress><cac:Country><cbc:IdentificationCode>RO' ||
        '</cbc:IdentificationCode></cac:Country></cac:PostalAddress><cac:PartyLegalEntity>' ||
        '<cbc:RegistrationName>FURNIZOR OUA SRL</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party>' ||
        '</cac:AccountingSupplierParty></Invoice>');

insert into doc_email (data_doc, tip_doc, nr_doc, emitent, email_adr)
values (current_date - 3, 'FactCI', 'FCI-2001', 'QUV', 'comenzi@magazincentral.ro');

insert into anaf_inf_cui (data_interogare, cui, raspuns, denumire, adresa, scp_tva)
values (current_date - 1, '45678901', null, 'MAGAZIN CENTRAL SRL', 'Bucuresti Sector 3, Bd. Unirii nr. 20', true);
