/*
 * Checks the static schema declarations against each other and against fixed expectations: the
 * store-room and root table lists, field types and sizes, keys, indexes and the fixed rows shipped
 * into store-room tables. Three helpers wrap the lookups. AllTables joins both lists, Table
 * resolves a name through schema::FindTable and throws when it is absent, and FieldNames gives
 * columns in declared order. The tests pass Table, field and index names with and without the file
 * extension and in varied case, so they rely on those lookups accepting such spellings. The tests
 * only read the declarations and share no state.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <QSet>
#include <ostream>
#include <stdexcept>
#include <string>

#include "db/Schema.h"

using namespace gabrolix::db;

// Readable failure messages for Qt strings.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Store-room tables come first, then root tables, so duplicate checks see them in that order.
std::vector<const TableDef*> AllTables() {
    std::vector<const TableDef*> all;
    for (const TableDef& t : schema::StoreRoomTables()) all.push_back(&t);
    for (const TableDef& t : schema::RootTables()) all.push_back(&t);
    return all;
}

// Throwing instead of returning null makes a missing table end the test with its name: gtest
// catches the exception and reports it, where a null dereference would crash the run.
const TableDef& Table(const char* name) {
    const TableDef* t = schema::FindTable(QString::fromLatin1(name));
    if (!t) throw std::runtime_error(std::string("no table ") + name);
    return *t;
}

// Keeps declaration order, because the tests compare columns by position.
QStringList FieldNames(const TableDef& t) {
    QStringList names;
    for (const FieldDef& f : t.fields) names << f.name;
    return names;
}

}  // namespace

// The list fixes both the count and the exact spelling of each file name, including the mixed
// ".DB" and ".db" endings.
TEST(SchemaTables, StoreRoomTablesAreTheFixedListInOrder) {
    // The repair packs in this order and reports the first failure, so order and spelling matter.
    const QStringList expected{"Afa.DB",
                               "Allergen.DB",
                               "AllergenAny.DB",
                               "AllergenAnyT.DB",
                               "Anyag.DB",
                               "Anyagcsoport.DB",
                               "CartBear.DB",
                               "CartCsop.db",
                               "CartEtlap.DB",
                               "CartKiszabat.db",
                               "Etkezesek.DB",
                               "Etknorma.DB",
                               "EtkTip.DB",
                               "Etlap.DB",
                               "Etelfeleseg.DB",
                               "Fokszam.DB",
                               "Kiszabat.db",
                               "Leltar.db",
                               "Letszam.DB",
                               "Lock.db",
                               "Mertegys.DB",
                               "Mozgnem.DB",
                               "Munkaev.DB",
                               "Napizaras.DB",
                               "Partner.DB",
                               "Raktar.DB",
                               "Recept.DB",
                               "ReceptFej.DB",
                               "Sorszam.DB",
                               "Tablo.DB",
                               "TapRendelet.DB",
                               "TmpAnyagFelh.db",
                               "TmpAnyagFelhReszl.db",
                               "TmpAnyagHo.DB",
                               "TmpBear.db",
                               "TmpCartEtlap.db",
                               "TmpCartKiszabat.db",
                               "TmpCartKiszabat_2.db",
                               "TmpEtlap.db",
                               "TmpEtlapHeti.DB",
                               "TmpFelhaszHo.db",
                               "TmpKiszabat.db",
                               "TmpKiszabat_2.db",
                               "TmpKiszabat4.db",
                               "TmpLeltarHason.db",
                               "TmpLetszam.db",
                               "TmpLetszHo.DB",
                               "TmpNapiErt.db",
                               "TmpTapCsop.db",
                               "TmpTapCsop2.DB",
                               "TmpTapReszl.db",
                               "Veszteseg.db"};
    // Guards the literal itself, so an entry added or lost by mistake shows up as a count mismatch
    // before the comparison.
    ASSERT_EQ(expected.size(), 52);

    QStringList actual;
    // Each store-room table must also be marked StoreRoom, not only listed.
    for (const TableDef& t : schema::StoreRoomTables()) {
        actual << t.fileName;
        EXPECT_EQ(t.location, TableLocation::StoreRoom) << t.fileName.toStdString();
    }
    EXPECT_EQ(actual, expected);

    const auto& root = schema::RootTables();
    // The root list has exactly two entries, login then raktarak, both marked Root.
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(root[0].fileName, "login.DB");
    EXPECT_EQ(root[1].fileName, "raktarak.db");
    for (const TableDef& t : root) EXPECT_EQ(t.location, TableLocation::Root);
}

// Names are compared lowercased throughout, so two declarations that differ only in case count as
// duplicates.
TEST(SchemaTables, EveryDeclarationIsConsistent) {
    QSet<QString> tableNames;
    for (const TableDef* t : AllTables()) {
        SCOPED_TRACE(t->fileName.toStdString());
        EXPECT_FALSE(tableNames.contains(t->name().toLower())) << "table declared twice";
        tableNames.insert(t->name().toLower());
        ASSERT_FALSE(t->fields.empty());

        QSet<QString> fieldNames;
        for (const FieldDef& f : t->fields) {
            EXPECT_FALSE(f.name.isEmpty());
            EXPECT_FALSE(fieldNames.contains(f.name.toLower())) << "duplicate field " << f.name.toStdString();
            fieldNames.insert(f.name.toLower());
            // Only Alpha fields carry a length, and it must be positive. Every other type must
            // declare size 0.
            if (f.type == FieldType::Alpha) {
                EXPECT_GT(f.size, 0) << f.name.toStdString();
            } else {
                EXPECT_EQ(f.size, 0) << f.name.toStdString();
            }
            // An auto-increment column can only be the table's whole key.
            if (f.type == FieldType::AutoInc) {
                // The key must be exactly that one field. For example, Raktar's AutoInc RaktAzon
                // pairs with the key {"RaktAzon"}.
                EXPECT_EQ(t->primaryKey, QStringList{f.name});
            }
        }

        QSet<QString> keyFields;
        for (const QString& k : t->primaryKey) {
            // Every key field must name a declared field, and none may appear twice.
            EXPECT_NE(t->field(k), nullptr) << "key field " << k.toStdString();
            EXPECT_FALSE(keyFields.contains(k.toLower()));
            keyFields.insert(k.toLower());
        }

        QSet<QString> indexNames;
        for (const IndexDef& ix : t->indexes) {
            EXPECT_FALSE(ix.fields.isEmpty()) << ix.name.toStdString();
            // Joining fields and covering columns checks both lists the same way: each name must
            // resolve to a declared field.
            for (const QString& f : ix.fields + ix.covering)
                EXPECT_NE(t->field(f), nullptr)
                    << "index " << ix.name.toStdString() << " field " << f.toStdString();
            // Unnamed indexes, such as Anyag's browse orders, skip the name checks. A named index
            // must be unique, and looking it up by name must return this very declaration,
            // compared by address.
            if (!ix.name.isEmpty()) {
                EXPECT_FALSE(indexNames.contains(ix.name.toLower())) << ix.name.toStdString();
                indexNames.insert(ix.name.toLower());
                EXPECT_EQ(t->index(ix.name), &ix);
            }
        }
    }
}

// Every fixed row must belong to a declared store-room table, name only declared fields, at most
// once each, and fit Alpha lengths.
TEST(SchemaTables, FixedRowsFitTheirTables) {
    QSet<QString> keys;
    for (const FixedRow& row : schema::StoreRoomFixedRows()) {
        SCOPED_TRACE(row.table.toStdString());
        const TableDef* t = schema::FindTable(row.table);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->location, TableLocation::StoreRoom);

        QSet<QString> given;
        for (const auto& [name, value] : row.values) {
            const FieldDef* f = t->field(name);
            ASSERT_NE(f, nullptr) << name.toStdString();
            EXPECT_FALSE(given.contains(name.toLower())) << name.toStdString();
            given.insert(name.toLower());
            if (f->type == FieldType::Alpha) {
                // Only Alpha values are length-checked. Values for other types are not checked
                // here.
                EXPECT_LE(value.toString().size(), f->size) << name.toStdString();
            }
        }

        // Every key field is set, and no two rows of a table share a key.
        QStringList keyValues{t->name().toLower()};
        for (const QString& k : t->primaryKey) {
            EXPECT_TRUE(given.contains(k.toLower())) << "key field " << k.toStdString() << " missing";
            for (const auto& [name, value] : row.values)
                if (name.compare(k, Qt::CaseInsensitive) == 0) keyValues << value.toString();
        }
        // Uses the 0x1f separator so neighbouring values cannot merge: ("ab","c") and ("a","bc")
        // give different keys. A Mozgnem row with MozgnemKod "01" becomes the lowercased table
        // name, the separator, then "01".
        const QString key = keyValues.join(QChar(0x1f));
        EXPECT_FALSE(keys.contains(key)) << key.toStdString();
        keys.insert(key);
    }
}

TEST(SchemaTables, FactoryMovementTypes) {
    QMap<QString, QString> direction;
    for (const FixedRow& row : schema::StoreRoomFixedRows()) {
        // Compares declaration addresses, so any spelling of the row's table that resolves to
        // Mozgnem is counted.
        if (schema::FindTable(row.table) != &Table("Mozgnem")) continue;
        QString kod, irany, nev;
        for (const auto& [name, value] : row.values) {
            // Field names are matched with exact case here, unlike the case-insensitive checks in
            // the tests above.
            if (name == "MozgnemKod") kod = value.toString();
            if (name == "Irany") irany = value.toString();
            if (name == "Megnevezes") nev = value.toString();
        }
        EXPECT_GE(nev.size(), 2) << kod.toStdString();
        EXPECT_TRUE(irany == "BE" || irany == "KI") << kod.toStdString();
        direction[kod] = irany;
    }
    // QMap keys come out sorted, so this requires exactly the nine codes 00 to 08. A repeated code
    // would overwrite its entry, but the key check above already rejects repeats.
    EXPECT_EQ(direction.keys(), (QStringList{"00", "01", "02", "03", "04", "05", "06", "07", "08"}));
    // Directions the posting, the receipt and issue forms and the ration issues depend on.
    const std::pair<const char*, const char*> fixedRoles[] = {{"00", "BE"}, {"01", "BE"}, {"03", "KI"},
                                                              {"06", "KI"}, {"07", "KI"}, {"08", "KI"}};
    // Codes 02, 04 and 05 only need a valid direction. These six must have the stated one.
    for (const auto& [kod, irany] : fixedRoles) EXPECT_EQ(direction.value(kod), irany) << kod;
}

TEST(SchemaTables, StockLedger) {
    // The name is given lowercase and without extension.
    const TableDef& raktar = Table("raktar");
    EXPECT_EQ(raktar.primaryKey, QStringList{"RaktAzon"});
    // The full column order of the stock ledger, position by position.
    EXPECT_EQ(FieldNames(raktar),
              (QStringList{"RaktAzon",  "BizSzam",  "Datum",  "BK",     "Mozgnem",      "FokSzla",
                           "NyilvSzam", "PartAzon", "User",   "AfaKod", "TetelMenny",   "TetelErtek",
                           "AfaErtek",  "Brutto",   "BeAr",   "KiAr",   "KeszletMenny", "KeszletErtek",
                           "Stat",      "Lejarat",  "Sorszam"}));
    const std::pair<const char*, FieldType> types[] = {
        {"RaktAzon", FieldType::AutoInc},  {"Datum", FieldType::Date},
        {"TetelMenny", FieldType::Number}, {"KeszletMenny", FieldType::Number},
        {"TetelErtek", FieldType::Money},  {"AfaErtek", FieldType::Money},
        {"Brutto", FieldType::Money},      {"BeAr", FieldType::Money},
        {"KiAr", FieldType::Money},        {"KeszletErtek", FieldType::Money},
        {"Stat", FieldType::Logical},      {"Lejarat", FieldType::Date}};
    for (const auto& [name, type] : types) {
        ASSERT_NE(raktar.field(name), nullptr) << name;
        EXPECT_EQ(raktar.field(name)->type, type) << name;
    }
    // The lowercase lookup must find the index that the next line reads under its mixed-case name.
    ASSERT_NE(raktar.index("ordercal"), nullptr);
    EXPECT_EQ(raktar.index("OrderCal")->fields,
              (QStringList{"FokSzla", "NyilvSzam", "Datum", "BK", "Mozgnem", "RaktAzon"}));
    // The document lists' order, carrying what the lists filter, check and sum by and
    // every column the book stock sums.
    const IndexDef* lista = raktar.index("OrderLista");
    ASSERT_NE(lista, nullptr);
    // The key columns, in order. The columns below are carried in the index without being part of
    // its order.
    EXPECT_EQ(lista->fields, (QStringList{"BK", "Datum", "BizSzam", "FokSzla", "NyilvSzam"}));
    EXPECT_EQ(lista->covering, (QStringList{"Mozgnem", "PartAzon", "AfaKod", "TetelMenny", "TetelErtek", "AfaErtek",
                                            "Brutto"}));
}

// The material table's key, name index, field types and browse orders.
TEST(SchemaTables, Materials) {
    const TableDef& anyag = Table("Anyag.db");
    EXPECT_EQ(anyag.primaryKey, (QStringList{"FokonyviSzam", "NyilvSzam"}));
    ASSERT_NE(anyag.index("OrderMegn"), nullptr);
    EXPECT_EQ(anyag.index("OrderMegn")->fields, QStringList{"Megnevezes"});
    EXPECT_EQ(anyag.field("Megnevezes")->size, 50);
    EXPECT_EQ(anyag.field("hso")->type, FieldType::Logical);
    EXPECT_EQ(anyag.field("NyilvAr")->type, FieldType::Money);

    // The browse's field-list orders each need an index (the key serves the first).
    for (const QStringList& order : {QStringList{"FokonyviSzam", "Megnevezes"}, QStringList{"Megnevezes"},
                                     QStringList{"Csoport"}, QStringList{"KeszletMennyiseg"}}) {
        bool found = false;
        // Only unnamed indexes count, and their field list must match exactly. The named OrderMegn
        // does not satisfy the {"Megnevezes"} order.
        for (const IndexDef& ix : anyag.indexes) found = found || (ix.name.isEmpty() && ix.fields == order);
        EXPECT_TRUE(found) << order.join(';').toStdString();
    }
}

// Positions are zero-based indexes into the declared field list.
TEST(SchemaTables, PositionalFieldsStayInPlace) {
    struct Case {
        const char* table;
        int position;
        const char* field;
    };
    const Case cases[] = {
        {"TmpKiszabat", 0, "Azon"},
        {"TmpKiszabat", 5, "Megnevezes"},
        {"TmpKiszabat_2", 3, "Mennyiseg"},
        {"TmpKiszabat_2", 4, "KeszletMennyiseg"},
        {"TmpCartKiszabat", 4, "Megnevezes"},
        {"TmpCartKiszabat_2", 3, "Mennyiseg"},
        {"TmpCartKiszabat_2", 4, "KeszletMennyiseg"},
        {"TmpKiszabat4", 0, "EtkKod"},
        {"TmpKiszabat4", 3, "Megnevezes"},
        {"TmpKiszabat4", 7, "Mennyiseg"},
        {"TmpKiszabat4", 10, "Kerekites"},
        {"TmpKiszabat4", 11, "Print"},
        {"TmpTapCsop", 6, "Elteres"},
        {"TmpTapCsop2", 5, "Elteres"},
        {"AllergenAny", 0, "AzonAl"},
        {"AllergenAnyT", 2, "NyilvSzam"},
        {"TmpLetszHo", 0, "Napok"},
        {"TmpAnyagHo", 0, "Napok"},
    };
    for (const Case& c : cases) {
        const TableDef& t = Table(c.table);
        // Checked before indexing, so a short table fails the test instead of reading out of
        // range.
        ASSERT_LT(c.position, static_cast<int>(t.fields.size())) << c.table;
        EXPECT_EQ(t.fields[c.position].name, c.field) << c.table << " position " << c.position;
    }
}

// Fields compare equal only when name, type and size all match.
TEST(SchemaTables, ArchivesCopyTheirWorkTablesByPosition) {
    auto sameField = [](const FieldDef& a, const FieldDef& b) {
        return a.name == b.name && a.type == b.type && a.size == b.size;
    };

    // Kiszabat = own id, fields 1..N-2 of TmpKiszabat, document number.
    const TableDef& lines = Table("TmpKiszabat");
    const TableDef& archive = Table("Kiszabat");
    // Example: if TmpKiszabat has 12 fields, the archive has 13. The loop runs i from 1 to 11,
    // matching every work field except the first. Archive position 0 is its own AutoInc id, and
    // position 12 is the document number.
    ASSERT_EQ(archive.fields.size(), lines.fields.size() + 1);
    EXPECT_EQ(archive.fields.front().type, FieldType::AutoInc);
    for (size_t i = 1; i + 1 < archive.fields.size(); ++i)
        EXPECT_TRUE(sameField(archive.fields[i], lines.fields[i])) << "position " << i;
    EXPECT_EQ(archive.fields.back().type, FieldType::Alpha);
    // The document number column holds at least 8 characters.
    EXPECT_GE(archive.fields.back().size, 8);
    // These columns must also resolve by name in the archive.
    for (const char* read :
         {"FokSzam", "NyilvSzam", "Datum", "EtkKod", "EtkTip", "Mennyiseg", "Anyagar", "Norma_Etk"})
        EXPECT_NE(archive.field(read), nullptr) << read;

    // CartKiszabat = TmpCartKiszabat field for field.
    const TableDef& cartLines = Table("TmpCartKiszabat");
    const TableDef& cartArchive = Table("CartKiszabat");
    // Same count and the same field at every position, including the first.
    ASSERT_EQ(cartArchive.fields.size(), cartLines.fields.size());
    for (size_t i = 0; i < cartLines.fields.size(); ++i)
        EXPECT_TRUE(sameField(cartArchive.fields[i], cartLines.fields[i])) << "position " << i;

    // The weekly menu table begins with the eleven fields of the daily view.
    const TableDef& day = Table("TmpEtlap");
    const TableDef& week = Table("TmpEtlapHeti");
    // Both sizes are pinned, so the weekly table's first 11 fields are compared against the whole
    // daily table.
    ASSERT_EQ(day.fields.size(), 11u);
    ASSERT_EQ(week.fields.size(), 23u);
    for (size_t i = 0; i < day.fields.size(); ++i)
        EXPECT_TRUE(sameField(week.fields[i], day.fields[i])) << "position " << i;
}

// The three menu views must each have all three order indexes, all case-insensitive.
TEST(SchemaTables, MenuViewIndexesIgnoreCase) {
    for (const char* table : {"TmpEtlap", "TmpEtlapHeti", "TmpCartEtlap"}) {
        const TableDef& t = Table(table);
        for (const char* name : {"OrderDatum", "OrderEtel", "OrderTip"}) {
            ASSERT_NE(t.index(name), nullptr) << table << " " << name;
            EXPECT_TRUE(t.index(name)->caseInsensitive) << table << " " << name;
        }
    }
    EXPECT_EQ(Table("TmpEtlap").index("OrderTip")->fields,
              (QStringList{"Datum", "Tip", "Enorma", "EtkTip", "Megnevezes"}));
    // The contrasting case: the material name index keeps case.
    EXPECT_FALSE(Table("Anyag").index("OrderMegn")->caseInsensitive);
}

// Collects the tables flagged for re-creation at run time, in StoreRoomTables order.
TEST(SchemaTables, RunTimeStructuresAndNormColumns) {
    QStringList recreated;
    for (const TableDef& t : schema::StoreRoomTables())
        if (t.recreatedAtRunTime) recreated << t.name();
    EXPECT_EQ(recreated, (QStringList{"TmpAnyagHo", "TmpKiszabat4", "TmpLetszHo"}));

    // The norm table carries a minimum and a maximum for every shipped food group.
    const TableDef& norms = Table("TapRendelet");
    EXPECT_EQ(norms.primaryKey, QStringList{"Megnevezes"});
    // Each of the eleven codes needs an E and an M Number column, for example E01 and M01.
    for (const char* kod : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "99"}) {
        for (const char* side : {"E", "M"}) {
            const FieldDef* f = norms.field(QString::fromLatin1(side) + QString::fromLatin1(kod));
            ASSERT_NE(f, nullptr) << side << kod;
            EXPECT_EQ(f->type, FieldType::Number);
        }
    }
    EXPECT_NE(norms.field("EKoleszterin"), nullptr);
    EXPECT_NE(norms.field("MKalcium"), nullptr);
    // 1 key plus 22 code columns plus 28 more gives 51. The remaining 28 are written as 14 E/M
    // pairs, of which only EKoleszterin and MKalcium are checked by name.
    EXPECT_EQ(norms.fields.size(), 1u + 2 * 11 + 2 * 14);
}
