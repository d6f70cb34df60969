/*
 * Defines the main menu as one static table of item definitions and maps each item's handler name
 * to a picture name. Each item is a caption path from the menu bar down to the item, plus a
 * handler name, a status-line text and a hidden flag; a separator is a path ending in "-".
 * MainMenuItems builds the table once on first call and returns the same vector every time after.
 * MenuPicture looks a handler name up in a hash that is also built once, so items share a picture
 * by sharing a kind. Both functions only read their data after that first build.
 */
#include "shell/MainMenu.h"

#include <QHash>

namespace gabrolix::shell {

namespace {
// Turns a list of C string captions into a QStringList in the same order; an empty list gives an
// empty QStringList.
QStringList P(std::initializer_list<const char*> captions)
{
    QStringList out;
    // Captions carry accented Hungarian letters, so each one is decoded as UTF-8 rather than
    // Latin-1; decoding as Latin-1 would garble letters such as "ö" or "ő".
    for (const char* c : captions)
        out << QString::fromUtf8(c);
    return out;
}
// Builds one menu entry from its caption path, handler name and status text; hidden is false
// unless given, and only the four "A: meghajtó" save and restore entries pass true.
MenuItemDef M(std::initializer_list<const char*> path, const char* handler, const char* status, bool hidden = false)
{
    // The handler name is decoded with fromLatin1 because handler names are plain ASCII
    // identifiers, while the status text goes through UTF-8 like the captions. The braces fill the
    // entry in the order path, handler, status, hidden.
    return {P(path), QString::fromLatin1(handler), QString::fromUtf8(status), hidden};
}
// A separator is placed under the menu named by its parent path. For example, Sep({"&Egyebek",
// "Raktár mentés / betöltés"}) gives the path ["&Egyebek", "Raktár mentés / betöltés", "-"].
MenuItemDef Sep(std::initializer_list<const char*> parent)
{
    QStringList p = P(parent);
    // The trailing "-" element is what marks the entry as a separator rather than a captioned
    // item.
    p << QStringLiteral("-");
    // A separator has no handler and no status text and is never hidden.
    return {p, QString(), QString(), false};
}
}  // namespace

// Returns the whole menu as a flat list. Nesting is carried only by the length of each caption
// path, not by a tree.
const std::vector<MenuItemDef>& MainMenuItems()
{
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so the returned reference stays valid. Each top-level menu has its own one-element entry
    // with an empty handler, placed before the entries under it. Middle levels such as
    // "Kódrendszer" or "Karbantartás" have no entry of their own and appear only inside longer
    // paths. "&Kilépés!" is the one top-level entry that carries a handler, KilepesClick. Entries
    // follow the listed order, so moving a line moves the item.
    static const std::vector<MenuItemDef> items = {
        M({"&Törzsadatok"}, "", ""),
        M({"&Törzsadatok", "Kódrendszer", "Főkönyvi számok"}, "Fknyviszmok1Click", "Törzsadatok -> Főkönyvi számok karbantartása"),
        M({"&Törzsadatok", "Kódrendszer", "Mozgásnemek"}, "Mozgsnemek1Click", "Törzsadatok -> Mozgásnem fajták karbantartása"),
        M({"&Törzsadatok", "Kódrendszer", "ÁFA kódtár"}, "FAkdtr1Click", "Törzsadatok -> ÁFA kódtár karbantartása"),
        M({"&Törzsadatok", "Kódrendszer", "Mértékegység kódtár"}, "Mrtkegysgkdtr1Click", "Törzsadatok -> Mértékegység kódtár karbantartása"),
        M({"&Törzsadatok", "Kódrendszer", "Allergén anyagok"}, "Allergnanyagok1Click", "Törzsadatok -> Allergén anyagok karbantartása"),
        M({"&Törzsadatok", "Kódrendszer", "Veszteségi kódok"}, "Vesztesgikdok1Click", "Törzsadatok -> Veszteségi kódok karbantartása"),
        M({"&Törzsadatok", "Étkezések", "Étkezési norma"}, "tkezsinormk1Click", "Törzsadatok -> Étkezési normák"),
        M({"&Törzsadatok", "Étkezések", "Étkezés tipusok"}, "tkezstipusok1Click", "Törzsadatok -> Étkezés tipusok"),
        M({"&Törzsadatok", "Étkezések", "Étkezések"}, "tkezsek1Click", "Törzsadatok -> Étkezések"),
        M({"&Törzsadatok", "Nyersanyag törzs"}, "kovra1Click", "Törzsadatok -> Nyersanyagtörzs karbantartása"),
        M({"&Törzsadatok", "Étel törzs"}, "Receptek1Click", "Törzsadatok -> Receptek karbantartása"),
        M({"&Törzsadatok", "Partner törzs"}, "Partnerek1Click", "Törzsadatok -> Partnerek karbantartása"),
        Sep({"&Törzsadatok"}),
        M({"&Törzsadatok", "Üzemek karbantartása"}, "zemekkarbantartsa1Click", "Törzsadatok -> Raktárnevek módosítása"),

        M({"&Adatkarbantartás"}, "", ""),
        M({"&Adatkarbantartás", "Anyagmozgás", "Bevételi bizonylat felvitel"}, "Bevtelibizonylat1Click", "Adatkarbantartás -> Raktári anyagok bevételezése"),
        M({"&Adatkarbantartás", "Anyagmozgás", "Kiadási bizonylat felvitel"}, "Anyagkiads1Click", "Adatkarbantartás -> Raktári anyagok kiadása"),
        M({"&Adatkarbantartás", "Anyagmozgás", "Kiszabat-kiadás étlap szerint"}, "Kiszabat1Click", "Adatkarbantartás -> Kiszabat megadása"),
        M({"&Adatkarbantartás", "Étlap készítés", "Napi étlap megadása"}, "tlapkszts1Click", "Adatkarbantartás -> Étlap készítés"),
        M({"&Adatkarbantartás", "Étlap készítés", "Napi étkezési létszám"}, "Ltszmfelvitele1Click", "Adatkarbantartás -> Létszám megadása"),
        M({"&Adatkarbantartás", "Karbantartás", "Bevételi bizonylat tétel módosítás"}, "Bevtelibizonylatmdosts1Click", "Adatkarbantartás -> Bevételi számlák javítása"),
        M({"&Adatkarbantartás", "Karbantartás", "Bevételi bizonylat tétel törlés"}, "Bevtelibizonylattrls1Click", "Adatkarbantartás -> Bevételi számlák törlése"),
        Sep({"&Adatkarbantartás", "Karbantartás"}),
        M({"&Adatkarbantartás", "Karbantartás", "Kiadási bizonylat tétel módosítás"}, "Kiadsibizonylatmdosts1Click", "Adatkarbantartás -> Kiadási bizonylatok módosítása"),
        M({"&Adatkarbantartás", "Karbantartás", "Kiadási bizonylat tétel törlés"}, "Kiadsibizonylattrls1Click", "Adatkarbantartás -> Kiadási bizonylat tétel törlése"),
        M({"&Adatkarbantartás", "Karbantartás", "Kiadási bizonylat törlés"}, "Kiadsibizonylattrls2Click", "Adatkarbantartás -> Kiadási bizonylatok törlése"),
        Sep({"&Adatkarbantartás", "Karbantartás"}),
        M({"&Adatkarbantartás", "Karbantartás", "Napi kiszabat törlés"}, "Napikiszabattrls1Click", "Adatkarbantartás -> Kiszabat törlése"),

        M({"&Feldolgozás"}, "", ""),
        M({"&Feldolgozás", "Munkaév/zárás lekérése"}, "Aktvvlekrse1Click", "Feldolgozás -> Aktív munkaév lekérése"),
        M({"&Feldolgozás", "Havi zárás"}, "Napizrs1Click", "Feldolgozás -> Havi zárás"),
        M({"&Feldolgozás", "Munkaév lezárása"}, "Munkavlezrsa1Click", "Feldolgozás -> Évzárás"),
        M({"&Feldolgozás", "Fizikai zárás"}, "Fizikaizrs1Click", "Egyebek -> Fizikai zárás"),

        M({"&Lekérdezés"}, "", ""),
        M({"&Lekérdezés", "Készlet nyilvántartás", "Anyagkarton"}, "Anyagkarton1Click", "Lekérdezés -> Anyagkarton lekérése, nyomtatása"),
        M({"&Lekérdezés", "Készlet nyilvántartás", "Leltárkimutatás"}, "Leltr1Click", "Lekérdezés -> Leltár lekérése, nyomtatása"),
        M({"&Lekérdezés", "Készlet nyilvántartás", "Üres leltárív nyomtatása"}, "resleltrvnyomtatsa1Click", "Lekérdezés -> Üres leltárív nyomtatása"),
        M({"&Lekérdezés", "Készlet nyilvántartás", "Leltár külömbözet készítése"}, "Leltrklmbzet1Click", "Lekérdezés -> Leltár külömbözet kidolgozása"),
        M({"&Lekérdezés", "Készlet mozgás", "Bevételi bizonylatok listája"}, "Bevtelibizonylatoklistja1Click", "Lekérdezés -> Bevételi bizonylatok listázása, bizonylatnyomtatás"),
        M({"&Lekérdezés", "Készlet mozgás", "Kiadási bizonylatok listája"}, "Kiadsibizonylatoklistja1Click", "Lekérdezés -> Kiadási bizonylatok listázása, bizonylatnyomtatás"),
        M({"&Lekérdezés", "Készlet mozgás", "Mozgás összesítő"}, "Mozgssszest1Click", "Lekérdezés -> Mozgás összesítő"),
        M({"&Lekérdezés", "Anyagfelhasználás", "Anyagfelhasználás tervezés"}, "Anyagfelhasznlstervezs1Click", "Lekérdezés -> Anyagfelhasználás tervezés"),
        M({"&Lekérdezés", "Anyagfelhasználás", "Tényleges anyagfelhasználás"}, "nylegesanyagfelhasznls1Click", "Lekérdezés -> Anyagfelhasználás (tényleges)"),
        M({"&Lekérdezés", "Anyagfelhasználás", "Tényleges anyagfelhasználás részletes"}, "Anyagfelhasznls1Click", "Lekérdezés -> Részletes anyagfelhasználás (tényleges)"),
        M({"&Lekérdezés", "Létszám + normakeret", "Beállás étkezésre", "Étkezésre anyaglista"}, "tkezsreanyaglista1Click", "Lekérdezés -> Beállás étkezésre anyaglista"),
        M({"&Lekérdezés", "Létszám + normakeret", "Beállás étkezésre", "Étkezésre anyaglista bontott"}, "Bellslistatkezses1Click", "Lekérdezés -> Beállás étkezésre anyaglista bontott"),
        M({"&Lekérdezés", "Létszám + normakeret", "Beállás étkezésre összesítő"}, "Napirtkeklistja1Click", "Lekérdezés -> Napi értékek listája"),
        M({"&Lekérdezés", "Létszám + normakeret", "Beállás mozgásnemre"}, "Bellslista1Click", "Lekérdezés -> Beállás mozgásnemre"),
        M({"&Lekérdezés", "Létszám + normakeret", "Létszámösszesítő"}, "Ltszmsszest1Click", "Lekérdezés -> Létszámösszesítő"),
        M({"&Lekérdezés", "Létszám + normakeret", "Havi létszámösszesítő"}, "Haviltszm1Click", "Lekérdezés -> Havi létszámösszesítő"),
        M({"&Lekérdezés", "Létszám + normakeret", "Havi anyagfelhasználás"}, "Havianyagfelhasznls1Click", "Lekérdezés -> Havi anyagfelhasználás"),
        M({"&Lekérdezés", "Tápanyag számítás", "Tényleges tápanyag csoportos "}, "nylegestpanyag1Click", "Lekérdezés -> Tényleges tápanyag számítás csoportos"),
        M({"&Lekérdezés", "Tápanyag számítás", "Tényleges tápanyag részletes"}, "nylegestpanyagrszletes1Click", "Lekérdezés -> Tényleges tápanyag számítás részletes"),
        M({"&Lekérdezés", "Heti étlapnyomtatás"}, "tlaphetinyomtatsa1Click", "Adatkarbantartás -> Étlap heti nyomtatása"),
        M({"&Lekérdezés", "Lista étlapnyomtatás"}, "Hetilistatlapnyomtats1Click", "Lekérdezés -> Listás étlapnyomtatás"),
        M({"&Lekérdezés", "Változatossági mutató"}, "Vltozatossgimutat1Click", "Lekérdezés -> Változatossági mutató"),

        M({"&Egyebek"}, "", ""),
        M({"&Egyebek", "Raktár mentés / betöltés", "Raktár mentés A: meghajtóra"}, "RaktrmentsAmeghajtra1Click", "Egyebek -> Raktár mentése A: meghajtóra", true),
        M({"&Egyebek", "Raktár mentés / betöltés", "Raktár mentés tetszőleges helyre"}, "Raktrmentstetszlegeshelyre1Click", "Egyebek -> Raktár mentése tetszőleges helyre"),
        Sep({"&Egyebek", "Raktár mentés / betöltés"}),
        M({"&Egyebek", "Raktár mentés / betöltés", "Raktár visszatöltés A: meghajtóról"}, "RaktrvisszatltsAmeghajtrl1Click", "Egyebek -> Raktár visszatöltése A: meghajtóról", true),
        M({"&Egyebek", "Raktár mentés / betöltés", "Raktár visszatöltés tetszőleges helyről"}, "Raktrvisszatltstetszlegeshelyrl1Click", "Egyebek -> Raktár visszatöltése tetszőleges helyről"),
        M({"&Egyebek", "Adatbázis mentés / betöltés", "Teljes adatbázis mentés A: meghajtóra"}, "BiztonsgimentsAmeghajtra1Click", "Egyebek -> Teljes adatbázis mentés A: meghajtóra", true),
        M({"&Egyebek", "Adatbázis mentés / betöltés", "Teljes adatbázis mentés tetszőleges helyre"}, "Biztonsgimentsadotthelyre1Click", "Egyebek -> Teljes adatbázis mentés tetszőleges helyre"),
        Sep({"&Egyebek", "Adatbázis mentés / betöltés"}),
        M({"&Egyebek", "Adatbázis mentés / betöltés", "Teljes adatbázis visszatöltés A: meghajtóról"}, "VisszatltsAmeghajtrl1Click", "Egyebek -> Teljes adatbázis visszatöltése A: meghajtóról", true),
        M({"&Egyebek", "Adatbázis mentés / betöltés", "Teljes adatbázis visszatöltés tetszőleges helyről"}, "Visszatltsadotthelyrl1Click", "Egyebek -> Teljes adatbázis visszatöltése tetszőleges helyről"),
        Sep({"&Egyebek"}),
        M({"&Egyebek", "Adatbázis műveletek", "Adatbázis javító"}, "Indexjavt1Click", "Egyebek -> Adatbázis javító"),
        M({"&Egyebek", "Adatbázis műveletek", "Adatbázis importáló DOS Kovrából"}, "Adatbziskonverter2Click", "Szervíz -> Adatbázis importáló"),
        M({"&Egyebek", "ZÁQ adat exportálás"}, "ZAQadatexportls1Click", "Egyebek -> ZÁQ adat export"),
        M({"&Egyebek", "Szövegszerkesztő"}, "Szvegszerkeszt1Click", "Szervíz -> Szövegszerkesztő"),
        M({"&Egyebek", "Nyomtatás fájlból"}, "Nyomtatsfjlbl1Click", "Szervíz -> Nyomtatás fájlból"),
        Sep({"&Egyebek"}),
        M({"&Egyebek", "Programhiba riport varázsló"}, "Programhibavarzsl1Click", "Egyebek -> Hibajelenségek felvétele a hiba adatbázisba"),
        M({"&Egyebek", "Frissítés ellenőrzése az interneten"}, "Frisstsellenrzseazinterneten1Click", "Súgó -> Frissítés ellenőrzése az interneten"),

        M({"&Beállítások"}, "", ""),
        M({"&Beállítások", "Alapértelmezett értékek"}, "Alaprtelmezettrtkek1Click", "Beállítások -> Alapértelmezett értékek beállítása"),
        M({"&Beállítások", "Nyomtatás"}, "Nyomtats1Click", "Beállítások -> Nyomtatási beállítások"),
        M({"&Beállítások", "Számítások"}, "Szmtsok1Click", "Beállítások -> Számítások"),
        M({"&Beállítások", "Dialógus beállítások"}, "Dialgusbelltsok1Click", "Beállítások -> Dialógus beállítások"),
        M({"&Beállítások", "Jelszavak beállítása"}, "Jelszavakbelltsa1Click", "Beállítások -> Jelszavak beállítása"),
        M({"&Beállítások", "Működési paraméterek"}, "Mkdsiparamterek1Click", "Beállítások -> Működési paraméterek beállítása"),

        M({"               "}, "", ""),

        M({"S&zervíz"}, "", ""),
        M({"S&zervíz", "Táblaszerkesztő"}, "blaszerkeszt1Click", "Szervíz -> Tábla adat szerkesztő"),
        M({"S&zervíz", "Futási paraméterek"}, "Futsiparamterek1Click", "Szervíz -> Futási paraméterek"),

        M({"&Súgó"}, "", ""),
        M({"&Súgó", "Általános használat"}, "ltalnoshasznlat1Click", "Súgó -> Általános használat"),
        M({"&Súgó", "Témakörök"}, "Tmakrk1Click", "Súgó -> Témakörök, tartalomjegyzék"),
        M({"&Súgó", "Gabrolix az interneten"}, "Gabrolixazinterneten1Click", ""),
        M({"&Súgó", "Névjegy"}, "Nevjegy1Click", ""),

        M({"A La Carte"}, "", ""),
        M({"A La Carte", "Étel csoportok"}, "telcsoportok1Click", "A la Carte -> Étel csoportok"),
        M({"A La Carte", "Étel beárazás"}, "telberazs1Click", "A la Carte -> Étel beárazás"),
        M({"A La Carte", "Napi étlap megadása"}, "Napitlapmegadsa1Click", "A la Carte -> Napi étlap megadása"),
        M({"A La Carte", "Kiszabat"}, "Kiszabat2Click", "A la Carte -> Kiszabat"),
        M({"A La Carte", "Heti étlapnyomtatás"}, "Hetitlapnyomtats1Click", "A la Carte -> Heti étlapnyomtatás"),

        M({"&Kilépés!"}, "KilepesClick", ""),
    };
    // The same vector is returned on every call, and callers get a const reference, not a copy.
    return items;
}

// Returns the picture name for a handler name, or an empty QString when the handler has none. This
// is the case for KilepesClick, for top-level entries and for separators, whose handler is empty.
QString MenuPicture(const QString& handler)
{
    // One motif per kind of item (drawn by tools/pictures/menu.cpp).
    static const QHash<QString, QString> imlMenu = [] {
        // Each row names one picture and the handlers that share it. For example, "torles" covers
        // the three bizonylat deletion handlers and Napikiszabattrls1Click.
        const struct {
            const char* picture;
            // An initializer_list lets each kind list any number of handlers without a separate
            // array per row.
            std::initializer_list<const char*> handlers;
        } kinds[] = {
            {"tabla", {"Fknyviszmok1Click", "Mozgsnemek1Click", "zemekkarbantartsa1Click", "blaszerkeszt1Click"}},
            {"afa", {"FAkdtr1Click"}},
            {"mertekegyseg", {"Mrtkegysgkdtr1Click"}},
            {"allergen", {"Allergnanyagok1Click"}},
            {"veszteseg", {"Vesztesgikdok1Click"}},
            {"etkezes", {"tkezsinormk1Click", "tkezstipusok1Click", "tkezsek1Click", "tlapkszts1Click",
                         "Napitlapmegadsa1Click"}},
            {"anyag", {"kovra1Click"}},
            {"recept", {"Receptek1Click", "telcsoportok1Click", "telberazs1Click"}},
            {"partner", {"Partnerek1Click"}},
            {"bevetel", {"Bevtelibizonylat1Click", "Bevtelibizonylatmdosts1Click"}},
            {"kiadas", {"Anyagkiads1Click", "Kiadsibizonylatmdosts1Click"}},
            {"kiszabat", {"Kiszabat1Click", "Kiszabat2Click"}},
            {"torles", {"Bevtelibizonylattrls1Click", "Kiadsibizonylattrls1Click", "Kiadsibizonylattrls2Click",
                        "Napikiszabattrls1Click"}},
            {"letszam", {"Ltszmfelvitele1Click", "Ltszmsszest1Click", "Haviltszm1Click"}},
            {"naptar", {"Aktvvlekrse1Click", "Napizrs1Click"}},
            {"zaras", {"Munkavlezrsa1Click", "Fizikaizrs1Click"}},
            {"lista", {"Anyagkarton1Click", "Leltr1Click", "Bevtelibizonylatoklistja1Click",
                       "Kiadsibizonylatoklistja1Click", "Mozgssszest1Click", "Leltrklmbzet1Click"}},
            {"nyomtatas", {"resleltrvnyomtatsa1Click", "tlaphetinyomtatsa1Click", "Hetilistatlapnyomtats1Click",
                           "Hetitlapnyomtats1Click", "Nyomtatsfjlbl1Click", "Nyomtats1Click"}},
            {"kimutatas", {"Anyagfelhasznlstervezs1Click", "nylegesanyagfelhasznls1Click", "Anyagfelhasznls1Click",
                           "tkezsreanyaglista1Click", "Bellslistatkezses1Click", "Napirtkeklistja1Click",
                           "Bellslista1Click", "Havianyagfelhasznls1Click", "nylegestpanyag1Click",
                           "nylegestpanyagrszletes1Click", "Vltozatossgimutat1Click"}},
            {"mentes", {"RaktrmentsAmeghajtra1Click", "Raktrmentstetszlegeshelyre1Click", "BiztonsgimentsAmeghajtra1Click",
                        "Biztonsgimentsadotthelyre1Click"}},
            {"visszatoltes", {"RaktrvisszatltsAmeghajtrl1Click", "Raktrvisszatltstetszlegeshelyrl1Click",
                              "VisszatltsAmeghajtrl1Click", "Visszatltsadotthelyrl1Click"}},
            {"javitas", {"Indexjavt1Click"}},
            {"import", {"Adatbziskonverter2Click"}},
            {"export", {"ZAQadatexportls1Click"}},
            {"szoveg", {"Szvegszerkeszt1Click"}},
            {"hiba", {"Programhibavarzsl1Click"}},
            {"internet", {"Frisstsellenrzseazinterneten1Click", "Gabrolixazinterneten1Click"}},
            {"beallitas", {"Alaprtelmezettrtkek1Click", "Szmtsok1Click", "Dialgusbelltsok1Click", "Mkdsiparamterek1Click",
                           "Futsiparamterek1Click"}},
            {"jelszo", {"Jelszavakbelltsa1Click"}},
            {"sugo", {"ltalnoshasznlat1Click", "Tmakrk1Click"}},
            {"nevjegy", {"Nevjegy1Click"}},
        };
        // The rows are flattened into a handler-to-picture hash once, when the lambda runs to
        // initialise the static. After that, each lookup is a single hash access instead of a scan
        // over the rows.
        QHash<QString, QString> map;
        // QHash::insert replaces an existing key, so a handler listed under two kinds would keep
        // the picture of the later row. Handler and picture names are ASCII, so QLatin1String
        // matches the fromLatin1 decoding used in M.
        for (const auto& k : kinds)
            for (const char* h : k.handlers)
                map.insert(QLatin1String(h), QLatin1String(k.picture));
        return map;
    }();
    // value() returns a default-constructed, empty QString for an unknown key and does not add
    // that key to the hash.
    return imlMenu.value(handler);
}

}  // namespace gabrolix::shell
