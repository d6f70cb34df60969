#pragma once
// The ration computation of one day: book stock, the menu work table, the
// detail lines (TmpKiszabat.db), the rounded totals (TmpKiszabat_2.db), the
// spreading of each total back onto its lines, the norm frame and the four
// views. No widgets: the ration form reads its controls, calls these, shows
// the notices and binds the grid to the dataset of the view.
//
// Every table lives in the store room of the context (Raktar_<n>, or the
// database's default store room for 0). Each operation that writes runs in one
// transaction. Database errors are not caught here; they surface as db::DbError.

#include "base/Money.h"
#include "ration/KiszabatGazda.h"
#include "ration/Rounding.h"
#include "stock/Leltar.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace gabrolix::db {
class Database;
class DataSet;
}  // namespace gabrolix::db

namespace gabrolix::ration {

// The ration context the ration form sets.
struct KiszabatContext {
    QDate kiszabatDatum;   // KiszabatDatum: the ration date, or the first day of a range
    QDate vegDatum;        // the last day of a range (the usage planning); invalid: the ration date alone
    QStringList etkKodok;  // EtkKodok: the chosen meal codes; none chosen: no row belongs
    int aktivRaktar = 0;   // AktivRaktar; 0: the database's default store room
    int munkaEv = 0;       // MunkaEv: the book stock sums from 1 January of it
    QString loginUser;     // LoginUser
};

// The work tables a computation fills, as the program names them ("Raktar_1\TmpKiszabat.db").
struct KiszabatTables {
    QString etlap;   // the menu view, in the layout of TmpEtlap.db
    QString lines;   // the detail lines, in the layout of TmpKiszabat.db
    QString totals;  // the totals per material, in the layout of TmpKiszabat_2.db
    // The ration's own, in the store room: a started ration lives in them.
    static KiszabatTables Ration(int storeRoom);
};

// Where the lines take their price and the totals their stock.
enum class KeszletForras {
    Leltar,  // the book stock at the ration date (Leltar.db, as LoadLeltar left it)
    Anyag,   // the registered price and the current stock of Anyag.DB; a material it lacks drops out
};

// A message for the shared message box (caption, kind 1 warning / 2 error / 3
// information, text with "\r" line breaks).
struct Notice {
    QString caption;
    int kind = 1;
    QString text;
};

// The norm frame of the lines (CalcNorma).
struct Norma {
    Money normaKeret;    // N: every meal's Norma_etk counted once
    Money valosErtek;    // V: the sum of the lines' Anyagar
    Money megtakaritas;  // N - V
    // "Norma keret: N  Valós érték: V  Megtakarítás: N-V", each as money with the currency.
    QString text() const;
};

// What RedistributeKiszabat did.
struct RedistributeResult {
    int linesChanged = 0;
    // One warning per total without lines ("Figyelem! Anyag nem található a táblában: ...").
    std::vector<Notice> notices;
};

// What ShowNezet4 leaves for the form.
struct Nezet4Result {
    int totals = 0;                 // rows of TmpKiszabat_2.db
    RedistributeResult redistribute;
    Norma norma;                    // for lblNorma
    bool shortage = false;          // Shortage: some total above its book stock
};

// What ShowNezet3 leaves for the form.
struct Nezet3Result {
    int rows = 0;  // rows of TmpKiszabat4.db (0: the table is there and empty)
};

// One row of view 1 / view 2 (the same rows the view's dataset shows).
struct Nezet1Row {
    QDate datum;  // withDate only
    QString etkKod, etkTip, megnevezes;
    double mennyiseg = 0;
    qint64 letszam = 0;
    double osszes = 0;
    QString mertekegyseg;
};
struct Nezet2Row {
    QString megnevezes;
    qint64 letsz = 0;
    double osszes = 0;
    QString mertekegyseg;
};

// Texts of the ration form.
// lblHiany when Shortage is set.
QString HianyText();  // "Nincs elég készlet a kiadáshoz!"
// The shortage warning of view 4, shown once per form life (the form keeps ShortageWarned).
Notice ShortageWarning();
// The design caption of lblNorma.
QString NormaDesignText();  // "Norma (4. nézet számítja)"
// lblEtkezesek: "Étkezések: " and every code followed by ", ".
QString EtkezesekText(const QStringList& etkKodok);
// The caption of view 1..4 without ModeText.
QString NezetCaption(int view);
// The grid titles of view 1..4, by position; the fields after them keep their names.
QStringList NezetTitles(int view);

class Kiszabat {
public:
    // The ration: its own work tables, priced from the book stock.
    Kiszabat(db::Database& db, KiszabatContext context);
    // Another computation over the same machinery (the usage planning): its own
    // tables and price source.
    Kiszabat(db::Database& db, KiszabatContext context, KiszabatTables tables, KeszletForras forras);

    const KiszabatContext& context() const { return m_ctx; }
    // A new ration context: the lines are computed again on their next use.
    void setContext(const KiszabatContext& context);

    // LinesReady: TmpKiszabat.db holds the lines of this context. The resume of a
    // started ration sets it, so that its stored (maybe edited) lines are kept.
    bool linesReady() const { return m_linesReady; }
    void setLinesReady(bool ready) { m_linesReady = ready; }

    // "Raktar_<n>\<file>" (or the bare file for the default store room): how the
    // form opens a table of the context's store room.
    QString tableName(const QString& file) const;

    // Book stock at KiszabatDatum into Leltar.db (CalcLeltar); the only source of
    // prices and stock of the computation.
    stock::LeltarResult LoadLeltar();

    const KiszabatTables& tables() const { return m_tables; }

    // Refills TmpEtlap.db with the menu of KiszabatDatum (to vegDatum) and the chosen meals:
    // dish rows through ReceptFej.DB, material rows through Anyag.DB and
    // Mertegys.DB, each joined with its meal in Etkezesek.DB. The rows written.
    int BuildTmpEtlap();

    // Refills TmpKiszabat.db from TmpEtlap.db, the not issued headcounts and the
    // recipes (per 100 portions), priced from Leltar.db (or Anyag.DB); sets LinesReady.
    // The lines written.
    int CalcKiszabat();
    // Refills TmpKiszabat_2.db with one total per material of the lines, rounded by
    // the material's digits in `mode`, with the stock of the price source. The totals written.
    int CalcTotals(KerekitesMode mode);

    // View 1 / view 2: the menu work table with the not issued headcounts; view 1
    // of a range starts with the date and is ordered by it.
    // The dataset is open, for the grid; the rows are the same for reading.
    std::unique_ptr<db::DataSet> Nezet1DataSet(bool withDate = false);
    std::unique_ptr<db::DataSet> Nezet2DataSet();
    std::vector<Nezet1Row> ShowNezet1(bool withDate = false);
    std::vector<Nezet2Row> ShowNezet2();

    // View 3: runs CalcKiszabat when LinesReady is false, then re-creates
    // TmpKiszabat4.db with its 13 columns and fills it with the lines (quantities
    // rounded by the material's digits, band marker "0000"/"0001" in Print).
    Nezet3Result ShowNezet3();
    // TmpKiszabat4.db, open, from its first row.
    std::unique_ptr<db::DataSet> Nezet3DataSet();

    // View 4: runs CalcKiszabat when LinesReady is false, refills TmpKiszabat_2.db
    // with the rounded totals per material and the book stock, runs
    // RedistributeKiszabat and CalcNorma and tells the shortage.
    Nezet4Result ShowNezet4();
    // TmpKiszabat_2.db, open in name order (OrderMegnevezes), from its first row.
    std::unique_ptr<db::DataSet> Nezet4DataSet();

    // Pushes each total of TmpKiszabat_2.db back onto its lines in TmpKiszabat.db,
    // so that the lines of a material sum to its total; changed lines are valued again.
    RedistributeResult RedistributeKiszabat();

    // The norm frame of the current lines.
    Norma CalcNorma();

    // Resume of a started ration: the stock column of the totals from Leltar.db
    // (0 for a material it lacks). The totals refreshed.
    int RefreshKeszlet();
    // Some total of TmpKiszabat_2.db has KeszletMennyiseg below Mennyiseg.
    bool CheckShortage();
    // TmpKiszabat_2.db holds totals: a started, not issued ration.
    bool HasStartedKiszabat();

    // The ration's own work tables are shared by the store room's workstations. A
    // screen takes them (KiszabatGazda.h); every write of the computation then checks,
    // inside its transaction, that no other screen took them since, and is refused
    // naming who did (TablesTaken). Nothing is taken or checked on tables of its own.
    // A resume of the started ration the record showed under `valtozat`: takes the tables
    // as they are; the context's date and meals become the ration's own, kept with the
    // record, and are returned. Refused when another screen took the tables since the
    // record was read, or when it keeps no day (ResumeKiszabat).
    KiszabatNap Resume(qint64 valtozat);
    // A new ration: takes the tables for the context's date and meals and refills
    // TmpEtlap.db, in one transaction.
    int StartNew();
    // A started ration dropped: takes the tables and empties the totals.
    void DropStarted();
    // The taking this screen holds; none before it took the tables. While it holds
    // them, the screen is marked open for the other workstations' resume question.
    std::optional<qint64> held() const { return m_held; }
    // Why the other workstations cannot see that this screen holds the tables (the
    // mark refused, naming why); empty while they can.
    QString heldUnseen() const;
    // Throws TablesTaken naming who took the tables since this screen did.
    void CheckHeld();

private:
    class Taking;
    // This screen holds the tables under `valtozat`, marked so.
    void held(qint64 valtozat);
    // The tables taken for the ration of `nap` (none: no started ration).
    void TakeWorkTables(const std::optional<KiszabatNap>& nap);
    QString t(const char* file) const;  // quoted table path for SQL text
    QString etkKodList(std::vector<std::pair<QString, QVariant>>& params) const;
    // The work tables quoted for SQL text.
    QString qEtlap() const;
    QString qLines() const;
    QString qTotals() const;

    db::Database& m_db;
    KiszabatContext m_ctx;
    KiszabatTables m_tables;
    bool m_ownTables = false;  // the tables were given, not the store room's ration tables
    KeszletForras m_forras = KeszletForras::Leltar;
    std::vector<int> m_writeFiles;  // what a transaction on the work tables locks
    bool m_linesReady = false;
    std::optional<qint64> m_held;
    std::unique_ptr<KiszabatJel> m_jel;  // made at the first taking
};

// A meal with a headcount of a date that no ration issue has consumed yet.
struct NyitottEtkezes {
    QString etkTip, megnevezes;
};
// The meals of `datum` (to `vegDatum`, when valid) with an open headcount, one per
// meal (the parameters dialogs offer these): a day's by name, then code, as the ration
// dialog lists them; a range's by code, the order of the day. A headcount of 0 still
// counts; a reversed range finds none.
std::vector<NyitottEtkezes> NyitottEtkezesek(db::Database& db, int storeRoom, const QDate& datum,
                                             const QDate& vegDatum = {});
// Why the usage planning finds no meal from `datum` to `vegDatum`: a reversed range, a
// range whose every headcount is issued, or one with no headcount at all.
QString NincsTervezhetoEtkezes(db::Database& db, int storeRoom, const QDate& datum, const QDate& vegDatum);

// The spreading of RedistributeKiszabat on any pair of line and total tables of the
// same layout (the à la carte issue has its own): `linesTable` with FokSzam,
// NyilvSzam, Mennyiseg, NyilvAr, Anyagar; `totalsTable` with FokSzam, NyilvSzam,
// Mennyiseg. Table references as the program names them ("Raktar_1\TmpKiszabat.db").
// One pass over each table, in one transaction.
RedistributeResult RedistributeLines(db::Database& db, const QString& linesTable, const QString& totalsTable);

}  // namespace gabrolix::ration
