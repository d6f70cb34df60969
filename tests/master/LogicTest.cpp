// The operations of the master data that work without any window.
#include "MasterFixture.h"

#include "db/DataSet.h"
#include "db/Database.h"
#include "master/Afa.h"
#include "master/Lookups.h"
#include "master/forms/Partner.h"
#include "master/forms/Veszteseg.h"

using namespace gabrolix;
using namespace gabrolix::master;
using gabrolix::shell::frmSetup;

namespace {
class LogicTest : public MasterTest {};
}  // namespace

TEST_F(LogicTest, AfaCalcGivesTheCodeInForceAtTheDate)
{
    // Emptying the table first leaves the four rows below as the only candidates, which is what
    // the RecordCount of 4 inside the loop checks.
    empty("Afa.DB");
    // Each row is a code, the group it belongs to, the first date it applies from, and its rate.
    const auto add = [&](const char* kod, const char* csop, QDate from, double rate) {
        exec("INSERT INTO \"Raktar_1\\Afa.DB\" (AfaKod, AfaCsoport, Datum, AfaErtek) VALUES (:k, :c, :d, :r)",
             {{":k", kod}, {":c", csop}, {":d", from}, {":r", rate}});
    };
    add("01", "01", QDate(2004, 5, 1), 25);
    add("02", "01", QDate(2006, 7, 1), 20);
    add("03", "02", QDate(2005, 1, 1), 5);   // another group between them
    add("04", "02", QDate(2006, 7, 1), 18);  // same start date, other group
    // The table is handed over filtered to group 02 and in the OrderErtek index, so the loop can
    // check that AfaCalc drops that filter and leaves the cursor on the row it chose.
    db::Table afa(database(), "Raktar_1\\Afa.DB");
    afa.SetIndexName("OrderErtek");
    afa.SetFilter("AfaCsoport='02'");
    afa.SetFiltered(true);
    afa.Open();
    struct Case { const char* group; QDate date; const char* code; double rate; };
    // Traced for group 01, which has row 01 from 2004-05-01 and row 02 from 2006-07-01. On
    // 2006-06-30 only 01 has started, so the answer is 01 at 25. On 2006-07-01 the start day
    // itself counts, so the answer is 02. On 2004-04-30 nothing has started, so the code is empty.
    // Group 09 has no rows and also gives an empty code.
    const Case cases[] = {
        {"01", QDate(2006, 6, 30), "01", 25}, {"01", QDate(2006, 7, 1), "02", 20}, {"01", QDate(2030, 1, 1), "02", 20},
        {"01", QDate(2004, 5, 1), "01", 25},  {"01", QDate(2004, 4, 30), "", 0},   {"02", QDate(2006, 7, 1), "04", 18},
        {"09", QDate(2030, 1, 1), "", 0},
    };
    for (const Case& c : cases) {
        const QString code = AfaCalc(afa, c.group, c.date);
        EXPECT_EQ(code, c.code) << c.group << " " << c.date.toString().toStdString();
        // Each call leaves the table unfiltered with all four rows visible, whatever filter the
        // caller had set before.
        EXPECT_FALSE(afa.Filtered());
        EXPECT_EQ(afa.RecordCount(), 4);  // the whole table, unfiltered
        // Only a found code positions the cursor; with an empty result the current row is not
        // checked.
        if (!code.isEmpty()) {
            EXPECT_EQ(afa.FieldByName("AfaKod").AsString(), code);  // the caller reads the rate here
            EXPECT_EQ(afa.FieldByName("AfaErtek").AsFloat(), c.rate);
        }
    }
    // Among rows of one start date the last in the date order wins: the higher rate,
    // and at the same rate the higher code, whatever order they were entered in.
    add("05", "01", QDate(2006, 7, 1), 27);
    // Refresh is needed for the open table to see the row that SQL inserted behind it.
    afa.Refresh();
    // Group 01 now has 02 at 20 and 05 at 27 from the same day, and the higher rate, 05, wins.
    EXPECT_EQ(AfaCalc(afa, "01", QDate(2007, 1, 1)), "05");
    add("09", "02", QDate(2006, 7, 1), 18);
    add("08", "02", QDate(2006, 7, 1), 18);
    afa.Refresh();
    // Group 02 has 04, 09 and 08, all at 18 from 2006-07-01. With equal rates the highest code,
    // 09, wins, although 08 was entered after it.
    EXPECT_EQ(AfaCalc(afa, "02", QDate(2007, 1, 1)), "09");
    EXPECT_EQ(afa.FieldByName("AfaKod").AsString(), "09");
    // The one rule the ration's automatic issue document asks too.
    EXPECT_EQ(AfaKodInForce(database(), 1, "02", QDate(2007, 1, 1)), "09");
    // A null QDate matches no row and yields an empty code, not the 09 that any later date gives.
    EXPECT_EQ(AfaKodInForce(database(), 1, "02", QDate()), "");
}

TEST_F(LogicTest, TypedRatesAreRoundedHalfToEven)
{
    // stored is the rate ParseAfaRate should return, and nullopt marks a refused input. Both comma
    // and point act as the decimal mark here. A third decimal is rounded half to even, so 27,125
    // gives 27.12 and 12,345 gives 12.34. Values above 100, a sign, an exponent or a second
    // separator are refused.
    struct Case { const char* typed; std::optional<double> stored; };
    const Case cases[] = {{"5,5", 5.5},       {"5.5", 5.5},       {"27,125", 27.12}, {"12,345", 12.34},
                          {"27", 27},         {"100", 100},       {"0", 0},          {"100.01", std::nullopt},
                          {"-1", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"5,5,5", std::nullopt},
                          {"1e1", std::nullopt}, {"0.500", 0.5},   {"0.125", 0.12}};
    for (const Case& c : cases) {
        // pointGroup starts true, so the check below proves that ParseAfaRate clears it for every
        // input, refused ones included.
        bool pointGroup = true;
        EXPECT_EQ(ParseAfaRate(c.typed, &pointGroup), c.stored) << c.typed;
        EXPECT_FALSE(pointGroup) << c.typed;
    }
    // A point before three digits groups thousands: never 27,125 nor 12,345.
    for (const char* typed : {"27.125", "12.345", " 1.000 "}) {
        // Starting false, the flag must be set by the call; the spaced " 1.000 " shows that
        // surrounding blanks do not hide the grouping.
        bool pointGroup = false;
        EXPECT_EQ(ParseAfaRate(typed, &pointGroup), std::nullopt) << typed;
        EXPECT_TRUE(pointGroup) << typed;
    }
}

TEST_F(LogicTest, LossAverageCountsOnlyMonthsWithARate)
{
    struct Case { std::array<double, 12> months; double average; };
    // Months left out of an initializer are zero. {3, 4} averages 3.5 and {2, 3} averages 2.5,
    // rounded half to even to 4 and 2. Eleven 5s and a 6 give 61/12, about 5.08, so 5. Zero months
    // are not counted, so the lone 7 averages 7, and all zeros give 0.
    const Case cases[] = {
        {{10, 20}, 15}, {{3, 4}, 4}, {{2, 3}, 2}, {{}, 0}, {{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6}, 5},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VesztesegAtlag(c.months), c.average) << c.months[0] << "," << c.months[1];
}

TEST_F(LogicTest, PartnerProposalIsTheLargestNumberPlusOne)
{
    db::Table partner(database(), "Raktar_1\\Partner.DB");
    partner.Open();
    EXPECT_EQ(ProposePartAzon(partner), "00002");  // 00000 and 00001 come with the store room
    // '0x9' is not a decimal number and is skipped, so the largest is 7 and the proposal is 00008,
    // zero-padded to five digits.
    exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev) VALUES ('00007', 'Hét'), ('0x9', 'Nem szám')");
    partner.Refresh();
    EXPECT_EQ(ProposePartAzon(partner), "00008");
    exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev) VALUES ('99999', 'Utolsó')");
    partner.Refresh();
    // The proposal is not capped at five digits: 99999 plus one gives 100000.
    EXPECT_EQ(ProposePartAzon(partner), "100000");
    empty("Partner.DB");
    partner.Refresh();
    // With no rows at all the proposal is 00001, not 00000.
    EXPECT_EQ(ProposePartAzon(partner), "00001");
}

TEST_F(LogicTest, InstitutionPartnerFollowsTheIdentity)
{
    // IFNULL keeps a NULL phone from turning the whole concatenation NULL, since || with a NULL
    // operand yields NULL in SQLite.
    const auto row = [&] {
        return scalar("SELECT Nev || '|' || Irszam || '|' || Telepules || '|' || Utca || '|' || IFNULL(Telefon, '') "
                      "FROM \"Raktar_1\\Partner.DB\" WHERE PartAzon = '00001'")
            .toString();
    };
    // The phone is set by hand first, so the checks can show that UpdateCegPartner writes only
    // name, postcode, town and street.
    exec("UPDATE \"Raktar_1\\Partner.DB\" SET Telefon = '(62)123-4567' WHERE PartAzon = '00001'");
    // A true result means a row was written.
    EXPECT_TRUE(UpdateCegPartner(database(), 1, "Napsugár Óvoda", "6720", "Szeged", "Fő utca 1."));
    EXPECT_EQ(row(), "Napsugár Óvoda|6720|Szeged|Fő utca 1.|(62)123-4567");  // the phone stays

    // Nothing differs: nothing is written; one field differs: only that one.
    EXPECT_FALSE(UpdateCegPartner(database(), 1, "Napsugár Óvoda", "6720", "Szeged", "Fő utca 1."));
    // A hand edit of a single field makes the next call return true and put the town back.
    exec("UPDATE \"Raktar_1\\Partner.DB\" SET Telepules = 'Kézzel' WHERE PartAzon = '00001'");
    EXPECT_TRUE(UpdateCegPartner(database(), 1, "Napsugár Óvoda", "6720", "Szeged", "Fő utca 1."));
    EXPECT_EQ(row(), "Napsugár Óvoda|6720|Szeged|Fő utca 1.|(62)123-4567");

    // A PC without the identity leaves the shared row alone.
    EXPECT_FALSE(UpdateCegPartner(database(), 1, "", "", "", ""));
    // A name of only blanks counts as no identity, even when the other fields are filled.
    EXPECT_FALSE(UpdateCegPartner(database(), 1, "   ", "1111", "X", "Y"));
    EXPECT_EQ(row(), "Napsugár Óvoda|6720|Szeged|Fő utca 1.|(62)123-4567");

    // A missing row is created; an over-long street is cut to its field.
    exec("DELETE FROM \"Raktar_1\\Partner.DB\" WHERE PartAzon = '00001'");
    // With row 00001 deleted, the call inserts it again. The 40-character street is stored as its
    // first 30 characters, and the new row has no phone.
    EXPECT_TRUE(UpdateCegPartner(database(), 1, "Új név", "1011", "Budapest", QString(40, u'u')));
    EXPECT_EQ(row(), "Új név|1011|Budapest|" + QString(30, u'u') + "|");
}

TEST_F(LogicTest, StartUpRefreshesTheActiveStoreRoomOnly)
{
    // After makeDatabase(2) a partner table exists for store room 2. The static UpdateCegPartner
    // of the partner browse writes the CegNev only into the active room's row 00001, and room 1
    // keeps the name it started with.
    makeDatabase(2);
    ctx().AktivRaktar = 2;
    ctx().CegNev = "Kórház konyha";
    TfrmTallozasPartner::UpdateCegPartner(ctx());
    const auto name = [&](int n) {
        return scalar(QString("SELECT Nev FROM \"Raktar_%1\\Partner.DB\" WHERE PartAzon = '00001'").arg(n)).toString();
    };
    EXPECT_EQ(name(2), "Kórház konyha");
    EXPECT_EQ(name(1), "Saját intézmény");
}

TEST_F(LogicTest, UseChecksAreIndexedProbes)
{
    // The ledger grows to hundreds of thousands of rows: refusing a delete must not scan it.
    const std::pair<const char*, const char*> uses[] = {{"Anyag.DB", "FokonyviSzam"}, {"Anyag.DB", "Mertekegyseg"},
                                                        {"Anyag.DB", "AfaCsoport"},   {"Anyag.DB", "Vkod"},
                                                        {"Raktar.DB", "Mozgnem"},     {"Raktar.DB", "PartAzon"}};
    for (const auto& [table, field] : uses) {
        // EXPLAIN QUERY PLAN returns one row per step of the plan, with its text in the detail
        // column.
        db::Query plan(database(), QString("EXPLAIN QUERY PLAN SELECT 1 FROM \"Raktar_1\\%1\" WHERE \"%2\" = :v LIMIT 1")
                                       .arg(table, field));
        plan.SetParam(":v", "01");
        plan.Open();
        QString detail;
        for (; !plan.Eof(); plan.Next())
            detail += plan.FieldByName("detail").AsString() + ' ';
        // The check passes only if some step searches through an index and no step scans, for each
        // field that a delete refusal looks up.
        EXPECT_TRUE(detail.contains("SEARCH") && detail.contains("INDEX") && !detail.contains("SCAN")) << table << "." << field << ": " << detail.toStdString();
    }
}

TEST_F(LogicTest, LookupsListTheCodeTablesInTheirOrder)
{
    // The fixed movement types, and one more of each direction.
    exec("INSERT INTO \"Raktar_1\\Mozgnem.DB\" (MozgnemKod, Megnevezes, Irany) VALUES ('11', 'Átvét', 'BE'), "
         "('12', 'Átadás', 'KI')");
    // Only KI rows come back: the added 12 is listed, while the added BE row 11 and the fixed 01
    // are not.
    const LookupList ki = MozgnemLookup(database(), 1, "KI");
    const QStringList kiKeys = Keys(ki);
    EXPECT_TRUE(kiKeys.contains("12"));
    EXPECT_FALSE(kiKeys.contains("11"));
    EXPECT_FALSE(kiKeys.contains("01"));
    for (const LookupRow& r : ki)
        EXPECT_EQ(r.columns.value(2), "KI") << r.key.toStdString();
    const QStringList all = Keys(MozgnemLookup(database(), 1));
    EXPECT_TRUE(all.contains("11") && all.contains("12"));
    // Without a direction every type is listed, in ascending key order.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));

    exec("INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev, Irszam, Telepules, Utca) VALUES "
         "('00007', 'Zöld Kft.', '6720', 'Szeged', 'Fő u. 1.'), ('00008', 'Alma Bt.', '1011', 'Budapest', 'Tér 2.')");
    const LookupList partners = PartnerLookup(database(), 1);
    const QStringList keys = Keys(partners);
    // Alma Bt. comes before Zöld Kft. although its key 00008 is higher, so the order is by name.
    EXPECT_LT(keys.indexOf("00008"), keys.indexOf("00007"));  // by name
    const LookupRow& zold = partners[size_t(keys.indexOf("00007"))];
    EXPECT_EQ(zold.columns, (QStringList{"Zöld Kft.", "Szeged", "Fő u. 1."}));
    // extra joins postcode, town and street into one address line.
    EXPECT_EQ(zold.extra, "6720 Szeged, Fő u. 1.");

    empty("Afa.DB");
    exec("INSERT INTO \"Raktar_1\\Afa.DB\" (AfaKod, AfaCsoport, Datum, AfaErtek) VALUES ('02', '01', '2020-01-01', 5), "
         "('01', '02', '2010-01-01', 27), ('03', '01', '2015-01-01', 18)");
    QStringList byCode, byGroup;
    for (const AfaSor& a : AfaLookup(database(), 1, AfaOrder::Code))
        byCode << a.kod;
    for (const AfaSor& a : AfaLookup(database(), 1, AfaOrder::GroupAndDate))
        byGroup << a.kod;
    EXPECT_EQ(byCode, (QStringList{"01", "02", "03"}));
    // Code order gives 01, 02, 03. Group-and-date order puts group 01 first, with 03 (2015) before
    // 02 (2020), and then 01 of group 02.
    EXPECT_EQ(byGroup, (QStringList{"03", "02", "01"}));
}
