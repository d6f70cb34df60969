/*
 * Seeds a small kitchen for the weekly-menu tests and checks the layout of the printed pages. The
 * seed adds units, three meal types, one norm, three meals, three recipes, three materials with
 * recipe lines, and four allergens tied to materials through link. addLine and seedWeek then fill
 * the menu by date. Overlaps measures where each text and image lands on a report page and reports
 * every pair of boxes that cross.
 */
#include "EtlapHetiFixture.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>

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
    // Recipe 0002 has NULL HCukor and HSo and no Recept.DB lines, and 0003 has a zero HSo, so
    // these empty and zero values reach the menu too.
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
    // The true flag files gluten's neighbour zeller in AllergenAnyT.DB rather than AllergenAny.DB,
    // so material 001 has one certain and one possible allergen.
    link("001", "0001", {"zeller.bmp"}, true);
    link("002", "0001", {"tej.bmp"});
}

qint64 EtlapHetiTest::addLine(const QDate& d, const char* etk, const char* fok, const char* kod, double menny)
{
    exec("INSERT INTO " + R("Etlap.DB") + " (Datum, EtkTip, FokSzam, Etelkod, Mennyiseg) VALUES (:d, :e, :f, :k, :m)",
         {{":d", d}, {":e", etk}, {":f", fok}, {":k", kod}, {":m", menny}});
    // Returns the largest EtlapAzon, which is the new line's key as long as keys grow with each
    // insert.
    return scalar("SELECT MAX(EtlapAzon) FROM " + R("Etlap.DB")).toLongLong();
}

void EtlapHetiTest::link(const char* fok, const char* nyilv, const QStringList& pictures, bool may)
{
    for (const QString& p : pictures) {
        QVariant azon = scalar("SELECT AzonAl FROM " + R("Allergen.DB") + " WHERE Jeloles = :j", {{":j", p}});
        if (azon.isNull()) {
            // An unknown picture gets the next two-digit code: with the four seeded allergens,
            // szoja.bmp becomes '05'. The file name serves as both its name and its picture.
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
    // Five of these nine pictures are new, so they get codes 05 to 09 in list order: szoja,
    // szezammag, mustar, hal, diofelek.
    link("004", "0001",
         {"zeller.bmp", "tojas.bmp", "tej.bmp", "szoja.bmp", "szezammag.bmp", "mustar.bmp", "hal.bmp",
          "gluten.bmp", "diofelek.bmp"});
}

void EtlapHetiTest::seedWeek()
{
    // Each of the five days from Hetfo() gets two lines for meal 01 (recipe 0003 and a quarter of
    // material 002/0001) and two recipe lines for meal 02.
    for (int d = 0; d < 5; ++d) {
        const QDate day = Hetfo().addDays(d);
        addLine(day, "01", "1000", "0003", 1);
        addLine(day, "01", "002", "0001", 0.25);
        addLine(day, "02", "1000", "0001", 1);
        addLine(day, "02", "1000", "0002", 1);
    }
    // The sixth day also gets a line, which a Monday-to-Friday report must leave out.
    addLine(Hetfo().addDays(5), "02", "1000", "0002", 1);
}

void EtlapHetiTest::installPictures(const QString& from)
{
    const QDir src(from);
    QDir(programPath).mkpath(QStringLiteral("Pictures"));
    // QFile::copy does not overwrite, so a picture already in programPath/Pictures is kept.
    for (const QString& f : src.entryList(QDir::Files))
        QFile::copy(src.filePath(f), QDir(programPath).filePath(QStringLiteral("Pictures/") + f));
}

// ---------------------------------------------------------------- overlaps

namespace {

// The box a text item covers when drawn: its measured width placed by its
// alignment within its area (texts are not clipped), one line high.
QRectF Ink(const report::PageItem& item)
{
    QFont font(item.font.family);
    // Pixels at 720 dpi are ten per point, so a 9 pt font is set to 90 px, and never less than 1.
    font.setPixelSize(std::max(1, int(std::lround(item.font.size * 10.0))));  // 720 dpi
    font.setBold(item.font.bold);
    font.setItalic(item.font.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    const QFontMetricsF fm(font);
    // At 254 units to the inch, 720 px convert at 254/720 units each, so a 90 px wide text covers
    // 31.75 units.
    const double unitsPerPx = 254.0 / 720.0;
    const double w = fm.horizontalAdvance(item.text) * unitsPerPx;
    const double h = fm.height() * unitsPerPx;
    const QRectF r(item.rect);
    double x = r.x();
    // With a rect at x 100 and width 200, a 50-wide text starts at 250 when right-aligned and at
    // 175 when centred.
    if (item.align & Qt::AlignRight)
        x = r.x() + r.width() - w;
    else if (item.align & Qt::AlignHCenter)
        x = r.x() + (r.width() - w) / 2;
    double y = r.y();
    if (item.align & Qt::AlignBottom)
        y = r.y() + r.height() - h;
    else if (item.align & Qt::AlignVCenter)
        y = r.y() + (r.height() - h) / 2;
    // A hair of tolerance: glyph boxes of neighbouring lines may touch.
    return QRectF(x, y, w, h).adjusted(0.5, 0.5, -0.5, -0.5);
}

}  // namespace

QStringList Overlaps(const report::PageModel& model, int page)
{
    std::vector<std::pair<QRectF, QString>> boxes;
    for (const report::PageItem& item : model.pages[size_t(page)].items) {
        // Blank texts draw nothing and are skipped. Images take their whole rect, shrunk by the
        // same half unit and labelled with their source in brackets.
        if (item.kind == report::PageItem::Kind::Text && !item.text.trimmed().isEmpty())
            boxes.emplace_back(Ink(item), item.text);
        else if (item.kind == report::PageItem::Kind::Image)
            boxes.emplace_back(QRectF(item.rect).adjusted(0.5, 0.5, -0.5, -0.5), "[" + item.source + "]");
    }
    QStringList out;
    // Each pair is tested once, in item order, and an empty result means nothing on the page
    // overlaps.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].first.intersects(boxes[j].first))
                out << boxes[i].second + " | " + boxes[j].second;
    return out;
}
