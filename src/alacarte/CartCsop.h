#pragma once
// The dish groups of the à la carte offer (CartCsop.db): a two-digit code that
// never changes and a name. No messages here: the screens turn the refusals into them.

#include <QString>
#include <optional>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::alacarte {

// A typed group code: a whole number 0..99 written with two digits ("5", "05" and
// "005" give "05"); nothing for anything else ("100", "-1", "+5", "5a", "").
std::optional<QString> CsoportKod(const QString& typed);

// A name as the group, price and menu dialogs take it: at least 2 characters that are not blanks.
bool NevElegHosszu(const QString& name);

enum class CsopRefusal {
    None,
    NevRovid,  // the name is shorter than 2 characters
    HibasKod,  // the code is no whole number 0..99
    Letezik,   // a group with that code exists
    Hasznalt,  // a menu line of some date uses the group
    NincsSor,  // the group is gone
};

// A new group; *stored gets its code in two digits.
CsopRefusal UjCartCsop(db::Database& db, int storeRoom, const QString& typedCode, const QString& name,
                       QString* stored = nullptr);
// The group's name; the code stays.
CsopRefusal ModositCartCsop(db::Database& db, int storeRoom, const QString& code, const QString& name);
// Deletes a group no menu line uses (tested inside the deletion).
CsopRefusal TorolCartCsop(db::Database& db, int storeRoom, const QString& code);
bool CartCsopHasznalt(db::Database& db, int storeRoom, const QString& code);

}  // namespace gabrolix::alacarte
