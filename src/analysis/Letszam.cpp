/*
 * Fills two headcount work tables. LekLetszamSql and RunLekLetszam list the issued headcounts of
 * the chosen meals, either per day or merged per meal. Each row gets its norm and budget (norm ×
 * headcount), and the run returns the total budget. LekLetszHoSql and RunLekLetszHo build a month
 * matrix: the private table is recreated with a Napok column plus one column per chosen meal code,
 * the cells are collected in memory, and then one row per day and a total row are written. Both
 * runs write inside a transaction and refresh the table's dataset after the commit.
 */
#include "analysis/Letszam.h"

#include "db/PrivateTable.h"
#include "db/RoomTable.h"
#include "db/SqlText.h"

namespace gabrolix::analysis {

Stmt LekLetszamSql(const LekLetszamParams& p)
{
    const Stmt etk = BuildEtkFeltetel(QStringLiteral("l.Etkezesek"), p.etkKodok);
    const QString from = QStringLiteral(
                             "FROM %1 l JOIN %2 e ON e.EtkTip = l.Etkezesek "
                             "WHERE l.Datum BETWEEN :datumtol AND :datumig AND l.Kiadva = 1 AND %3 ")
                             .arg(db::QuotedRoomTable(p.storeRoom, "Letszam.DB"),
                                  db::QuotedRoomTable(p.storeRoom, "Etkezesek.DB"), etk.sql);
    Stmt s;
    // The merged form selects NULL for the date, so both forms have five columns in the same order
    // and the reader can use the same indexes for either.
    if (p.osszevonas)
        s.sql = QStringLiteral("SELECT NULL, l.Etkezesek, e.Megnevezes, SUM(l.Letszam), e.Norma ") + from
                + QStringLiteral("GROUP BY l.Etkezesek, e.Megnevezes, e.Norma ORDER BY l.Etkezesek");
    else
        s.sql = QStringLiteral("SELECT l.Datum, l.Etkezesek, e.Megnevezes, l.Letszam, e.Norma ") + from
                + QStringLiteral("ORDER BY l.Datum, l.Etkezesek");
    s.params = {{QStringLiteral(":datumtol"), p.period.tol}, {QStringLiteral(":datumig"), p.period.ig}};
    AppendParams(s.params, etk.params);
    return s;
}

Money RunLekLetszam(db::Database& db, const LekLetszamParams& p, db::PrivateTable& tmp)
{
    db::Transaction tx(db, std::vector<int>{});  // writes only the private table
    tmp.Empty();
    const Stmt s = LekLetszamSql(p);
    db::Statement read(db, s.sql);
    read.bindAll(s.params);
    db::Statement write(db, QStringLiteral("INSERT INTO %1 (Datum, EtkKod, EtkNev, Letszam, Norma, Normakeret) "
                                           "VALUES (:d, :k, :n, :l, :no, :nk)")
                                .arg(tmp.sql()));
    Money total;
    while (read.step()) {
        const qint64 letszam = read.int64(3);
        const Money norma = Money::fromDouble(read.real(4));
        // Example: a norm of 450 × 30 people gives a budget of 13 500 for the row.
        const Money keret = norma * double(letszam);
        total += keret;
        write.bind(QStringLiteral(":d"), read.value(0))
            .bind(QStringLiteral(":k"), read.value(1))
            .bind(QStringLiteral(":n"), read.value(2))
            .bind(QStringLiteral(":l"), letszam)
            .bind(QStringLiteral(":no"), norma.toDouble())
            .bind(QStringLiteral(":nk"), keret.toDouble());
        write.exec();
        write.reset();
    }
    tx.commit();
    tmp.dataset().Refresh();
    return total;
}

Stmt LekLetszHoSql(const LekLetszHoParams& p)
{
    const Period period = MonthPeriod(p.year, p.month);
    const Stmt etk = BuildEtkFeltetel(QStringLiteral("Etkezesek"), p.etkKodok);
    Stmt s;
    s.sql = QStringLiteral("SELECT Datum, Etkezesek, Letszam FROM %1 WHERE Datum BETWEEN :datumtol AND :datumig "
                           "AND %2%3")
                .arg(db::QuotedRoomTable(p.storeRoom, "Letszam.DB"), etk.sql,
                     p.kiszabott ? QStringLiteral(" AND Kiadva = 1") : QString());
    s.params = {{QStringLiteral(":datumtol"), period.tol}, {QStringLiteral(":datumig"), period.ig}};
    AppendParams(s.params, etk.params);
    return s;
}

void RunLekLetszHo(db::Database& db, const LekLetszHoParams& p, db::PrivateTable& tmp)
{
    // The matrix columns are rebuilt on every run from the chosen codes, with each code becoming a
    // Long column.
    std::vector<db::FieldDef> fields{{QStringLiteral("Napok"), db::FieldType::Alpha, 15}};
    for (const QString& code : p.etkKodok)
        fields.push_back({code, db::FieldType::Long, 0});
    tmp.Recreate(fields, {QStringLiteral("Napok")});

    const Period period = MonthPeriod(p.year, p.month);
    const int days = period.ig.day();
    const int n = int(p.etkKodok.size());
    // cells[day - 1][meal]; a meal without a row that day stays empty.
    std::vector<std::vector<QVariant>> cells(static_cast<size_t>(days), std::vector<QVariant>(size_t(n)));
    std::vector<qint64> sums(size_t(n), 0);

    db::Transaction tx(db, std::vector<int>{});  // writes only the private table
    {
        const Stmt s = LekLetszHoSql(p);
        db::Statement read(db, s.sql);
        read.bindAll(s.params);
        while (read.step()) {
            // Rows whose meal code is not in the chosen list are skipped, as are rows whose date
            // cannot be read.
            const int col = int(p.etkKodok.indexOf(read.value(1).toString()));
            const QDate d = read.value(0).toDate();
            if (col < 0 || !d.isValid())
                continue;
            cells[size_t(d.day() - 1)][size_t(col)] = read.int64(2);
            sums[size_t(col)] += read.int64(2);
        }
    }
    QStringList cols{QStringLiteral("Napok")}, marks{QStringLiteral(":p0")};
    for (int i = 0; i < n; ++i) {
        // The codes serve as column names, so they are quoted as identifiers.
        cols << db::Quote(p.etkKodok[i]);
        marks << QStringLiteral(":p%1").arg(i + 1);
    }
    db::Statement write(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(tmp.sql(), cols.join(u','), marks.join(u',')));
    auto insert = [&](const QString& napok, const std::vector<QVariant>& values) {
        // Binding is by position: 1 is Napok and i + 2 is meal i, matching :p0…:pn. Example: with
        // two meals, :p0, :p1 and :p2 are bound at positions 1, 2 and 3.
        write.bind(1, napok);
        for (int i = 0; i < n; ++i)
            write.bind(i + 2, values[size_t(i)]);
        write.exec();
        write.reset();
    };
    for (int day = 1; day <= days; ++day)
        insert(NapText(QDate(p.year, p.month, day), QStringLiteral(". ")), cells[size_t(day - 1)]);
    // In the total row a meal with no rows shows 0, while its day cells stay empty.
    std::vector<QVariant> total(sums.begin(), sums.end());
    insert(kLetszHoOssz, total);
    tx.commit();
    tmp.dataset().Refresh();
}

}  // namespace gabrolix::analysis
