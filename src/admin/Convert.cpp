/*
 * Copies the records of the predecessor's dBase files into the target tables of one store room,
 * one step per kind of data. Each step builds a Source for each of its files (a FileLayout naming
 * the file and the fields it needs) before it builds a Step, so a missing file or field throws
 * before any table is emptied. A Step opens the transaction, empties a target with fill or empty,
 * and walks a Source record by record. The walk feeds Writers, which insert rows through one
 * prepared statement, and finish commits and hands back the counts and warnings gathered in
 * Step::result.
 */
#include "admin/Convert.h"

#include "admin/Cp852.h"
#include "admin/Dbf.h"
#include "admin/Error.h"
#include "base/CodePage.h"
#include "base/Rounding.h"
#include "base/ZeroPad.h"
#include "db/Database.h"
#include "db/RoomTable.h"
#include "db/SqlText.h"
#include "db/Value.h"
#include "master/PartnerOps.h"
#include "menu/ReceptCalc.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <cmath>
#include <map>
#include <memory>

namespace gabrolix::admin {

namespace {

// The file name is matched without regard to case, and every listed field must exist in the file
// or the Source refuses it.
struct FileLayout {
    const char* file;
    std::vector<const char*> fields;
};

const FileLayout kAnyag{"KOVT002.DBF",
                      {"FOKSZLA", "NYSZAM", "MEGNEV", "TCS", "ME", "MESZOR", "AFAKOD", "NYAR", "KMENNY", "KERTEK",
                       "KEREK", "KMIN", "KMAX", "LELTMENNY", "ENERGIA", "ALLATI", "FEHERJE", "ZSIR", "CHIDRAT",
                       "CUKOR", "HAMU", "ROST", "KOLESZT", "VKOD"}};
const FileLayout kReceptSor{"KOVT004.DBF", {"ETKOD", "FOKSZLA", "NYSZAM", "MENNY"}};
const FileLayout kReceptFej{"KOVT003.DBF", {"ETKOD", "MEGNEV"}};
const FileLayout kPartner{"KOVT005.DBF", {"FSZLA", "NEV", "IRSZAM", "VAROS", "UTCA"}};
const FileLayout kFokszam{"KOVK002.DBF", {"FOKSZLA", "MEGNEV"}};
const FileLayout kMozgas{"KOVR001.DBF", {"FOKSZLA", "NYSZAM", "BK", "MENNY", "ERTEK", "DATUM"}};

// Recept reads two files, its lines and its heads; the list is empty for an enumerator not handled
// here.
std::vector<const FileLayout*> FilesOf(ImportStep step)
{
    switch (step) {
    case ImportStep::Anyag: return {&kAnyag};
    case ImportStep::Recept: return {&kReceptSor, &kReceptFej};
    case ImportStep::Partner: return {&kPartner};
    case ImportStep::Fokszam: return {&kFokszam};
    case ImportStep::NyitoKeszlet: return {&kMozgas};
    }
    return {};
}

// A predecessor file with its fields looked up by name.
class Source {
public:
    // Field names are looked up once, and each index is stored under its layout name for the
    // readers below.
    Source(const QString& dir, const FileLayout& layout) : m_name(QLatin1String(layout.file))
    {
        const QString path = FindFileNoCase(dir, m_name);
        if (path.isEmpty())
            throw Error(QStringLiteral("A(z) %1 fájl nem található a megadott könyvtárban:\r%2")
                            .arg(m_name, QDir::toNativeSeparators(dir)));
        m_file = std::make_unique<DbfFile>(path);
        for (const char* f : layout.fields) {
            const int i = m_file->fieldIndex(QLatin1String(f));
            if (i < 0)
                throw Error(QStringLiteral("A(z) %1 fájlból hiányzik a(z) %2 mező.").arg(m_name, QLatin1String(f)));
            m_index.insert(QLatin1String(f), i);
        }
    }
    const QString& name() const { return m_name; }
    int count() const { return m_file->recordCount(); }
    bool deleted(int r) const { return m_file->isDeleted(r); }
    // A name outside the layout is not in the hash and yields 0, the file's first field, so
    // callers pass only names from their layout.
    int field(const char* name) const { return m_index.value(QLatin1String(name)); }
    // Text as the predecessor stored it, read as Windows-1250.
    QString text(int r, const char* f) const { return FromCp1250(m_file->bytes(r, field(f))); }
    // A name: its Hungarian letters moved from code page 852 first.
    QString name(int r, const char* f) const { return FromCp1250(Cp852ToCp1250(m_file->bytes(r, field(f)))); }
    double number(int r, const char* f) const { return m_file->number(r, field(f)); }
    bool logical(int r, const char* f) const { return m_file->logical(r, field(f)); }
    QDate date(int r, const char* f) const { return m_file->date(r, field(f)); }

private:
    QString m_name;
    std::unique_ptr<DbfFile> m_file;
    QHash<QString, int> m_index;
};

// Inserts rows into one table of the store room, each value as its field stores it.
class Writer {
public:
    // Placeholders are named :0, :1 and so on in the order of `fields`, and each field's
    // definition is kept in the same order so that write can normalize values positionally.
    Writer(db::Database& db, int room, const char* file, const QStringList& fields)
        : m_def(db::schema::FindTable(QLatin1String(file)))
    {
        QStringList cols, marks;
        for (const QString& f : fields) {
            const db::FieldDef* def = m_def->field(f);
            m_fields.push_back(def);
            cols << db::Quote(def->name);
            marks << QStringLiteral(":%1").arg(marks.size());
        }
        m_insert = std::make_unique<db::Statement>(
            db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(db::QuotedRoomTable(room, QLatin1String(file)), cols.join(u','), marks.join(u',')));
    }
    // `values` must follow the order of the constructor's `fields`; binding is 1-based, and reset
    // readies the statement for the next row.
    void write(const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_insert->bind(i + 1, db::NormalizeForField(*m_fields[size_t(i)], values[i]));
        m_insert->exec();
        m_insert->reset();
    }

private:
    const db::TableDef* m_def;
    std::vector<const db::FieldDef*> m_fields;
    std::unique_ptr<db::Statement> m_insert;
};

// The frame every step shares: the target emptied and filled in one transaction,
// the progress of the file being read, and an error naming the record.
class Step {
public:
    Step(const ImportContext& ctx) : m_ctx(ctx)
    {
        m_ctx.db.resolve(db::RoomTable(ctx.storeRoom, QStringLiteral("Anyag.DB")));  // attached before the transaction
        m_tx = std::make_unique<db::Transaction>(m_ctx.db, std::vector<int>{ctx.storeRoom});
    }
    // Reports the target to onTable before deleting, and the delete runs inside the step's
    // transaction.
    void empty(const char* file)
    {
        if (m_ctx.onTable)
            m_ctx.onTable(QLatin1String(file));
        m_ctx.db.exec(QStringLiteral("DELETE FROM %1").arg(db::QuotedRoomTable(m_ctx.storeRoom, QLatin1String(file))));
    }
    // The target emptied, and its writer for `fields`.
    Writer fill(const char* file, const QStringList& fields)
    {
        empty(file);
        return writer(file, fields);
    }
    Writer writer(const char* file, const QStringList& fields)
    {
        return Writer(m_ctx.db, m_ctx.storeRoom, file, fields);
    }
    // Runs `body` on every record that is not deleted, in file order.
    template <typename Body>
    void walk(const Source& src, Body body)
    {
        // Progress counts deleted records too, so it reaches 100 at the file's end; for n = 3 it
        // reports 33, 66, 100.
        const int n = src.count();
        // `shown` starts at -1 so that the first call always reports 0; later calls report only a
        // changed percent, so with 1000 records each percent is reported once, not ten times.
        int shown = -1;
        progress(0, shown);
        for (int r = 0; r < n; ++r) {
            if (!src.deleted(r)) {
                try {
                    body(r);
                } catch (const db::DbError& e) {
                    // Only database errors are rewrapped, with the file name and the 1-based
                    // record number; an Error from the body passes through unchanged.
                    throw Error(QStringLiteral("%1, %2. rekord:\r%3").arg(src.name()).arg(r + 1).arg(QString::fromStdString(e.what())));
                }
            }
            progress(n == 0 ? 100 : int((qint64(r) + 1) * 100 / n), shown);
        }
    }
    // False (and the duplicate noted) when the key was written already in this step.
    bool firstOf(QSet<QString>& keys, const QString& key, const QString& duplicate)
    {
        if (keys.contains(key)) {
            result.duplicates << duplicate;
            return false;
        }
        keys.insert(key);
        return true;
    }
    // Commits everything the step wrote, then returns a copy of the gathered result.
    ImportResult finish()
    {
        m_tx->commit();
        return result;
    }

    ImportResult result;

private:
    void progress(int percent, int& shown)
    {
        if (percent != shown && m_ctx.onProgress)
            m_ctx.onProgress(percent);
        shown = percent;
    }
    const ImportContext& m_ctx;
    std::unique_ptr<db::Transaction> m_tx;
};

}  // namespace

// The unit is trimmed and upper-cased first, so " kg " gives "KG" and "dbz" gives "DOB"; an
// unlisted unit such as "LITER" gives "ISM!".
QString MertekegysegOf(const QString& me)
{
    static const QHash<QString, QString> map = {
        {"G", "GRM"},  {"GR", "GRM"},    {"GRM", "GRM"}, {"L", "LIT"},  {"LI", "LIT"},   {"LIT", "LIT"},
        {"D", "DB"},   {"DB", "DB"},     {"DAR", "DB"},  {"K", "KG"},   {"KG", "KG"},    {"KILO", "KG"},
        {"CS", "CSOM"}, {"CSOM", "CSOM"}, {"DOB", "DOB"}, {"DBZ", "DOB"}};
    return map.value(me.trimmed().toUpper(), QStringLiteral("ISM!"));
}

// Building each Source opens its file and checks its fields; the first failure throws, and nothing
// is written.
void CheckImportFiles(ImportStep step, const QString& dir)
{
    for (const FileLayout* layout : FilesOf(step))
        Source(dir, *layout);
}

ImportResult ImportAnyag(const ImportContext& ctx)
{
    const Source src(ctx.dir, kAnyag);
    Step step(ctx);
    ImportResult& result = step.result;
    Writer out = step.fill("Anyag.db", {"FokonyviSzam", "NyilvSzam", "Megnevezes", "Csoport", "Mertekegyseg",
                                        "MenySzorzo", "AfaCsoport", "NyilvAr", "KeszletMennyiseg", "KeszletErtek",
                                        "Kerekites", "KeszletMin", "KeszletMax", "LeltarMennyiseg", "Energia",
                                        "Feherje", "AllatiFeh", "Zsir", "Szenhidrat", "Cukor", "Hamu", "Rost",
                                        "Koleszterin", "Vkod"});
    QSet<QString> keys;
    step.walk(src, [&](int r) {
        const QString fok = src.text(r, "FOKSZLA"), nyilv = src.text(r, "NYSZAM");
        // The unit separator joins the two parts, so "1"+"23" and "12"+"3" stay distinct keys.
        if (!step.firstOf(keys, fok + u'\x1f' + nyilv,
                          QStringLiteral("Már létezik ilyen azonosítójú anyag: %1-%2").arg(fok, nyilv)))
            return;
        const QString unit = MertekegysegOf(src.text(r, "ME"));
        // Once set by any record, the flag stays set for the whole import.
        result.unknownUnits = result.unknownUnits || unit == u"ISM!";
        // The protein figure goes to exactly one of two columns: to Feherje when ALLATI is false,
        // to AllatiFeh when true, and the other column gets 0.
        const bool allati = src.logical(r, "ALLATI");
        const double feherje = src.number(r, "FEHERJE");
        const QString vkod = src.text(r, "VKOD");
        // AFAKOD is prefixed with "0" ("1" becomes "01"), KEREK is rounded to a whole number with
        // halves away from zero (2.5 becomes 3), and a VKOD not exactly two characters long
        // becomes "00".
        out.write({fok, nyilv, src.name(r, "MEGNEV"), src.text(r, "TCS"), unit, src.number(r, "MESZOR"),
                   QString(QStringLiteral("0") + src.text(r, "AFAKOD")), src.number(r, "NYAR"), src.number(r, "KMENNY"),
                   src.number(r, "KERTEK"), qint64(std::llround(src.number(r, "KEREK"))), src.number(r, "KMIN"),
                   src.number(r, "KMAX"), src.number(r, "LELTMENNY"), src.number(r, "ENERGIA"),
                   allati ? 0.0 : feherje, allati ? feherje : 0.0, src.number(r, "ZSIR"), src.number(r, "CHIDRAT"),
                   src.number(r, "CUKOR"), src.number(r, "HAMU"), src.number(r, "ROST"), src.number(r, "KOLESZT"),
                   vkod.size() == 2 ? vkod : QStringLiteral("00")});
        ++result.written;
    });
    // The names are in code page 1250 now: the table editor must not convert them again.
    MarkAnyagNamesConverted(ctx.db, ctx.db.resolve(db::RoomTable(ctx.storeRoom, QStringLiteral("Anyag.DB"))).schemaName);
    return step.finish();
}

ImportResult ImportRecept(const ImportContext& ctx)
{
    const Source lines(ctx.dir, kReceptSor);
    const Source heads(ctx.dir, kReceptFej);
    Step step(ctx);
    ImportResult& result = step.result;
    {
        Writer out = step.fill("Recept.db", {"EtelKod", "FokSzla", "NyilvSzam", "Mennyiseg"});
        // Lines are not checked for duplicates; 0.0123456 per portion becomes 1.23456, rounded
        // half to even at three decimals to 1.235.
        step.walk(lines, [&](int r) {
            out.write({lines.text(r, "ETKOD"), lines.text(r, "FOKSZLA"), lines.text(r, "NYSZAM"),
                       RoundHalfEven(lines.number(r, "MENNY") * 100, 3)});
            ++result.written;
        });
    }
    {
        Writer out = step.fill("ReceptFej.db", {"EtelKod", "Megnevezes", "Enorma"});
        QSet<QString> keys;
        step.walk(heads, [&](int r) {
            const QString kod = heads.text(r, "ETKOD");
            if (!step.firstOf(keys, kod, QStringLiteral("Már létezik ilyen azonosítójú recept: %1").arg(kod)))
                return;
            // The norm is the name's next-to-last character, as the predecessor wrote it ("Leves (2)").
            QString name = heads.name(r, "MEGNEV");
            while (name.endsWith(u' '))
                name.chop(1);
            // After trailing spaces are cut, "Leves (2)" has nine characters and index 7 holds
            // '2', so Enorma is "2"; "Leves" gives 'e' and a one-character name gives a null
            // character, both written as "A".
            const QChar norm = name.size() >= 2 ? name.at(name.size() - 2) : QChar();
            out.write({kod, name, norm >= u'1' && norm <= u'4' ? QString(norm) : QStringLiteral("A")});
        });
    }
    // The recalculation runs inside the same transaction, after both tables are filled and before
    // the commit.
    if (ctx.beforeRecalc)
        ctx.beforeRecalc();
    menu::RecalcAllRecept(menu::ReceptContext{ctx.db, ctx.storeRoom}, ctx.onStep);
    return step.finish();
}

ImportResult ImportPartner(const ImportContext& ctx)
{
    const Source src(ctx.dir, kPartner);
    Step step(ctx);
    Writer out = step.fill("Partner.db", {"PartAzon", "Nev", "Irszam", "Telepules", "Utca", "Telefon", "Mobil", "FAX",
                                          "Adoszam", "Szamlaszam"});
    // The predecessor's record under this key is written later under a new number, and the key
    // itself is given to the institution.
    const QString own = QStringLiteral("00001");
    auto write = [&](int r, const QString& azon) {
        out.write({azon, src.name(r, "NEV"), src.text(r, "IRSZAM"), src.name(r, "VAROS"), src.name(r, "UTCA"),
                   master::kUresTelefon, master::kUresTelefon, master::kUresTelefon, master::kUresAdoszam,
                   master::kUresSzamlaszam});
    };
    QSet<QString> keys;
    qint64 highest = 0;
    int ownRecord = -1;
    step.walk(src, [&](int r) {
        const QString azon = src.text(r, "FSZLA");
        if (!step.firstOf(keys, azon, QStringLiteral("Már létezik ilyen azonosítójú partner: %1").arg(azon)))
            return;
        if (azon == own) {
            ownRecord = r;  // the predecessor's own institution: moved below
            return;
        }
        write(r, azon);
        bool number = false;
        // Only keys that parse as numbers raise the highest; "00017" counts as 17, and a key with
        // letters is ignored.
        const qint64 n = azon.toLongLong(&number);
        if (number)
            highest = std::max(highest, n);
        ++step.result.written;
    });
    if (ownRecord >= 0) {
        // Never onto "00001", which is the institution's own.
        const qint64 n = std::max<qint64>(highest, 1) + 1;
        // Padding only widens: a number above 99999 keeps all its digits.
        write(ownRecord, QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')));
        ++step.result.written;
    }
    // The shipped "other partner" stays unless the file brought its own.
    if (!keys.contains(QStringLiteral("00000"))) {
        // The shipped row is chosen by its first value, and its field names and values are copied
        // pairwise into one insert.
        for (const db::FixedRow& row : db::schema::StoreRoomFixedRows()) {
            if (row.table != u"Partner" || row.values.front().second.toString() != u"00000")
                continue;
            QStringList fields;
            QVariantList values;
            for (const auto& [field, value] : row.values) {
                fields << field;
                values << value;
            }
            step.writer("Partner.DB", fields).write(values);
        }
    }
    // The institution row is written last from the context, and it is not counted in
    // result.written.
    step.writer("Partner.DB", {"PartAzon", "Nev", "Irszam", "Telepules", "Utca"})
        .write({own, ctx.cegNev, ctx.cegIrsz, ctx.cegVaros, ctx.cegCim});
    return step.finish();
}

ImportResult ImportFokszam(const ImportContext& ctx)
{
    const Source src(ctx.dir, kFokszam);
    Step step(ctx);
    Writer out = step.fill("Fokszam.db", {"FokonyviSzam", "Megnevezes"});
    QSet<QString> keys;
    step.walk(src, [&](int r) {
        const QString fok = src.text(r, "FOKSZLA");
        if (!step.firstOf(keys, fok, QStringLiteral("Már létezik ilyen azonosítójú FK szám: %1").arg(fok)))
            return;
        out.write({fok, src.name(r, "MEGNEV")});
        ++step.result.written;
    });
    return step.finish();
}

ImportResult ImportNyitoKeszlet(const ImportContext& ctx, const QDate& datum)
{
    const Source src(ctx.dir, kMozgas);
    // Only movements dated within the work year are summed; an invalid date is skipped.
    const QDate from(ctx.munkaEv, 1, 1), to(ctx.munkaEv, 12, 31);
    struct Sums {
        double beMenny = 0, beErtek = 0, kiMenny = 0, kiErtek = 0;
    };
    // By material key, in key order: one pass over the file.
    std::map<std::pair<QString, QString>, Sums> sums;
    Step step(ctx);
    ImportResult& result = step.result;
    // The table is emptied before the walk, and its writer is built only after the sums are
    // complete.
    step.empty("Raktar.db");
    step.walk(src, [&](int r) {
        const QDate d = src.date(r, "DATUM");
        if (!d.isValid() || d < from || d > to)
            return;
        // BK is compared case-insensitively; records that are neither receipts nor issues are
        // ignored.
        const QString bk = src.text(r, "BK").toUpper();
        if (bk != u"BE" && bk != u"KI")
            return;
        Sums& s = sums[{src.text(r, "FOKSZLA"), src.text(r, "NYSZAM")}];
        (bk == u"BE" ? s.beMenny : s.kiMenny) += src.number(r, "MENNY");
        (bk == u"BE" ? s.beErtek : s.kiErtek) += src.number(r, "ERTEK");
    });
    Writer out = step.writer("Raktar.DB", {"BizSzam", "Sorszam", "Datum", "BK", "Mozgnem", "FokSzla", "NyilvSzam",
                                           "PartAzon", "User", "AfaKod", "TetelMenny", "TetelErtek", "AfaErtek",
                                           "Brutto", "BeAr", "KiAr", "KeszletMenny", "KeszletErtek", "Stat"});
    const QString sorszam = QString::number(ctx.munkaEv) + QStringLiteral("/00000");
    for (const auto& [key, s] : sums) {
        // The receipts rounded, less the issues, as the predecessor's year closed.
        const double menny = RoundHalfEven(RoundHalfEven(s.beMenny, 3) - s.kiMenny, 3);
        const double ertek = RoundHalfEven(RoundHalfEven(s.beErtek, 2) - s.kiErtek, 2);
        // Written as a negation so that NaN is listed as well as zero and negative stock, for
        // example "123-45: -2.500".
        if (!(menny > 0)) {
            result.notPositive << QStringLiteral("%1-%2: %3").arg(key.first, key.second, QString::number(menny, 'f', 3));
            continue;
        }
        // The unit price is value over quantity, so 100 over 7 gives 14.29; menny is positive
        // here, so the division is defined.
        const double ar = RoundHalfEven(ertek / menny, 2);
        // Each row is a receipt from partner "00001" with no VAT: the gross equals the net value,
        // both prices equal the unit price, and the closing stock equals the row itself.
        out.write({QStringLiteral("00000000"), sorszam, datum, QStringLiteral("BE"), QStringLiteral("00"), key.first,
                   key.second, QStringLiteral("00001"), ctx.loginUser, QStringLiteral("01"), menny, ertek, 0.0, ertek,
                   ar, ar, menny, ertek, false});
        ++result.written;
    }
    return step.finish();
}

}  // namespace gabrolix::admin
