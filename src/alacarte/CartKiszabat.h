#pragma once
// The à la carte ration issue of one day and a set of dish groups, on the ration's
// machinery (book stock, totals, spreading, shortage, the automatic issue
// document): the not issued menu lines of the day and groups (TmpCartEtlap.db),
// the detail lines per menu line and material (TmpCartKiszabat.db), the totals
// rounded up by the material's digits (TmpCartKiszabat_2.db), the four views, the
// equal split of a total added by hand, and the issue with movement type "08".
//
// A started issue lives in the store room's work tables: its menu lines are the
// record of what was computed, its date and groups are read back from them, so any
// workstation resumes it as it was computed. The issue marks exactly the recorded
// lines, and refuses when the day's open menu of those groups is no longer what was
// computed. No widgets.

#include "ration/Kiszabat.h"
#include "ration/KiszabatKiadas.h"
#include "stock/Leltar.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace gabrolix::ration {
class TfrmRaktarAutoKivetel;
}

namespace gabrolix::alacarte {

struct CartKiszabatContext {
    QDate kiszabatDatum;
    QStringList csoportok;  // the chosen dish groups; none chosen: no line belongs
    int aktivRaktar = 0;
    int munkaEv = 0;
};

// The captions (without a mode) and grid titles of views 1..4.
QString CartNezetCaption(int view);
QStringList CartNezetTitles(int view);
// The view-3 titles of a resumed issue (its last column says "Mértékegység").
QStringList CartNezetTitlesResumed();

// The groups of `datum` with a line not issued yet, one per group, by name, then code.
std::vector<ration::NyitottEtkezes> NyitottCsoportok(db::Database& db, int storeRoom, const QDate& datum);

// What the lines, totals and spreading of CalcKiszabat left.
struct CartCalcResult {
    int lines = 0;
    int totals = 0;
    ration::RedistributeResult redistribute;
    bool shortage = false;
};

class CartKiszabat {
public:
    CartKiszabat(db::Database& db, CartKiszabatContext context);
    ~CartKiszabat();

    const CartKiszabatContext& context() const { return m_ctx; }
    void setContext(const CartKiszabatContext& context);
    // The ration machinery on this tables.
    ration::Kiszabat& engine() { return *m_engine; }

    static ration::KiszabatTables Tables(int storeRoom);
    QString tableName(const QString& file) const;

    // Book stock at the issue date into Leltar.db: the prices and the stock.
    stock::LeltarResult LoadLeltar();
    // Refills TmpCartEtlap.db with the lines of the date in the chosen groups, issued
    // ones included; material lines need their unit. The rows written.
    int BuildTmpCartEtlap();

    // View 1, 2 (the open menu lines), 3 (the totals, in name order), 4 (the detail
    // lines with their materials, each quantity as stored, to six decimals); open,
    // on the first row.
    std::unique_ptr<db::DataSet> Nezet1DataSet();
    std::unique_ptr<db::DataSet> Nezet2DataSet();
    std::unique_ptr<db::DataSet> Nezet3DataSet();
    std::unique_ptr<db::DataSet> Nezet4DataSet();

    // Recomputes the detail lines from the open menu lines (dish lines through their
    // recipes per 100 portions, material lines as listed) priced from the book stock,
    // the totals rounded up, spreads them back and tells the shortage. One transaction.
    CartCalcResult CalcKiszabat();
    ration::RedistributeResult RedistributeKiszabat();
    bool CheckShortage();
    int RefreshKeszlet();
    bool HasStarted();

    // A total added by hand, split into equal shares over the groups, each line taking
    // the persons and norms of its group's first line. The lines written.
    int SplitNewTotal(const ration::UjTetel& total, const std::vector<ration::EtkezesItem>& groups);

private:
    db::Database& m_db;
    CartKiszabatContext m_ctx;
    std::unique_ptr<ration::Kiszabat> m_engine;
};

// The started issue as its work tables tell it: its date and groups (by group name,
// then code). Nothing started: an invalid date.
struct CartPending {
    QDate datum;
    QStringList csoportok;
};
CartPending ReadCartPending(db::Database& db, int storeRoom);

// The work tables no longer hold what was computed for this date and these groups:
// another computation replaced them, a recorded line was changed, deleted or issued
// meanwhile, a line that the computation would take now was added, or the started
// issue was dropped (its totals emptied, its lines left).
bool CartEtlapValtozott(db::Database& db, int storeRoom, const QDate& datum, const QStringList& csoportok);

struct CartKiadasInput {
    int storeRoom = 0;
    QDate kiszabatDatum;
    QStringList csoportok;
    QDate today;  // the recipes' UseDat
};
// The issue: a refusal (result.refused) when the menu changed (tested before the first
// line and again inside the transaction); else the totals posted as one automatic
// issue document with movement type "08", and in its transaction the recorded menu
// lines marked issued, the detail lines archived in CartKiszabat.db field by field,
// the recipes stamped and the work tables emptied.
ration::KiadasResult KiadCartKiszabat(db::Database& db, ration::TfrmRaktarAutoKivetel& doc, const CartKiadasInput& in,
                                      const std::function<void()>& afterLine = {});

}  // namespace gabrolix::alacarte
