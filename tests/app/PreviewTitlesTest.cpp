// Every print's preview is named by its list: the window title carries the heading the
// pages print, also after a screen retitles the list.
#include "alacarte/forms/CartAr.h"
#include "alacarte/forms/CartEtlap.h"
#include "analysis/forms/LekReports.h"
#include "analysis/forms/TapReports.h"
#include "master/forms/Allergen.h"
#include "master/forms/AnyagReport.h"
#include "master/forms/Etkezes.h"
#include "master/forms/Reports.h"
#include "menu/forms/Etlap.h"
#include "menu/forms/EtlapHetiReports.h"
#include "menu/forms/ReceptReports.h"
#include "ration/forms/KiszabatReports.h"
#include "shell/ReportFrame.h"
#include "stock/forms/BizReports.h"
#include "stock/forms/LekAnyag.h"
#include "stock/forms/LekLeltar.h"
#include "stock/forms/LekLeltarHason.h"
#include "stock/forms/LekMozgOssz.h"
#include "widgets/ReportPreview.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace gabrolix;

namespace {

// One report under test: the heading its pages print, and a factory that builds the report only
// when the loop reaches its row. A report whose construction fails is then reported under the
// heading already traced.
struct Print {
    const char* heading;
    std::function<std::unique_ptr<report::Report>()> make;
};

// Returns a factory that builds a fresh T on each call and hands it out as a report::Report. The
// [=] capture copies the arguments, so Make<master::TqrpAllergen>(pictures) keeps its own copy of
// the path.
template <class T, class... A>
std::function<std::unique_ptr<report::Report>()> Make(A... args)
{
    return [=] { return std::unique_ptr<report::Report>(std::make_unique<T>(args...)); };
}

// Prepares the report's pages, opens a parentless PreviewWindow on them and returns the window's
// title. The window is destroyed on return, so each call starts with no state carried over.
QString PreviewTitle(report::Report& rep)
{
    const report::PageModel pages = rep.prepare();
    widgets::PreviewWindow preview(pages, nullptr);
    return preview.windowTitle();
}

}  // namespace

TEST(PreviewTitlesTest, EveryPrintsPreviewNamesItsList)
{
    // GABROLIX_RESOURCES is a string literal pasted in front of "/Pictures". The folder is passed
    // to the two reports whose constructors take it.
    const QString pictures = QStringLiteral(GABROLIX_RESOURCES "/Pictures");
    // A heading may appear in several rows, as "Heti étlap", "Étlap" and "Anyagfelhasználás" do,
    // because different report classes print the same heading. Each row is still checked on its
    // own.
    const Print prints[] = {
        {"Főkönyvi számok listája", Make<master::TqrpFokszam>()},
        {"Mozgásnemek listája", Make<master::TqrpMozgnem>()},
        {"ÁFA kódok listája", Make<master::TqrpAfa>()},
        {"Mértékegység kódok listája", Make<master::TqrpMertegys>()},
        {"Partnerek listája", Make<master::TqrpPartner>()},
        {"Veszteségi kódok listája", Make<master::TqrpVeszteseg>()},
        {"Allergén anyagok listája", Make<master::TqrpAllergen>(pictures)},
        {"Étkezési normák", Make<master::TQrpEnorm>()},
        {"Étkezések listája", Make<master::TQrpEtk>()},
        {"Nyersanyagok listája", Make<master::TqrpAnyag>()},
        {"Bevételi bizonylat", Make<stockforms::TqrpBevbiz>()},
        {"Kiadási bizonylat", Make<stockforms::TqrpKibiz>()},
        {"Anyagleltár", Make<stockforms::TqrpLeltar>()},
        {"Anyagleltár külömbözet", Make<stockforms::TqrpLeltarKul>()},
        {"Mozgás összesítő", Make<stockforms::TqrpMozgOssz>()},
        {"Anyagkarton", Make<stockforms::TqrpAnyagKarton>()},
        {"Élelmiszer recept", Make<menu::TqrpRecept>()},
        {"Receptek listája", Make<menu::TqrpReceptLista>()},
        {"Étlap", Make<menu::TqrpEtlap>()},
        {"Heti étlap", Make<menu::TqrpEtlapHeti>()},
        {"Heti étlap", Make<menu::TqrpEtlapHetiP>()},
        {"Étlap", Make<menu::TqrpEtlapLista>(pictures)},
        {"Kiszabat, kiadás", Make<rationforms::TqrpKiszabat>()},
        {"Kiszabat, étkezések", Make<rationforms::TqrpKisz01>()},
        {"Kiszabat, receptek", Make<rationforms::TqrpKisz02>()},
        {"Kiszabat, anyagok", Make<rationforms::TqrpKisz04>()},
        {"Létszám összesítő", Make<analysisforms::TqrpLetszam>()},
        {"Havi létszámösszesítő", Make<analysisforms::TqrpLetszHo>()},
        {"Havi anyagfelhasználás", Make<analysisforms::TqrpAnyagHo>()},
        {"Beállás lista", Make<analysisforms::TqrpBeallas>()},
        {"Étkezésre anyaglista részletes", Make<analysisforms::TqrpRepBeallasKisz>()},
        {"Étkezésre anyaglista", Make<analysisforms::TqrpLekBeallasKiszTab>()},
        {"Anyagfelhasználás", Make<analysisforms::TqrpAnyagFelhReszl>()},
        {"Anyagfelhasználás", Make<analysisforms::TqrpAnyagFelh>()},
        {"Tápanyagszámítás részletes", Make<analysisforms::TqrpTapReszl>()},
        {"Tápanyagszámítás csoportos", Make<analysisforms::TqrpTapCsop>()},
        {"A la Carte étel árazás", Make<alacarte::TqrpCartAr>()},
        {"A la Carte étlap", Make<alacarte::TqrpCartEtlap>()},
        {"Jegyzőkönyv", Make<shell::TqrpJegyzokonyv>()},
    };
    for (const Print& p : prints) {
        // Names the heading in any failure raised while this row is built, prepared or previewed.
        SCOPED_TRACE(p.heading);
        std::unique_ptr<report::Report> rep = p.make();
        // Both sides become std::string, so gtest prints them readably on a mismatch.
        EXPECT_EQ(PreviewTitle(*rep).toStdString(), "Nyomtatási kép - " + std::string(p.heading));
    }

    // A list the screen retitles, and a heading set for the run, name the preview.
    master::TQrpEnorm types;  // as the meal-type browse prints its list
    // The new title is set only through RetitleList, after construction. The check therefore shows
    // that the preview reads the heading the report holds when it is prepared.
    master::RetitleList(types, {.title = QStringLiteral("Étkezés tipusok"), .codeTitle = QStringLiteral("Tip. kód"),
                                .codeField = QStringLiteral("EtkAzon"), .nameText = QStringLiteral("QRDBText3"),
                                .nameField = QStringLiteral("Megnevezes")});
    EXPECT_EQ(PreviewTitle(types), "Nyomtatási kép - Étkezés tipusok");
    rationforms::TqrpKiszabat plan;
    // QRLabel1's text is changed after construction, and the preview title follows it: "Tervezett
    // kiadás" in place of "Kiszabat, kiadás".
    plan.label(QStringLiteral("QRLabel1"))->setText(QStringLiteral("Tervezett kiadás"));
    EXPECT_EQ(PreviewTitle(plan), "Nyomtatási kép - Tervezett kiadás");
}
