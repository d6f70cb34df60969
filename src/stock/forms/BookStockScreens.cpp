/*
 * Maps three main-menu click handlers to the book-stock screens; the empty inventory sheet opens
 * TfrmLekLeltar through ShowVia, calling ShowEmptyLeltarIv instead of the plain ShowForm.
 */
#include "stock/forms/BookStockScreens.h"

#include "shell/ScreenTable.h"
#include "stock/forms/LekAnyag.h"
#include "stock/forms/LekLeltar.h"
#include "stock/forms/ShowVia.h"

namespace gabrolix::stockforms {

void RegisterBookStockScreens()
{
    shell::RegisterScreenTable({
        {"Leltr1Click", shell::ShowForm<TfrmLekLeltar>},
        {"resleltrvnyomtatsa1Click", ShowVia<TfrmLekLeltar, &TfrmLekLeltar::ShowEmptyLeltarIv>},
        {"Anyagkarton1Click", shell::ShowForm<TfrmLekAnyag>},
    });
}

}  // namespace gabrolix::stockforms
