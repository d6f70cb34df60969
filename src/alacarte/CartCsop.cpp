/*
 * Checks and normalises typed group codes and names, then creates, renames and deletes rows of
 * CartCsop.db for one store room. Each write opens a room transaction first, so the existence or
 * usage test and the write it guards see the same data, and the commit comes only when the write
 * went through.
 */
#include "alacarte/CartCsop.h"

#include "db/Database.h"
#include "db/RoomTable.h"

namespace gabrolix::alacarte {

std::optional<QString> CsoportKod(const QString& typed)
{
    // At most three digits, nothing else: the edit takes three characters.
    if (typed.isEmpty() || typed.size() > 3)
        return std::nullopt;
    // The digit test is what rules out signs, blanks and letters before the text is read as a
    // number.
    for (QChar c : typed)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int n = typed.toInt();
    // Three digits allow up to 999, so only 100..999 are refused here.
    if (n > 99)
        return std::nullopt;
    // Width 2 with zero padding: 7 gives "07", 42 stays "42".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool NevElegHosszu(const QString& name)
{
    // Only leading and trailing blanks are dropped: " x " counts 1 and is refused.
    return name.trimmed().size() >= 2;
}

bool CartCsopHasznalt(db::Database& db, int storeRoom, const QString& code)
{
    return db
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Csoport = :c LIMIT 1").arg(db::QuotedRoomTable(storeRoom, "CartEtlap.DB")),
                {{QStringLiteral(":c"), code}})
        .isValid();
}

CsopRefusal UjCartCsop(db::Database& db, int storeRoom, const QString& typedCode, const QString& name, QString* stored)
{
    if (!NevElegHosszu(name))
        return CsopRefusal::NevRovid;
    const std::optional<QString> code = CsoportKod(typedCode);
    if (!code)
        return CsopRefusal::HibasKod;
    const QString table = db::QuotedRoomTable(storeRoom, "CartCsop.db");
    db::Transaction tx(db, {storeRoom});
    // The test uses the normalised code, so typing "5" is refused when "05" exists.
    if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Csoport = :c").arg(table), {{QStringLiteral(":c"), *code}})
            .isValid())
        return CsopRefusal::Letezik;
    db.exec(QStringLiteral("INSERT INTO %1 (Csoport, Megnev) VALUES (:c, :n)").arg(table),
            {{QStringLiteral(":c"), *code}, {QStringLiteral(":n"), name}});
    tx.commit();
    // *stored is written only after the commit, and only when a pointer was given.
    if (stored)
        *stored = *code;
    return CsopRefusal::None;
}

CsopRefusal ModositCartCsop(db::Database& db, int storeRoom, const QString& code, const QString& name)
{
    if (!NevElegHosszu(name))
        return CsopRefusal::NevRovid;
    db::Transaction tx(db, {storeRoom});
    const int n = db.exec(QStringLiteral("UPDATE %1 SET Megnev = :n WHERE Csoport = :c").arg(db::QuotedRoomTable(storeRoom, "CartCsop.db")),
                          {{QStringLiteral(":c"), code}, {QStringLiteral(":n"), name}});
    // No row matched the code, and the transaction is left without a commit.
    if (n == 0)
        return CsopRefusal::NincsSor;
    tx.commit();
    return CsopRefusal::None;
}

CsopRefusal TorolCartCsop(db::Database& db, int storeRoom, const QString& code)
{
    db::Transaction tx(db, {storeRoom});
    if (CartCsopHasznalt(db, storeRoom, code))
        return CsopRefusal::Hasznalt;
    const int n = db.exec(QStringLiteral("DELETE FROM %1 WHERE Csoport = :c").arg(db::QuotedRoomTable(storeRoom, "CartCsop.db")),
                          {{QStringLiteral(":c"), code}});
    if (n == 0)
        return CsopRefusal::NincsSor;
    tx.commit();
    return CsopRefusal::None;
}

}  // namespace gabrolix::alacarte
