// The main menu of the whole program, with every subsystem's screens registered
// as main() registers them: each item listed here opens its screen and is
// enabled, and no other item of the menu has a screen behind it.
#include "ShellFixture.h"

#include "admin/forms/Screens.h"
#include "analysis/forms/Screens.h"
#include "master/forms/Screens.h"
#include "menu/forms/Screens.h"
#include "ration/forms/Screens.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/Screens.h"
#include "stock/forms/Screens.h"

#include <QAction>
#include <algorithm>
#include <iterator>

using namespace gabrolix;
using shell::TFormMain;

namespace {

// The menu items served by a screen; a new screen adds its handler here.
const char* const kServed[] = {
    // shell
    "Szvegszerkeszt1Click", "Nyomtatsfjlbl1Click", "Futsiparamterek1Click", "Nevjegy1Click",
    // master data
    "Fknyviszmok1Click", "Mozgsnemek1Click", "FAkdtr1Click", "Mrtkegysgkdtr1Click", "Allergnanyagok1Click",
    "Vesztesgikdok1Click", "kovra1Click", "Partnerek1Click", "zemekkarbantartsa1Click", "tkezsinormk1Click",
    "tkezstipusok1Click", "tkezsek1Click",
    // stock keeping
    "Bevtelibizonylat1Click", "Anyagkiads1Click", "Bevtelibizonylatoklistja1Click", "Kiadsibizonylatoklistja1Click",
    "Leltr1Click", "resleltrvnyomtatsa1Click", "Anyagkarton1Click", "Napizrs1Click",
    "Bevtelibizonylatmdosts1Click", "Bevtelibizonylattrls1Click", "Kiadsibizonylatmdosts1Click",
    "Kiadsibizonylattrls1Click", "Kiadsibizonylattrls2Click", "Leltrklmbzet1Click", "Mozgssszest1Click",
    // recipes and menus
    "Receptek1Click", "tlapkszts1Click", "Ltszmfelvitele1Click", "tlaphetinyomtatsa1Click", "Hetilistatlapnyomtats1Click",
    "Vltozatossgimutat1Click",
    // ration
    "Kiszabat1Click", "Anyagfelhasznlstervezs1Click", "Napikiszabattrls1Click",
    // analyses
    "Ltszmsszest1Click", "Haviltszm1Click", "Havianyagfelhasznls1Click", "Napirtkeklistja1Click", "Bellslista1Click",
    "Bellslistatkezses1Click", "tkezsreanyaglista1Click",
    // administration
    "Biztonsgimentsadotthelyre1Click", "Visszatltsadotthelyrl1Click", "Raktrmentstetszlegeshelyre1Click",
    "Raktrvisszatltstetszlegeshelyrl1Click", "Indexjavt1Click", "Fizikaizrs1Click",
    "Programhibavarzsl1Click", "Frisstsellenrzseazinterneten1Click", "blaszerkeszt1Click", "Adatbziskonverter2Click",
    "ZAQadatexportls1Click",
};

bool Served(const QString& handler)
{
    return std::any_of(std::begin(kServed), std::end(kServed), [&](const char* h) { return handler == QLatin1String(h); });
}

class MainMenuTest : public ShellTest {};

TEST_F(MainMenuTest, EveryBuiltScreenHasItsEnabledMenuItem)
{
    shell::RegisterScreens();
    master::RegisterScreens();
    stockforms::RegisterScreens();
    menu::RegisterScreens();
    rationforms::RegisterScreens();
    analysisforms::RegisterScreens();
    adminforms::RegisterScreens();
    TFormMain main(ctx());
    for (const char* h : kServed) {
        SCOPED_TRACE(h);
        EXPECT_TRUE(TFormMain::HasScreen(QLatin1String(h)));
        QAction* item = main.action(QLatin1String(h));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
    }
    for (const shell::MenuItemDef& item : shell::MainMenuItems()) {
        if (item.handler.isEmpty())
            continue;
        EXPECT_EQ(TFormMain::HasScreen(item.handler), Served(item.handler)) << item.handler.toStdString();
    }
}

}  // namespace
