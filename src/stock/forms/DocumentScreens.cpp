/*
 * Registers four menu-item handlers in the shell's screen table: the two document-entry forms open
 * through their ShowNew method via ShowVia, and the two document lists open through
 * shell::ShowForm.
 */
#include "stock/forms/DocumentScreens.h"

#include "shell/ScreenTable.h"
#include "stock/forms/LekBiz.h"
#include "stock/forms/RaktarBevitel.h"
#include "stock/forms/RaktarKivetel.h"
#include "stock/forms/ShowVia.h"

namespace gabrolix::stockforms {

void RegisterDocumentScreens()
{
    shell::RegisterScreenTable({
        {"Bevtelibizonylat1Click", ShowVia<TfrmRaktarBevitel, &TfrmRaktarBevitel::ShowNew>},
        {"Anyagkiads1Click", ShowVia<TfrmRaktarKivetel, &TfrmRaktarKivetel::ShowNew>},
        {"Bevtelibizonylatoklistja1Click", shell::ShowForm<TfrmLekBevbiz>},
        {"Kiadsibizonylatoklistja1Click", shell::ShowForm<TfrmLekKibiz>},
    });
}

}  // namespace gabrolix::stockforms
