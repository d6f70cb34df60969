-- The demo kitchen of ./run: the central kitchen of a nursery, one week of it, with an
-- à la carte counter for staff and guests.
-- {nap:N} is the demo week's Monday + N days, {ev} the work year, {raktar} the store room.
INSERT INTO "{raktar}Fokszam.DB" (FokonyviSzam, Megnevezes) VALUES ('101', 'Élelmiszer'), ('102', 'Tisztítószer');
INSERT INTO "{raktar}Mertegys.DB" (MertKod, Megnevezes) VALUES ('KG', 'kilogramm'), ('L', 'liter'), ('DB', 'darab'), ('CS', 'csomag');
-- VAT: 01 (27 %) comes with the store room.
INSERT INTO "{raktar}Afa.DB" (AfaKod, AfaCsoport, Datum, AfaErtek) VALUES ('02', '02', '2012-01-01', 5), ('03', '03', '2012-01-01', 18);
INSERT INTO "{raktar}Partner.DB" (PartAzon, Nev, Irszam, Telepules, Utca, Telefon, Adoszam) VALUES ('00002', 'Alföldi Élelmiszer-nagykereskedés Kft.', '6728', 'Szeged', 'Dorozsmai út 40.', '62/555-123', '12345678-2-06');
INSERT INTO "{raktar}Munkaev.DB" (MunkaEv, AktivEv) VALUES ('{ev}', 1);
-- The 14 allergens of EU 1169/2011 with the shipped pictures.
INSERT INTO "{raktar}Allergen.DB" (AzonAl, Allergen, Jeloles) VALUES
  ('01', 'Glutént tartalmazó gabonafélék', 'gluten.bmp'),
  ('02', 'Rákfélék', 'rakfelek.bmp'),
  ('03', 'Tojás', 'tojas.bmp'),
  ('04', 'Hal', 'hal.bmp'),
  ('05', 'Földimogyoró', 'foldimogyoro.bmp'),
  ('06', 'Szójabab', 'szoja.bmp'),
  ('07', 'Tej (laktóz is)', 'tej.bmp'),
  ('08', 'Diófélék', 'diofelek.bmp'),
  ('09', 'Zeller', 'zeller.bmp'),
  ('10', 'Mustár', 'mustar.bmp'),
  ('11', 'Szezámmag', 'szezammag.bmp'),
  ('12', 'Kén-dioxid és szulfitok', 'szulfit.bmp'),
  ('13', 'Csillagfürt', 'csillagfurt.bmp'),
  ('14', 'Puhatestűek', 'puhatestuek.bmp');
INSERT INTO "{raktar}Etknorma.DB" (Enorma, Megnevezes) VALUES ('1', 'Óvodás (3-6 év)');
-- Meal types coded in the order of the day: the weekly menu lists its rows by type.
INSERT INTO "{raktar}EtkTip.DB" (EtkAzon, Megnevezes) VALUES ('1', 'Tízórai'), ('2', 'Ebéd'), ('3', 'Uzsonna');
-- Meals with their money norm per person (Ft).
INSERT INTO "{raktar}Etkezesek.DB" (EtkTip, Megnevezes, Norma, Enorma, Tip) VALUES ('01', 'Tízórai óvoda', 180, '1', '1'), ('02', 'Ebéd óvoda', 560, '1', '2'), ('03', 'Uzsonna óvoda', 170, '1', '3');
-- Raw materials: nutrients per unit (the value per 100 g times MenySzorzo, the unit's weight in 100 g).
INSERT INTO "{raktar}Anyag.DB" (FokonyviSzam, NyilvSzam, Megnevezes, Csoport, Mertekegyseg, MenySzorzo, AfaCsoport, NyilvAr, KeszletMennyiseg, KeszletErtek, Kerekites, KeszletMin, KeszletMax, LeltarMennyiseg, Energia, Feherje, AllatiFeh, Zsir, ZsirTe, Transz, Szenhidrat, Cukor, Hamu, Rost, Koleszterin, So, Kalcium, Vkod, Hso, Hcukor) VALUES
  ('101', '0001', 'Burgonya', '09', 'KG', 10, '01', 280, 0, 0, 2, 0, 0, 0, 3220, 20.0, 0, 1.0, 0, 0, 170.0, 8.0, 0, 22.0, 0, 0.1, 0.12, NULL, 0, 0),
  ('101', '0002', 'Zöldborsó, fagyasztott', '07', 'KG', 10, '01', 1100, 0, 0, 2, 0, 0, 0, 3390, 54.0, 0, 4.0, 1.0, 0, 145.0, 57.0, 0, 51.0, 0, 0.1, 0.25, NULL, 0, 0),
  ('101', '0003', 'Sárgarépa', '07', 'KG', 10, '01', 300, 0, 0, 2, 0, 0, 0, 1720, 9.0, 0, 2.0, 0, 0, 96.0, 47.0, 0, 28.0, 0, 0.7, 0.33, NULL, 0, 0),
  ('101', '0004', 'Búzaliszt BL55', '10', 'KG', 10, '01', 260, 0, 0, 2, 0, 0, 0, 14600, 100.0, 0, 10.0, 2.0, 0, 760.0, 3.0, 0, 27.0, 0, 0.0, 0.15, NULL, 0, 0),
  ('101', '0005', 'Búzadara', '10', 'KG', 10, '01', 420, 0, 0, 2, 0, 0, 0, 15000, 103.0, 0, 11.0, 2.0, 0, 730.0, 3.0, 0, 39.0, 0, 0.0, 0.24, NULL, 0, 0),
  ('101', '0006', 'Tej 2,8%', '05', 'L', 10, '02', 380, 0, 0, 2, 0, 0, 0, 2400, 33.0, 33.0, 28.0, 18.0, 0, 48.0, 48.0, 0, 0, 0.11, 1.0, 1.2, NULL, 0, 0),
  ('101', '0007', 'Vaj', '06', 'KG', 10, '03', 3600, 0, 0, 2, 0, 0, 0, 30000, 7.0, 7.0, 820.0, 510.0, 0, 6.0, 6.0, 0, 0, 2.15, 0.2, 0.24, NULL, 0, 0),
  ('101', '0008', 'Tojás (M)', '99', 'DB', 0.6, '02', 70, 0, 0, 0, 0, 0, 0, 360.0, 7.5, 7.5, 6.0, 1.86, 0, 0.42, 0.24, 0, 0.0, 0.222, 0.21, 0.0336, NULL, 0, 0),
  ('101', '0009', 'Sertéscomb', '01', 'KG', 10, '02', 2400, 0, 0, 2, 0, 0, 0, 6000, 210.0, 210.0, 50.0, 18.0, 0, 0, 0, 0, 0, 0.65, 1.5, 0.06, NULL, 0, 0),
  ('101', '0010', 'Fehér kenyér', '10', 'KG', 10, '03', 900, 0, 0, 2, 0, 0, 0, 10500, 80.0, 0, 15.0, 3.0, 0, 500.0, 30.0, 0, 25.0, 0, 12.0, 0.2, NULL, 0, 0),
  ('101', '0011', 'Alma', '08', 'KG', 10, '01', 450, 0, 0, 2, 0, 0, 0, 2180, 3.0, 0, 2.0, 0, 0, 114.0, 104.0, 0, 24.0, 0, 0.0, 0.06, NULL, 0, 0),
  ('101', '0012', 'Gyümölcsjoghurt 150 g', '05', 'DB', 1.5, '02', 180, 0, 0, 0, 0, 0, 0, 570.0, 4.8, 4.8, 3.75, 2.4, 0, 19.5, 18.0, 0, 0.0, 0.015, 0.15, 0.165, NULL, 0, 0);
INSERT INTO "{raktar}AllergenAny.DB" (AzonAl, Fokszam, NyilvSzam) VALUES ('09', '101', '0003'), ('01', '101', '0004'), ('01', '101', '0005'), ('07', '101', '0006'), ('07', '101', '0007'), ('03', '101', '0008'), ('01', '101', '0010'), ('07', '101', '0012');
INSERT INTO "{raktar}AllergenAnyT.DB" (AzonAl, Fokszam, NyilvSzam) VALUES ('11', '101', '0010');
-- Dishes, their totals recalculated after loading; lines per 100 portions.
INSERT INTO "{raktar}ReceptFej.DB" (EtelKod, Megnevezes, Enorma, ValtAzon, LetrDat) VALUES ('0001', 'Zöldborsóleves', '1', '101', '{nap:0}'), ('0002', 'Rakott burgonya sertéshússal', '1', '201', '{nap:0}'), ('0003', 'Tejbegríz', '1', NULL, '{nap:0}');
INSERT INTO "{raktar}Recept.DB" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES
  ('0001', '101', '0002', 4.0),
  ('0001', '101', '0003', 2.0),
  ('0001', '101', '0004', 0.8),
  ('0001', '101', '0007', 0.5),
  ('0002', '101', '0001', 18.0),
  ('0002', '101', '0008', 100),
  ('0002', '101', '0006', 3.0),
  ('0002', '101', '0007', 1.0),
  ('0002', '101', '0009', 6.0),
  ('0003', '101', '0006', 20.0),
  ('0003', '101', '0005', 2.0),
  ('0003', '101', '0007', 0.3);
-- The week's menu, per person: Tízórai bread, butter and fruit, Ebéd soup and main dish,
-- Uzsonna semolina pudding or yoghurt.
INSERT INTO "{raktar}Etlap.DB" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES
  ('{nap:0}', '01', '101', '0010', 0.06),
  ('{nap:0}', '01', '101', '0007', 0.01),
  ('{nap:0}', '01', '101', '0011', 0.1),
  ('{nap:0}', '02', '1000', '0001', 1),
  ('{nap:0}', '02', '1000', '0002', 1),
  ('{nap:0}', '03', '1000', '0003', 1),
  ('{nap:1}', '01', '101', '0010', 0.06),
  ('{nap:1}', '01', '101', '0007', 0.01),
  ('{nap:1}', '01', '101', '0011', 0.1),
  ('{nap:1}', '02', '1000', '0001', 1),
  ('{nap:1}', '02', '1000', '0002', 1),
  ('{nap:1}', '03', '101', '0012', 1),
  ('{nap:2}', '01', '101', '0010', 0.06),
  ('{nap:2}', '01', '101', '0007', 0.01),
  ('{nap:2}', '01', '101', '0011', 0.1),
  ('{nap:2}', '02', '1000', '0001', 1),
  ('{nap:2}', '02', '1000', '0002', 1),
  ('{nap:2}', '03', '1000', '0003', 1),
  ('{nap:3}', '01', '101', '0010', 0.06),
  ('{nap:3}', '01', '101', '0007', 0.01),
  ('{nap:3}', '01', '101', '0011', 0.1),
  ('{nap:3}', '02', '1000', '0001', 1),
  ('{nap:3}', '02', '1000', '0002', 1),
  ('{nap:3}', '03', '101', '0012', 1),
  ('{nap:4}', '01', '101', '0010', 0.06),
  ('{nap:4}', '01', '101', '0007', 0.01),
  ('{nap:4}', '01', '101', '0011', 0.1),
  ('{nap:4}', '02', '1000', '0001', 1),
  ('{nap:4}', '02', '1000', '0002', 1),
  ('{nap:4}', '03', '1000', '0003', 1);
INSERT INTO "{raktar}Letszam.DB" (Datum, Etkezesek, Letszam, Kiadva) VALUES
  ('{nap:0}', '01', 48, 0),
  ('{nap:0}', '02', 52, 0),
  ('{nap:0}', '03', 46, 0),
  ('{nap:1}', '01', 47, 0),
  ('{nap:1}', '02', 51, 0),
  ('{nap:1}', '03', 45, 0),
  ('{nap:2}', '01', 46, 0),
  ('{nap:2}', '02', 50, 0),
  ('{nap:2}', '03', 44, 0),
  ('{nap:3}', '01', 48, 0),
  ('{nap:3}', '02', 52, 0),
  ('{nap:3}', '03', 46, 0),
  ('{nap:4}', '01', 47, 0),
  ('{nap:4}', '02', 51, 0),
  ('{nap:4}', '03', 45, 0);
-- À la carte: dish groups, gross sale prices (VAT group 01; the margins are worked out
-- from the prices once the dishes are costed) and the week's daily menu, not issued yet.
INSERT INTO "{raktar}CartCsop.db" (Csoport, Megnev) VALUES ('01', 'Levesek'), ('02', 'Főételek'), ('03', 'Desszertek');
INSERT INTO "{raktar}CartBear.DB" (FokSzam, Etelkod, Haszonkulcs, Fixar, Datum, AfaCsoport) VALUES
  ('1000', '0001', 0, 450, '{nap:0}', '01'),
  ('1000', '0002', 0, 1290, '{nap:0}', '01'),
  ('1000', '0003', 0, 390, '{nap:0}', '01'),
  ('101', '0012', 0, 320, '{nap:0}', '01');
INSERT INTO "{raktar}CartEtlap.DB" (Datum, Csoport, FokSzam, Etelkod, Mennyiseg, Letszam, NettoAnyag) VALUES
  ('{nap:0}', '01', '1000', '0001', 1, 12, -1),
  ('{nap:0}', '02', '1000', '0002', 1, 15, -1),
  ('{nap:0}', '03', '1000', '0003', 1, 6, -1),
  ('{nap:1}', '01', '1000', '0001', 1, 10, -1),
  ('{nap:1}', '02', '1000', '0002', 1, 14, -1),
  ('{nap:1}', '03', '101', '0012', 1, 8, -1),
  ('{nap:2}', '01', '1000', '0001', 1, 11, -1),
  ('{nap:2}', '02', '1000', '0002', 1, 16, -1),
  ('{nap:2}', '03', '1000', '0003', 1, 5, -1),
  ('{nap:3}', '01', '1000', '0001', 1, 12, -1),
  ('{nap:3}', '02', '1000', '0002', 1, 15, -1),
  ('{nap:3}', '03', '101', '0012', 1, 8, -1),
  ('{nap:4}', '01', '1000', '0001', 1, 9, -1),
  ('{nap:4}', '02', '1000', '0002', 1, 12, -1),
  ('{nap:4}', '03', '1000', '0003', 1, 6, -1);
