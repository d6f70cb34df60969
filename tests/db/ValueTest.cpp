// Declared SQL types read back as fields: every query's columns go through this.

#include "DbFixture.h"
#include "db/Value.h"

using namespace gabrolix::db;

namespace {

struct DeclCase {
    const char* decl;
    FieldType type;
    int size;
    bool known;
};

}  // namespace

TEST(SqlTypeTest, DeclaredTypesReadAsFields)
{
    const DeclCase cases[] = {
        {"TEXT(20)", FieldType::Alpha, 20, true},
        {"TEXT", FieldType::Memo, 0, true},
        {"CHAR", FieldType::Memo, 0, true},
        {"text", FieldType::Memo, 0, true},
        {"CHAR(5)", FieldType::Alpha, 5, true},
        {"VARCHAR(20)", FieldType::Alpha, 20, true},
        {"varchar ( 30 )", FieldType::Alpha, 30, true},
        {"  Text(8)  ", FieldType::Alpha, 8, true},
        {"NVARCHAR(100)", FieldType::Alpha, 100, true},
        {"TEXT(0)", FieldType::Alpha, 0, true},
        {"TEXT(", FieldType::Memo, 0, true},
        {"TEXT()", FieldType::Memo, 0, true},
        {"CHAR(x)", FieldType::Memo, 0, true},
        {"CHAR(-3)", FieldType::Memo, 0, true},
        {"CHAR(99999999999)", FieldType::Memo, 0, true},
        {"TEXT)(", FieldType::Memo, 0, true},
        {"MEMO TEXT", FieldType::Memo, 0, true},
        {"DATE TEXT", FieldType::Date, 0, true},
        {"INTEGER", FieldType::AutoInc, 0, true},
        {"LONG INTEGER", FieldType::Long, 0, true},
        {"MONEY REAL", FieldType::Money, 0, true},
        {"NUMERIC(10,2)", FieldType::Number, 0, false},
        {"", FieldType::Number, 0, false},
        {"(((", FieldType::Number, 0, false},
        {"árvíztűrő", FieldType::Number, 0, false},
    };
    for (const DeclCase& c : cases) {
        // Starts as the opposite of the expected answer, so a case passes only if FieldOfSqlType
        // writes the flag itself; for "NUMERIC(10,2)" it starts true and must come back false.
        bool known = !c.known;
        // The field name plays no part in the type read here; each case uses "F", and a failure
        // message carries the declaration being checked.
        const FieldDef f = FieldOfSqlType(QStringLiteral("F"), QString::fromUtf8(c.decl), &known);
        EXPECT_EQ(f.type, c.type) << c.decl;
        EXPECT_EQ(f.size, c.size) << c.decl;
        EXPECT_EQ(known, c.known) << c.decl;
    }
}

// Each type the program writes must read back unchanged, so tables it creates reopen with the same
// field definitions.
TEST(SqlTypeTest, ProgramTypesReadBackAsWritten)
{
    for (const FieldDef& f : {FieldDef{"a", FieldType::Alpha, 1}, FieldDef{"b", FieldType::Alpha, 255},
                              FieldDef{"c", FieldType::Logical, 0}, FieldDef{"d", FieldType::Timestamp, 0}}) {
        bool known = false;
        // A round trip through SqlTypeName and back: Alpha of 1 and of 255 must keep their sizes,
        // and Logical and Timestamp, which have no size, must keep size 0.
        const FieldDef back = FieldOfSqlType(f.name, SqlTypeName(f), &known);
        EXPECT_TRUE(known);
        EXPECT_EQ(back.type, f.type) << f.name.toStdString();
        EXPECT_EQ(back.size, f.size) << f.name.toStdString();
    }
}

// Columns declared without a length, as SQLite's own catalogue and hand-made tables have.
TEST_F(DbTest, QueryOfTextColumnsWithoutLength)
{
    // Uses the same three shapes as the table above: TEXT and CHAR with no length, and VARCHAR(3)
    // with one.
    db->exec(QStringLiteral("CREATE TABLE main.proba (Nev TEXT, Kod CHAR, Hossz VARCHAR(3))"));
    db->exec(QStringLiteral("INSERT INTO main.proba VALUES ('Répa', 'K', 'abc')"));
    Query q(*db, QStringLiteral("SELECT Nev, Kod, Hossz FROM main.proba"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Nev")).AsString(), QStringLiteral("Répa"));
    // With no length, the TEXT column opens as Memo, as in the "TEXT" case of
    // DeclaredTypesReadAsFields, yet its value still reads as a string.
    EXPECT_EQ(q.FieldDefAt(0).type, FieldType::Memo);
    // Only the column with a length becomes Alpha, and its size is the number in the brackets.
    EXPECT_EQ(q.FieldDefAt(2).type, FieldType::Alpha);
    EXPECT_EQ(q.FieldDefAt(2).size, 3);

    // The engine's catalogue table must also open through Query, and its name column must read
    // back as a string.
    Query master(*db, QStringLiteral("SELECT name FROM main.sqlite_master WHERE name = 'proba'"));
    master.Open();
    ASSERT_EQ(master.RecordCount(), 1);
    EXPECT_EQ(master.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("proba"));
}
