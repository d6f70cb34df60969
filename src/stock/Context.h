#pragma once
// What the stock rules read from the working context and the INI file.

#include <QString>

namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::stock {

struct Context {
    QString loginUser;           // LoginUser, written into User
    int munkaEv = 0;             // MunkaEv; 0 gives no work-year warning
    bool kiadAr = false;         // [Szamitas] KiadAr: issue values are typed
    bool displayNew = false;     // [DialogSettings] DisplayNew
    bool displayModify = false;  // [DialogSettings] DisplayModify
    bool displayTetelWarning = false;  // [DialogSettings] DisplayTetelWarning
    int storeRoom = 0;           // AktivRaktar; 0: the database's default store room
};

// The stock's view of the working context, read now (the INI accessors included).
Context ContextFrom(const shell::WorkContext& ctx);

}  // namespace gabrolix::stock
