/*
 * Sets up the ration fixture on top of the stock fixture and hands tests small readers of the
 * ration's work tables. SetUp posts the opening receipts, fills the meal, recipe, menu and
 * headcount tables, then builds `ration` from `kctx`. `compute` runs the steps a new ration needs
 * in a fixed order. `lines`, `totals` and `lineSum` read back `TmpKiszabat.db` and
 * `TmpKiszabat_2.db`, so tests can check what the ration wrote.
 */
#pragma once
// A store room with stock of the four rounding materials (K0..K3: rounding
// digits 0..3), three meals with norms and headcounts, two dishes written for
// 100 portions and a day's menu; built on the ledger fixture, so the stock comes
// from real postings.

#include "StockFixture.h"
#include "ration/AutoKivetel.h"
#include "ration/Kiszabat.h"

namespace rationtest {

using namespace stocktest;
using namespace gabrolix::ration;

inline const QDate kNap = QDate(2024, 3, 5);  // the ration date

// Prices and stock at the ration date.
struct Stock {
    const Mat& mat;
    double menny, ar;
};
// Each entry gives quantity and unit price. For example, K3 is 1 unit at 20, which is 20 in value.
inline const Stock kStock[4] = {{kRound[0], 100, 2}, {kRound[1], 60, 3}, {kRound[2], 2.01, 1}, {kRound[3], 1, 20}};

class RationTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        db->exec("INSERT INTO \"Mertegys.DB\" (MertKod, Megnevezes) VALUES ('kg', 'kilogramm'), ('l', 'liter')");
        // Every material is set to kg first, then only 201-0001 (K1) is switched to litres.
        // Reversing the two updates would leave K1 in kg.
        db->exec("UPDATE \"Anyag.DB\" SET Mertekegyseg = 'kg'");
        db->exec("UPDATE \"Anyag.DB\" SET Mertekegyseg = 'l' WHERE NyilvSzam = '0001' AND FokonyviSzam = '201'");
        // All four receipts share one document number and are dated before kNap. So the price at
        // the ration date is the receipt price.
        for (const Stock& s : kStock)
            post(Receipt("00000001", QDate(2024, 3, 1), s.mat, s.menny, s.ar));

        meal("01", "Reggeli", 100);
        meal("02", QString::fromUtf8("Ebéd"), 300);
        meal("03", "Vacsora", 200);
        meal("04", "Uzsonna", 50);
        // Recipe quantities are per 100 portions. At meal 01 (30 heads, menu quantity 1),
        // Palacsinta's K0 gives 10 * 30 / 100 = 3.
        dish("0001", "Leves", {{kRound[0], 5}, {kRound[1], 20}});
        dish("0002", "Palacsinta", {{kRound[0], 10}, {kRound[1], 30}, {kRound[2], 2.5}, {kRound[3], 0.1}});
        menu(kNap, "01", "1000", "0002", 1);
        menu(kNap, "02", "1000", "0001", 1);
        // The menu quantity scales the dish. For Palacsinta at meal 02 with 101 heads, K0 is 10 *
        // 101 * 0.5 / 100 = 5.05.
        menu(kNap, "02", "1000", "0002", 0.5);
        menu(kNap, "03", kRound[1].fok, kRound[1].nyilv, 0.25);
        menu(kNap, "04", "1000", "0001", 1);  // its headcount is issued already
        letszam(kNap, "01", 30);
        letszam(kNap, "02", 101);
        letszam(kNap, "03", 12);
        letszam(kNap, "04", 50, true);

        kctx.kiszabatDatum = kNap;
        kctx.etkKodok = QStringList{"01", "02", "03", "04"};
        kctx.aktivRaktar = 1;
        kctx.munkaEv = 2024;
        kctx.loginUser = "kata";
        // `ration` starts with this context. Tests that change `kctx` must pass it again through
        // `setContext` for it to apply.
        ration = std::make_unique<Kiszabat>(*db, kctx);
    }

    void meal(const QString& kod, const QString& nev, double norma)
    {
        db->exec("INSERT INTO \"Etkezesek.DB\" (EtkTip, Megnevezes, Norma) VALUES (:k, :n, :no)",
                 {{":k", kod}, {":n", nev}, {":no", norma}});
    }
    void dish(const QString& kod, const QString& nev, std::vector<std::pair<Mat, double>> lines)
    {
        db->exec("INSERT INTO \"ReceptFej.DB\" (EtelKod, Megnevezes) VALUES (:k, :n)", {{":k", kod}, {":n", nev}});
        for (const auto& [m, q] : lines)
            db->exec("INSERT INTO \"Recept.DB\" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES (:k, :f, :n, :q)",
                     {{":k", kod}, {":f", m.fok}, {":n", m.nyilv}, {":q", q}});
    }
    void menu(QDate d, const QString& etk, const QString& fok, const QString& kod, double q)
    {
        db->exec("INSERT INTO \"Etlap.DB\" (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES (:d, :e, :f, :k, :q)",
                 {{":d", d}, {":e", etk}, {":f", fok}, {":k", kod}, {":q", q}});
    }
    void letszam(QDate d, const QString& etk, int n, bool kiadva = false)
    {
        db->exec("INSERT INTO \"Letszam.DB\" (Datum, Etkezesek, Letszam, Kiadva) VALUES (:d, :e, :n, :k)",
                 {{":d", d}, {":e", etk}, {":n", n}, {":k", kiadva}});
    }

    // A new ration from scratch, as the ration form runs it.
    void compute()
    {
        // The context is set first so that the book stock and the menu table are built for the
        // current date and meals. The ration lines themselves are computed later, by
        // `CalcKiszabat` or on first use by a view.
        ration->setContext(kctx);
        ration->LoadLeltar();
        ration->BuildTmpEtlap();
    }

    struct Line {
        QString fok, nyilv, megnevezes, etkKod;
        double mennyiseg, nyilvAr, anyagar;
        qint64 letszam;
        double normaFo, normaEtk;
    };
    std::vector<Line> lines()
    {
        std::vector<Line> out;
        // Rows are ordered by `Azon` so that tests can address a line by its position.
        db::Statement st(*db, "SELECT FokSzam, NyilvSzam, Megnevezes, EtkKod, Mennyiseg, NyilvAr, Anyagar, Letszam, "
                              "Norma_fo, Norma_etk FROM \"TmpKiszabat.db\" ORDER BY Azon");
        while (st.step())
            out.push_back({st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                           st.value(3).toString(), st.real(4), st.real(5), st.real(6), st.int64(7), st.real(8),
                           st.real(9)});
        return out;
    }
    // The totals by material number.
    std::map<QString, std::pair<double, double>> totals()
    {
        std::map<QString, std::pair<double, double>> out;
        // Each row maps a material number to its total quantity and its stock quantity. A second
        // row with the same `NyilvSzam` replaces the first in the map.
        db::Statement st(*db, "SELECT NyilvSzam, Mennyiseg, KeszletMennyiseg FROM \"TmpKiszabat_2.db\"");
        while (st.step())
            out[st.value(0).toString()] = {st.real(1), st.real(2)};
        return out;
    }
    double lineSum(const QString& nyilv)
    {
        // When no line has the number, SUM gives NULL, which converts to 0.
        return db->scalar("SELECT SUM(Mennyiseg) FROM \"TmpKiszabat.db\" WHERE NyilvSzam = :n", {{":n", nyilv}})
            .toDouble();
    }

    KiszabatContext kctx;
    std::unique_ptr<Kiszabat> ration;
};

}  // namespace rationtest
