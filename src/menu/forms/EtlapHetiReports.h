#pragma once
// The prints of the weekly menu (a grid of up to five meals by five or seven days,
// each cell with its items, nutrient labels, allergen pictures and two allergen
// texts) and of the list menu (one line per item grouped by day).
//
// The two weekly forms carry the same component names and are driven by name
// through their setters, by the weekly menu print and by the à la carte one:
//   QRMemo<r>                      row title of meal row r = 1..5
//   QRMem<r><d>                    items of row r, day d = 0..6 (0..4 in TqrpEtlapHetiP)
//   QRLab<r><d>en/sz/fe/cu/zs/so   nutrient labels of the cell
//   QRLab<r><d>all, QRLab<r><d>tar allergen and may-contain texts (word-wrapped, two lines)
//   QRIm<r><d>1..8                 allergen picture slots
//   QRLabel1 (week), qrlCim (title), qrlFooter, and the report frame's header labels.

#include "menu/EtlapHeti.h"
#include "report/Report.h"

#include <QHash>
#include <QImage>

namespace gabrolix::menu {

class EtlapHetiReport : public report::Report {
public:
    int days() const { return m_days; }

    // The setters: a name no component of the report bears is skipped.
    void SetMemoText(const QString& name, const QString& text);          // lines " " and text
    void SetMemoLines(const QString& name, const QStringList& lines);
    void SetMemoFontSize(const QString& name, int size);                 // a memo or a label
    void SetLabelCaption(const QString& name, const QString& caption);
    void SetLabelFontSize(const QString& name, int size);
    // Throws report::ReportError when the file is no readable picture.
    void LoadPicture(const QString& name, const QString& fileName);

protected:
    EtlapHetiReport(const QString& name, int days);

private:
    // A meal row with no meal and no item in any of its cells prints no nutrient figures.
    bool rowUsed(int r) const;
    void showRowFigures(int r, bool on);

    int m_days;
};

// Monday to Sunday.
class TqrpEtlapHeti : public EtlapHetiReport {
public:
    TqrpEtlapHeti();
};

// Monday to Friday, wider cells.
class TqrpEtlapHetiP : public EtlapHetiReport {
public:
    TqrpEtlapHetiP();
};

// What both weekly prints set alike: the week line (the week box's text and " H - V"
// or " H - P"), the title, the footer, and the row titles and cell items of the grid
// in the given font size.
void FillEtlapHetiFrame(EtlapHetiReport& rep, const QString& het, bool dietas, const QString& footer);
void FillEtlapHetiGrid(EtlapHetiReport& rep, const std::array<QString, kSorok>& sorCim,
                       const std::array<std::array<QStringList, kNapok>, kSorok>& tetelek, int fontSize);
// The weekly menu's cells: nutrient labels and allergen pictures from <picturesDir>.
void FillEtlapHetiCells(EtlapHetiReport& rep, const std::array<std::array<TEtlapCella, kNapok>, kSorok>& cellak,
                        const QString& picturesDir);

// The list menu over TmpEtlapHeti.DB rows in date, meal, item order: a group per date
// (repeated on each new page), one line per item with its allergen pictures from
// <picturesDir>, the sums of each date, the number of lines.
class TqrpEtlapLista : public report::Report {
public:
    explicit TqrpEtlapLista(const QString& picturesDir);

private:
    const QImage& picture(report::Image* slot, const QString& file);
    QString m_pictures;
    QHash<QString, QImage> m_cache;
};

}  // namespace gabrolix::menu
