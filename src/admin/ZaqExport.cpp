/*
 * Writes the export files of a store room for a period as pipe-separated text: the movement kinds
 * (MG), the partners (PA), empty invoice files (HF, HT), the documents' totals (TT) and the
 * period's header (TF). Each file is a header line, the data lines and a count line, joined with
 * CRLF and encoded in code page 1250. Run makes them in that order and writes each with QSaveFile.
 * ExportTT resets and sums m_nettoBe and m_nettoKi, which TF's amounts are taken from, so TT must
 * run before TF. clean collects its warnings in m_replacements, which Run shows step by step.
 */
#include "admin/ZaqExport.h"

#include "admin/Error.h"
#include "base/CodePage.h"
#include "base/Rounding.h"
#include "db/Database.h"
#include "db/RoomTable.h"

#include <QDir>
#include <QSaveFile>
#include <cmath>

namespace gabrolix::admin {

namespace {

QString Ymd(const QDate& d)
{
    // An invalid date gives an empty field, not an error.
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// Only ASCII digits and, if asked, ASCII letters pass; accented letters fail. An empty string
// passes.
bool AllOf(const QString& s, bool lettersToo)
{
    for (const QChar c : s) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!digit && !(lettersToo && letter))
            return false;
    }
    return true;
}

QString Line(const QStringList& fields)
{
    // Every field is followed by a bar, the last one too: {"a","b"} gives "a|b|".
    return fields.join(u'|') + u'|';
}

QString Digits(QString s)
{
    // "12345678-2-42" gives "12345678242".
    s.remove(u'-');
    s.remove(u' ');
    return s;
}

}  // namespace

int ZaqFieldLength(ZaqField field)
{
    // None has no length and gives 0.
    switch (field) {
    case ZaqField::CegAzon:
    case ZaqField::BRendAz: return 1;
    case ZaqField::Egys: return 4;
    case ZaqField::Adosz: return 11;
    case ZaqField::Koteg: return 3;
    case ZaqField::None: break;
    }
    return 0;
}

QString CheckZaqField(ZaqField field, const QString& value, int maxLength)
{
    struct Rule {
        const char* label;
        bool lettersToo;
        bool mayBeEmpty;
    };
    const auto rule = [field]() -> Rule {
        switch (field) {
        case ZaqField::CegAzon: return {"Cégazonosító", true, false};
        case ZaqField::BRendAz: return {"Bolti rendszerazonosító", true, false};
        case ZaqField::Egys: return {"Egységszám", true, false};
        case ZaqField::Adosz: return {"Adószám", false, true};
        // Koteg and None share the batch number's rule: digits only, not empty.
        case ZaqField::Koteg:
        case ZaqField::None: break;
        }
        return {"Kötegszám", false, false};
    }();
    const QString label = QString::fromUtf8(rule.label);
    // A maxLength of zero or less falls back to the field's own length, 4 for Egys.
    if (maxLength <= 0)
        maxLength = ZaqFieldLength(field);
    // Only the tax number may be empty. A wrong character or an empty required field gets the
    // first message; "12A45" as Egys passes the characters but fails on length, 5 against 4.
    if ((value.isEmpty() && !rule.mayBeEmpty) || !AllOf(value, rule.lettersToo))
        return label + QStringLiteral(": ")
               + (rule.lettersToo ? QStringLiteral("Csak betű és számjegy adható meg!")
                                  : QStringLiteral("Csak számjegy adható meg!"))
               + QStringLiteral(" (legfeljebb %1 karakter)").arg(maxLength);
    if (value.size() > maxLength)
        return label + QStringLiteral(": legfeljebb %1 karakter adható meg, a beírt szöveg %2 karakter.")
                           .arg(maxLength)
                           .arg(value.size());
    return {};
}

ZaqField CheckZaqSettings(const ZaqSettings& s, QString* message, int kotegLength)
{
    const std::pair<ZaqField, const QString&> fields[] = {{ZaqField::CegAzon, s.cegAzon},
                                                          {ZaqField::BRendAz, s.bRendAz},
                                                          {ZaqField::Egys, s.egys},
                                                          {ZaqField::Adosz, s.adosz},
                                                          {ZaqField::Koteg, s.koteg}};
    for (const auto& [field, value] : fields) {
        // The batch is the number the program itself counts up: any length of it is its own.
        const int length =
            field != ZaqField::Koteg ? 0 : kotegLength > 0 ? kotegLength : std::max<int>(3, int(value.size()));
        // The first failing field in the listed order is returned; *message is written only then.
        if (const QString why = CheckZaqField(field, value, length); !why.isEmpty()) {
            if (message)
                *message = why;
            return field;
        }
    }
    return ZaqField::None;
}

std::vector<ZaqPeriod> ZaqPeriods(db::Database& db, int storeRoom)
{
    std::vector<ZaqPeriod> periods;
    // Periods come in the order of their Tabloszam.
    db::Statement st(db, QStringLiteral("SELECT Tabloszam, NyitoDatum, ZaroDatum FROM %1 ORDER BY Tabloszam")
                             .arg(db::QuotedRoomTable(storeRoom, QStringLiteral("Tablo.DB"))));
    while (st.step())
        periods.push_back({st.value(0).toString(), st.value(1).toDate(), st.value(2).toDate()});
    return periods;
}

QString ZaqAmount(double value)
{
    // Rounded half to even at two decimals, then trailing zeros dropped: 12.50 gives "12.5", 3.00
    // gives "3". Zero, negative zero included, gives "0".
    const double r = RoundHalfEven(value, 2);
    if (r == 0)
        return QStringLiteral("0");
    QString s = QString::number(r, 'f', 2);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

QString NextKoteg(const QString& koteg)
{
    bool ok = false;
    const qint64 n = koteg.toLongLong(&ok);
    if (!ok || n < 0)
        throw Error(QStringLiteral("A kötegszám nem szám: %1").arg(koteg));
    // "007" gives "008"; the width 3 is a minimum, so "999" gives "1000". Text that is no number,
    // or a negative one, throws.
    return QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

ZaqExport::ZaqExport(db::Database& db, int storeRoom, ZaqSettings settings, QDate today)
    : m_db(db), m_storeRoom(storeRoom), m_s(std::move(settings)), m_today(today)
{
}

QString ZaqExport::FileName(const QString& type) const
{
    // The file name is the three identifiers, the type and the batch as extension: "A", "B",
    // "0001", "MG", "007" give "AB0001MG.007".
    return m_s.cegAzon + m_s.bRendAz + m_s.egys + type + u'.' + m_s.koteg;
}

QString ZaqExport::clean(const QString& value, const QString& type, const QString& record, const QString& field)
{
    QString out = value;
    int replaced = 0;
    for (QChar& c : out) {
        // A bar, CR or LF inside a value would split its field or line, so each becomes a space;
        // one warning per value tells how many were replaced.
        if (c == u'|' || c == u'\r' || c == u'\n') {
            c = u' ';
            ++replaced;
        }
    }
    if (replaced > 0)
        m_replacements << QStringLiteral("Figyelem: %1 %2 %3 mező: %4 db „|”, CR vagy LF karakter szóközre cserélve.")
                              .arg(type, record, field)
                              .arg(replaced);
    return out;
}

QByteArray ZaqExport::file(const QStringList& dataLines, int count) const
{
    QStringList lines;
    lines << Line({QStringLiteral("GBX"), m_s.cegAzon, m_s.adosz, m_s.bRendAz, Ymd(m_today), QStringLiteral("3.00")});
    lines << dataLines;
    // The count line is the number of data lines followed by a bar.
    lines << QString::number(count) + u'|';
    return ToCp1250(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QByteArray ZaqExport::ExportMG()
{
    const QString type = QStringLiteral("MG");
    QStringList lines;
    db::Statement st(m_db, QStringLiteral("SELECT MozgnemKod, Megnevezes, Irany FROM %1 ORDER BY MozgnemKod")
                               .arg(db::QuotedRoomTable(m_storeRoom, QStringLiteral("Mozgnem.DB"))));
    while (st.step()) {
        const QString kod = st.value(0).toString();
        // The code is cleaned as a field but used raw to name the record in warnings.
        lines << Line({clean(kod, type, kod, QStringLiteral("MozgnemKod")),
                       clean(st.value(1).toString(), type, kod, QStringLiteral("Megnevezes")), QString(), QString(),
                       QStringLiteral("A"), st.value(2).toString() == u"BE" ? QStringLiteral("N") : QStringLiteral("C"),
                       QStringLiteral("E"), QStringLiteral("1")});
    }
    return file(lines, int(lines.size()));
}

QByteArray ZaqExport::ExportPA()
{
    const QString type = QStringLiteral("PA");
    QStringList lines;
    db::Statement st(m_db, QStringLiteral("SELECT PartAzon, Nev, Irszam, Telepules, Utca, Szamlaszam, Adoszam FROM %1 "
                                          "ORDER BY PartAzon")
                               .arg(db::QuotedRoomTable(m_storeRoom, QStringLiteral("Partner.DB"))));
    // The names follow the SELECT's columns; column 0, the partner id, names the record in
    // warnings.
    static const char* const names[] = {"PartAzon", "Nev", "Irszam", "Telepules", "Utca", "Szamlaszam", "Adoszam"};
    while (st.step()) {
        const QString azon = st.value(0).toString();
        QString v[7];
        for (int i = 0; i < 7; ++i)
            v[i] = clean(st.value(i).toString(), type, azon, QLatin1String(names[i]));
        // The account number and the tax number are written with their hyphens and spaces removed.
        lines << Line({m_s.egys, v[0], v[1], v[2], QStringLiteral("Magyarország"), v[3], v[4], Digits(v[5]),
                       Digits(v[6]), QString(), QString(), QString(), QStringLiteral("Beszállító"),
                       QStringLiteral("Partner"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("I"),
                       QStringLiteral("N"), QString(), QString(), QString(), QStringLiteral("Átlagáras"), QString()});
    }
    return file(lines, int(lines.size()));
}

QByteArray ZaqExport::ExportHF()
{
    // A header and the count line "0|" only.
    return file({}, 0);
}

QByteArray ZaqExport::ExportHT()
{
    return file({}, 0);
}

QByteArray ZaqExport::ExportTT(const ZaqPeriod& period, const std::function<void(const QString&)>& status)
{
    const QString type = QStringLiteral("TT");
    if (status)
        status(QStringLiteral("Adatok összegyűjtése..."));
    // One line per document: rows are grouped by document, date, movement, partner and direction,
    // dates between the period's opening and closing dates inclusive; rows whose document number
    // is '00000000' are left out.
    db::Statement st(m_db, QStringLiteral("SELECT BizSzam, Datum, Mozgnem, PartAzon, BK, SUM(TetelErtek), "
                                          "SUM(AfaErtek), SUM(Brutto) FROM %1 "
                                          "WHERE Datum >= :a AND Datum <= :b AND BizSzam <> '00000000' "
                                          "GROUP BY BizSzam, Datum, Mozgnem, PartAzon, BK ORDER BY Datum, BizSzam")
                               .arg(db::QuotedRoomTable(m_storeRoom, QStringLiteral("Raktar.DB"))));
    st.bind(QStringLiteral(":a"), period.nyito).bind(QStringLiteral(":b"), period.zaro);
    struct Group {
        QString bizSzam, mozgnem, partAzon;
        QDate datum;
        double netto, brutto;
    };
    std::vector<Group> groups;
    // Reset each time, so a second call does not add to the first totals.
    m_nettoBe = m_nettoKi = Money();
    bool more = st.step();
    if (status)
        status(QStringLiteral("Összesítések számítása..."));
    for (; more; more = st.step()) {
        const QString biz = st.value(0).toString();
        Group g{clean(biz, type, biz, QStringLiteral("BizSzam")),
                clean(st.value(2).toString(), type, biz, QStringLiteral("Mozgnem")),
                clean(st.value(3).toString(), type, biz, QStringLiteral("PartAzon")), st.value(1).toDate(),
                st.real(5), st.real(7)};
        (st.value(4).toString() == u"BE" ? m_nettoBe : m_nettoKi) += Money::fromDouble(g.netto);
        groups.push_back(std::move(g));
    }
    const QString tablo = clean(period.tabloSzam, type, period.tabloSzam, QStringLiteral("Tabloszam"));
    QStringList lines;
    for (const Group& g : groups) {
        const QString netto = ZaqAmount(g.netto), brutto = ZaqAmount(g.brutto), datum = Ymd(g.datum);
        // Each document line repeats the document number and the date, and the net and gross
        // amounts.
        lines << Line({m_s.egys, tablo, QStringLiteral("N"), g.bizSzam, datum, g.bizSzam, datum, QString(), QString(),
                       QStringLiteral("A"), g.mozgnem, QString(), QString(), g.partAzon, QString(), QString(),
                       QString(), QString(), QString(), QStringLiteral("1"), QString(), netto, brutto, QString(),
                       netto, brutto, QString(), netto, QStringLiteral("Bizonylat")});
    }
    return file(lines, int(lines.size()));
}

QByteArray ZaqExport::ExportTF(const ZaqPeriod& period)
{
    const QString type = QStringLiteral("TF");
    // The period's only line; its two amounts are the totals of the last ExportTT.
    const QString line = Line({QStringLiteral("N"), m_s.egys, Ymd(period.nyito), Ymd(period.zaro),
                               clean(period.tabloSzam, type, period.tabloSzam, QStringLiteral("Tabloszam")),
                               ZaqAmount(NettoBe()), ZaqAmount(NettoKi()), QStringLiteral("0"), QStringLiteral("0")});
    return file({line}, 1);
}

QString ZaqExport::Run(const QString& dir, const ZaqPeriod& period, const std::function<void(const QString&)>& status)
{
    // Computed before anything is written, so a batch that is no number throws before any file
    // exists.
    const QString next = NextKoteg(m_s.koteg);
    auto say = [&](const QString& s) {
        if (status)
            status(s);
    };
    struct Step {
        const char* type;
        const char* title;
        const char* done;
        std::function<QByteArray()> make;
    };
    const Step steps[] = {
        {"MG", "** Mozgások törzs exportálása **", "Mozgások törzs exportálása kész.", [&] { return ExportMG(); }},
        {"PA", "** Partner törzs exportálása **", "Partner törzs exportálás kész.", [&] { return ExportPA(); }},
        {"HF", "** Vevőszámla fej exportálása **", "Vevőszámla fej exportálás kész.", [&] { return ExportHF(); }},
        {"HT", "** Vevőszámla tétel exportálása **", "Vevőszámla tétel exportálás kész.", [&] { return ExportHT(); }},
        {"TT", "** Tabló tétel exportálása **", "Tabló tétel exportálás kész.", [&] { return ExportTT(period, status); }},
        {"TF", "** Tabló fej exportálása **", "Tabló fej exportálás kész.", [&] { return ExportTF(period); }},
    };
    for (const Step& step : steps) {
        const QString path = QDir(dir).filePath(FileName(QLatin1String(step.type)));
        say(QString::fromUtf8(step.title));
        say(QStringLiteral("Fájlnév: ") + QDir::toNativeSeparators(path));
        // Remembering the warning count lets only this step's warnings be shown.
        const int before = int(m_replacements.size());
        const QByteArray content = step.make();
        for (int i = before; i < int(m_replacements.size()); ++i)
            say(m_replacements[i]);
        QSaveFile f(path);
        // QSaveFile replaces the file only on commit, so a failed write leaves the old file; the
        // exception stops the run, files already written stay.
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
            throw Error(QStringLiteral("A fájl nem írható: %1\r%2").arg(QDir::toNativeSeparators(path), f.errorString()));
        say(QString::fromUtf8(step.done));
    }
    say(QStringLiteral("-= Minden fájl exportálva! =-"));
    // The next batch number is returned; the settings' own batch is not changed here.
    return next;
}

}  // namespace gabrolix::admin
