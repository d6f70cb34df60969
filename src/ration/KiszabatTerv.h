#pragma once
// The usage planning: what the menu of a date range will take from stock. It
// computes like the ration, but over the range; it prices with the registered
// price and compares with the current stock of Anyag.DB, rounds the totals up and
// spreads nothing back; it posts nothing.
//
// Its work tables are its own and private to the connection (TmpTervEtlap.db,
// TmpTervKiszabat.db, TmpTervKiszabat_2.db): a started ration, its work tables and
// the INI section Kiszabat stay as they are, two workstations planning at once do
// not see each other's plan, and planning locks no database file.

#include "ration/Kiszabat.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace gabrolix::ration {

struct TervContext {
    QDate kezdDatum, vegDatum;  // KezdDatum, VegDatum: the range, both days included
    QStringList etkKodok;       // EtkKodok: the chosen meal codes
    int aktivRaktar = 0;        // 0: the database's default store room
};

// What view 3 leaves for the form.
struct Terv3Result {
    int totals = 0;         // rows of the totals table
    Norma norma;            // for lblNorma: every day's meal norm counted once
    bool shortage = false;  // Shortage: some total above the current stock
};

class KiszabatTerv {
public:
    KiszabatTerv(db::Database& db, const TervContext& context);

    // The planning's work tables.
    static KiszabatTables Tables();

    const TervContext& context() const { return m_ctx; }

    // Refills the planning's menu view with every menu row of the range and the chosen meals.
    int BuildTmpEtlap();

    // View 1: the menu with the not issued headcounts, by date and meal, the date first.
    std::unique_ptr<db::DataSet> Nezet1DataSet();
    std::vector<Nezet1Row> ShowNezet1();
    // View 2: the dishes and materials summed over the range.
    std::unique_ptr<db::DataSet> Nezet2DataSet();
    std::vector<Nezet2Row> ShowNezet2();
    // View 3, computed anew on every call: the lines, the totals rounded up by the
    // material's digits, the norm line and the shortage.
    Terv3Result ShowNezet3();
    // The totals, open in name order (OrderMegnevezes), from the first row.
    std::unique_ptr<db::DataSet> Nezet3DataSet();

    // lblDatumTart: "Dátumtartomány: " + first day + "-" + last day.
    QString DatumTartText() const;

private:
    TervContext m_ctx;
    Kiszabat m_kiszabat;
};

// The window caption of view 1..3.
QString TervCaption(int view);
// The grid titles of view 1..3, by position.
QStringList TervTitles(int view);
// The design caption of lblNorma.
QString TervNormaDesignText();  // "Norma (3. nézet számítja)"

}  // namespace gabrolix::ration
