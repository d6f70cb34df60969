#pragma once
// The moving-average walk over one material's ledger rows, in memory.
// The ledger engine reads the rows from the start key on, lets this compute
// every row's figures, and writes back only the rows that changed.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace gabrolix::stock {

// A row not yet walked carries this in the fields the walk computes.
inline constexpr double kPlaceholder = -101010.0;

// The position of a row in the walk order (OrderCal within one material).
struct LedgerKey {
    QDate datum;
    QString bk;       // "BE" before "KI"
    QString mozgnem;  // "00" first
    qint64 raktAzon = 0;
    friend bool operator<(const LedgerKey& a, const LedgerKey& b)
    {
        if (a.datum != b.datum)
            return a.datum < b.datum;
        if (int c = QString::compare(a.bk, b.bk); c != 0)
            return c < 0;
        if (int c = QString::compare(a.mozgnem, b.mozgnem); c != 0)
            return c < 0;
        return a.raktAzon < b.raktAzon;
    }
};

struct WalkRow {
    LedgerKey key;
    double tetelMenny = 0;
    double tetelErtek = 0;
    double afaErtek = 0;
    double brutto = 0;
    double beAr = 0;
    double kiAr = 0;
    double keszletMenny = 0;
    double keszletErtek = 0;
    bool stat = false;
    QString afaKod;
    bool changed = false;  // set by the walk: some figure differs from what was read
    bool valuesChanged = false;  // of those, the item's value, VAT or gross (an issue revalued)

    bool isReceipt() const { return key.bk == QLatin1String("BE"); }
    bool isOpening() const { return isReceipt() && key.mozgnem == QLatin1String("00"); }
};

struct WalkOutcome {
    bool refused = false;  // some running quantity would fall below 0
    double p = 0;          // the average price left by the walk
    double q = 0;          // running quantity after the last row
    double v = 0;          // running value after the last row
    QStringList unknownAfaKod;  // issue rows whose VAT code has no rate (valued with 0)
};

// VAT rate in percent of a code; nullopt when the code is not in Afa.DB.
using RateLookup = std::function<std::optional<double>(const QString& afaKod)>;

// Walks `rows` (in walk order) from the running figures q0, v0 of the row before
// them. Rows get their new figures and `changed`; on refusal the rows are
// partly updated and must not be written. Quantities round to `kerekites`
// decimals, half to even; money is not rounded.
WalkOutcome Walk(std::vector<WalkRow>& rows, double q0, double v0, int kerekites, bool kiadAr,
                 const RateLookup& rate);

}  // namespace gabrolix::stock
