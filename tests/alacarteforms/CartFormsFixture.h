#pragma once
// Test bed of the à la carte screens: the ration screens' store room (four materials
// of rounding digits 0..3 in stock, two dishes per 100 portions), three dish groups,
// and helpers that price items and put lines on the à la carte menu.

#include "RationFormsFixture.h"

#include "db/Database.h"

#include <QDate>
#include <QString>

class CartFormTest : public RationFormTest {
protected:
    void SetUp() override
    {
        RationFormTest::SetUp();
        seed();
        group("01", "Levesek");
        group("02", QString::fromUtf8("Főételek"));
        group("03", "Desszertek");
    }

    void group(const QString& kod, const QString& nev)
    {
        exec("INSERT INTO \"Raktar_1\\CartCsop.db\" (Csoport, Megnev) VALUES (:k, :n)", {{":k", kod}, {":n", nev}});
    }
    void price(const QString& fok, const QString& etel, double haszonkulcs, double fixar, const QString& afa = "01")
    {
        exec("INSERT INTO \"Raktar_1\\CartBear.DB\" (FokSzam, Etelkod, Haszonkulcs, Fixar, Datum, AfaCsoport) "
             "VALUES (:f, :e, :h, :x, :d, :a)",
             {{":f", fok}, {":e", etel}, {":h", haszonkulcs}, {":x", fixar}, {":d", QDate(2024, 1, 2)}, {":a", afa}});
    }
    qint64 cartLine(const QDate& d, const QString& csop, const QString& fok, const QString& etel, double menny, int fo,
                    double netto = -1)
    {
        exec("INSERT INTO \"Raktar_1\\CartEtlap.DB\" (Datum, Csoport, FokSzam, Etelkod, Mennyiseg, Letszam, NettoAnyag) "
             "VALUES (:d, :c, :f, :e, :m, :l, :n)",
             {{":d", d}, {":c", csop}, {":f", fok}, {":e", etel}, {":m", menny}, {":l", fo}, {":n", netto}});
        return database().lastInsertRowId();
    }
    double netto(qint64 id)
    {
        return scalar("SELECT NettoAnyag FROM \"Raktar_1\\CartEtlap.DB\" WHERE EtlapAzon = :a", {{":a", id}}).toDouble();
    }
    // The texts of a printed page, in layout order.
    QStringList pageTexts(int page = 0) const { return printed.texts(page); }
};
