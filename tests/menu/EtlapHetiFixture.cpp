#include "EtlapHetiFixture.h"

#include <QDir>
#include <QFile>

using namespace gabrolix;

void EtlapHetiTest::SetUp()
{
    MasterTest::SetUp();
    setDisplay(false, false);
    seed();
    installPictures(QStringLiteral(GABROLIX_RESOURCES "/Pictures"));
}

void EtlapHetiTest::seed()
{
    exec("INSERT INTO " + R("Mertegys.DB") + " VALUES ('KG', 'kilogramm'), ('L', 'liter')");
    exec("INSERT INTO " + R("EtkTip.DB") + " VALUES ('R', 'Reggeli'), ('E', 'Ebéd'), ('V', 'Vacsora')");
    exec("INSERT INTO " + R("Etknorma.DB") + " VALUES ('1', 'Óvodás')");
    exec("INSERT INTO " + R("Etkezesek.DB")
         + " VALUES ('01', 'Reggeli', 150, '1', 'R'), ('02', 'Ebéd', 420, '1', 'E'), ('03', 'Vacsora', 200, '1', 'V')");
    exec("INSERT INTO " + R("ReceptFej.DB")
         + " (EtelKod, Megnevezes, Enorma, Energia, Feherje, Zsir, ZsirTe, Szenhidrat, Cukor, So, HCukor, HSo) VALUES "
           "('0001', 'Gulyásleves', '1', 104600, 2000, 1500, 500, 3000, 800, 150, 200, 100), "
           "('0002', 'Rántott hús', '1', 150000, 3000, 2500, 900, 2000, 100, 250, NULL, NULL), "
           "('0003', 'Palacsinta', '1', 80000, 900, 700, 300, 5000, 2500, 50, 2000, 0)");
    exec("INSERT INTO " + R("Anyag.DB")
         + " (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, Kerekites, Energia, Feherje, Zsir, ZsirTe, "
           "Szenhidrat, Cukor, So, Hcukor, Hso) VALUES "
           "('001', '0001', 'Liszt', 'KG', 3, 14000, 100, 10, 2, 700, 10, 0, 0, 0), "
           "('002', '0001', 'Tej', 'L', 1, 2700, 33, 36, 23, 47, 47, 1.2, 1, 1), "
           "('003', '0001', 'Só', 'G', 0, 0, 0, 0, 0, 0, 0, 1, 0, 1)");
    exec("INSERT INTO " + R("Recept.DB")
         + " (EtelKod, FokSzla, NyilvSzam, Mennyiseg) VALUES ('0001', '001', '0001', 2), ('0001', '002', '0001', 10), "
           "('0003', '002', '0001', 20)");
    exec("INSERT INTO " + R("Allergen.DB")
         + " VALUES ('01', 'Glutén', 'gluten.bmp'), ('02', 'Tej', 'tej.bmp'), ('03', 'Tojás', 'tojas.bmp'), "
           "('04', 'Zeller', 'zeller.bmp')");
    link("001", "0001", {"gluten.bmp"});
    link("001", "0001", {"zeller.bmp"}, true);
    link("002", "0001", {"tej.bmp"});
}

qint64 EtlapHetiTest::addLine(const QDate& d, const char* etk, const char* fok, const char* kod, double menny)
{
    exec("INSERT INTO " + R("Etlap.DB") + " (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES (:d, :e, :f, :k, :m)",
         {{":d", d}, {":e", etk}, {":f", fok}, {":k", kod}, {":m", menny}});
    return scalar("SELECT MAX(EtlapAzon) FROM " + R("Etlap.DB")).toLongLong();
}

void EtlapHetiTest::link(const char* fok, const char* nyilv, const QStringList& pictures, bool may)
{
    for (const QString& p : pictures) {
        QVariant azon = scalar("SELECT AzonAl FROM " + R("Allergen.DB") + " WHERE Jeloles = :j", {{":j", p}});
        if (azon.isNull()) {
            azon = QStringLiteral("%1").arg(scalar("SELECT COUNT(*) FROM " + R("Allergen.DB")).toInt() + 1, 2, 10,
                                            QChar(u'0'));
            exec("INSERT INTO " + R("Allergen.DB") + " VALUES (:a, :n, :j)", {{":a", azon}, {":n", p}, {":j", p}});
        }
        exec("INSERT INTO " + R(may ? "AllergenAnyT.DB" : "AllergenAny.DB") + " VALUES (:a, :f, :n)",
             {{":a", azon}, {":f", QString(fok)}, {":n", QString(nyilv)}});
    }
}

void EtlapHetiTest::nineAllergens()
{
    exec("INSERT INTO " + R("Anyag.DB")
         + " (FokonyviSzam, NyilvSzam, Megnevezes, Mertekegyseg, Energia) VALUES ('004', '0001', 'Mogyorókrém', 'KG', 20000)");
    link("004", "0001",
         {"zeller.bmp", "tojas.bmp", "tej.bmp", "szoja.bmp", "szezammag.bmp", "mustar.bmp", "hal.bmp",
          "gluten.bmp", "diofelek.bmp"});
}

void EtlapHetiTest::seedWeek()
{
    for (int d = 0; d < 5; ++d) {
        const QDate day = Hetfo().addDays(d);
        addLine(day, "01", "1000", "0003", 1);
        addLine(day, "01", "002", "0001", 0.25);
        addLine(day, "02", "1000", "0001", 1);
        addLine(day, "02", "1000", "0002", 1);
    }
    addLine(Hetfo().addDays(5), "02", "1000", "0002", 1);
}

void EtlapHetiTest::installPictures(const QString& from)
{
    const QDir src(from);
    QDir(programPath).mkpath(QStringLiteral("Pictures"));
    for (const QString& f : src.entryList(QDir::Files))
        QFile::copy(src.filePath(f), QDir(programPath).filePath(QStringLiteral("Pictures/") + f));
}
