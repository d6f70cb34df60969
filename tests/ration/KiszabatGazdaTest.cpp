// Two workstations on one store room's ration: the work tables are shared, and a
// screen whose tables another workstation took since is refused naming who, its
// issue inside the document's transaction too. Each workstation a real process.
#include "RationFixture.h"
#include "../TwoProcesses.h"

#include "ration/KiszabatGazda.h"
#include "ration/KiszabatKiadas.h"
#include "menu/EtlapBuild.h"

using namespace rationtest;
using gabrolix::testing::OtherWorkstation;

namespace {

class KiszabatGazdaTest : public RationTest {
protected:
    // This workstation's ration of kNap for `meals`, computed as the ration form
    // computes a new one, up to its totals.
    std::unique_ptr<Kiszabat> compute(db::Database& on, const QStringList& meals, const QString& user)
    {
        KiszabatContext c = kctx;
        c.etkKodok = meals;
        c.loginUser = user;
        auto k = std::make_unique<Kiszabat>(on, c);
        k->LoadLeltar();
        k->StartNew();
        k->ShowNezet4();
        return k;
    }
    // The other workstation: when told, drops the started ration and computes its
    // own for meals 02 and 01 as user "anna" ('d' when done).
    int other(OtherWorkstation& me)
    {
        if (me.receive() != 'g')
            return 2;
        db::Database own(tmp.path());
        own.setDefaultStoreRoom(1);
        KiszabatContext c = kctx;
        c.etkKodok = QStringList{"02", "01"};
        c.loginUser = "anna";
        Kiszabat k(own, c);
        k.DropStarted();
        k.LoadLeltar();
        k.StartNew();
        k.ShowNezet4();
        me.send('d');
        return 0;
    }
    KiadasResult issue(Kiszabat& k, const std::function<bool(TfrmRaktarAutoKivetel&)>& header = {})
    {
        stock::Context c = ctx;
        c.storeRoom = 1;
        TfrmRaktarAutoKivetel doc(*db, c);
        doc.headerDialog = header;
        KiadasInput in;
        in.storeRoom = 1;
        in.kiszabatDatum = kNap;
        in.etkKodok = k.context().etkKodok;
        in.today = kNap;
        in.valtozat = k.held();
        return KiadKiszabat(*db, doc, in);
    }
    int issuedRows() { return db->scalar("SELECT COUNT(*) FROM \"Raktar.DB\" WHERE Mozgnem = '07'").toInt(); }
    QStringList marked()
    {
        QStringList out;
        db::Statement st(*db, "SELECT Etkezesek FROM \"Letszam.DB\" WHERE Kiadva = 1 AND Etkezesek <> '04' "
                              "ORDER BY Etkezesek");
        while (st.step())
            out << st.value(0).toString();
        return out;
    }
    void expectRefusalNamesAnna(const QString& text)
    {
        EXPECT_TRUE(text.contains("anna felhasználó")) << text.toStdString();
        EXPECT_TRUE(text.contains(Munkaallomas() + " munkaállomáson")) << text.toStdString();
        EXPECT_TRUE(text.contains("készítsen új kiszabatot")) << text.toStdString();
    }
};

// The other workstation recomputes the store room's ration while this one's screen
// shows its own: this screen's next step and its issue are refused naming that
// workstation and user, nothing is posted or marked, and the other one's ration,
// untouched, issues as it was computed.
TEST_F(KiszabatGazdaTest, TablesAnotherWorkstationRecomputedAreRefusedNamingIt)
{
    ration.reset();
    close();  // no connection may cross the fork
    OtherWorkstation ws2([this](OtherWorkstation& me) { return other(me); });
    ASSERT_TRUE(ws2.started());
    open();
    auto mine = compute(*db, {"02", "01", "03"}, "kata");
    const auto myTotals = totals();
    ws2.send('g');
    ASSERT_EQ(ws2.receive(), 'd');
    EXPECT_EQ(ws2.wait(), 0);
    const auto theirTotals = totals();
    ASSERT_NE(theirTotals, myTotals);

    // A view rebuilt on the other's tables.
    try {
        mine->ShowNezet4();
        ADD_FAILURE() << "view 4 rebuilt";
    } catch (const db::DbError& e) {
        expectRefusalNamesAnna(e.message());
    }
    const KiadasResult r = issue(*mine);
    EXPECT_FALSE(r.issued);
    EXPECT_TRUE(r.refused);
    expectRefusalNamesAnna(r.refusal);
    EXPECT_EQ(issuedRows(), 0);
    EXPECT_EQ(marked(), QStringList());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Kiszabat.db\"").toInt(), 0);
    EXPECT_EQ(totals(), theirTotals);

    // The other workstation's own ration, as it computed it.
    KiszabatContext c = kctx;
    c.etkKodok = QStringList{"02", "01"};
    const auto gazda = ReadKiszabatGazda(*db, 1);
    ASSERT_TRUE(gazda);
    EXPECT_EQ(gazda->felhasznalo, "anna");
    EXPECT_EQ(gazda->gep, Munkaallomas());
    EXPECT_TRUE(gazda->idopont.isValid());
    KiadasInput in;
    stock::Context sc = ctx;
    sc.storeRoom = 1;
    TfrmRaktarAutoKivetel doc(*db, sc);
    in.storeRoom = 1;
    in.kiszabatDatum = kNap;
    in.etkKodok = c.etkKodok;
    in.today = kNap;
    in.valtozat = gazda->valtozat;
    const KiadasResult theirs = KiadKiszabat(*db, doc, in);
    ASSERT_TRUE(theirs.issued);
    EXPECT_EQ(theirs.linesPosted, int(theirTotals.size()));
    EXPECT_EQ(marked(), QStringList({"01", "02"}));
}

// The other workstation takes the tables while this one's issue shows the document's
// header: the check inside the document's transaction refuses it, and every line
// posted is undone.
TEST_F(KiszabatGazdaTest, TablesTakenWhileTheHeaderIsShownUndoTheIssue)
{
    ration.reset();
    close();
    OtherWorkstation ws2([this](OtherWorkstation& me) { return other(me); });
    ASSERT_TRUE(ws2.started());
    open();
    auto mine = compute(*db, {"02", "01", "03"}, "kata");
    const double stockBefore = db->scalar("SELECT KeszletMennyiseg FROM \"Anyag.DB\" WHERE NyilvSzam = '0000'").toDouble();
    int headers = 0;
    const KiadasResult r = issue(*mine, [&](TfrmRaktarAutoKivetel&) {
        ++headers;
        ws2.send('g');
        EXPECT_EQ(ws2.receive(), 'd');
        return true;
    });
    EXPECT_EQ(ws2.wait(), 0);
    EXPECT_EQ(headers, 1);
    EXPECT_FALSE(r.issued);
    EXPECT_TRUE(r.refused);
    expectRefusalNamesAnna(r.refusal);
    EXPECT_EQ(issuedRows(), 0);
    EXPECT_DOUBLE_EQ(db->scalar("SELECT KeszletMennyiseg FROM \"Anyag.DB\" WHERE NyilvSzam = '0000'").toDouble(),
                     stockBefore);
    EXPECT_EQ(marked(), QStringList());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Kiszabat.db\"").toInt(), 0);
    // The other's ration stays started.
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM \"TmpKiszabat_2.db\"").toInt(), 0);
    EXPECT_FALSE(db->inTransaction());
}

// The daily menu screen of another workstation refills the store room's menu view for
// its own day between this screen's new ration and its lines: the lines are still this
// ration's day and meals.
TEST_F(KiszabatGazdaTest, TheMenuScreenElsewhereLeavesTheRationsLinesItsOwn)
{
    ration.reset();
    compute(*db, {"02", "01", "03"}, "kata");
    const auto alone = totals();
    ASSERT_FALSE(alone.empty());
    close();
    OtherWorkstation menuScreen([this](OtherWorkstation& me) {
        if (me.receive() != 'g')
            return 2;
        db::Database own(tmp.path());
        own.setDefaultStoreRoom(1);
        menu::BuildTmpEtlap(own, menu::MenuScreenOptions(1, kNap.addDays(7), false));
        me.send('d');
        return 0;
    });
    ASSERT_TRUE(menuScreen.started());
    open();
    KiszabatContext c = kctx;
    c.etkKodok = QStringList{"02", "01", "03"};
    c.loginUser = "kata";
    Kiszabat mine(*db, c);
    mine.LoadLeltar();
    mine.StartNew();
    menuScreen.send('g');
    ASSERT_EQ(menuScreen.receive(), 'd');
    EXPECT_EQ(menuScreen.wait(), 0);
    mine.ShowNezet4();
    EXPECT_EQ(totals(), alone);
}

// A store room written before the record's columns: opening it gives them, and the
// tables are taken and named as in any other.
TEST_F(KiszabatGazdaTest, AStoreRoomOfAnEarlierProgramGetsTheRecord)
{
    ration.reset();
    close();
    {
        db::Database old(tmp.path());
        old.setDefaultStoreRoom(1);
        old.exec("INSERT INTO \"Raktar_1\\TmpKiszabat_2.db\" (FokSzam, NyilvSzam, Mennyiseg) VALUES ('201', '0000', 1)");
        // The table as it was: its id alone.
        old.recreateTable("Raktar_1\\Lock.db", {db::FieldDef{"Azon", db::FieldType::AutoInc, 0}});
    }
    open();
    EXPECT_EQ(db->checkStructure(1), QStringList());
    EXPECT_FALSE(ReadKiszabatGazda(*db, 1));
    const KiszabatGazda g = TakeKiszabat(*db, 1, "kata");
    EXPECT_EQ(g.valtozat, 1);
    const auto read = ReadKiszabatGazda(*db, 1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->felhasznalo, "kata");
    EXPECT_EQ(read->idopont, g.idopont);
    EXPECT_TRUE(KiszabatElveve(*db, 1, g.valtozat).isEmpty());
    EXPECT_EQ(TakeKiszabat(*db, 1, "anna").valtozat, 2);
    EXPECT_FALSE(KiszabatElveve(*db, 1, g.valtozat).isEmpty());
}

// The record of an earlier program (its columns, no day): opening the store room gives the
// day's columns, and the record names who took the tables but keeps no day. A new ration
// keeps its own, which a resume at another screen takes instead of its own context; a
// taking by an earlier program after it (its columns only) and a drop leave no day, and a
// ration of no kept day is not resumed.
TEST_F(KiszabatGazdaTest, TheRationKeepsItsDayAndMealsWithTheRecord)
{
    ration.reset();
    close();
    {
        db::Database old(tmp.path());
        old.setDefaultStoreRoom(1);
        old.recreateTable("Raktar_1\\Lock.db",
                          {{"Azon", db::FieldType::AutoInc, 0}, {"Munka", db::FieldType::Alpha, 20},
                           {"Gep", db::FieldType::Alpha, 64}, {"Felhasznalo", db::FieldType::Alpha, 20},
                           {"Idopont", db::FieldType::Timestamp, 0}, {"Valtozat", db::FieldType::Long, 0}});
        old.exec("INSERT INTO \"Raktar_1\\Lock.db\" (Munka, Gep, Felhasznalo, Idopont, Valtozat) "
                 "VALUES ('Kiszabat', 'regi', 'kata', '2024-03-04T10:00:00', 7)");
    }
    open();
    EXPECT_EQ(db->checkStructure(1), QStringList());
    auto g = ReadKiszabatGazda(*db, 1);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->gep, "regi");
    EXPECT_EQ(g->valtozat, 7);
    EXPECT_FALSE(g->nap);

    // In the order chosen.
    const KiszabatNap mine{kNap, {"03", "01"}};
    compute(*db, mine.etkKodok, "anna");
    g = ReadKiszabatGazda(*db, 1);
    ASSERT_TRUE(g && g->nap);
    EXPECT_EQ(g->valtozat, 8);
    EXPECT_EQ(*g->nap, mine);
    EXPECT_EQ(g->nap->text(), "Kiszabat dátum: 2024. 03. 05.\rÉtkezések: 03, 01");

    KiszabatContext elsewhere = kctx;
    elsewhere.kiszabatDatum = kNap.addDays(16);
    elsewhere.etkKodok = QStringList{"02"};
    Kiszabat resumed(*db, elsewhere);
    EXPECT_EQ(resumed.Resume(8), mine);
    EXPECT_EQ(resumed.context().kiszabatDatum, kNap);
    EXPECT_EQ(resumed.context().etkKodok, mine.etkKodok);
    EXPECT_EQ(resumed.held(), std::optional<qint64>(9));
    g = ReadKiszabatGazda(*db, 1);
    EXPECT_EQ(g->felhasznalo, "kata");
    EXPECT_EQ(g->nap, std::optional<KiszabatNap>(mine));
    // A resume of what the record showed before is refused as a taking since.
    EXPECT_THROW(Kiszabat(*db, elsewhere).Resume(8), TablesTaken);

    // An earlier program's taking.
    db->exec("UPDATE \"Raktar_1\\Lock.db\" SET Gep = 'regi', Valtozat = Valtozat + 1 WHERE Munka = 'Kiszabat'");
    g = ReadKiszabatGazda(*db, 1);
    EXPECT_FALSE(g->nap);
    try {
        Kiszabat(*db, elsewhere).Resume(g->valtozat);
        ADD_FAILURE() << "resumed";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), KiszabatNincsNap(g));
        EXPECT_TRUE(e.message().contains("Utoljára átvette: a(z) regi munkaállomáson")) << e.message().toStdString();
    }
    EXPECT_EQ(ReadKiszabatGazda(*db, 1)->valtozat, g->valtozat);

    compute(*db, mine.etkKodok, "anna");
    ASSERT_TRUE(ReadKiszabatGazda(*db, 1)->nap);
    Kiszabat(*db, elsewhere).DropStarted();
    EXPECT_FALSE(ReadKiszabatGazda(*db, 1)->nap);
}

}  // namespace
