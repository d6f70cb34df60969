#pragma once
// Test bed of the ration screens: store room 1 of the window fixture with four
// materials of rounding digits 0..3 in stock (received through the stock ledger),
// two meals with norms and headcounts, two dishes written for 100 portions and a
// day's menu; and helpers that answer the ration dialogs.
//
// The ration of kNap for both meals:
//   meal 01 (30 persons): Palacsinta x1 -> K0 3, K1 9, K2 0.75, K3 0.03
//   meal 02 (101 persons): Leves x1 -> K0 5.05, K1 20.2; Palacsinta x0.5 -> K0 5.05,
//                          K1 15.15, K2 1.2625, K3 0.0505
//   totals: K0 13.1 -> 14, K1 44.35 -> 44.4, K2 2.0125 -> 2.01 (stock 2.01: enough),
//           K3 0.0805 -> 0.080

#include "MasterFixture.h"

#include "report/PageModel.h"

#include <QDate>
#include <QStringList>
#include <map>
#include <memory>

class QTableView;

namespace gabrolix::rationforms {
class TfrmTallozasKiszabat;
}
namespace gabrolix::widgets {
class DataSetModel;
}

struct RationMat {
    const char* nyilv;
    const char* name;
    int kerekites;
    double stock;
    double price;
};

inline const QDate kNap(2024, 3, 5);
inline const char* const kFok = "201";
inline const RationMat kMats[4] = {{"0000", "K0 liszt", 0, 100, 2},
                                   {"0001", "K1 tej", 1, 60, 3},
                                   {"0002", "K2 vaj", 2, 2.01, 1},
                                   {"0003", "K3 só", 3, 1, 20}};

class RationFormTest : public MasterTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Master data, stock and menu; `stock` overrides the receipt quantities.
    void seed();
    void receipt(const RationMat& m, double menny, double ar, const QDate& d = QDate(2024, 3, 1));
    // An issue of movement type "03" after the ration date (2024-03-10); true when posted.
    bool laterIssue(const RationMat& m, double menny);
    void meal(const QString& kod, const QString& nev, double norma);
    void dish(const QString& kod, const QString& nev, const std::vector<std::pair<const RationMat*, double>>& lines);
    void menu(const QString& etk, const QString& fok, const QString& kod, double q, const QDate& d = kNap);
    void letszam(const QString& etk, int n, bool kiadva = false, const QDate& d = kNap);

    // The parameters dialog answered with this date and these meals (none: cancelled).
    void answerParams(const QDate& d, const QStringList& meals, bool accept = true);
    // The meal chooser answered with these meals (by code).
    void answerChooser(const QStringList& meals);
    // The total dialog answered: modify sets the quantity; new chooses a material.
    void answerTotal(double menny, const QString& nyilv = QString(), const QString& fok = QString());
    // The issue document's header answered with "&Rögzít" (or closed without it).
    void answerHeader(bool confirm = true, const QString& bizSzam = QString());
    // The preview of the next print: its pages land in `printed`.
    void capturePreview();

    // A form with a new ration of kNap for the meals, shown in view 1.
    std::unique_ptr<gabrolix::rationforms::TfrmTallozasKiszabat> openNew(const QStringList& meals = {"01", "02"});
    // ... switched into ration mode (view 4).
    std::unique_ptr<gabrolix::rationforms::TfrmTallozasKiszabat> openRation(const QStringList& meals = {"01", "02"});

    // Totals by material number: quantity and stock.
    std::map<QString, std::pair<double, double>> totals();
    double lineSum(const QString& nyilv);
    int lineCount(const QString& nyilv = QString());
    // The stock a material holds in Anyag.DB.
    double anyagKeszlet(const RationMat& m);
    // A grid's column titles; the row whose column `column` shows `text` (-1: none); the
    // grid (and with it the dataset) put on a row, as a click does.
    static QStringList GridHeaders(const gabrolix::widgets::DataSetModel* model);
    static int GridRow(const gabrolix::widgets::DataSetModel* model, int column, const QString& text);
    static void SelectRow(QTableView* grid, const gabrolix::widgets::DataSetModel* model, int row);
    // Message texts shown since the last call.
    QStringList newTexts();
    // Another workstation's connection writes to store room 1 and commits at once,
    // without waiting for a lock: false when a transaction holds the store room.
    bool otherWorkstationCanWrite();

    gabrolix::report::PageModel printed;
    int printedCount = 0;

private:
    size_t m_seen = 0;
};
