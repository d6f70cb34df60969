#pragma once
// The daily headcount (Letszam.DB) apart from its screen: the row of a meal on a
// day, read, created with 0, written and dropped again, and the meal list the
// headcount screen shows.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::menu {

struct LetszamSor {
    int letszam = 0;
    bool kiadva = false;
};

// The row of a meal on a day; nothing when there is none.
std::optional<LetszamSor> ReadLetszam(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod);
// The row of a meal on a day, created with 0 (not issued) when there is none.
LetszamSor EnsureLetszam(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod);
void WriteLetszam(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod, int letszam);
// Removes the row when it holds 0 and is not issued; true when removed.
bool DropZeroLetszam(db::Database& db, int storeRoom, const QDate& datum, const QString& etkKod);

// Marks the headcounts of the meals `etkKodok` on `datum` issued by a ration issue of
// movement type `mozgnem`; the rows marked.
int MarkLetszamKiadva(db::Database& db, int storeRoom, const QDate& datum, const QStringList& etkKodok,
                      const QString& mozgnem);

// The meal list of the headcount screen: the meals of the view TmpEtlap.db, each once,
// with F = the headcount of `datum`; ordered by type, norm and code.
QString MealListSql(int storeRoom);

}  // namespace gabrolix::menu
