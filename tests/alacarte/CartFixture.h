#pragma once
// A store room with the ledger fixture's materials in stock (K0..K3: rounding
// digits 0..3), three dish groups, two dishes written for 100 portions and the
// means to price items, put lines on the à la carte menu and issue them.

#include "StockFixture.h"

#include "alacarte/CartEtlap.h"
#include "alacarte/CartKiszabat.h"
#include "ration/AutoKivetel.h"

#include <QStringList>

namespace cartest {

using namespace stocktest;
using namespace gabrolix::alacarte;

inline const QDate kNap(2024, 6, 5);

class CartTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        db->exec("INSERT INTO \"Mertegys.DB\" (MertKod, Megnevezes) VALUES ('kg', 'kilogramm'), ('l', 'liter')");
        db->exec("UPDATE \"Anyag.DB\" SET Mertekegyseg = 'kg'");
        for (const Mat& m : kRound)
            post(Receipt("00000001", QDate(2024, 6, 1), m, 1000, 2));
        group("01", "Levesek");
        group("02", QString::fromUtf8("Főételek"));
        group("03", "Desszertek");
        dish("0001", QString::fromUtf8("Gulyás"), {{kRound[0], 1200}});
        dish("0002", "Palacsinta", {{kRound[1], 30}, {kRound[2], 2.5}});
    }

    void group(const QString& kod, const QString& nev)
    {
        db->exec("INSERT INTO \"CartCsop.db\" (Csoport, Megnev) VALUES (:k, :n)", {{":k", kod}, {":n", nev}});
    }
    void dish(const QString& kod, const QString& nev, std::vector<std::pair<Mat, double>> lines, double netto = 0,
              double afa = 0)
    {
        db->exec("INSERT INTO \"ReceptFej.DB\" (EtelKod, Megnevezes, Netto, Afa) VALUES (:k, :n, :ne, :a)",
                 {{":k", kod}, {":n", nev}, {":ne", netto}, {":a", afa}});
        for (const auto& [m, q] : lines)
            db->exec("INSERT INTO \"Recept.DB\" (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES (:k, :f, :n, :q)",
                     {{":k", kod}, {":f", m.fok}, {":n", m.nyilv}, {":q", q}});
    }
    // A menu line as the dialog writes it; its identifier.
    qint64 line(const QDate& d, const QString& csop, const QString& fok, const QString& etel, double menny, qint64 fo)
    {
        qint64 id = 0;
        EXPECT_EQ(SaveCartEtlapSor(*db, 1, 0, {d, csop, fok, etel, menny, fo}, &id), CartEtlapRefusal::None);
        return id;
    }
    qint64 dishLine(const QString& csop, const QString& etel, double menny, qint64 fo, const QDate& d = kNap)
    {
        return line(d, csop, "1000", etel, menny, fo);
    }
    qint64 matLine(const QString& csop, const Mat& m, double menny, qint64 fo, const QDate& d = kNap)
    {
        return line(d, csop, m.fok, m.nyilv, menny, fo);
    }
    double netto(qint64 etlapAzon)
    {
        return db->scalar("SELECT NettoAnyag FROM \"CartEtlap.DB\" WHERE EtlapAzon = :a", {{":a", etlapAzon}}).toDouble();
    }

    // A computation of the day for these groups, as the issue form runs it.
    CartKiszabat& compute(const QStringList& csoportok, const QDate& d = kNap)
    {
        CartKiszabatContext c;
        c.kiszabatDatum = d;
        c.csoportok = csoportok;
        c.aktivRaktar = 1;
        c.munkaEv = 2024;
        issue = std::make_unique<CartKiszabat>(*db, c);
        issue->LoadLeltar();
        issue->BuildTmpCartEtlap();
        calc = issue->CalcKiszabat();
        return *issue;
    }
    // The totals by material number: quantity and stock.
    std::map<QString, std::pair<double, double>> totals()
    {
        std::map<QString, std::pair<double, double>> out;
        db::Statement st(*db, "SELECT NyilvSzam, Mennyiseg, KeszletMennyiseg FROM \"TmpCartKiszabat_2.db\"");
        while (st.step())
            out[st.value(0).toString()] = {st.real(1), st.real(2)};
        return out;
    }
    // The detail lines' quantities of a material, in table order.
    std::vector<double> lines(const Mat& m)
    {
        std::vector<double> out;
        db::Statement st(*db, "SELECT Mennyiseg FROM \"TmpCartKiszabat.db\" WHERE NyilvSzam = :n ORDER BY rowid");
        st.bind(":n", m.nyilv);
        while (st.step())
            out.push_back(st.real(0));
        return out;
    }
    int count(const char* table, const QString& where = "1 = 1")
    {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(table, where)).toInt();
    }

    // Issues the computed day through the automatic document; `onLine` runs after each posted line.
    gabrolix::ration::KiadasResult kiad(const QStringList& csoportok, const QDate& d = kNap,
                                        std::function<void()> onLine = {})
    {
        gabrolix::ration::TfrmRaktarAutoKivetel doc(*db, ctx);
        doc.showMessage = [this](const stock::Message& m) { shown << m.text; };
        CartKiadasInput in;
        in.storeRoom = 1;
        in.kiszabatDatum = d;
        in.csoportok = csoportok;
        in.today = QDate(2024, 6, 10);
        return KiadCartKiszabat(*db, doc, in, onLine);
    }

    std::unique_ptr<CartKiszabat> issue;
    CartCalcResult calc;
    QStringList shown;
};

}  // namespace cartest
