// The importer of the predecessor's dBase files, step by step, on files written
// with shapelib as the DOS program left them; and the code page 852 letters.
#include "AdminFixture.h"
#include "DbfWriter.h"
#include "../CommaDecimal.h"

#include "admin/Convert.h"
#include "admin/Cp852.h"
#include "admin/Dbf.h"
#include "admin/Error.h"
#include "admin/TableEdit.h"
#include "base/CodePage.h"

using namespace admintest;
using namespace gabrolix;
using namespace gabrolix::admin;

namespace {

// The eighteen accented letters of Hungarian, lower and upper case. The code page test expects
// ToCp852 to give exactly one byte for each of them, so the conversion can work byte for byte.
const QString kLetters = QStringLiteral("áéíóöőúüűÁÉÍÓÖŐÚÜŰ");

// The column layout of KOVT002.DBF as WriteDbf writes it: name, type, width and, for N fields, the
// decimals. The 24 entries line up position by position with the 24 values Material returns.
const std::vector<DbfCol> kAnyagCols = {
    {"FOKSZLA", 'C', 3},  {"NYSZAM", 'C', 4},    {"MEGNEV", 'C', 60},  {"TCS", 'C', 2},     {"ME", 'C', 4},
    {"MESZOR", 'N', 8, 3}, {"AFAKOD", 'N', 1},   {"NYAR", 'N', 12, 4}, {"KMENNY", 'N', 12, 3}, {"KERTEK", 'N', 12, 2},
    {"KEREK", 'N', 1},    {"KMIN", 'N', 10, 3},  {"KMAX", 'N', 10, 3}, {"LELTMENNY", 'N', 10, 3}, {"ENERGIA", 'N', 10, 2},
    {"ALLATI", 'L', 1},   {"FEHERJE", 'N', 8, 3}, {"ZSIR", 'N', 8, 3},  {"CHIDRAT", 'N', 8, 3}, {"CUKOR", 'N', 8, 3},
    {"HAMU", 'N', 8, 3},  {"ROST", 'N', 8, 3},   {"KOLESZT", 'N', 8, 3}, {"VKOD", 'C', 2}};

// Builds one material record in kAnyagCols order. Only the key, name, unit, animal flag, VKOD,
// price and VAT code vary. The fixed values explain the run 1|01|200|5|1000|2|1|50|4|1500 that
// repeats in every expected row.
QVariantList Material(const char* fok, const char* nyilv, const QString& name, const char* me, bool allati,
                      const char* vkod, double nyar = 200, int afakod = 1)
{
    return {QString(fok), QString(nyilv), name, QStringLiteral("01"), QString(me), 1.0, afakod, nyar, 5.0, 1000.0,
            2, 1.0, 50.0, 4.0, 1500.0, allati, 12.5, 3.0, 40.0, 2.0, 0.5, 1.5, 0.01, QString(vkod)};
}

class ConvertTest : public AdminTest {
protected:
    // Each test gets its own kovra folder under the fixture's temporary directory, and every dBase
    // file of the test is written there.
    void SetUp() override
    {
        AdminTest::SetUp();
        dir = QDir(tmp.path()).filePath("kovra");
        QDir().mkpath(dir);
    }
    // The settings every import step receives. The institution's name and address given here are
    // what partner 00001 is made from, as the partner test shows.
    ImportContext context()
    {
        ImportContext c{*db};
        c.storeRoom = 1;
        c.dir = dir;
        c.munkaEv = 2024;
        c.loginUser = QStringLiteral("admin");
        c.cegNev = QStringLiteral("Napsugár Óvoda");
        c.cegIrsz = QStringLiteral("6720");
        c.cegVaros = QStringLiteral("Szeged");
        c.cegCim = QStringLiteral("Fő utca 1.");
        return c;
    }
    QString file(const char* name) const { return QDir(dir).filePath(QLatin1String(name)); }
    // Runs the query and turns each row into one string, its cells joined with '|' and NULL shown
    // as "-". Tests can then compare whole rows as plain strings.
    QStringList rows(const QString& sql)
    {
        QStringList out;
        db::Statement st(*db, sql);
        while (st.step()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells << (st.isNull(i) ? QStringLiteral("-") : st.value(i).toString());
            out << cells.join(u'|');
        }
        return out;
    }
    // The indexes in `deleted` count from zero. {3} marks the fourth record, and the importer must
    // skip it.
    void writeAnyag(const std::vector<QVariantList>& records, const std::set<int>& deleted = {})
    {
        WriteDbf(file("KOVT002.DBF"), kAnyagCols, records, deleted);
    }
    // The folder made in SetUp; file() builds paths inside it.
    QString dir;
};

}  // namespace

// Cp852ToCp1250 rewrites a code page 852 byte string into code page 1250. There is also a form for
// text that was already decoded as 1250.
TEST(Cp852, TheEighteenLettersMoveOnceAndEveryOtherByteStays)
{
    // Each letter's code page 852 byte becomes its code page 1250 byte.
    const QByteArray dos = ToCp852(kLetters);
    // One byte per letter, with nothing dropped or doubled.
    ASSERT_EQ(dos.size(), 18);
    // All eighteen letters together land on exactly the bytes a code page 1250 encoder produces.
    EXPECT_EQ(Cp852ToCp1250(dos), ToCp1250(kLetters));
    EXPECT_EQ(FromCp1250(Cp852ToCp1250(ToCp852(QStringLiteral("Őszibarack, Újházi tyúkhúsleves")))),
              QStringLiteral("Őszibarack, Újházi tyúkhúsleves"));
    // Other bytes stay: ASCII, "ä" of code page 852 (0x84), box drawing (0xC4).
    EXPECT_EQ(Cp852ToCp1250(QByteArray("Abc 123\x84\xC4")), QByteArray("Abc 123\x84\xC4"));
    // Once: 852 "Ú" is 0xE9, which is 1250 "é"; it must not go on to become something else.
    EXPECT_EQ(Cp852ToCp1250(QByteArray("\xE9")), ToCp1250(QStringLiteral("Ú")));

    // On text read as Windows-1250: the same letters come out, and a second run damages
    // them ("é" is where 852 keeps "Ú"), which the mark prevents.
    const QString read = FromCp1250(ToCp852(QStringLiteral("Édes tészta")));
    // Text decoded as 1250 from 852 bytes comes out right after a single pass.
    EXPECT_EQ(Cp852ToCp1250(read), QStringLiteral("Édes tészta"));
    // Running the conversion again changes letters that are already correct. This is why imported
    // names carry a mark (see AnyagNamesConverted).
    EXPECT_NE(Cp852ToCp1250(Cp852ToCp1250(read)), QStringLiteral("Édes tészta"));
}

// Case does not matter, and several old spellings fold into one code, such as "dbz" into DOB or
// "Kilo" into KG. Anything else, including an empty unit and "GRAM", becomes ISM!.
TEST(Convert, UnitsMapToOursAndAnyOtherIsMarked)
{
    const std::pair<const char*, const char*> cases[] = {
        {"G", "GRM"},    {"gr", "GRM"},  {"GRM", "GRM"}, {"L", "LIT"},   {"li", "LIT"}, {"LIT", "LIT"},
        {"D", "DB"},     {"db", "DB"},   {"DAR", "DB"},  {"K", "KG"},    {"kg", "KG"},  {"Kilo", "KG"},
        {"CS", "CSOM"},  {"csom", "CSOM"}, {"DOB", "DOB"}, {"dbz", "DOB"}, {"M", "ISM!"}, {"", "ISM!"},
        {"GRAM", "ISM!"}};
    // The input is streamed after the check so a failure names the unit that broke.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MertekegysegOf(QString::fromUtf8(in)), QString::fromLatin1(out)) << in;
}

TEST_F(ConvertTest, MaterialsAreMappedFieldByFieldDuplicatesAndDeletedRecordsSkipped)
{
    // The third record repeats key 101-0001, so the first one wins and the repeat is reported.
    // "MG" is not a known unit.
    writeAnyag({Material("101", "0001", QStringLiteral("Édes túró"), "KG", true, "05"),
                Material("101", "0002", QStringLiteral("Őszibarack befőtt"), "dbz", false, "5"),
                Material("101", "0001", QStringLiteral("Második túró"), "KG", false, "01"),  // duplicate key
                Material("102", "0003", QStringLiteral("Törölt anyag"), "L", false, "01"),   // deleted
                Material("102", "0004", QStringLiteral("Sáfrány"), "MG", false, "01")},
               {3});
    const ImportResult r = ImportAnyag(context());
    // Five records, minus the duplicate and minus the deleted one, gives three rows written.
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(r.duplicates, QStringList{QStringLiteral("Már létezik ilyen azonosítójú anyag: 101-0001")});
    // Set because "MG" was stored as ISM!.
    EXPECT_TRUE(r.unknownUnits);
    // The expected rows show the mapping. With ALLATI true, the protein 12.5 goes to AllatiFeh and
    // Feherje gets 0; with false it is the other way round. AFAKOD 1 is stored as "01", "dbz" as
    // DOB, and VKOD "5" comes out as "00".
    EXPECT_EQ(rows("SELECT FokonyviSzam, NyilvSzam, Megnevezes, Csoport, Mertekegyseg, MenySzorzo, AfaCsoport, NyilvAr, "
                   "KeszletMennyiseg, KeszletErtek, Kerekites, KeszletMin, KeszletMax, LeltarMennyiseg, Energia, "
                   "Feherje, AllatiFeh, Zsir, Szenhidrat, Cukor, Hamu, Rost, Koleszterin, Vkod "
                   "FROM \"Raktar_1\\Anyag.DB\" ORDER BY FokonyviSzam, NyilvSzam"),
              (QStringList{
                  QStringLiteral("101|0001|Édes túró|01|KG|1|01|200|5|1000|2|1|50|4|1500|0|12.5|3|40|2|0.5|1.5|0.01|05"),
                  QStringLiteral("101|0002|Őszibarack befőtt|01|DOB|1|01|200|5|1000|2|1|50|4|1500|12.5|0|3|40|2|0.5|1.5|0.01|00"),
                  QStringLiteral("102|0004|Sáfrány|01|ISM!|1|01|200|5|1000|2|1|50|4|1500|12.5|0|3|40|2|0.5|1.5|0.01|01")}));
    // Imported names are converted already: the table editor will not convert them again.
    EXPECT_TRUE(AnyagNamesConverted(*db, QStringLiteral("r1")));
    // Only store room 1 was imported, so only r1 carries the mark.
    EXPECT_FALSE(AnyagNamesConverted(*db, QStringLiteral("r2")));
}

// The dBase figures are written with a point; a desktop whose C library writes a
// decimal comma must not cut them at the point.
TEST_F(ConvertTest, FiguresReadTheSameUnderACommaDecimalLocale)
{
    // A price with a fractional part is used so that reading it under a comma locale, and stopping
    // at the point, would give 212 instead of 212.75.
    writeAnyag({Material("101", "0001", QStringLiteral("Túró"), "KG", false, "01", 212.75)});
    CommaDecimal comma;
    // active() reports whether a decimal-comma locale could be set. Without one the test could
    // prove nothing, so it is skipped.
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    ImportAnyag(context());
    EXPECT_EQ(rows("SELECT NyilvAr, Feherje, Hamu, Koleszterin FROM \"Raktar_1\\Anyag.DB\""),
              QStringList{QStringLiteral("212.75|12.5|0.5|0.01")});
    // The table viewer reads the dBase file by its own path, so it is checked on its own under the
    // same locale.
    auto viewed = EditedTable::OpenDbf(file("KOVT002.DBF"));
    viewed->table().First();
    EXPECT_EQ(viewed->table().FieldByName(QStringLiteral("NYAR")).AsFloat(), 212.75);
}

TEST_F(ConvertTest, RecipesArePer100PortionsWithTheirNormAndRecalculated)
{
    // Prices of 200 and 400 make the recalculated cost easy to check.
    writeAnyag({Material("101", "0001", QStringLiteral("Liszt"), "KG", false, "01", 200),
                Material("101", "0002", QStringLiteral("Cukor"), "KG", false, "01", 400)});
    ASSERT_NO_THROW(ImportAnyag(context()));
    // MENNY is the amount for one portion. Stored per 100 portions it becomes 0.0125 → 1.25,
    // 0.00125 → 0.125 and 0.5 → 50.
    WriteDbf(file("KOVT004.DBF"), {{"ETKOD", 'C', 4}, {"FOKSZLA", 'C', 3}, {"NYSZAM", 'C', 4}, {"MENNY", 'N', 10, 5}},
             {{QString("0001"), QString("101"), QString("0001"), 0.0125},
              {QString("0001"), QString("101"), QString("0002"), 0.00125},
              {QString("0002"), QString("101"), QString("0001"), 0.5}});
    // Recipe 0002 appears twice; the first name is kept and the second reported. Recipe 0003 has
    // no lines in KOVT004, and its one-character name has no next-to-last character.
    WriteDbf(file("KOVT003.DBF"), {{"ETKOD", 'C', 4}, {"MEGNEV", 'C', 40}},
             {{QString("0001"), QStringLiteral("Tejbegríz (2)")},
              {QString("0002"), QStringLiteral("Rántott leves")},
              {QString("0002"), QStringLiteral("Rántott leves másik")},
              {QString("0003"), QStringLiteral("4")}});
    // beforeRecalc lets the caller show something before the costs are recalculated. The test
    // counts how often it is called.
    int recalcAnnounced = 0;
    ImportContext c = context();
    c.beforeRecalc = [&] { ++recalcAnnounced; };
    const ImportResult r = ImportRecept(c);
    EXPECT_EQ(r.duplicates, QStringList{QStringLiteral("Már létezik ilyen azonosítójú recept: 0002")});
    EXPECT_EQ(recalcAnnounced, 1);
    // Recipe 0002's single line gives 50 × 200 = 10000. Recipe 0003 has no lines, so its cost is
    // 0. Names without a norm digit in that place get "A".
    EXPECT_EQ(rows("SELECT EtelKod, FokSzla, NyilvSzam, Mennyiseg FROM \"Raktar_1\\Recept.DB\" ORDER BY ReceptAzon"),
              (QStringList{"0001|101|0001|1.25", "0001|101|0002|0.125", "0002|101|0001|50"}));
    // Norm from the next-to-last character; cost from the imported prices: 1.25 × 200 + 0.125 × 400.
    EXPECT_EQ(rows("SELECT EtelKod, Megnevezes, Enorma, Netto FROM \"Raktar_1\\ReceptFej.DB\" ORDER BY EtelKod"),
              (QStringList{QStringLiteral("0001|Tejbegríz (2)|2|300"), QStringLiteral("0002|Rántott leves|A|10000"),
                           QStringLiteral("0003|4|A|0")}));
}

TEST_F(ConvertTest, PartnersKeepTheInstitutionOnOneAndMoveThePredecessorsOwn)
{
    const std::vector<DbfCol> cols = {
        {"FSZLA", 'C', 5}, {"NEV", 'C', 40}, {"IRSZAM", 'C', 4}, {"VAROS", 'C', 20}, {"UTCA", 'C', 30}};
    // 00001 in this file is the predecessor's own row. Because 00001 belongs to the institution
    // taken from context(), that row moves to the next code after the highest in the file: 00042 +
    // 1 = 00043. The second 00007 is a duplicate.
    WriteDbf(file("KOVT005.DBF"), cols,
             {{QString("00007"), QStringLiteral("Zöldség Kft."), QString("1011"), QStringLiteral("Budapest"),
               QStringLiteral("Fő utca 2.")},
              {QString("00001"), QStringLiteral("Régi Óvoda"), QString("6720"), QStringLiteral("Szeged"),
               QStringLiteral("Kossuth u. 3.")},
              {QString("00042"), QStringLiteral("Tejüzem"), QString("6000"), QStringLiteral("Kecskemét"),
               QStringLiteral("Ipari út 9.")},
              {QString("00007"), QStringLiteral("Másik"), QString(), QString(), QString()}});
    const ImportResult r = ImportPartner(context());
    EXPECT_EQ(r.duplicates, QStringList{QStringLiteral("Már létezik ilyen azonosítójú partner: 00007")});
    // Only the imported partners get the blank phone, tax number and account masks. The two fixed
    // partners 00000 and 00001 keep NULLs.
    EXPECT_EQ(rows("SELECT PartAzon, Nev, Irszam, Telepules, Utca, Telefon, Mobil, FAX, \"E-mail\", Adoszam, Szamlaszam "
                   "FROM \"Raktar_1\\Partner.DB\" ORDER BY PartAzon"),
              (QStringList{QStringLiteral("00000|Egyéb partner|-|-|-|-|-|-|-|-|-"),
                           QStringLiteral("00001|Napsugár Óvoda|6720|Szeged|Fő utca 1.|-|-|-|-|-|-"),
                           QStringLiteral("00007|Zöldség Kft.|1011|Budapest|Fő utca 2.|(  )   -|(  )   -|(  )   -|-|"
                                          "        - -|        -        -"),
                           QStringLiteral("00042|Tejüzem|6000|Kecskemét|Ipari út 9.|(  )   -|(  )   -|(  )   -|-|"
                                          "        - -|        -        -"),
                           QStringLiteral("00043|Régi Óvoda|6720|Szeged|Kossuth u. 3.|(  )   -|(  )   -|(  )   -|-|"
                                          "        - -|        -        -")}));

    // A file of only the predecessor's own row: it goes to 00002, not onto the institution.
    WriteDbf(file("KOVT005.DBF"), cols,
             {{QString("00001"), QStringLiteral("Régi Óvoda"), QString(), QString(), QString()}});
    // Each run replaces the whole partner table; 00007 and 00042 from the first run are gone. With
    // 00001 as the only code in the file, the moved row gets 00001 + 1 = 00002.
    ImportPartner(context());
    EXPECT_EQ(rows("SELECT PartAzon, Nev FROM \"Raktar_1\\Partner.DB\" ORDER BY PartAzon"),
              (QStringList{QStringLiteral("00000|Egyéb partner"), QStringLiteral("00001|Napsugár Óvoda"),
                           QStringLiteral("00002|Régi Óvoda")}));

    // An empty file leaves the two fixed partners.
    WriteDbf(file("KOVT005.DBF"), cols, {});
    // Even an empty file writes the fixed partners 00000 and 00001, which are not counted in
    // written.
    EXPECT_EQ(ImportPartner(context()).written, 0);
    EXPECT_EQ(rows("SELECT PartAzon FROM \"Raktar_1\\Partner.DB\" ORDER BY PartAzon"),
              (QStringList{"00000", "00001"}));
}

TEST_F(ConvertTest, LedgerNumbers)
{
    WriteDbf(file("KOVK002.DBF"), {{"FOKSZLA", 'C', 3}, {"MEGNEV", 'C', 30}},
             {{QString("101"), QStringLiteral("Élelmiszer")}, {QString("102"), QStringLiteral("Tisztítószer")},
              {QString("101"), QStringLiteral("Dupla")}});
    // The second 101 ("Dupla") is reported, and the first name stays.
    const ImportResult r = ImportFokszam(context());
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.duplicates, QStringList{QStringLiteral("Már létezik ilyen azonosítójú FK szám: 101")});
    EXPECT_EQ(rows("SELECT FokonyviSzam, Megnevezes FROM \"Raktar_1\\Fokszam.DB\" ORDER BY FokonyviSzam"),
              (QStringList{QStringLiteral("101|Élelmiszer"), QStringLiteral("102|Tisztítószer")}));
}

TEST_F(ConvertTest, OpeningStockTakesItsSignFromTheDirectionAndSkipsWhatIsNotPositive)
{
    const std::vector<DbfCol> cols = {{"FOKSZLA", 'C', 3}, {"NYSZAM", 'C', 4}, {"BK", 'C', 2},
                                      {"MENNY", 'N', 12, 3}, {"ERTEK", 'N', 12, 2}, {"DATUM", 'D', 8}};
    auto mov = [](const char* nyilv, const char* bk, double menny, double ertek, QDate d) {
        return QVariantList{QString("101"), QString(nyilv), QString(bk), menny, ertek, d};
    };
    // Only movements dated within the working year 2024 count. For 0005, the 2023 receipt and the
    // 2025 issue are left out, which leaves 2.5 worth 25. The record at index 10 (0006) is
    // deleted.
    WriteDbf(file("KOVR001.DBF"), cols,
             {mov("0001", "BE", 10, 1000, {2024, 2, 1}), mov("0001", "KI", 4, 400, {2024, 5, 1}),
              mov("0002", "BE", 5, 50, {2024, 1, 1}), mov("0002", "KI", 5, 50, {2024, 12, 31}),   // cancels out
              mov("0003", "KI", 3, 30, {2024, 3, 1}),                                              // issues only
              mov("0004", "BE", 2, 30, {2024, 3, 1}), mov("0004", "KI", 3, 45, {2024, 4, 1}),      // more issued
              mov("0005", "BE", 1, 10, {2023, 12, 31}), mov("0005", "BE", 2.5, 25, {2024, 6, 1}), // last year ignored
              mov("0005", "KI", 1, 10, {2025, 1, 1}),
              mov("0006", "BE", 7, 70, {2024, 6, 1})},
             {10});  // deleted
    // The date passed here becomes the Datum of every opening row.
    const ImportResult r = ImportNyitoKeszlet(context(), QDate(2024, 1, 1));
    EXPECT_EQ(r.written, 2);
    // Receipts minus issues, shown with three decimals: 5 − 5 = 0, 0 − 3 = −3, 2 − 3 = −1. Zero
    // counts as not positive.
    EXPECT_EQ(r.notPositive, (QStringList{"101-0002: 0.000", "101-0003: -3.000", "101-0004: -1.000"}));
    // The old ledger is gone; one opening row per material with positive stock.
    EXPECT_EQ(rows("SELECT BizSzam, Sorszam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, User, AfaKod, TetelMenny, "
                   "TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, KeszletErtek, Stat "
                   "FROM \"Raktar_1\\Raktar.DB\" ORDER BY RaktAzon"),
              (QStringList{"00000000|2024/00000|2024-01-01|BE|00|101|0001|00001|admin|01|6|600|0|600|100|100|6|600|false",
                           "00000000|2024/00000|2024-01-01|BE|00|101|0005|00001|admin|01|2.5|25|0|25|10|10|2.5|25|false"}));
}

TEST_F(ConvertTest, AFailingStepLeavesItsTargetAsItWas)
{
    // A snapshot of all tables, so that after every refused or rolled-back step nothing may
    // differ.
    const auto before = tables();
    // A missing file, a missing field: refused before anything is touched.
    EXPECT_THROW(ImportAnyag(context()), Error);
    // The file has NEV where MEGNEV is required.
    WriteDbf(file("KOVK002.DBF"), {{"FOKSZLA", 'C', 3}, {"NEV", 'C', 30}}, {{QString("101"), QString("x")}});
    try {
        ImportFokszam(context());
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A(z) KOVK002.DBF fájlból hiányzik a(z) MEGNEV mező."));
    }
    // A record the target cannot take (a name of 55 characters): all rolled back.
    writeAnyag({Material("101", "0007", QStringLiteral("Jó"), "KG", false, "01"),
                Material("101", "0008", QString(55, u'x'), "KG", false, "01")});
    try {
        ImportAnyag(context());
        ADD_FAILURE();
    } catch (const Error& e) {
        // The record number in the message counts from 1, so the second, too-long record is "2.
        // rekord".
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("KOVT002.DBF, 2. rekord:"))) << e.what();
    }
    // Record 101-0007 was valid, but it is not kept either.
    EXPECT_EQ(tables(), before);
    EXPECT_FALSE(AnyagNamesConverted(*db, QStringLiteral("r1")));
    // KOVR001.DBF does not exist, so the check before the step refuses.
    EXPECT_THROW(CheckImportFiles(ImportStep::NyitoKeszlet, dir), Error);
}

// A header that claims more records than the file holds is damage: refused before
// anything is written, instead of reading blank records past the end.
TEST_F(ConvertTest, AFileShorterThanItsHeaderClaimsIsRefused)
{
    const auto before = tables();
    // Writes a proper two-record file, then overwrites bytes 4 to 7, the header's little-endian
    // 32-bit record count, and cuts `cut` bytes from the end.
    auto write = [&](quint32 claimed, int cut) {
        WriteDbf(file("KOVK002.DBF"), {{"FOKSZLA", 'C', 3}, {"MEGNEV", 'C', 30}},
                 {{QString("101"), QString("Anyag")}, {QString("102"), QString("Zöldség")}});
        QFile f(FindFileNoCase(dir, "KOVK002.DBF"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = char((claimed >> (8 * i)) & 0xff);
        bytes.chop(cut);
        // Truncates the file to zero, then writes it back whole with the changed header.
        f.resize(0);
        f.write(bytes);
    };
    const struct {
        quint32 claimed;
        int cut;  // bytes cut from the end
    } damaged[] = {{200000, 0}, {1000000, 0}, {0xffffffffu, 0}, {0x80000002u, 0}, {2, 10}};
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.claimed);
        write(d.claimed, d.cut);
        try {
            ImportFokszam(context());
            ADD_FAILURE();
        } catch (const Error& e) {
            // The message starts with the count the header claims.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("A dBase fájl sérült: a fejléce szerint %1 rekordot")
                                                   .arg(d.claimed)))
                << e.what();
        }
        // The check done before the step refuses the same file.
        EXPECT_THROW(CheckImportFiles(ImportStep::Fokszam, dir), Error);
    }
    EXPECT_EQ(tables(), before);
    // The same file whole, with or without its end-of-file mark, is read.
    write(2, 0);
    EXPECT_EQ(ImportFokszam(context()).written, 2);
    write(2, 1);
    EXPECT_EQ(ImportFokszam(context()).written, 2);
}
