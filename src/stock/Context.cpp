/*
 * Copies the stock-relevant fields of a WorkContext into a Context. The INI getters run now, so
 * later INI edits do not reach a Context already made.
 */
#include "stock/Context.h"

#include "shell/core/WorkContext.h"

namespace gabrolix::stock {

Context ContextFrom(const shell::WorkContext& ctx)
{
    Context c;
    c.loginUser = ctx.LoginUser;
    c.munkaEv = ctx.WorkYear();
    c.kiadAr = ctx.GetKiadAr();
    c.displayNew = ctx.GetDisplayNew();
    c.displayModify = ctx.GetDisplayModify();
    c.displayTetelWarning = ctx.GetDisplayTetelWarning();
    c.storeRoom = ctx.AktivRaktar;
    return c;
}

}  // namespace gabrolix::stock
