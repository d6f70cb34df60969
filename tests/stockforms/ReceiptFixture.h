#pragma once
// The receipt form on the document forms' test bed: a form in new mode, an item
// typed into it, and a long ledger under it.

#include "DocumentFixture.h"

#include "stock/forms/RaktarBevitel.h"

#include <QApplication>
#include <memory>

class ReceiptTest : public DocumentTest {
protected:
    // A form in new mode, shown (not modal) so that focus moves can be seen.
    std::unique_ptr<gabrolix::stockforms::TfrmRaktarBevitel> newForm()
    {
        auto f = std::make_unique<gabrolix::stockforms::TfrmRaktarBevitel>(ctx());
        f->PrepareNew();
        f->show();
        QApplication::setActiveWindow(f.get());
        return f;
    }
    // One item typed into the form: material by number, quantity, net unit price.
    void item(gabrolix::stockforms::TfrmRaktarBevitel& f, const QString& fok, const QString& kod, const QString& menny,
              const QString& ar)
    {
        choose(f.dbcFokszam, fok);
        type(f.edtAnyagKod, kod);
        enter(f.edtAnyagKod);
        type(f.edtMennyiseg, menny);
        type(f.edtNeEar, ar);
    }
    // n receipt rows of 1 000 materials over ten ledger numbers, three to a document.
    void fillLedger(int n)
    {
        exec(
            "WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < :n) "
            "INSERT INTO \"Raktar_1\\Raktar.DB\" (BizSzam, Datum, BK, Mozgnem, FokSzla, NyilvSzam, PartAzon, TetelMenny, "
            "TetelErtek, AfaErtek, Brutto, BeAr, KiAr, KeszletMenny, KeszletErtek, Stat, Sorszam) "
            "SELECT printf('%08d', x / 3), date('2000-01-01', '+' || (x / 300) || ' days'), 'BE', '01', '3' || (x % 10) "
            "|| '0', printf('%04d', x % 1000), '00002', 1, 10, 2.7, 12.7, 10, 10, x, x * 10, 0, '2000/00001' FROM i",
            {{":n", n}});
    }
};
