#pragma once
// The work year and the closings of one store room: Munkaev.DB holds every
// year ever opened (at most one active), Napizaras.DB the closings, whose last
// row closes every day up to it for postings. The operations show nothing;
// the work-year and month-closing screens show the messages.

#include "stock/Leltar.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::stock {

// What reading the work year does at start-up.
enum class GetEvMode {
    Silent,   // the active year is the clock's year
    Warning,  // a year is active, but not the clock's: say so and go on with it
    Opening,  // no year is active: a new one is opened first
};

struct MonthClosing {
    bool closed = false;  // false: the month (or a later one) is already closed
    QDate datum;          // the last day of the chosen month
};

enum class OpenRefusal {
    None,
    BadYear,     // not a whole number from 2001 to 2098 later than the last year
    YearActive,  // a year is already active (opened meanwhile by another workstation)
};

struct YearOpening {
    bool opened = false;
    OpenRefusal refusal = OpenRefusal::None;
    QString year;                 // the year opened, or the one found active
    std::optional<int> lastYear;  // the year whose closing stock was carried over
    int rows = 0;                 // opening rows written
};

class WorkYear {
public:
    static constexpr int kFirstYear = 2001;
    static constexpr int kLastYear = 2098;

    // storeRoom 0: the database's default store room.
    explicit WorkYear(db::Database& db, int storeRoom = 0);

    std::optional<QString> ActiveYear();  // MunkaEv of the active row
    std::optional<int> LastYear();        // the latest year ever opened
    std::optional<QDate> LastClosing();   // the last closed day

    static GetEvMode Classify(const std::optional<QString>& activeYear, int clockYear);
    // LezartHo: "2024. március" for the last closing; empty while nothing is closed.
    static QString GetHo(const std::optional<QDate>& lastClosing);

    // The year a typed text opens, or nothing when it is refused.
    static std::optional<int> AcceptYear(const QString& text, const std::optional<int>& lastYear);

    // The year opening: a new active row in Munkaev.DB and one opening row in
    // Raktar.DB for every material of the book stock at December 31 of the last
    // year, computed here. One transaction: on an error nothing is left of it.
    // `afterRow` runs after each opening row (the screen lets its events run).
    YearOpening OpenYear(const QString& text, const QString& loginUser,
                         const std::function<void(int done, int total)>& afterRow = {});

    // Closes month 1..12 of the work year, and with it every earlier month.
    MonthClosing CloseMonth(int munkaEv, int month, const QString& loginUser);

    // Book stock at December 31 of the work year, into Leltar.db.
    LeltarResult ZaroLeltar(int munkaEv);
    // The year closing; true when refused because December of the work year is not closed.
    bool EvZaras(int munkaEv, const QString& loginUser);

private:
    QString t(const char* table) const;

    db::Database& m_db;
    int m_storeRoom;
    QString m_munkaev, m_zaras, m_raktar;
};

}  // namespace gabrolix::stock
