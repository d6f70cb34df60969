#pragma once
// Test bed of the document forms: store room 1 with two ledger numbers, four
// materials, units, a second VAT group and a supplier, and the helpers that
// drive the forms as a user does (typing, choosing from a list).

#include "MasterFixture.h"

#include "db/Database.h"
#include "widgets/ReportPreview.h"
#include "stock/StockLedger.h"
#include "widgets/Modal.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <optional>

// Money is shown with no-break spaces between the thousands.
inline QString Spaces(QString s)
{
    return s.replace(QChar(0xA0), u' ');
}

class DocumentTest : public MasterTest {
protected:
    const QDate today = QDate::currentDate();

    void SetUp() override
    {
        MasterTest::SetUp();
        ctx().Db().setDefaultStoreRoom(1);
        ctx().MunkaEv = QString::number(today.year());
        exec(
            "INSERT INTO \"Raktar_1\\Fokszam.DB\" (FokonyviSzam, Megnevezes) VALUES ('101', 'Élelmiszer'), "
            "('102', 'Vegyi áru')");
        exec(
            "INSERT INTO \"Raktar_1\\Mertegys.DB\" (MertKod, Megnevezes) VALUES ('KG', 'kilogramm'), ('L', 'liter'), "
            "('DB', 'darab')");
        exec(
            "INSERT INTO \"Raktar_1\\Afa.DB\" (AfaKod, AfaCsoport, Datum, AfaErtek) VALUES ('02', '02', '2012-01-01', "
            "5)");
        material("101", "0001", "Liszt", "KG", "01", 2);
        material("101", "0002", "Cukor", "KG", "02", 0);
        material("101", "0012", "Tej", "L", "02", 1);
        material("102", "0001", "Szappan", "DB", "01", 0);
        exec(
            "INSERT INTO \"Raktar_1\\Partner.DB\" (PartAzon, Nev, Irszam, Telepules, Utca) VALUES "
            "('00002', 'Alfa Kft.', '6720', 'Szeged', 'Kossuth u. 1.'), "
            "('00003', 'Béta Bt.', '1011', 'Budapest', 'Fő u. 2.')");
        // Only the messages a test asks for.
        setDisplay(false, false);
        ctx().IniFile->WriteBool(QStringLiteral("DialogSettings"),
                                                      QStringLiteral("DisplayTetelWarning"), false);
    }

    void material(const QString& fok, const QString& nyilv, const QString& name, const QString& unit,
                  const QString& afaCsoport, int kerekites, double nyilvAr = 0)
    {
        exec(
            "INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, AfaCsoport, "
            "Kerekites, NyilvAr, KeszletMennyiseg, KeszletErtek, KeszletMin, KeszletMax) "
            "VALUES (:f, :n, :m, :u, :a, :k, :p, 0, 0, 0, 0)",
            {{":f", fok},
             {":n", nyilv},
             {":m", name},
             {":u", unit},
             {":a", afaCsoport},
             {":k", kerekites},
             {":p", nyilvAr}});
    }

    // The engine on the test's store room, with the settings of the INI file.
    gabrolix::stock::StockLedger ledger(bool kiadAr = false)
    {
        gabrolix::stock::Context c;
        c.loginUser = QStringLiteral("admin");
        c.munkaEv = today.year();
        c.kiadAr = kiadAr;
        c.storeRoom = 1;
        return gabrolix::stock::StockLedger(database(), c);
    }
    // A posted item (receipt or issue by the movement type), through the engine.
    qint64 post(const QString& biz, QDate d, const QString& mozgnem, const QString& fok, const QString& nyilv,
                double menny, double ertek, const QString& partner = QStringLiteral("00002"))
    {
        gabrolix::stock::TetelInput in;
        in.bizSzam = biz;
        in.datum = d;
        in.mozgnem = mozgnem;
        in.partAzon = partner;
        in.fokSzla = fok;
        in.nyilvSzam = nyilv;
        in.tetelMenny = menny;
        in.tetelErtek = ertek;
        in.beAr = menny > 0 ? ertek / menny : 0;
        in.brutto = ertek * 1.27;
        in.afaErtek = ertek * 0.27;
        in.afaKod = QStringLiteral("01");
        const gabrolix::stock::PostResult r = ledger().PostRaktarTetel(in);
        EXPECT_TRUE(r.posted) << biz.toStdString();
        return r.raktAzon;
    }
    QVariant field(qint64 raktAzon, const QString& name)
    {
        return scalar(QStringLiteral("SELECT \"%1\" FROM \"Raktar_1\\Raktar.DB\" WHERE RaktAzon = :id").arg(name),
                      {{":id", raktAzon}});
    }
    QVariant anyag(const QString& fok, const QString& nyilv, const QString& name)
    {
        return scalar(
            QStringLiteral("SELECT \"%1\" FROM \"Raktar_1\\Anyag.DB\" WHERE FokonyviSzam = :f AND NyilvSzam = :n")
                .arg(name),
            {{":f", fok}, {":n", nyilv}});
    }
    // Empties the ledger and the counters between cases of one test.
    void resetLedger()
    {
        exec("DELETE FROM \"Raktar_1\\Raktar.DB\"");
        exec("DELETE FROM \"Raktar_1\\Sorszam.DB\"");
        exec("DELETE FROM \"Raktar_1\\Napizaras.DB\"");
        exec("UPDATE \"Raktar_1\\Anyag.DB\" SET NyilvAr = 0, KeszletMennyiseg = 0, KeszletErtek = 0");
        messages.clear();
    }

    // Typing replaces the field's text, key by key, as a user does.
    static void type(QLineEdit* e, const QString& text)
    {
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Choosing a row of a lookup by its key, as a click in the list does.
    static void choose(QComboBox* box, const QString& key)
    {
        const int i = box->findData(key, Qt::UserRole);
        ASSERT_GE(i, 0) << key.toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    }
    static void chooseText(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    }
    static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

    // Presses an export button, answering the file dialog with a file of the test
    // folder; the file name the screen proposed, and the file's text (Windows-1250 read as Latin-1).
    struct Exported {
        QString proposed, text;
    };
    Exported exportBy(QAbstractButton* button)
    {
        Exported out;
        const QString file = tmp.filePath(QStringLiteral("export.csv"));
        QFile::remove(file);
        gabrolix::widgets::SetFileHook([&](const gabrolix::widgets::FileRequest& r) {
            out.proposed = r.fileName;
            return file;
        });
        button->click();
        gabrolix::widgets::SetFileHook({});
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            out.text = QString::fromLatin1(f.readAll());
        return out;
    }

    // The next preview's pages are kept here.
    std::optional<gabrolix::report::PageModel> printed;
    void catchPreview()
    {
        dialogs.push_back([this](QDialog* d) {
            auto* p = dynamic_cast<gabrolix::widgets::PreviewWindow*>(d);
            EXPECT_NE(p, nullptr);
            if (p)
                printed = p->model();
            return int(QDialog::Accepted);
        });
    }
    QStringList allTexts() const
    {
        QStringList out;
        if (printed)
            for (int i = 0; i < printed->pageCount(); ++i)
                for (QString t : printed->texts(i))
                    out << t.replace(QChar(0xA0), u' ');  // thousands are grouped with no-break spaces
        return out;
    }
};
