#include "stock/Messages.h"

namespace gabrolix::stock {

Message MakeMessage(MessageId id, const QString& megnevezes, const QString& used)
{
    const QString info = QStringLiteral("Információ");
    const QString warning = QStringLiteral("Figyelmeztetés!");
    const QString error = QStringLiteral("HIBA!");
    switch (id) {
    case MessageId::ClosedMonth:
        return {id, warning, kWarning,
                QStringLiteral("Már lezárta ezt a hónapot!\rErre a hónapra anyagmozgást nem vihet fel!")};
    case MessageId::NoMaterial:
        return {id, error, kError, QStringLiteral("Hibás értékadás!\rNem adott meg anyagnevet!")};
    case MessageId::BadBizSzam:
        return {id, error, kError,
                QStringLiteral("Hibás értékadás!\rA bizonylat sorszáma csak pozitív egész szám lehet!")};
    case MessageId::OutsideWorkYear:
        return {id, warning, kWarning,
                QStringLiteral("A megadott dátum kívül esik a munkaéven!\rFolytathatja a munkát.")};
    case MessageId::DuplicateMaterial:
        return {id, error, kError,
                QStringLiteral("Ezen a bizonylaton már létezik ilyen anyag!\r"
                               "Egy bizonylaton nem lehetnek azonos anyagok!")};
    case MessageId::DuplicateMaterialNamed:
        return {id, error, kError,
                QStringLiteral("Ezen a bizonylaton már létezik ilyen anyag:\r") + megnevezes
                    + QStringLiteral("\rEgy bizonylaton nem lehetnek azonos anyagok!")};
    case MessageId::PartnerDiffers:
        return {id, error, kError,
                QStringLiteral("Nem írt be szállítót, vagy ez a bizonylat már létezik!\r"
                               "Létező bizonylatnál nem változtathat szállítót!")};
    case MessageId::BeforeOpening:
        return {id, warning, kWarning,
                QStringLiteral("A nyitótétel előtti dátumra nem vihet fel\r"
                               "anyagot! Kérem válasszon későbbi dátumot!")};
    case MessageId::SecondOpening:
        return {id, warning, kWarning,
                QStringLiteral("Már van nyitótétel ebből az anyagból!\rKérem válasszon más mozgásnemet!")};
    case MessageId::BadQuantity:
        return {id, error, kError, QStringLiteral("Nem lehet 0 mennyiség, vagy érték!")};
    case MessageId::NegativeNew:
        return {id, warning, kWarning,
                QStringLiteral("A készletek negatívba fordulnának, így\ra rekord nem lett rögzítve!")};
    case MessageId::NegativeModify:
        return {id, warning, kWarning,
                QStringLiteral("A készletek negatívba fordulnának, így\ra módosítás nem lett végrehajtva!")};
    case MessageId::NegativeDelete:
        return {id, warning, kWarning,
                QStringLiteral("A készletek negatívba fordulnának, így\ra rekord nem lett törölve!")};
    case MessageId::Posted:
        return {id, info, kInformation, QStringLiteral("Az új adat bekerült az adatbázisba")};
    case MessageId::Modified:
        return {id, info, kInformation, QStringLiteral("A módosítás sikeresen végrehajtva!")};
    case MessageId::Deleted:
        return {id, info, kInformation, QStringLiteral("A törlés sikeresen végrehajtva!")};
    case MessageId::BelowMinimum:
        return {id, info, kInformation,
                QStringLiteral("A ") + megnevezes + QStringLiteral("\ranyag mennyisége a minimum alatt van!")};
    case MessageId::AboveMaximum:
        return {id, info, kInformation,
                QStringLiteral("A ") + megnevezes + QStringLiteral("\ranyag mennyisége a maximum fölött van!")};
    case MessageId::NoRow:
        return {id, QStringLiteral("Figyelmeztetés"), kWarning, QStringLiteral("Nincs kiválasztott adatsor!")};
    case MessageId::Renumbered:
        return {id, info, kInformation,
                QStringLiteral("A(z) %1 bizonylatszámot közben egy másik bizonylat kapta meg ezen a napon.\r"
                               "A tétel a(z) %2 számú bizonylatra került.")
                    .arg(megnevezes, used)};
    case MessageId::DocumentNotFound:
        return {id, QStringLiteral("Figyelmeztetés"), kWarning,
                QStringLiteral("A megadott paraméterekkel nem található kiadási bizonylat!")};
    case MessageId::DocumentDeleted:
        return {id, info, kInformation, QStringLiteral("A bizonylat sikeresen törölve lett.")};
    case MessageId::DocumentRefused:
        return {id, warning, kWarning,
                QStringLiteral("A bizonylat nem lett törölve, egyetlen tétele sem!\r"
                               "Az alábbi tételek törlésével a készletek negatívba fordulnának:\r")
                    + megnevezes};
    case MessageId::KiszabatModify:
        return {id, QStringLiteral("Figyelmeztetés"), kWarning,
                QStringLiteral("Kiszabatot javítani csak kiszabat törléssel, és újbóli felvitellel ajánlott!\r"
                               "Valóban módosít?")};
    case MessageId::KiszabatDelete:
        return {id, QStringLiteral("Hiba!"), kError, QStringLiteral("Kiszabatos tétel! Törölni a kiszabat törlésénél lehet!")};
    case MessageId::DeleteQuestion:
        return {id, QStringLiteral("Figyelmeztetés"), kWarning, QStringLiteral("Valóban törölni akarja a rekordot?")};
    case MessageId::TabloBackwards:
        return {id, error, kError, QStringLiteral("Hibás időszak!\rA záró dátum nem lehet korábbi a kezdő dátumnál!")};
    case MessageId::TabloOverlap:
        return {id, warning, kWarning,
                QStringLiteral("A mentett tablók nem fedhetik egymást!\rAz új tabló legkorábban %1 napon kezdődhet.")
                    .arg(megnevezes)};
    case MessageId::TabloFull:
        return {id, error, kError, QStringLiteral("Nem menthető több tabló: elfogytak a tablószámok (999)!")};
    case MessageId::UnknownAfaKod:
        return {id, QStringLiteral("Figyelmeztetés"), kWarning,
                QStringLiteral("Az ÁFA kódtárban nincs ilyen ÁFA kód: %1\r"
                               "Az ilyen kódú kiadási tételek ÁFA értéke 0 lett.\r"
                               "Vegye fel a kódot az ÁFA kódtárba, vagy javítsa az anyag ÁFA csoportját!")
                    .arg(megnevezes)};
    }
    return {id, QString(), 0, QString()};
}

Message UnknownAfaKodMessage(const QStringList& codes)
{
    QStringList shown;
    for (const QString& c : codes)
        shown << (c.isEmpty() ? QStringLiteral("(üres)") : c);
    return MakeMessage(MessageId::UnknownAfaKod, shown.join(QStringLiteral(", ")));
}

QString FocusObjectName(Focus focus)
{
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
