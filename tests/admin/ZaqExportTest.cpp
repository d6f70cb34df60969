// The accounting export: the six files of one period byte by byte, the amounts,
// the batch number, an empty period, and fields that would break the records.
#include "AdminFixture.h"
#include "DbfWriter.h"

#include "admin/Error.h"
#include "admin/ZaqExport.h"
#include "base/CodePage.h"

#include <QFile>

using namespace admintest;
using namespace gabrolix;
using namespace gabrolix::admin;

namespace {

// Store room 1 gets three periods: 001 (March 2024) and 002 (June 2024) hold the documents the
// tests expect, and 003 (January 2025) holds none. A partner's name carries a "|" and a CR LF,
// which the export must blank out.
class ZaqExportTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        for (const auto& [n, from, to] : {std::tuple{"001", "2024-03-01", "2024-03-31"},
                                          std::tuple{"002", "2024-06-01", "2024-06-30"},
                                          std::tuple{"003", "2025-01-01", "2025-01-31"}})
            db->exec("INSERT INTO \"Raktar_1\\Tablo.DB\" (Tabloszam, NyitoDatum, ZaroDatum) VALUES (:n, :a, :b)",
                     {{":n", QString(n)}, {":a", QString(from)}, {":b", QString(to)}});
        // The name's "|", CR and LF are the three characters the export reports replacing. The tax
        // and account numbers keep only their digits in PA, so the account's dashes and trailing
        // blanks vanish.
        db->exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev, Irszam, Telepules, Utca, Adoszam, Szamlaszam) "
                 "VALUES ('00005', :n, '6720', 'Szeged', 'Tisza L. krt. 5.', '12345678-1-42', "
                 "'11773016-12345678-        ')",
                 {{":n", QStringLiteral("Kis|Nagy\r\nKft.")}});
        out = QDir(tmp.path()).filePath("zaq");
        QDir().mkpath(out);
    }
    // Looks the period up by its number among store room 1's periods. An unknown number fails the
    // test but returns an empty period, so the test goes on.
    ZaqPeriod period(const char* n)
    {
        for (const ZaqPeriod& p : ZaqPeriods(*db, 1))
            if (p.tabloSzam == QLatin1String(n))
                return p;
        ADD_FAILURE() << n;
        return {};
    }
    // The fixed date is the export date in every header (20240715 in kHeader), so the files
    // compare byte for byte on any day.
    ZaqExport exporter() { return ZaqExport(*db, 1, settings, QDate(2024, 7, 15)); }
    // A file that is not there reads as "<missing>", so the comparison shows what is absent.
    QByteArray read(const QString& name) const
    {
        QFile f(QDir(out).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Expected text is encoded in code page 1250 before comparing, so accented letters match the
    // bytes written.
    static QByteArray Cp(const char* utf8) { return ToCp1250(QString::fromUtf8(utf8)); }

    // Fields in order: cegAzon, bRendAz, egys, adosz, koteg. Each file name is "A"+"H"+"0000" plus
    // two letters, with the batch "001" as extension.
    ZaqSettings settings{"A", "H", "0000", "12345678142", "001"};
    QString out;
};

const QByteArray kHeader = "GBX|A|12345678142|H|20240715|3.00|\r\n";

}  // namespace

TEST(ZaqFormat, AmountsBatchNumbersAndSettings)
{
    // Amounts keep at most two decimals and drop trailing zeros. Values that round to zero print
    // "0" with no sign, as -0.001 shows.
    const std::pair<double, const char*> amounts[] = {{1234.5, "1234.5"}, {100, "100"},       {0, "0"},
                                                      {-12.345, "-12.34"}, {2.675, "2.68"},   {0.004, "0"},
                                                      {-0.001, "0"},       {1e6, "1000000"}, {3175.0001, "3175"}};
    for (const auto& [v, s] : amounts)
        EXPECT_EQ(ZaqAmount(v), QLatin1String(s)) << v;

    // Batch numbers count in decimal, pad to at least three digits ("9" gives "010") and grow past
    // three ("999" gives "1000"). Anything but digits throws.
    EXPECT_EQ(NextKoteg("001"), "002");
    EXPECT_EQ(NextKoteg("9"), "010");
    EXPECT_EQ(NextKoteg("999"), "1000");
    EXPECT_THROW(NextKoteg("1a"), Error);

    // Each case spoils one field and expects that field named. An empty tax number passes, but
    // "1234-5" does not.
    const std::pair<ZaqSettings, ZaqField> cases[] = {
        {{"A", "H", "0000", "", "001"}, ZaqField::None},
        {{"", "H", "0000", "", "001"}, ZaqField::CegAzon},
        {{"A", "|", "0000", "", "001"}, ZaqField::BRendAz},
        {{"A", "H", "../x", "", "001"}, ZaqField::Egys},
        {{"A", "H", "0000", "1234-5", "001"}, ZaqField::Adosz},
        {{"A", "H", "0000", "", "1a"}, ZaqField::Koteg},
        {{"A", "H", "0000", "", ""}, ZaqField::Koteg}};
    for (const auto& [s, field] : cases)
        EXPECT_EQ(CheckZaqSettings(s), field) << s.cegAzon.toStdString() << s.bRendAz.toStdString()
                                              << s.egys.toStdString() << s.koteg.toStdString();
}

TEST_F(ZaqExportTest, TheSixFilesOfAPeriodByteByByte)
{
    QStringList status;
    ZaqExport e = exporter();
    // Run writes the six files and returns the batch after the one used: "001" gives "002".
    EXPECT_EQ(e.Run(out, period("001"), [&](const QString& s) { status << s; }), "002");
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              (QStringList{"AH0000HF.001", "AH0000HT.001", "AH0000MG.001", "AH0000PA.001", "AH0000TF.001",
                           "AH0000TT.001"}));

    // The two receipts of March; the June issue lies outside.
    EXPECT_EQ(read("AH0000TT.001"),
              kHeader + "0000|001|N|24000001|20240301|24000001|20240301|||A|01|||00000||||||1||2500|3175||2500|3175||2500|Bizonylat|\r\n"
                        "0000|001|N|24000002|20240302|24000002|20240302|||A|01|||00000||||||1||1600|2032||1600|2032||1600|Bizonylat|\r\n"
                        "2|\r\n");
    // The period total 4100 is the two receipts' 2500 + 1600. The "1|" after it counts one record.
    EXPECT_EQ(read("AH0000TF.001"), kHeader + "N|0000|20240301|20240331|001|4100|0|0|0|\r\n1|\r\n");
    EXPECT_EQ(read("AH0000HF.001"), kHeader + "0|\r\n");
    EXPECT_EQ(read("AH0000HT.001"), kHeader + "0|\r\n");

    const QList<QByteArray> mg = read("AH0000MG.001").split('\n');
    ASSERT_EQ(mg.size(), 12);  // header, the nine movement types, the count, and the end after the last CR LF
    EXPECT_EQ(mg[1], Cp("00|Nyitó készlet|||A|N|E|1|\r"));
    EXPECT_EQ(mg[4], Cp("03|Vételezés|||A|C|E|1|\r"));
    EXPECT_EQ(mg[10], "9|\r");
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(mg[i].count('|'), 8) << i;

    // The partner's name loses its "|" and line break; tax and account numbers only their digits.
    const QList<QByteArray> pa = read("AH0000PA.001").split('\n');
    // The header, three partners, the count "3|" and the empty tail after the last CR LF. Partner
    // 00005 is the third record.
    ASSERT_EQ(pa.size(), 6);
    // Each of the three characters becomes a blank, so two blanks stand where CR LF was.
    EXPECT_EQ(pa[3], Cp("0000|00005|Kis Nagy  Kft.|6720|Magyarország|Szeged|Tisza L. krt. 5.|1177301612345678|12345678142"
                        "||||Beszállító|Partner|N|N|I|N||||Átlagáras||\r"));
    EXPECT_EQ(pa[3].count('|'), 23);
    EXPECT_EQ(pa[4], "3|\r");
    EXPECT_EQ(e.Replacements(), QStringList{QStringLiteral("Figyelem: PA 00005 Nev mező: 3 db „|”, CR vagy LF karakter "
                                                           "szóközre cserélve.")});

    EXPECT_EQ(status.first(), QStringLiteral("** Mozgások törzs exportálása **"));
    EXPECT_TRUE(status.contains(e.Replacements().first()));
    EXPECT_TRUE(status.contains(QStringLiteral("Összesítések számítása...")));
    EXPECT_EQ(status.last(), QStringLiteral("-= Minden fájl exportálva! =-"));
}

TEST_F(ZaqExportTest, APeriodWithoutDocumentsAndTheIssueSum)
{
    ZaqExport e = exporter();
    // With no documents, TT holds only the header and a zero count. TF still writes one line of
    // zeros.
    EXPECT_EQ(e.ExportTT(period("003")), kHeader + "0|\r\n");
    EXPECT_EQ(e.ExportTF(period("003")), kHeader + "N|0000|20250101|20250131|003|0|0|0|0|\r\n1|\r\n");
    // June: the issue of 2.5 at the average price 250 is summed apart from the receipts.
    e.ExportTT(period("002"));
    EXPECT_EQ(e.NettoBe(), 0);
    // The sums are read after ExportTT of period 002. The issue goes to the outgoing sum, 2.5 ×
    // 250 = 625, and to TF's second amount, while the receipts' sum stays 0.
    EXPECT_EQ(e.NettoKi(), 625);
    EXPECT_EQ(e.ExportTF(period("002")), kHeader + "N|0000|20240601|20240630|002|0|625|0|0|\r\n1|\r\n");
}
