/*
 * Turns a MessageId into the caption, dialog kind and text the forms show. kMessages holds one row
 * per enum value in enum order, so MakeMessage finds a message by indexing with the id, checks
 * that the row's id matches, and fills the %1 and %2 markers from its arguments. DayMessage,
 * BeforeWorkYearMessage and UnknownAfaKodMessage only format a date or a code list into the first
 * argument. FocusObjectName maps a refusal's focus to the name of the entry form's control.
 */
#include "stock/Messages.h"

#include <iterator>

namespace gabrolix::stock {

namespace {

// Captions shared by most rows; the three kiszabat deletion refusals carry their own caption text
// instead.
const char16_t kInfo[] = u"Információ";
const char16_t kWarn[] = u"Figyelmeztetés!";
const char16_t kErr[] = u"HIBA!";
const char16_t kWarnPlain[] = u"Figyelmeztetés";

// One row per MessageId, in its order: %1 stands for `megnevezes`, %2 for `used`.
const struct {
    // Kept in each row so MakeMessage can detect a row that no longer sits at its enum value's
    // index.
    MessageId id;
    const char16_t* caption;
    // One of the MessageKind values; MakeMessage gives 0 only for an id it cannot find.
    int kind;
    // Lines are broken with "\r"; %1 and %2 mark where the arguments go.
    const char16_t* text;
} kMessages[] = {
    {MessageId::ClosedMonth, kWarn, kWarning, u"Már lezárta ezt a hónapot!\rErre a hónapra anyagmozgást nem vihet fel!"},
    {MessageId::NoMaterial, kErr, kError, u"Hibás értékadás!\rNem adott meg anyagnevet!"},
    {MessageId::BadBizSzam, kErr, kError, u"Hibás értékadás!\rA bizonylat sorszáma csak pozitív egész szám lehet!"},
    {MessageId::OutsideWorkYear, kWarn, kWarning, u"A megadott dátum kívül esik a munkaéven!\rFolytathatja a munkát."},
    {MessageId::BeforeWorkYear, kWarn, kWarning,
     u"A munkaév első napja előtti dátumra nem vihet fel anyagmozgást!\rA legkorábbi megengedett dátum: %1"},
    {MessageId::DuplicateMaterial, kErr, kError,
     u"Ezen a bizonylaton már létezik ilyen anyag!\rEgy bizonylaton nem lehetnek azonos anyagok!"},
    {MessageId::DuplicateMaterialNamed, kErr, kError,
     u"Ezen a bizonylaton már létezik ilyen anyag:\r%1\rEgy bizonylaton nem lehetnek azonos anyagok!"},
    {MessageId::PartnerDiffers, kErr, kError,
     u"Nem írt be szállítót, vagy ez a bizonylat már létezik!\rLétező bizonylatnál nem változtathat szállítót!"},
    {MessageId::BeforeOpening, kWarn, kWarning,
     u"A nyitótétel előtti dátumra nem vihet fel\ranyagot! Kérem válasszon későbbi dátumot!"},
    {MessageId::SecondOpening, kWarn, kWarning,
     u"Már van nyitótétel ebből az anyagból!\rKérem válasszon más mozgásnemet!"},
    {MessageId::BadQuantity, kErr, kError, u"Nem lehet 0 mennyiség, vagy érték!"},
    {MessageId::NegativeNew, kWarn, kWarning, u"A készletek negatívba fordulnának, így\ra rekord nem lett rögzítve!"},
    {MessageId::NegativeModify, kWarn, kWarning,
     u"A készletek negatívba fordulnának, így\ra módosítás nem lett végrehajtva!"},
    {MessageId::NegativeDelete, kWarn, kWarning, u"A készletek negatívba fordulnának, így\ra rekord nem lett törölve!"},
    {MessageId::Posted, kInfo, kInformation, u"Az új adat bekerült az adatbázisba"},
    {MessageId::Modified, kInfo, kInformation, u"A módosítás sikeresen végrehajtva!"},
    {MessageId::Deleted, kInfo, kInformation, u"A törlés sikeresen végrehajtva!"},
    {MessageId::BelowMinimum, kInfo, kInformation, u"A %1\ranyag mennyisége a minimum alatt van!"},
    {MessageId::AboveMaximum, kInfo, kInformation, u"A %1\ranyag mennyisége a maximum fölött van!"},
    {MessageId::NoRow, kWarnPlain, kWarning, u"Nincs kiválasztott adatsor!"},
    {MessageId::Renumbered, kInfo, kInformation,
     u"A(z) %1 bizonylatszámot közben egy másik bizonylat kapta meg ezen a napon.\r"
     u"A tétel a(z) %2 számú bizonylatra került."},
    {MessageId::DocumentNotFound, kWarnPlain, kWarning, u"A megadott paraméterekkel nem található kiadási bizonylat!"},
    {MessageId::DocumentIsKiszabat, kWarnPlain, kWarning,
     u"Ez a bizonylat a napi kiszabat kiadása, itt nem törölhető!\r"
     u"Kiszabatot az Adatkarbantartás / Karbantartás / Napi kiszabat törlés menüponttal lehet törölni."},
    {MessageId::DocumentIsCartKiszabat, kWarnPlain, kWarning,
     u"Ez a bizonylat az A la Carte kiszabat kiadása, itt nem törölhető!\r"
     u"Tételeit az Adatkarbantartás / Karbantartás / Kiadási bizonylat tétel módosítás menüponttal lehet javítani."},
    {MessageId::DocumentIsCartKiszabatBeforeWorkYear, kWarnPlain, kWarning,
     u"Ez a bizonylat az A la Carte kiszabat kiadása, itt nem törölhető!\r"
     u"Tételeit javítani sem lehet: dátuma a munkaév első napja (%1) előtti."},
    {MessageId::DocumentDeleted, kInfo, kInformation, u"A bizonylat sikeresen törölve lett."},
    {MessageId::DocumentRefused, kWarn, kWarning,
     u"A bizonylat nem lett törölve, egyetlen tétele sem!\r"
     u"Az alábbi tételek törlésével a készletek negatívba fordulnának:\r%1"},
    {MessageId::KiszabatModify, kWarnPlain, kWarning,
     u"Kiszabatot javítani csak kiszabat törléssel, és újbóli felvitellel ajánlott!\rValóban módosít?"},
    {MessageId::CartKiszabatModify, kWarnPlain, kWarning,
     u"A la Carte kiszabatos tétel! Törölni nem lehet, csak itt módosítani;\r"
     u"a módosítás az A la Carte kiszabat archivált sorait nem változtatja meg.\rValóban módosít?"},
    {MessageId::KiszabatDelete, u"Hiba!", kError, u"Kiszabatos tétel! Törölni a kiszabat törlésénél lehet!"},
    {MessageId::CartKiszabatDelete, u"Hiba!", kError,
     u"A la Carte kiszabatos tétel! Nem törölhető, javítani a\r"
     u"Kiadási bizonylat tétel módosítás menüpontban lehet!"},
    {MessageId::CartKiszabatBeforeWorkYear, u"Hiba!", kError,
     u"A la Carte kiszabatos tétel! Nem törölhető, és javítani sem lehet:\r"
     u"dátuma a munkaév első napja (%1) előtti."},
    {MessageId::DeleteQuestion, kWarnPlain, kWarning, u"Valóban törölni akarja a rekordot?"},
    {MessageId::TabloBackwards, kErr, kError, u"Hibás időszak!\rA záró dátum nem lehet korábbi a kezdő dátumnál!"},
    {MessageId::TabloOverlap, kWarn, kWarning,
     u"A mentett tablók nem fedhetik egymást!\rAz új tabló legkorábban %1 napon kezdődhet."},
    {MessageId::TabloFull, kErr, kError, u"Nem menthető több tabló: elfogytak a tablószámok (999)!"},
    {MessageId::UnknownAfaKod, kWarnPlain, kWarning,
     u"Az ÁFA kódtárban nincs ilyen ÁFA kód: %1\r"
     u"Az ilyen kódú kiadási tételek ÁFA értéke 0 lett.\r"
     u"Vegye fel a kódot az ÁFA kódtárba, vagy javítsa az anyag ÁFA csoportját!"},
};
// Ties the table length to the enum's last value, UnknownAfaKod: a row left out or added breaks
// the build, while a row out of order is caught at run time by the id check in MakeMessage.
static_assert(std::size(kMessages) == static_cast<size_t>(MessageId::UnknownAfaKod) + 1);

}  // namespace

Message MakeMessage(MessageId id, const QString& megnevezes, const QString& used)
{
    const auto index = static_cast<size_t>(id);
    // An id past the table or a row that does not match yields empty caption and text with kind 0
    // instead of another message's text.
    if (index >= std::size(kMessages) || kMessages[index].id != id)
        return {id, QString(), 0, QString()};
    const auto& m = kMessages[index];
    // A text with %2 gets both arguments in one arg call, e.g. Renumbered with "00000012" and
    // "00000013" names both numbers; a text with only %1 gets megnevezes; a text with no marker is
    // returned unchanged, whatever the arguments.
    QString text = QString::fromUtf16(m.text);
    // One pass: a name holding "%1" stays as typed.
    if (text.contains(QLatin1String("%2")))
        text = text.arg(megnevezes, used);
    else if (text.contains(QLatin1String("%1")))
        text = text.arg(megnevezes);
    // Caption and kind come from the table row, the text after the markers are filled.
    return {id, QString::fromUtf16(m.caption), m.kind, text};
}

Message DayMessage(MessageId id, const QDate& d)
{
    // The day is written as a four-digit year, a dot, a two-digit month, a dot, and a two-digit
    // day with a closing dot, with spaces between.
    return MakeMessage(id, d.toString(QStringLiteral("yyyy. MM. dd.")));
}

Message BeforeWorkYearMessage(const QDate& first)
{
    // The BeforeWorkYear text's %1 receives the first day a posting may carry.
    return DayMessage(MessageId::BeforeWorkYear, first);
}

Message UnknownAfaKodMessage(const QStringList& codes)
{
    QStringList shown;
    // An empty code is shown as "(üres)" so the list has no blank entry: codes "27" and "" give
    // "27, (üres)".
    for (const QString& c : codes)
        shown << (c.isEmpty() ? QStringLiteral("(üres)") : c);
    return MakeMessage(MessageId::UnknownAfaKod, shown.join(QStringLiteral(", ")));
}

QString FocusObjectName(Focus focus)
{
    // The names are those of the entry forms' controls; the final empty return is reached only for
    // a value outside the listed ones.
    switch (focus) {
    case Focus::None: return QString();
    case Focus::BizDatum: return QStringLiteral("dtpBizDatum");
    case Focus::Anyag: return QStringLiteral("dbcAnyag");
    case Focus::BizSorsz: return QStringLiteral("edtBizSorsz");
    case Focus::Mozgnem: return QStringLiteral("dbcMozgnem");
    case Focus::Mennyiseg: return QStringLiteral("edtMennyiseg");
    }
    return QString();
}

}  // namespace gabrolix::stock
