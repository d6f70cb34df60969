/*
 * Registers every group of stock screens in the main menu, then gives the receipt form's quick
 * button its handler. That handler opens the materials browse modally, with the asking form as its
 * owner.
 */
#include "stock/forms/Screens.h"

#include "master/forms/AnyagForms.h"
#include "stock/forms/BookStockScreens.h"
#include "stock/forms/CorrectionScreens.h"
#include "stock/forms/DocumentScreens.h"
#include "stock/forms/RaktarBevitel.h"
#include "stock/forms/WorkYearScreens.h"
#include "widgets/Modal.h"

namespace gabrolix::stockforms {

void RegisterScreens()
{
    RegisterDocumentScreens();
    RegisterBookStockScreens();
    RegisterWorkYearScreens();
    RegisterCorrectionScreens();
    // The receipt form's quick button opens the materials browse.
    TfrmRaktarBevitel::OpenMaterialBrowse = [](QWidget* owner, shell::WorkContext& ctx) {
        // The browse lives on the stack only for the modal run and is destroyed when ExecModal
        // returns.
        master::TfrmTallozasAnyag browse(ctx, owner);
        widgets::ExecModal(&browse);
    };
}

}  // namespace gabrolix::stockforms
