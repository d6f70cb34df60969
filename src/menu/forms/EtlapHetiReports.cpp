/*
 * Builds, by component name, the weekly menu print in a seven-day and a five-day form, and the
 * list menu print. The EtlapHetiReport constructor lays out a header, one detail band that holds
 * the whole grid, and a footer. FillEtlapHetiFrame, FillEtlapHetiGrid and FillEtlapHetiCells then
 * write texts, font sizes, nutrient captions and pictures into the elements they look up by names
 * built with Cell. When the grid band prints, its hook first hides the nutrient figures of empty
 * rows and then indents the item lines. TqrpEtlapLista takes its rows from the data source
 * instead: a group per date, one detail line per item whose name and pictures are set row by row,
 * a footer of sums for each date and a summary with the line count.
 */
#include "menu/forms/EtlapHetiReports.h"

#include "base/HuFormat.h"
#include "report/Columns.h"

#include <QDir>
#include <algorithm>

namespace gabrolix::menu {

using report::Band;
using report::Image;
using report::Label;
using report::Memo;
using report::RectMm;
using report::SysData;
using report::TextElement;

namespace {

// The notice about nutrient values, printed under the title by both the weekly and the list print.
const QString kRendelet =
    QStringLiteral("37/2014 (IV.30) EMMI rendelet alapján a tápanyagértékek 1 adagra értendőek!");

// A4 landscape within 10 mm side and 7 mm top and bottom margins.
constexpr double kWidth = 277;
// The grid's height is kHeading + 5 * kRow; with kRow at 32.8 mm that is 5 + 164 = 169 mm.
constexpr double kHeading = 5;    // the row of day names
constexpr double kLine = 2.1;     // a line of the 5 pt cell texts
// Items that need more room than these 10 mm are shrunk by setFit in the constructor.
constexpr double kItems = 10;     // the items of a cell: three lines of 8 pt
constexpr double kPicture = 4.2;  // an allergen picture slot
constexpr double kMinBetu = 3;    // the least font size the screen offers
// A meal row: items, four lines of nutrients, the pictures, two two-line allergen texts.
constexpr double kRow = 0.4 + kItems + 0.4 + 4 * kLine + 0.4 + kPicture + 0.3 + 4 * kLine + 0.3;

// Joins the row and day numbers digit by digit, so row 1, day 0 gives "10" and row 5, day 6 gives
// "56". The names stay unique only while r and d are single digits, which the five rows and seven
// days keep.
QString Cell(int r, int d)
{
    return QString::number(r) + QString::number(d);
}

}  // namespace

// days sets the column count and is kept in m_days, which rowUsed, showRowFigures and the fill
// functions use to bound their loops over days.
EtlapHetiReport::EtlapHetiReport(const QString& name, int days) : Report(name), m_days(days)
{
    setOrientation(Orientation::Landscape);
    setMarginsMm(10, 7, 10, 7);
    setPrintIfEmpty(true);
    setHeadingLabel(QStringLiteral("qrlCim"));

    // The header band is 19 mm tall: the logo on the left, the title, the week line and the notice
    // from x = 32, and the right-aligned frame labels, page number and print time from x = 130
    // onward.
    auto* head = addPageHeader(QStringLiteral("QRBand1"), 19);
    head->addImage(QStringLiteral("QRImage1"), {0, 0, 28, 17});
    head->addLabel(QStringLiteral("qrlCim"), QStringLiteral("Heti étlap"), {32, 0, 0, 0})->setFont({.size = 14, .bold = true});
    head->addLabel(QStringLiteral("QRLabel1"), QString(), {32, 7, 0, 0})->setFont({.size = 10, .bold = true});
    head->addLabel(QStringLiteral("QRLabel2"), kRendelet, {32, 13, 0, 0})->setFontSize(7);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    const char* frame[] = {"qrlTulajdonos", "qrlFelhasznalo", "qrlRaktar"};
    for (int i = 0; i < 3; ++i) {
        // The three frame labels sit 3.5 mm apart (y = 0, 3.5, 7) and are right-aligned up to the
        // page width of 277 mm.
        auto* l = head->addLabel(QLatin1String(frame[i]), QString(), {130, 3.5 * i, kWidth - 130, 3.5});
        l->setFontSize(7);
        l->setAlignment(right);
    }
    auto* page = head->addLabel(QStringLiteral("QRLabel3"), QStringLiteral("Oldal:"), {200, 10.5, 66, 3.5});
    page->setFont({.size = 7, .bold = true});
    page->setAlignment(right);
    // The page number takes the last 10 mm (267 to 277), just right of its "Oldal:" label, which
    // ends at 266.
    auto* number = head->addSysData(QStringLiteral("QRSysData1"), SysData::Kind::PageNumber, {267, 10.5, 10, 3.5});
    number->setFont({.size = 7, .bold = true});
    number->setAlignment(right);
    auto* when = head->addSysData(QStringLiteral("QRSysData2"), SysData::Kind::DateTime, {200, 14, kWidth - 200, 3.5});
    when->setFontSize(7);
    when->setAlignment(right);

    // The grid: the meal column, then one column per day.
    const double meal = days == 7 ? 25 : 27;
    // Seven days give a 25 mm meal column and (277 - 25) / 7 = 36 mm per day; five days give 27 mm
    // and 250 / 5 = 50 mm.
    const double w = (kWidth - meal) / days;
    const double height = kHeading + 5 * kRow;
    // The whole grid is a single detail band, so the five rows and their cells are elements at
    // fixed offsets inside it rather than separate bands.
    auto* grid = addDetail(QStringLiteral("QRBand2"), height);
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    const char16_t* dayNames[] = {u"Hétfő", u"Kedd", u"Szerda", u"Csütörtök", u"Péntek", u"Szombat", u"Vasárnap"};
    auto* first = grid->addLabel(QStringLiteral("QRLabel10"), QStringLiteral("Étkezés"), {0, 1, meal, 3.5});
    first->setFont({.size = 8, .bold = true});
    first->setAlignment(centre);
    for (int d = 0; d < days; ++d) {
        auto* l = grid->addLabel(QStringLiteral("QRLabel%1").arg(11 + d), QString::fromUtf16(dayNames[d]),
                                 {meal + d * w, 1, w, 3.5});
        l->setFont({.size = 8, .bold = true});
        l->setAlignment(centre);
    }
    // Six horizontal rules, at the bottom of the day-name row and below each of the five meal
    // rows; the last one falls at 169 mm, the band's height.
    for (int i = 0; i <= 5; ++i)
        grid->addHLine(QString(), {0, kHeading + i * kRow, kWidth, 0});
    grid->addHLine(QString(), {0, 0, kWidth, 0});
    grid->addVLine(QString(), {0, 0, 0, height});
    // One vertical rule per day boundary plus one after the last day, so the last rule lands on x
    // = 277.
    for (int d = 0; d <= days; ++d)
        grid->addVLine(QString(), {meal + d * w, 0, 0, height});

    // Nutrient captions, values and allergen texts print in 5 pt. FillEtlapHetiCells later sets
    // the energy value to 4 pt.
    const auto small = [](TextElement* t) { t->setFontSize(5); };
    for (int r = 1; r <= 5; ++r) {
        const double y0 = kHeading + (r - 1) * kRow;
        // The row title fills the meal column for the whole row height, less 0.4 mm at top and
        // bottom.
        auto* title = grid->addMemo(QStringLiteral("QRMemo%1").arg(r), {0.5, y0 + 0.4, meal - 1, kRow - 0.8});
        title->setFont({.size = 8, .bold = true});
        title->setAlignment(centre);
        for (int d = 0; d < days; ++d) {
            const QString c = Cell(r, d);
            const double x0 = meal + d * w;
            // "QRMem" + Cell, such as QRMem10, names the items of a cell. "QRMemo" + r names a row
            // title. Lookups go by the exact name, so QRMemo1 and QRMem10 never clash.
            auto* items = grid->addMemo(QStringLiteral("QRMem") + c, {x0 + 0.5, y0 + 0.4, w - 1, kItems});
            items->setFontSize(8);
            items->setAlignment(centre);
            // A day of many dishes prints smaller, down to the screen's least size, rather than lose one.
            items->setFit(kMinBetu);
            // Nutrients: energy and fat on a line of their own, the others two by two.
            const double y1 = y0 + 0.4 + kItems + 0.4;
            // A nutrient's caption and value share one box. The caption is left-aligned at x and
            // the value is right-aligned over span, so the figure ends at the box's right edge.
            const double half = w / 2;
            struct Nutrient {
                const char16_t* caption;
                const char* suffix;
                const char16_t* design;
                int line;
                int column;  // 0 left half, 1 right half, 2 the whole width
            };
            // The suffixes here must match the ones in showRowFigures and those used in
            // FillEtlapHetiCells. The design texts are only placeholders that FillEtlapHetiCells
            // overwrites.
            const Nutrient nutrients[] = {
                {u"energia:", "en", u"0Kcal", 0, 2},   {u"szénhidrát:", "sz", u"0g", 1, 0},
                {u"fehérje:", "fe", u"0g", 1, 1},      {u"cukor:", "cu", u"0g", 2, 0},
                {u"só.:", "so", u"0g", 2, 1},          {u"zsír/telített zs.:", "zs", u"0g/0g", 3, 2},
            };
            for (const Nutrient& n : nutrients) {
                // With w = 36, a right-half figure starts 18.7 mm into the cell and spans 16.8 mm,
                // while a full-width one spans 34.6 mm.
                const double x = x0 + 0.7 + (n.column == 1 ? half : 0);
                const double span = n.column == 2 ? w - 1.4 : half - 1.2;
                const double y = y1 + n.line * kLine;
                small(grid->addLabel(QStringLiteral("QRCap") + c + QLatin1String(n.suffix),
                                     QString::fromUtf16(n.caption), {x, y, 0, kLine}));
                auto* value = grid->addLabel(QStringLiteral("QRLab") + c + QLatin1String(n.suffix),
                                             QString::fromUtf16(n.design), {x, y, span, kLine});
                small(value);
                value->setAlignment(right);
            }
            const double y2 = y1 + 4 * kLine + 0.4;
            // Spreads the picture slots evenly across the cell width. With eight slots and w = 36
            // the gap is (35 - 33.6) / 7 = 0.2 mm; with w = 50 it is 15.4 / 7 = 2.2 mm.
            const double gap = (w - 1 - kKepSlotok * kPicture) / (kKepSlotok - 1);
            for (int k = 1; k <= kKepSlotok; ++k)
                grid->addImage(QStringLiteral("QRIm") + c + QString::number(k),
                               {x0 + 0.5 + (k - 1) * (kPicture + gap), y2, kPicture, kPicture}, Image::Mode::Stretch);
            // The allergen text ("all") and the may-contain text ("tar") sit one under the other,
            // each two 5 pt lines high.
            const double y3 = y2 + kPicture + 0.3;
            for (int t = 0; t < 2; ++t) {
                auto* text = grid->addMemo(QStringLiteral("QRLab") + c + (t == 0 ? u"all" : u"tar"),
                                           {x0 + 0.5, y3 + t * 2 * kLine, w - 1, 2 * kLine});
                small(text);
            }
        }
    }
    // Every line of the cells' items one blank in; the texts set are kept, so a second
    // print of the same report indents them once too.
    grid->setBeforePrint([this, raw = std::make_shared<QHash<Memo*, std::pair<QStringList, QStringList>>>()](
                             Band&, report::PrintContext&) {
        // The figures are shown or hidden before the items get their leading blank. rowUsed trims
        // each line anyway, so a row of blank lines or a title set to " " counts as unused.
        for (int r = 1; r <= 5; ++r)
            showRowFigures(r, rowUsed(r));
        for (int r = 1; r <= 5; ++r)
            for (int d = 0; d < m_days; ++d) {
                auto* m = dynamic_cast<Memo*>(find(QStringLiteral("QRMem") + Cell(r, d)));
                if (!m)
                    continue;
                // given holds the lines last set by the caller, and shown holds the indented lines
                // the hook wrote. operator[] creates an empty pair the first time it meets a memo.
                auto& [given, shown] = (*raw)[m];
                // When the memo still holds exactly what the hook wrote last time, the earlier
                // given lines are reused, so the blank is not added twice. If the caller has set
                // new lines since, or nothing was shown yet, the memo's current lines become the
                // new given.
                if (m->lines() != shown || shown.isEmpty())
                    given = m->lines();
                shown.clear();
                for (const QString& line : given)
                    shown << u' ' + line;
                m->setLines(shown);
            }
    });

    // The 4 mm footer holds only the centred footer text, set through FillEtlapHetiFrame.
    auto* foot = addPageFooter(QStringLiteral("QRBand3"), 4);
    auto* footer = foot->addLabel(QStringLiteral("qrlFooter"), QString(), {0, 0.3, kWidth, 3.5});
    footer->setFontSize(6);
    footer->setAlignment(centre);
}

namespace {

// True for an empty list too, so a memo with no lines counts as blank.
bool Blank(const QStringList& lines)
{
    return std::all_of(lines.begin(), lines.end(), [](const QString& l) { return l.trimmed().isEmpty(); });
}

}  // namespace

bool EtlapHetiReport::rowUsed(int r) const
{
    // A row counts as used when its title or any of its day cells has a non-blank line. Names
    // missing from the report count as empty.
    if (auto* m = dynamic_cast<Memo*>(find(QStringLiteral("QRMemo%1").arg(r))); m && !Blank(m->lines()))
        return true;
    for (int d = 0; d < m_days; ++d)
        if (auto* m = dynamic_cast<Memo*>(find(QStringLiteral("QRMem") + Cell(r, d))); m && !Blank(m->lines()))
            return true;
    return false;
}

void EtlapHetiReport::showRowFigures(int r, bool on)
{
    // Only the nutrient captions and values of the row are switched. The allergen texts and the
    // picture slots keep their state.
    static const char* const suffixes[] = {"en", "sz", "fe", "cu", "so", "zs"};
    for (int d = 0; d < m_days; ++d) {
        const QString c = Cell(r, d);
        for (const char* suffix : suffixes)
            for (const QString& name : {QStringLiteral("QRCap"), QStringLiteral("QRLab")})
                if (report::Element* e = find(name + c + QLatin1String(suffix)))
                    e->setEnabled(on);
    }
}

void EtlapHetiReport::SetMemoText(const QString& name, const QString& text)
{
    // The blank first line puts the row title one line down in its memo. rowUsed ignores that line
    // because it trims.
    if (auto* m = dynamic_cast<Memo*>(find(name)))
        m->setLines({QStringLiteral(" "), text});
}

void EtlapHetiReport::SetMemoLines(const QString& name, const QStringList& lines)
{
    if (auto* m = dynamic_cast<Memo*>(find(name)))
        m->setLines(lines);
}

void EtlapHetiReport::SetMemoFontSize(const QString& name, int size)
{
    // Relies on SetLabelFontSize casting to TextElement, which covers memos as well as labels.
    SetLabelFontSize(name, size);
}

void EtlapHetiReport::SetLabelCaption(const QString& name, const QString& caption)
{
    // Tries a Label first and then a Memo under the same name. A name that matches neither is
    // skipped.
    if (auto* l = dynamic_cast<Label*>(find(name)))
        l->setText(caption);
    else if (auto* m = dynamic_cast<Memo*>(find(name)))
        m->setText(caption);  // the two allergen texts wrap
}

void EtlapHetiReport::SetLabelFontSize(const QString& name, int size)
{
    if (auto* t = dynamic_cast<TextElement*>(find(name)))
        t->setFontSize(size);
}

void EtlapHetiReport::LoadPicture(const QString& name, const QString& fileName)
{
    if (auto* i = dynamic_cast<Image*>(find(name)))
        i->loadFromFile(fileName);
}

TqrpEtlapHeti::TqrpEtlapHeti() : EtlapHetiReport(QStringLiteral("qrpEtlapHeti"), 7) {}

TqrpEtlapHetiP::TqrpEtlapHetiP() : EtlapHetiReport(QStringLiteral("qrpEtlapHetiP"), 5) {}

void FillEtlapHetiFrame(EtlapHetiReport& rep, const QString& het, bool dietas, const QString& footer)
{
    // With seven days, week text "12. hét" becomes "12. hét H - V"; with five it becomes "12. hét
    // H - P".
    rep.SetLabelCaption(QStringLiteral("QRLabel1"), het + (rep.days() == 7 ? QStringLiteral(" H - V") : QStringLiteral(" H - P")));
    rep.SetLabelCaption(QStringLiteral("qrlCim"), dietas ? QStringLiteral("Heti étlap - DIÉTÁS") : QStringLiteral("Heti étlap"));
    rep.SetLabelCaption(QStringLiteral("qrlFooter"), footer);
}

void FillEtlapHetiGrid(EtlapHetiReport& rep, const std::array<QString, kSorok>& sorCim,
                       const std::array<std::array<QStringList, kNapok>, kSorok>& tetelek, int fontSize)
{
    // The loop counts r from 1 to match the component names, while the arrays are indexed from r -
    // 1.
    for (int r = 1; r <= kSorok; ++r) {
        const QString title = QStringLiteral("QRMemo%1").arg(r);
        rep.SetMemoText(title, sorCim[size_t(r - 1)]);
        // This replaces the 8 pt set in the constructor for titles and items. For items, setFit
        // can still shrink the text down to kMinBetu.
        rep.SetMemoFontSize(title, fontSize);
        for (int d = 0; d < rep.days(); ++d) {
            const QString cell = QStringLiteral("QRMem") + Cell(r, d);
            // Stores the raw lines. The grid band's hook adds the leading blank to each line at
            // print time.
            rep.SetMemoLines(cell, tetelek[size_t(r - 1)][size_t(d)]);
            rep.SetMemoFontSize(cell, fontSize);
        }
    }
}

void FillEtlapHetiCells(EtlapHetiReport& rep, const std::array<std::array<TEtlapCella, kNapok>, kSorok>& cellak,
                        const QString& picturesDir)
{
    // Picture file names from KepSlotok are resolved relative to this directory.
    const QDir pictures(picturesDir);
    for (int r = 1; r <= kSorok; ++r)
        for (int d = 0; d < rep.days(); ++d) {
            const TEtlapCella& c = cellak[size_t(r - 1)][size_t(d)];
            const QString lab = QStringLiteral("QRLab") + Cell(r, d);
            const CellaFeliratok f = HetiFeliratok(c);
            rep.SetLabelCaption(lab + u"en", f.en);
            // The energy value is printed at 4 pt, one point below the other nutrient figures.
            rep.SetLabelFontSize(lab + u"en", 4);
            rep.SetLabelCaption(lab + u"sz", f.sz);
            rep.SetLabelCaption(lab + u"fe", f.fe);
            rep.SetLabelCaption(lab + u"cu", f.cu);
            rep.SetLabelCaption(lab + u"zs", f.zs);
            rep.SetLabelCaption(lab + u"so", f.so);
            const QStringList slots = KepSlotok(c.Allergenek);
            // Fills slots from 1 up to the number of names KepSlotok returns. A file that cannot
            // be read throws from LoadPicture and stops the fill part way.
            for (int k = 0; k < slots.size(); ++k)
                rep.LoadPicture(QStringLiteral("QRIm") + Cell(r, d) + QString::number(k + 1), pictures.filePath(slots[k]));
        }
}

// ---------------------------------------------------------------- the list

namespace {

QString Gram(const QVariant& v)
{
    // A null field prints as zero grams rather than as an empty text.
    return hu::FormatFloat(u"0.##g", v.isNull() ? 0.0 : v.toDouble());
}

}  // namespace

// Unlike the weekly print, this one keeps the default orientation and uses a 10 mm margin all
// round. Its columns span 190 mm.
TqrpEtlapLista::TqrpEtlapLista(const QString& picturesDir) : Report(QStringLiteral("qrpEtlapLista")), m_pictures(picturesDir)
{
    setMarginsMm(10);
    setPrintIfEmpty(true);
    setHeadingLabel(QStringLiteral("qrlCim"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    auto* head = addPageHeader(QStringLiteral("QRBand1"), 27);
    head->addImage(QStringLiteral("QRImage1"), {0, 0, 35, 19});
    head->addLabel(QStringLiteral("qrlCim"), QStringLiteral("Étlap"), {40, 0, 0, 0})->setFont({.size = 14, .bold = true});
    // The print time stands above the owner's line, which so has the page's width.
    const char* frame[] = {"qrlTulajdonos", "qrlFelhasznalo", "qrlRaktar"};
    for (int i = 0; i < 3; ++i)
        head->addLabel(QLatin1String(frame[i]), QString(), {40, 8.5 + 4.0 * i, 0, 0})->setFontSize(8);
    auto* page = head->addLabel(QStringLiteral("QRLabel1"), QStringLiteral("Oldal:"), {150, 0, 27, 4.5});
    page->setBold(true);
    page->setAlignment(right);
    head->addSysData(QStringLiteral("QRSysData1"), SysData::Kind::PageNumber, {178, 0, 12, 4.5})->setBold(true);
    auto* when = head->addSysData(QStringLiteral("QRSysData2"), SysData::Kind::DateTime, {130, 4.5, 60, 3.5});
    when->setFontSize(8);
    when->setAlignment(right);
    head->addLabel(QStringLiteral("QRLabel2"), kRendelet, {0, 22, 0, 0})->setFontSize(8);

    // Columns: name, the five nutrients, the eight picture slots.
    // Columns: the name, the five nutrients (headings over their data texts), fat and
    // saturated fat, the eight picture slots.
    const QString kcal = QStringLiteral("0.##Kcal"), g = QStringLiteral("0.##g");
    // Returns a column description that AddColumns turns into a heading in the title band and a
    // data text in the detail band.
    const auto col = [](const char16_t* caption, const char* field, double x, double w, const QString& mask) {
        return report::Column{.caption = QString::fromUtf16(caption), .field = QLatin1String(field), .width = w,
                              .mask = mask, .x = x};
    };
    const std::vector<report::Column> numbers = {
        col(u"Energia", "Kaloria", 47, 20, kcal), col(u"Cukor", "Cukor", 68, 14, g),
        col(u"Só", "So", 83, 11, g),              col(u"Szénhidrát", "Szenhidrat", 96, 19, g),
        col(u"Fehérje", "Feherje", 117, 15, g)};
    // Name in 0 to 46 mm, the nutrient columns in 47 to 132, fat in 134 to 156, pictures in 158 to
    // 190.
    const RectMm nameCol{0, 0, 46, 0}, fatCol{134, 0, 22, 0}, pictureCol{158, 0, 32, 0};

    // The column headings sit in a 7 mm child of the page header, so they repeat on every page.
    auto* titles = head->addChild(QStringLiteral("ChildBand1"), 7);
    auto* group = addGroup(QStringLiteral("QRGroup1"), QStringLiteral("Datum"), 7);
    // The date and meal line of the current group repeats at the top of a new page.
    group->setReprintOnNewPage(true);
    group->addDataText(QStringLiteral("QRDBText20"), QStringLiteral("Datum"), {0, 1.5, 30, 4.5}, QStringLiteral("yyyy. MM. dd."))
        ->setFont({.size = 9, .bold = true});
    group->addDataText(QStringLiteral("QRDBText21"), QStringLiteral("EtkTip"), {32, 1.5, 120, 4.5})
        ->setFont({.size = 9, .bold = true});
    auto* detail = addDetail(QStringLiteral("QRBand2"), 6);
    report::AddColumns(titles, detail, numbers,
                       {.firstHeading = 4, .firstText = 2, .headingTop = 1, .headingHeight = 4.5, .headingPt = 8,
                        .textPt = 8});
    const auto heading = [&](const char* n, const char16_t* caption, const RectMm& c, Qt::Alignment a) {
        auto* l = titles->addLabel(QLatin1String(n), QString::fromUtf16(caption), {c.x, 1, c.w, 4.5});
        l->setFont({.size = 8, .bold = true});
        l->setAlignment(a);
    };
    heading("QRLabel3", u"Étel neve", nameCol, Qt::AlignLeft | Qt::AlignTop);
    heading("QRLabel9", u"Zsír/telitett", fatCol, right);
    heading("QRLabel10", u"Allergének", pictureCol, Qt::AlignLeft | Qt::AlignTop);
    titles->addHLine(QStringLiteral("QRShape1"), {0, 6.5, 190, 0});

    auto* name = detail->addMemo(QStringLiteral("QRDBText1"), {0, 0.5, nameCol.w, 5});
    name->setFont({.size = 8, .bold = true});
    name->setAutoStretch(true);
    // Fat and saturated fat share one column as "fat/saturated". When both fields are null nothing
    // prints; when only one is null, that part prints as zero.
    auto* fat = detail->addExpr(
        QStringLiteral("QRExpr1"),
        [](const report::Row& row) {
            const QVariant z = row.value(QStringLiteral("Zsir")), t = row.value(QStringLiteral("ZsirTe"));
            if (z.isNull() && t.isNull())
                return QVariant();
            return QVariant(Gram(z) + u'/' + Gram(t));
        },
        {fatCol.x, 0.5, fatCol.w, 5});
    fat->setFontSize(8);
    fat->setAlignment(right);
    // The slots are 3.8 mm square at a 4 mm pitch. With eight of them the last one ends at 158 +
    // 28 + 3.8 = 189.8 mm.
    for (int k = 1; k <= kKepSlotok; ++k)
        detail->addImage(QStringLiteral("QRIm10%1").arg(k), {pictureCol.x + (k - 1) * 4, 0.6, 3.8, 3.8},
                         Image::Mode::Stretch);
    // Sets each row's name and pictures before the line prints. Every slot gets an image, either
    // an allergen picture or kFeherKep, so no picture from the previous row remains.
    detail->setBeforePrint([this, name](Band&, report::PrintContext& ctx) {
        name->setText(ctx.row.value(QStringLiteral("Megnevezes")).toString());
        QStringList marks;
        // The parsed allergens are merged into an empty list, so only this row's allergens select
        // the slots.
        MergeAllergenek(marks, ParseAllergenList(ctx.row.value(QStringLiteral("Allergen")).toString()));
        const QStringList slots = KepSlotok(marks);
        for (int k = 1; k <= kKepSlotok; ++k) {
            auto* slot = image(QStringLiteral("QRIm10%1").arg(k));
            slot->setImage(picture(slot, k <= slots.size() ? slots[k - 1] : kFeherKep));
        }
    });

    // The date group's footer draws a rule above the day's totals.
    auto* foot = group->addFooter(QStringLiteral("QRGroupFooter1"), 7);
    foot->setFrame(Qt::TopEdge);
    foot->addLabel(QStringLiteral("QRLabel20"), QStringLiteral("Étkezés összesen:"), {0, 1, nameCol.w, 4.5})
        ->setFont({.size = 8, .bold = true});
    const auto sum = [&](const QString& n, const QString& field, double x, double w, const QString& mask) {
        auto* s = foot->addSum(n, field, {x, 1, w, 4.5}, mask);
        s->setFontSize(8);
        s->setAlignment(right);
        return s;
    };
    // The day's sums under their columns: QRExpr2..6.
    for (size_t i = 0; i < numbers.size(); ++i)
        sum(QStringLiteral("QRExpr%1").arg(2 + i), numbers[i].field, *numbers[i].x, numbers[i].width, numbers[i].mask);
    // QRExpr7 and QRExpr8 only hold the running totals: they are disabled so they never print, and
    // QRExpr9 reads their values to print "fat/saturated" in the shared column.
    auto* zsir = sum(QStringLiteral("QRExpr7"), QStringLiteral("Zsir"), fatCol.x, fatCol.w, g);
    auto* zsirTe = sum(QStringLiteral("QRExpr8"), QStringLiteral("ZsirTe"), fatCol.x, fatCol.w, g);
    zsir->setEnabled(false);
    zsirTe->setEnabled(false);
    auto* fats = foot->addExpr(
        QStringLiteral("QRExpr9"),
        [zsir, zsirTe](const report::Row&) { return QVariant(Gram(zsir->value()) + u'/' + Gram(zsirTe->value())); },
        {fatCol.x, 1, fatCol.w, 4.5});
    fats->setFontSize(8);
    fats->setAlignment(right);

    auto* summary = addSummary(QStringLiteral("QRBand3"), 14);
    summary->setFrame(Qt::TopEdge);
    summary->addLabel(QStringLiteral("QRLabel30"), QStringLiteral("Összesítés:"), {0, 2, 30, 5})
        ->setFont({.size = 10, .bold = true, .underline = true});
    summary->addLabel(QStringLiteral("QRLabel31"), QStringLiteral("Sorok száma:"), {40, 2, 30, 5});
    // The number of detail lines in the whole print.
    summary->addCount(QStringLiteral("QRExpr10"), {70, 2, 20, 5});
    auto* footer = summary->addLabel(QStringLiteral("qrlFooter"), QString(), {0, 9, 190, 4});
    footer->setFontSize(6);
    footer->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

// Caches each picture by file name. The first request loads it through the slot that asked and
// keeps a copy of that slot's image, and later requests reuse the copy without reading the file
// again.
const QImage& TqrpEtlapLista::picture(Image* slot, const QString& file)
{
    auto it = m_cache.find(file);
    if (it == m_cache.end()) {
        slot->loadFromFile(QDir(m_pictures).filePath(file));  // a missing picture ends the print
        it = m_cache.insert(file, slot->image());
    }
    return *it;
}

}  // namespace gabrolix::menu
