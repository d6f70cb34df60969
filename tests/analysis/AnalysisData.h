#pragma once
// Rows the analyses read, written straight into a store room's tables: meals with
// their norms, headcounts, issued ration lines, ledger rows of ration issues, and
// materials. The window tests put the same rows into their own test bed.

#include "db/Database.h"

#include <QDate>
#include <QString>

namespace analysistest {

using gabrolix::db::Database;

struct Data {
    Database& db;
    int room = 1;

    QString t(const char* file) const { return QStringLiteral("\"Raktar_%1\\%2\"").arg(room).arg(QLatin1String(file)); }

    void meal(const QString& kod, const QString& nev, double norma) const
    {
        db.exec(QStringLiteral("INSERT INTO %1 (EtkTip, Megnevezes, Norma) VALUES (:k, :n, :no)").arg(t("Etkezesek.DB")),
                {{":k", kod}, {":n", nev}, {":no", norma}});
    }
    // An issued headcount carries the movement type of its issue.
    void letszam(const QDate& d, const QString& etk, int n, bool kiadva = true, const QString& mozgnem = "07") const
    {
        db.exec(QStringLiteral("INSERT INTO %1 (Datum, Etkezesek, Letszam, Kiadva, Mozgnem) VALUES (:d, :e, :n, :k, :m)")
                    .arg(t("Letszam.DB")),
                {{":d", d}, {":e", etk}, {":n", n}, {":k", kiadva}, {":m", kiadva ? QVariant(mozgnem) : QVariant()}});
    }
    void material(const QString& fok, const QString& nyilv, const QString& nev, const QString& me = "kg") const
    {
        db.exec(QStringLiteral("INSERT INTO %1 (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg) VALUES (:f, :n, :m, :u)")
                    .arg(t("Anyag.DB")),
                {{":f", fok}, {":n", nyilv}, {":m", nev}, {":u", me}});
    }
    // An issued ration line: quantity, value and the meal's norm of that day.
    void kiszabat(const QDate& d, const QString& etk, const QString& etkNev, const QString& fok, const QString& nyilv,
                  double menny, double anyagar, double normaEtk) const
    {
        db.exec(QStringLiteral("INSERT INTO %1 (FokSzam, NyilvSzam, Mennyiseg, Datum, EtkKod, EtkTip, Norma_etk, Anyagar) "
                               "VALUES (:f, :n, :q, :d, :e, :et, :no, :a)")
                    .arg(t("Kiszabat.db")),
                {{":f", fok}, {":n", nyilv}, {":q", menny}, {":d", d}, {":e", etk}, {":et", etkNev}, {":no", normaEtk},
                 {":a", anyagar}});
    }
    // A ledger row; `stat` marks the rows a ration issue wrote.
    void raktar(const QDate& d, const QString& mozgnem, double ertek, bool stat = true, const QString& bk = "KI") const
    {
        db.exec(QStringLiteral("INSERT INTO %1 (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, TetelMenny, TetelErtek, "
                               "Stat) VALUES ('00000001', :d, :bk, :m, '101', '0001', 1, :e, :s)")
                    .arg(t("Raktar.DB")),
                {{":d", d}, {":bk", bk}, {":m", mozgnem}, {":e", ertek}, {":s", stat}});
    }
};

}  // namespace analysistest
