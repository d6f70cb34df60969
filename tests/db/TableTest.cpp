/*
 * Tests the dataset layer over the SQLite files: Table and Query give cursor access by a table's
 * file name, with filters, ranges, orders, locate, editing, bookmarks and typed field readers.
 * Each test starts from the DbTest fixture's `db`, adds rows with addMaterial or db->exec, opens a
 * Table by name and checks what the cursor shows. Some tests open a second Database on tmp.path()
 * to act as another workstation, and check that its changes show up or that it is never blocked. A
 * few check bound filter parameters, transactions and limits directly.
 */
#include "DbFixture.h"

#include "db/Filter.h"
#include <sqlite3.h>

#include <QFile>
#include <cmath>
#include <functional>

using namespace gabrolix;
using namespace gabrolix::db;

TEST_F(DbTest, NamesAreCaseInsensitiveAndPathsReachOtherStoreRooms)
{
    addMaterial("012", "0001", "liszt");
    // Every spelling finds the one row addMaterial added: a bare name, an extension in any case,
    // and a Raktar_1 prefix with either slash. So here an unprefixed name means store room 1.
    for (const char* name : {"Anyag", "anyag.db", "ANYAG.DB", "Raktar_1\\Anyag.DB", "raktar_1/anyag.db"}) {
        Table t(*db, QString::fromLatin1(name));
        t.Open();
        EXPECT_EQ(t.RecordCount(), 1) << name;
        EXPECT_EQ(t.FieldByName("megnevezes").AsString(), "liszt") << name;
        // FieldName gives the field's declared spelling, not the spelling used to look it up.
        EXPECT_EQ(t.FieldByName("MEGNEVEZES").FieldName(), "Megnevezes");
    }
    // Store room 2 has a file of its own, so its Anyag table starts empty and the row posted here
    // does not reach store room 1.
    Table other(*db, "Raktar_2\\Anyag.DB");
    other.Open();
    EXPECT_EQ(other.RecordCount(), 0);
    other.Insert();
    other.FieldByName("FokonyviSzam").SetString("012");
    other.FieldByName("NyilvSzam").SetString("0001");
    other.FieldByName("Megnevezes").SetString("cukor");
    other.Post();
    // Quoted store room paths let one query join the same table across two files. The keys
    // 012/0001 pair liszt with cukor, which gives exactly one row.
    Query q(*db, "SELECT a.Megnevezes AS m1, b.Megnevezes AS m2 FROM \"Raktar_1\\Anyag.DB\" a "
                 "JOIN \"Raktar_2\\Anyag.DB\" b ON a.FokonyviSzam = b.FokonyviSzam AND a.NyilvSzam = b.NyilvSzam");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("m1").AsString(), "liszt");
    EXPECT_EQ(q.FieldByName("m2").AsString(), "cukor");
    // Unknown names fail when the Table is built, not at Open. A non-numeric room suffix and a
    // room number with no file are refused the same way.
    EXPECT_THROW(Table(*db, "Nincsilyen.DB"), TableNotFound);
    EXPECT_THROW(Table(*db, "Raktar_7x\\Anyag.DB"), TableNotFound);
    EXPECT_THROW(Table(*db, "Raktar_21\\Anyag.DB"), TableNotFound);
    EXPECT_THROW(q.FieldByName("nincs"), FieldError);
}

TEST_F(DbTest, OrdersPrimaryFieldListNamedIndexAndHungarianCollation)
{
    const char* rows[][3] = {{"013", "0002", "őszibarack"}, {"012", "0003", "cukor"}, {"012", "0001", "csirke"},
                             {"013", "0001", "ostya"},      {"012", "0002", "Árpa"},  {"011", "0001", "alma"}};
    for (const auto& r : rows)
        addMaterial(r[0], r[1], QString::fromUtf8(r[2]));
    Table t(*db, "Anyag.DB");
    t.Open();
    // The default order is the primary key (FokonyviSzam, NyilvSzam): 011/0001 alma, 012/0001
    // csirke, 012/0002 Árpa, 012/0003 cukor, 013/0001 ostya, 013/0002 őszibarack.
    EXPECT_EQ(Column(t, "Megnevezes"), QString::fromUtf8("alma csirke Árpa cukor ostya őszibarack").split(' '));
    t.SetIndexName("OrderMegn");
    // OrderMegn sorts by name in Hungarian order. Á sorts with a, so Árpa follows alma, and cs is
    // a letter after c, so csirke follows cukor. o comes before ő.
    EXPECT_EQ(Column(t, "Megnevezes"), QString::fromUtf8("alma Árpa cukor csirke ostya őszibarack").split(' '));
    t.SetIndexFieldNames("FokonyviSzam;Megnevezes");
    // Within each account the names are already in name order here, so this field list gives the
    // same sequence as OrderMegn.
    EXPECT_EQ(Column(t, "Megnevezes"), QString::fromUtf8("alma Árpa cukor csirke ostya őszibarack").split(' '));
    t.SetIndexFieldNames("FokonyviSzam;NyilvSzam");
    // The key order read as NyilvSzam: alma 0001, the three 012 rows 0001 to 0003, then 013's 0001
    // and 0002.
    EXPECT_EQ(Column(t, "NyilvSzam"), QString("0001 0001 0002 0003 0001 0002").split(' '));
    // An unknown index name is a DbError, while an unknown field in a field list is a FieldError.
    EXPECT_THROW(t.SetIndexName("NoSuchIndex"), DbError);
    EXPECT_THROW(t.SetIndexFieldNames("Megnevezes;Nincs"), FieldError);
}

TEST_F(DbTest, RangeOnTheLeadingFieldsOfTheOrder)
{
    // Three materials, two dates each, with the later date inserted first. The order within a
    // material therefore comes from the index, not from insertion.
    for (const char* n : {"0001", "0002", "0003"})
        for (const char* d : {"2024-01-10", "2024-01-05"})
            db->exec("INSERT INTO \"Raktar.DB\" (FokSzla, NyilvSzam, Datum, BK, Mozgnem, TetelMenny) "
                     "VALUES ('012', :n, :d, 'BE', '01', 1)",
                     {{":n", QString(n)}, {":d", QDate::fromString(d, Qt::ISODate)}});
    Table t(*db, "Raktar.DB");
    t.SetIndexName("OrderCal");
    // A range set before Open is applied at Open. The bounds cover the index's first two fields,
    // leaving only 0002's two rows.
    t.SetRange({"012", "0002"}, {"012", "0002"});
    t.Open();
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldByName("Datum").AsDate(), QDate(2024, 1, 5));  // by date within the material
    t.Next();
    EXPECT_EQ(t.FieldByName("Datum").AsDate(), QDate(2024, 1, 10));
    // Changing the range on an open table takes effect at once: 0002 and 0003 together give 2 + 2
    // = 4 rows.
    t.SetRange({"012", "0002"}, {"012", "0003"});
    EXPECT_EQ(t.RecordCount(), 4);
    t.CancelRange();
    EXPECT_EQ(t.RecordCount(), 6);
}

TEST_F(DbTest, FilterForms)
{
    addMaterial("012", "0001", "liszt", 5);
    addMaterial("012", "0002", "cukor", 0);
    addMaterial("013", "0001", "tej", 2.5);
    addMaterial("013", "0002", "vaj");  // stock blank
    // The UPDATE makes vaj's stock truly NULL, so the null cases below have exactly one row to
    // match.
    db->exec("UPDATE \"Anyag.DB\" SET KeszletMennyiseg = NULL WHERE Megnevezes = 'vaj'");
    Table t(*db, "Anyag.DB");
    t.Open();
    // Traced against liszt 5, cukor 0, tej 2.5, vaj blank. A comma is a decimal point, so ">=2,5"
    // keeps liszt and tej. "= 2.500" is 2.5, not 2500, and keeps only tej. '*' at the end of a
    // text is a prefix, so 'c*' keeps cukor. Field names ignore case but values do not, so 'LISZT'
    // matches nothing. "Csoport = ''" matches all four rows.
    const std::pair<const char*, int> cases[] = {
        {"KeszletMennyiseg<>0 and FokonyviSzam='012'", 1},
        {"FokonyviSzam='013'", 2},
        {"KeszletMennyiseg>=2,5", 2},
        {"KeszletMennyiseg > 2.5 or Megnevezes = 'vaj'", 2},
        // A point is the filter's decimal point, before three digits too.
        {"KeszletMennyiseg = 2.500", 1},
        {"KeszletMennyiseg >= 2,500", 2},
        {"KeszletMennyiseg < 5.000", 2},
        {"not (FokonyviSzam = '012')", 2},
        {"KeszletMennyiseg = null", 1},
        {"KeszletMennyiseg is not null", 3},
        {"Csoport = ''", 4},
        {"Megnevezes = 'c*'", 1},
        {"'012' = FokonyviSzam", 2},
        {"5 <= KeszletMennyiseg", 1},
        {"megnevezes='LISZT'", 0},  // values compare as they are
        {"", 4},
    };
    for (const auto& [expr, count] : cases) {
        // SetFiltered(true) after every SetFilter, so RecordCount below counts rows under the
        // filter just set.
        t.SetFilter(QString::fromUtf8(expr));
        t.SetFiltered(true);
        EXPECT_EQ(t.RecordCount(), count) << expr;
    }
    t.SetFiltered(false);
    EXPECT_EQ(t.RecordCount(), 4);
    // Each bad text is refused by SetFilter itself. It covers an unknown field, a missing operand,
    // an unclosed quote or parenthesis, text against a number, a comparison with no field, an
    // unknown operator, and numbers grouped with points, mixed separators or spaces.
    for (const char* bad : {"Nincs = 1", "FokonyviSzam = ", "FokonyviSzam = 'abc", "(Csoport = '01'",
                            "KeszletMennyiseg = 'sok'", "1 = 2", "Csoport ~ 3", "KeszletMennyiseg = 1.000.000",
                            "KeszletMennyiseg = 1.500,25", "KeszletMennyiseg = 1 500"}) {
        EXPECT_THROW(t.SetFilter(QString::fromUtf8(bad)), InvalidFilter) << bad;
    }
    // The last accepted filter was the empty one at the end of the cases, so the value here is
    // that filter, not any refused text.
    EXPECT_EQ(t.Filter(), "");  // a refused filter leaves the previous one
}

// A row held among the rows stays there whatever the filter says of it, in its place in the
// order, and found by a search only for what it holds; a new filter lets it go.
TEST_F(DbTest, AHeldRowStaysAmongTheFilteredRowsUntilTheFilterChanges)
{
    addMaterial("012", "0001", "liszt", 5);
    addMaterial("012", "0002", "cukor", 0);
    addMaterial("013", "0001", "tej", 2.5);
    Table t(*db, "Anyag.DB");
    t.Open();
    t.SetFilter("KeszletMennyiseg > 1");
    t.SetFiltered(true);
    // cukor's stock of 0 fails the filter, so only liszt (5) and tej (2.5) show.
    ASSERT_EQ(Column(t, "Megnevezes"), QStringList({"liszt", "tej"}));
    t.First();
    const qint64 liszt = t.GetBookmark();
    // Holding liszt by its bookmark keeps it in view after the edit sets its stock to 0, which the
    // filter would drop.
    t.HoldRow(liszt);
    t.Edit();
    t.FieldByName("KeszletMennyiseg").SetFloat(0);
    t.Post();
    EXPECT_EQ(Column(t, "Megnevezes"), QStringList({"liszt", "tej"}));
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_TRUE(t.Locate("Megnevezes", "tej"));
    EXPECT_EQ(t.FieldByName("Megnevezes").AsString(), "tej");
    // A search reaches the held row by its own values, although the filter rejects them. cukor is
    // neither held nor admitted, so searching for it fails.
    EXPECT_TRUE(t.Locate("Megnevezes", "liszt"));
    EXPECT_EQ(t.GetBookmark(), liszt);
    EXPECT_FALSE(t.Locate("Megnevezes", "cukor"));
    // HoldRow(0) holds nothing, and liszt leaves at once. Holding it again brings it back.
    t.HoldRow(0);
    EXPECT_EQ(Column(t, "Megnevezes"), QStringList({"tej"}));
    t.HoldRow(liszt);
    EXPECT_EQ(t.RecordCount(), 2);
    // Any new filter drops the held row, even one that would admit it. Going back to "> 1" then
    // leaves liszt out, since its stock is now 0.
    t.SetFilter("KeszletMennyiseg >= 0");
    EXPECT_EQ(t.HeldRow(), 0);
    t.SetFilter("KeszletMennyiseg > 1");
    EXPECT_EQ(Column(t, "Megnevezes"), QStringList({"tej"}));
}

// Nesting and length are bounded where the translator's recursion and SQLite's
// parser would give out: up to the limits every shape runs, past them the filter
// is refused naming itself.
TEST_F(DbTest, FilterLimits)
{
    addMaterial("012", "0001", "liszt", 5);
    Table t(*db, "Anyag.DB");
    t.Open();
    // Nested `depth` levels; `shape` wraps the inner text once per level.
    auto nested = [](int depth, const std::function<QString(const QString&, int)>& shape) {
        QString s = QStringLiteral("FokonyviSzam = '012'");
        for (int i = 0; i < depth; ++i)
            s = shape(s, i);
        return s;
    };
    const std::pair<const char*, std::function<QString(const QString&, int)>> shapes[] = {
        {"parentheses", [](const QString& s, int) -> QString { return u'(' + s + u')'; }},
        {"not", [](const QString& s, int) -> QString { return QStringLiteral("not ") + s; }},
        {"or, and, not in turn",
         [](const QString& s, int i) -> QString {
             // The third shape cycles through or, and and a double not. Each wrapping adds a
             // different number of levels, which is why the limit is measured per shape and not
             // assumed.
             return i % 3 == 0   ? QStringLiteral("KeszletMennyiseg < 0 or (%1)").arg(s)
                    : i % 3 == 1 ? QStringLiteral("KeszletMennyiseg >= 0 and (%1)").arg(s)
                                 : QStringLiteral("not (not %1)").arg(s);
         }},
    };
    for (const auto& [what, shape] : shapes) {
        SCOPED_TRACE(what);
        // Levels the shape itself adds (the last one's NOTs count twice).
        int depth = 0;
        // Wraps one level more until SetFilter refuses. On leaving, depth holds the deepest count
        // of wrappings that was accepted.
        while (true) {
            const QString f = nested(depth + 1, shape);
            bool ok = true;
            try {
                t.SetFilter(f);
            } catch (const InvalidFilter&) {
                ok = false;
            }
            if (!ok)
                break;
            ++depth;
        }
        // At least five wrappings of every shape must pass, so the limit cannot shrink to almost
        // nothing unnoticed.
        ASSERT_GT(depth, 4);
        t.SetFilter(nested(depth, shape));
        t.SetFiltered(true);
        // Reading the count makes SQLite run the deepest accepted filter. A parser error there
        // would throw instead of giving a count.
        EXPECT_GE(t.RecordCount(), 0);  // SQLite takes the deepest accepted one
        const QString tooDeep = nested(depth + 1, shape);
        try {
            t.SetFilter(tooDeep);
            ADD_FAILURE() << "accepted";
        } catch (const InvalidFilter& e) {
            // The exception carries the whole refused text as its subject, and its message names
            // the level limit kMaxFilterDepth.
            EXPECT_EQ(e.subject(), tooDeep);
            EXPECT_TRUE(e.message().contains(QStringLiteral("legfeljebb %1 szint").arg(kMaxFilterDepth)));
        }
    }
    // 20 000 parentheses: refused, not a stack overflow; the message shows the beginning only.
    const QString deep = QString(20000, u'(') + QStringLiteral("FokonyviSzam = '012'") + QString(20000, u')');
    try {
        t.SetFilter(deep);
        ADD_FAILURE() << "accepted";
    } catch (const InvalidFilter& e) {
        EXPECT_EQ(e.subject(), deep);
        // The subject holds all 40 000 parentheses, while the message stays below 400 characters.
        EXPECT_LT(e.message().size(), 400);
    }
    // What the fuzz target found before the limits: parentheses that overflowed the
    // translator's stack, and a chain of 92 terms SQLite refused ("parser stack overflow").
    for (const char* name : {"filter-deep-parentheses.txt", "filter-92-terms.txt"}) {
        SCOPED_TRACE(name);
        // The fixtures are read from the directory the build names in GABROLIX_FUZZ_FIXTURES. A
        // file that cannot be opened fails only its own trace.
        QFile f(QStringLiteral(GABROLIX_FUZZ_FIXTURES "/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        if (text.count(u'(') > 0) {
            EXPECT_THROW(t.SetFilter(text), InvalidFilter);
        } else {  // within the term limit now, and SQLite runs it (So is blank: no row)
            t.SetFilter(text);
            EXPECT_EQ(t.RecordCount(), 0);
        }
    }
    // Terms: the most SQLite is given runs; one more is refused.
    auto terms = [](int n, const char* op) {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts << QStringLiteral("KeszletMennyiseg <> %1").arg(i + 100);
        return parts.join(QLatin1String(op));
    };
    for (const char* op : {" and ", " or "}) {
        SCOPED_TRACE(op);
        t.SetFilter(terms(kMaxFilterTerms, op));
        EXPECT_EQ(t.RecordCount(), 1);
        // The term limit applies alike to both operators: one term more than kMaxFilterTerms is
        // refused.
        EXPECT_THROW(t.SetFilter(terms(kMaxFilterTerms + 1, op)), InvalidFilter);
    }
}

// A code from outside goes in bound: its quote, star or keyword stays text.
TEST_F(DbTest, FilterBoundValues)
{
    addMaterial("012", "0001", "liszt", 5);
    addMaterial("012", "0'1", "csillag", 5);
    // Keys with a quote and a trailing star check that bound values are taken literally.
    addMaterial("012", "0'1*", "csillag2", 5);
    Table t(*db, "Anyag.DB");
    t.Open();
    t.SetFiltered(true);
    // "0'1*" matches only itself, so the star is not a prefix here. "0'1" misses the starred key.
    // The injection-like text stays one value and matches nothing. A null QString binds as IS
    // NULL, and no row has a blank NyilvSzam.
    const struct {
        const char* field;
        QString value;
        int count;
    } cases[] = {
        {"NyilvSzam", QStringLiteral("0'1*"), 1},  // no prefix rule
        {"NyilvSzam", QStringLiteral("0'1"), 1},
        {"Megnevezes", QStringLiteral("liszt' or Megnevezes <> '"), 0},
        {"NyilvSzam", QString(), 0},  // a blank: IS NULL
    };
    for (const auto& c : cases) {
        // The map binds :v, so the value never enters the filter text.
        t.SetFilter(QStringLiteral("%1 = :v and KeszletMennyiseg > 0").arg(QLatin1String(c.field)),
                    {{QStringLiteral(":v"), c.value}});
        EXPECT_EQ(t.RecordCount(), c.count) << c.value.toStdString();
    }
    // A parameter named in the filter but not given a value is refused when the filter is set.
    EXPECT_THROW(t.SetFilter(QStringLiteral("NyilvSzam = :nincs")), InvalidFilter);
}

TEST_F(DbTest, LocateExactPartialAndCaseInsensitive)
{
    addMaterial("012", "0001", QString::fromUtf8("árpa"));
    addMaterial("012", "0002", QString::fromUtf8("Árpagyöngy"));
    addMaterial("013", "0001", "liszt");
    Table t(*db, "Anyag.DB");
    t.SetIndexName("OrderMegn");
    t.Open();
    // As the cases use LocateOptions, the first flag ignores case and the second matches a prefix.
    struct Case { const char* value; LocateOptions o; const char* found; };
    const Case cases[] = {
        {"árpa", {}, "árpa"},
        {"ÁRPA", {}, nullptr},
        {"ÁRPA", {true, false}, "árpa"},
        {"árpagyöngy", {true, false}, "Árpagyöngy"},
        {"Árp", {false, true}, "Árpagyöngy"},
        {"ÁRP", {true, true}, "árpa"},
        {"lis", {false, false}, nullptr},
        {"lis", {false, true}, "liszt"},
    };
    for (const Case& c : cases) {
        // The cursor starts on the last row, liszt under OrderMegn. A failed search leaves it
        // there, which is why a miss is checked against liszt.
        t.Last();
        // With both flags, "ÁRP" finds árpa, not Árpagyöngy, because árpa comes first in the name
        // order.
        const bool ok = t.Locate("Megnevezes", QString::fromUtf8(c.value), c.o);
        EXPECT_EQ(ok, c.found != nullptr) << c.value;
        EXPECT_EQ(t.FieldByName("Megnevezes").AsString(), QString::fromUtf8(c.found ? c.found : "liszt")) << c.value;
    }
    // Several fields are searched together, with values paired by position. 012/0002 is
    // Árpagyöngy.
    EXPECT_TRUE(t.Locate(QStringList{"FokonyviSzam", "NyilvSzam"}, QVariantList{"012", "0002"}));
    EXPECT_EQ(t.FieldByName("Megnevezes").AsString(), QString::fromUtf8("Árpagyöngy"));
    t.SetFilter("FokonyviSzam='013'");
    t.SetFiltered(true);
    EXPECT_FALSE(t.Locate("Megnevezes", QString::fromUtf8("árpa")));  // outside the filter
}

TEST_F(DbTest, InsertEditDeleteAndNavigation)
{
    Table t(*db, "Mertegys.DB");
    t.Open();
    // An empty table is at both ends at once.
    EXPECT_TRUE(t.Eof() && t.Bof() && t.IsEmpty());
    for (const char* code : {"KG", "DB", "LIT"}) {
        t.Append();
        t.FieldByName("MertKod").SetString(code);
        t.FieldByName("Megnevezes").SetString(QString(code).toLower() + "  ");
        t.Post();
        EXPECT_EQ(t.FieldByName("MertKod").AsString(), code);  // on the posted row
    }
    // The rows are appended in the order KG, DB, LIT but read in key order.
    EXPECT_EQ(Column(t, "MertKod"), QStringList({"DB", "KG", "LIT"}));
    EXPECT_EQ(Column(t, "Megnevezes"), QStringList({"db", "kg", "lit"}));  // trailing blanks cut

    ASSERT_TRUE(t.Locate("MertKod", "KG"));
    t.Edit();
    t.FieldByName("Megnevezes").SetString("kilogramm");
    t.Post();
    EXPECT_EQ(t.FieldByName("Megnevezes").AsString(), "kilogramm");
    t.Edit();
    t.FieldByName("Megnevezes").SetString("mégsem");
    t.Cancel();
    EXPECT_EQ(t.FieldByName("Megnevezes").AsString(), "kilogramm");

    t.Last();
    EXPECT_TRUE(t.Eof());
    // Last leaves Eof true. Deleting LIT makes KG the current row and keeps Eof true.
    t.Delete();  // the last row: on the new last row, at the end
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("MertKod").AsString(), "KG");
    t.First();
    // Each Delete moves to the row after the deleted one. Deleting the last row sets Eof, so the
    // loop empties the table.
    while (!t.Eof())
        t.Delete();
    EXPECT_TRUE(t.IsEmpty());

    t.Append();
    t.FieldByName("MertKod").SetString("ISM!");
    t.Post();
    const qint64 mark = t.GetBookmark();
    t.Append();
    t.FieldByName("MertKod").SetString("A");
    t.Post();
    t.GotoBookmark(mark);
    EXPECT_EQ(t.FieldByName("MertKod").AsString(), "ISM!");
    // Setting a field outside Insert or Edit is refused.
    EXPECT_THROW(t.FieldByName("MertKod").SetString("X"), DbError);  // not editing
    t.EmptyTable();
    EXPECT_EQ(t.RecordCount(), 0);
}

TEST_F(DbTest, KeyViolationAndFieldErrorsAreCatchable)
{
    Table t(*db, "Mertegys.DB");
    t.Open();
    t.Insert();
    t.FieldByName("MertKod").SetString("KG");
    t.Post();
    t.Insert();
    t.FieldByName("MertKod").SetString("KG");
    EXPECT_THROW(t.Post(), KeyViolation);
    // After a KeyViolation the insert stays open, so the caller can correct the key or Cancel.
    EXPECT_EQ(t.state(), DataSet::State::Insert);  // the caller decides
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 1);
    t.Insert();
    try {
        // The length check happens at SetString, and the error's subject names the field.
        t.FieldByName("MertKod").SetString("TOOLONG");
        FAIL() << "too long a value was taken";
    } catch (const FieldError& e) {
        EXPECT_EQ(e.subject(), "MertKod");
    }
    t.Cancel();
    // The same width check applies to SQL run through db->exec, not only to Field setters.
    EXPECT_THROW(db->exec("INSERT INTO \"Mertegys.DB\" (MertKod) VALUES ('HOSSZU')"), FieldError);
    Table anyag(*db, "Anyag.DB");
    anyag.Open();
    anyag.Insert();
    // Text that is not a number is refused for a number field, and a fraction for Kerekites.
    EXPECT_THROW(anyag.FieldByName("KeszletMennyiseg").SetString("sok"), FieldError);
    EXPECT_THROW(anyag.FieldByName("Kerekites").SetFloat(1.5), FieldError);
}

TEST_F(DbTest, BlankIsNotZero)
{
    Table t(*db, "Anyag.DB");
    t.Open();
    t.Insert();
    t.FieldByName("FokonyviSzam").SetString("012");
    t.FieldByName("NyilvSzam").SetString("0001");
    t.FieldByName("KeszletMennyiseg").SetFloat(0);
    t.FieldByName("NyilvAr").SetFloat(12.345678);
    t.FieldByName("Hso").SetBoolean(true);
    t.FieldByName("Csoport").SetString("");
    t.Post();
    // A zero that was set stays a value. KeszletErtek was never set and stays blank, yet AsFloat
    // reads 0 from it, so IsNull is the only way to tell the two apart.
    EXPECT_FALSE(t.FieldByName("KeszletMennyiseg").IsNull());
    EXPECT_TRUE(t.FieldByName("KeszletErtek").IsNull());
    EXPECT_EQ(t.FieldByName("KeszletErtek").AsFloat(), 0.0);
    EXPECT_TRUE(t.FieldByName("Csoport").IsNull());  // empty text is a blank
    // 12.345678 is rounded to four decimals when stored, giving 12.3457. Its plain text uses a
    // decimal comma.
    EXPECT_EQ(t.FieldByName("NyilvAr").AsFloat(), 12.3457);  // money keeps four decimals
    EXPECT_EQ(t.FieldByName("NyilvAr").AsPlainText(), "12,3457");
    EXPECT_EQ(t.FieldByName("Hso").AsPlainText(), "True");
    // A boolean that was never set reads as empty text and as false.
    EXPECT_EQ(t.FieldByName("Hcukor").AsPlainText(), "");
    EXPECT_FALSE(t.FieldByName("Hcukor").AsBoolean());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Anyag.DB\" WHERE KeszletErtek IS NULL").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"Anyag.DB\" WHERE KeszletMennyiseg = 0").toInt(), 1);
}

TEST_F(DbTest, AutoIncrementNumbersAndDates)
{
    Table t(*db, "Raktar.DB");
    t.Open();
    qint64 last = 0;
    for (int i = 0; i < 3; ++i) {
        t.Append();
        t.FieldByName("Datum").SetDate(QDate(2024, 3, 5 + i));
        t.FieldByName("FokSzla").SetString("012");
        t.Post();
        // RaktAzon is given at Post and grows with each row.
        EXPECT_GT(t.FieldByName("RaktAzon").AsInteger(), last);
        last = t.FieldByName("RaktAzon").AsInteger();
    }
    t.Last();
    t.Delete();
    t.Append();
    // A date in the Hungarian "yyyy. MM. dd." form is accepted as text.
    t.FieldByName("Datum").SetString("2024. 04. 01.");
    t.Post();
    // The deleted row held the highest number, and the new one is still above it.
    EXPECT_GT(t.FieldByName("RaktAzon").AsInteger(), last);  // never reused
    EXPECT_EQ(t.FieldByName("Datum").AsDate(), QDate(2024, 4, 1));
    EXPECT_EQ(t.FieldByName("Datum").AsPlainText(), "2024. 04. 01.");
    // After 03-07 was deleted, the dates on or after 03-06 are 03-06 and 04-01, so the query gives
    // two groups.
    Query q(*db, "SELECT Datum, COUNT(*) AS n, SUM(TetelMenny) AS s FROM \"Raktar.DB\" WHERE Datum >= :d GROUP BY Datum");
    q.SetParam("d", QDate(2024, 3, 6));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("Datum").AsDate(), QDate(2024, 3, 6));
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
    // No row set TetelMenny, so SUM over NULLs gives NULL, not 0.
    EXPECT_TRUE(q.FieldByName("s").IsNull());
}

TEST_F(DbTest, TransactionRollsBackOnException)
{
    auto count = [&] { return db->scalar("SELECT COUNT(*) FROM \"Mertegys.DB\"").toInt(); };
    try {
        // The second insert throws, and the Transaction is destroyed without commit. That undoes
        // the first insert too, so the count is 0.
        Transaction tx(*db);
        db->exec("INSERT INTO \"Mertegys.DB\" (MertKod) VALUES ('KG')");
        db->exec("INSERT INTO \"Mertegys.DB\" (MertKod) VALUES ('KG')");  // key violation
        tx.commit();
    } catch (const KeyViolation&) {
    }
    EXPECT_EQ(count(), 0);
    {
        Transaction outer(*db);
        db->exec("INSERT INTO \"Mertegys.DB\" (MertKod) VALUES ('DB')");
        try {
            // A Transaction opened inside another undoes only its own work when it ends
            // uncommitted. The outer one can still commit DB.
            Transaction inner(*db);
            db->exec("INSERT INTO \"Mertegys.DB\" (MertKod) VALUES ('LIT')");
            throw std::runtime_error("step failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(count(), 1);  // the inner part alone was undone
        outer.commit();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(DbTest, LargeTablePagesAndStaysConsistent)
{
    {
        Transaction tx(*db);
        for (int i = 0; i < 1000; ++i)
            db->exec("INSERT INTO \"Raktar.DB\" (FokSzla, NyilvSzam, Datum, TetelMenny) VALUES ('012', :n, '2024-01-01', :q)",
                     {{":n", QString::number(i % 7).rightJustified(4, '0')}, {":q", i}});
        tx.commit();
    }
    Table t(*db, "Raktar.DB");
    t.SetIndexName("OrderCal");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 1000);
    double sum = 0;
    QString prev;
    for (t.First(); !t.Eof(); t.Next()) {
        sum += t.FieldByName("TetelMenny").AsFloat();
        const QString key = t.FieldByName("NyilvSzam").AsString();
        EXPECT_LE(prev, key);
        prev = key;
    }
    // 0 + 1 + … + 999 = 499 500.
    EXPECT_EQ(sum, 999.0 * 1000 / 2);
    t.MoveTo(500);
    // ValueAt reads position 999 without moving the cursor. Under OrderCal the last rows are the
    // 0006 ones.
    EXPECT_EQ(t.ValueAt(999, t.FieldIndex("NyilvSzam")).toString(), "0006");
    // Another connection's change shows after Refresh.
    Database other(tmp.path());
    other.exec("DELETE FROM \"Raktar_1\\Raktar.DB\" WHERE NyilvSzam = '0000'");
    t.Refresh();
    // The rows with i % 7 == 0 are i = 0, 7, …, 994, which is 143 rows. They become visible as
    // gone only after Refresh.
    EXPECT_EQ(t.RecordCount(), 1000 - 143);
}

TEST_F(DbTest, RecreatedWorkTableKeepsItsRunTimeColumns)
{
    // The table gets its columns and key at run time. Napok is a 10-character text field, and E01
    // is a long.
    db->recreateTable("TmpLetszHo.DB", {{"Napok", FieldType::Alpha, 10}, {"E01", FieldType::Long, 0}}, {"Napok"});
    Table t(*db, "TmpLetszHo.DB");
    t.Open();
    ASSERT_EQ(t.FieldCount(), 2);
    t.Insert();
    t.FieldByName("Napok").SetString("01");
    t.FieldByName("E01").SetInteger(42);
    t.Post();
    // A new connection finds the table under the Raktar_1 prefix with its run-time column and row.
    // It lives in store room 1's file, unlike the work tables of the test below.
    Database again(tmp.path());
    Table t2(again, "Raktar_1\\TmpLetszHo.DB");
    t2.Open();
    EXPECT_EQ(t2.FieldByName("e01").AsInteger(), 42);
}

TEST(FilterTranslate, BindsValuesNeverPastesThem)
{
    const TableDef* anyag = schema::FindTable("Anyag");
    ASSERT_NE(anyag, nullptr);
    // The doubled quote ends inside the literal, so the whole text after '=' is one value. The SQL
    // gets only the quoted column and the placeholder :f0.
    const SqlCondition c = TranslateFilter("Megnevezes = 'x'' OR 1=1 --'", *anyag);
    EXPECT_EQ(c.sql, "\"Megnevezes\" = :f0");
    ASSERT_EQ(c.params.size(), 1u);
    EXPECT_EQ(c.params[0].second.toString(), "x' OR 1=1 --");
}

// The planning's work tables: each connection has its own, named without a store
// room; writing them locks no database file, so another workstation writes on.
TEST_F(DbTest, ConnectionWorkTablesArePrivateAndLockNoFile)
{
    // Writing this work table names no file to lock, and it cannot be reached through a store room
    // prefix.
    EXPECT_TRUE(db->writeFiles("TmpTervKiszabat_2.db").empty());
    EXPECT_THROW(db->resolve("Raktar_1\\TmpTervKiszabat_2.db"), TableNotFound);
    Transaction tx(*db, db->writeFiles("TmpTervKiszabat_2.db"));
    db->exec("INSERT INTO \"TmpTervKiszabat_2.db\" (FokSzam, NyilvSzam, Megnevezes, Mennyiseg) "
             "VALUES ('201', '0001', 'Bab', 2), ('201', '0002', 'Alma', 1)");
    // With the insert done in the open transaction, store room 1's attached schema r1 is still not
    // write-locked.
    EXPECT_NE(sqlite3_txn_state(db->handle(), "r1"), SQLITE_TXN_WRITE);

    Database other(tmp.path());
    other.setDefaultStoreRoom(1);
    other.setLockWaitLimit(0);  // any wait is the fault
    // The other connection's table of the same name is its own and empty.
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM \"TmpTervKiszabat_2.db\"").toInt(), 0);
    {
        Transaction otx(other);
        // This write to store room 1 succeeds with no wait allowed while db's transaction is open.
        // This shows the work table locked nothing there.
        other.exec("INSERT INTO \"Mertegys.DB\" (MertKod, Megnevezes) VALUES ('kg', 'kilogramm')");
        otx.commit();
    }
    Table t(*db, "TmpTervKiszabat_2.db");
    t.SetIndexName("OrderMegnevezes");
    t.Open();
    EXPECT_EQ(Column(t, "Megnevezes"), (QStringList{"Alma", "Bab"}));
    t.Close();
    tx.commit();
    // Not part of a store room: its structure check neither asks for them nor minds them.
    EXPECT_TRUE(db->checkStructure(1).isEmpty());
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM \"TmpTervKiszabat_2.db\"").toInt(), 0);
}

// The typed readers convert a stored cell directly; whatever storage class a cell
// has (files written by other programs hold text in number fields and the like),
// they must give what the cell's value gives.
TEST_F(DbTest, TypedReadersAgreeWithTheValueForEveryStorageClass)
{
    struct Case {
        const char* table;
        const char* field;
        QVariant stored;
    };
    // The blob holds a NUL inside four bytes, so a reader that stopped at the NUL would give a
    // different value.
    const QByteArray blob("AB\0C", 4);
    // The cases cover text, blob, NULL, real, integer, number-like and non-numeric text in number
    // fields, and an integer above 2^53 that a double cannot hold exactly. They also include dates
    // as ISO text, an impossible date, Hungarian text, a number, a real and a timestamp.
    const Case cases[] = {
        {"Anyag.DB", "Megnevezes", QString("Liszt  BL55")},
        {"Anyag.DB", "Megnevezes", blob},
        {"Anyag.DB", "Megnevezes", QVariant()},
        {"Anyag.DB", "KeszletMennyiseg", 2.5},
        {"Anyag.DB", "KeszletMennyiseg", qint64(3)},
        {"Anyag.DB", "KeszletMennyiseg", QString("1,5")},
        {"Anyag.DB", "KeszletMennyiseg", QString("abc")},
        {"Anyag.DB", "KeszletMennyiseg", blob},
        {"Anyag.DB", "KeszletErtek", -0.0001},
        {"Anyag.DB", "Kerekites", qint64(9007199254740993)},
        {"Anyag.DB", "Kerekites", 7.5},
        {"Anyag.DB", "Kerekites", QString("x12")},
        {"Anyag.DB", "Hso", qint64(2)},
        {"Anyag.DB", "Hso", 0.5},
        {"Anyag.DB", "Hso", QString("true")},
        {"Raktar.DB", "Datum", QString("2024-03-05")},
        {"Raktar.DB", "Datum", QString("2024-02-30")},
        {"Raktar.DB", "Datum", QString("2024. 03. 05.")},
        {"Raktar.DB", "Datum", qint64(20240305)},
        {"Raktar.DB", "Datum", 2.25},
        {"Raktar.DB", "Datum", QString("2024-03-05T10:20:00")},
        {"Raktar.DB", "RaktAzon", qint64(42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.table, c.field, c.stored.toString()).toStdString());
        // The table is cleared and refilled with one row, so the row opened below holds exactly
        // this case's cell.
        db->exec(QString("DELETE FROM \"%1\"").arg(c.table));
        const QString keys = QString(c.table) == "Anyag.DB" ? "FokonyviSzam, NyilvSzam" : "FokSzla, NyilvSzam";
        // The value is bound as it is, so the cell keeps the storage class of the QVariant.
        db->exec(QString("INSERT INTO \"%1\" (%2, \"%3\") VALUES ('012', '0001', :v)").arg(c.table, keys, c.field),
                 {{":v", c.stored}});
        Table t(*db, c.table);
        t.Open();
        ASSERT_EQ(t.RecordCount(), 1);
        const Field f = t.FieldByName(c.field);
        const QVariant v = f.Value();
        EXPECT_EQ(f.IsNull(), v.isNull());
        EXPECT_EQ(f.AsString(), VariantToString(v, f.DataType()));
        EXPECT_EQ(f.AsString().isNull(), VariantToString(v, f.DataType()).isNull());
        const double d = f.AsFloat(), vd = VariantToDouble(v);
        // Two NaNs count as agreeing, since NaN never compares equal to itself.
        EXPECT_TRUE(d == vd || (std::isnan(d) && std::isnan(vd))) << d << " " << vd;
        EXPECT_EQ(f.AsInteger(), VariantToInt(v));
        EXPECT_EQ(f.AsDate(), VariantToDate(v));
        // Money is checked against the double reading, so AsMoney must go the same way as AsFloat.
        EXPECT_EQ(f.AsMoney(), Money::fromDouble(vd));
    }
    // What they give for the usual cells.
    db->exec("DELETE FROM \"Raktar.DB\"");
    db->exec("INSERT INTO \"Raktar.DB\" (FokSzla, BizSzam, Datum, TetelMenny, Stat) VALUES ('012', 'B-1', :d, 2, 1)",
             {{":d", QDate(2024, 3, 5)}});
    Table t(*db, "Raktar.DB");
    t.Open();
    EXPECT_EQ(t.FieldByName("BizSzam").AsString(), "B-1");
    EXPECT_EQ(t.FieldByName("Datum").AsDate(), QDate(2024, 3, 5));
    EXPECT_EQ(t.FieldByName("TetelMenny").AsFloat(), 2.0);
    EXPECT_EQ(t.FieldByName("Stat").AsFloat(), 1.0);
    // Lejarat was not set: it reads blank, as empty text and as an invalid date.
    EXPECT_TRUE(t.FieldByName("Lejarat").IsNull());
    EXPECT_TRUE(t.FieldByName("Lejarat").AsString().isEmpty());
    EXPECT_FALSE(t.FieldByName("Lejarat").AsDate().isValid());
    EXPECT_EQ(t.FieldByName("KeszletMenny").AsFloat(), 0.0);
    t.Edit();  // the edit buffer is read, not the stored row
    t.FieldByName("BizSzam").SetString("B-2");
    t.FieldByName("TetelMenny").SetFloat(4.5);
    EXPECT_EQ(t.FieldByName("BizSzam").AsString(), "B-2");
    EXPECT_EQ(t.FieldByName("TetelMenny").AsFloat(), 4.5);
    // Cancel drops the edit buffer, and the readers give the stored row again.
    t.Cancel();
    EXPECT_EQ(t.FieldByName("BizSzam").AsString(), "B-1");
}

// A walk past what the row cache holds, reading every field: another
// workstation deletes and changes rows the walk has not read yet; positions,
// bookmarks and a seek back to rows read long before stay right.
TEST_F(DbTest, LongWalkReadsEveryFieldAcrossPagesWhileAnotherConnectionChangesRows)
{
    // The rows exceed what the cache keeps by more than three pages, so the walk must let early
    // pages go and reread them later.
    constexpr int kRows = RowPages::kMaxCachedRows + 3 * RowPages::kPageRows + 5;
    auto biz = [](int i) { return QString("B").repeated(i % 8); };  // text of varying length, blank at 0
    {
        Transaction tx(*db);
        for (int i = 0; i < kRows; ++i)
            db->exec("INSERT INTO \"Raktar.DB\" (FokSzla, NyilvSzam, BizSzam, Datum, TetelMenny) "
                     "VALUES ('012', :n, :b, :d, :q)",
                     {{":n", QString::number(kRows - 1 - i % kRows).rightJustified(4, '0')},
                      {":b", biz(i)},
                      {":d", QDate(2024, 1, 1).addDays(i % 300)},
                      {":q", i}});
        tx.commit();
    }
    // OrderCal runs against the insertion order: position p holds row kRows - 1 - p.
    auto rowAt = [&](int pos) { return kRows - 1 - pos; };
    Table t(*db, "Raktar.DB");
    t.SetIndexName("OrderCal");
    t.Open();
    const int fields = t.FieldCount();
    const int q = t.FieldIndex("TetelMenny"), b = t.FieldIndex("BizSzam"), d = t.FieldIndex("Datum");
    // Both rows lie on the fourth page. The other connection changes them while the walk is still
    // on the third page, so neither is read before the change.
    const int deletedAt = 3 * RowPages::kPageRows + 7, changedAt = 3 * RowPages::kPageRows + 1;
    qint64 mark = -1;
    int blanks = 0;
    for (int pos = 0; !t.Eof(); t.Next(), ++pos) {
        ASSERT_EQ(t.RecNo(), pos);
        if (pos == 2 * RowPages::kPageRows + 5) {  // the next page is not read yet
            Database other(tmp.path());
            // The other connection matches rows by their TetelMenny, which equals the row number.
            other.exec("DELETE FROM \"Raktar_1\\Raktar.DB\" WHERE TetelMenny = :q", {{":q", rowAt(deletedAt)}});
            other.exec("UPDATE \"Raktar_1\\Raktar.DB\" SET BizSzam = 'MÁSIK', TetelMenny = -1 WHERE TetelMenny = :q",
                       {{":q", rowAt(changedAt)}});
        }
        // The bookmark at position 1000 is used after the walk, when its page is long out of the
        // cache.
        if (pos == 1000)
            mark = t.GetBookmark();
        QStringList all;
        for (int c = 0; c < fields; ++c)
            all << t.Fields(c).AsString();
        if (pos == deletedAt) {
            // A row deleted before its page was read keeps its position with every field blank,
            // and the count does not change.
            EXPECT_TRUE(t.Fields(q).IsNull());  // gone meanwhile: a blank row, still counted
            EXPECT_TRUE(all.join("").isEmpty());
            ++blanks;
            continue;
        }
        const int row = rowAt(pos);
        if (pos == changedAt) {
            // A row changed before its page was read shows the new values.
            EXPECT_EQ(all[b], "MÁSIK");
            EXPECT_EQ(t.Fields(q).AsFloat(), -1.0);
            continue;
        }
        ASSERT_EQ(t.Fields(q).AsFloat(), double(row)) << pos;
        ASSERT_EQ(all[b], biz(row)) << pos;
        ASSERT_EQ(t.Fields(d).AsDate(), QDate(2024, 1, 1).addDays(row % 300)) << pos;
    }
    EXPECT_EQ(blanks, 1);
    // The count comes from the open, so the deletion shows only after Refresh.
    EXPECT_EQ(t.RecordCount(), kRows);  // until refreshed
    // MoveTo reaches rows whose pages were dropped, and they read the same as during the walk.
    for (const int pos : {10, 1000, kRows - 1, 3}) {  // back to rows the cache let go
        t.MoveTo(pos);
        EXPECT_EQ(t.RecNo(), pos);
        EXPECT_EQ(t.Fields(q).AsFloat(), double(rowAt(pos)));
        EXPECT_EQ(t.Fields(b).AsString(), biz(rowAt(pos)));
    }
    t.GotoBookmark(mark);
    EXPECT_EQ(t.RecNo(), 1000);
    EXPECT_EQ(t.Fields(q).AsInteger(), rowAt(1000));
    // Refresh keeps the same row current by identity. The deleted row lay before it in the order,
    // so its position drops from 1000 to 999.
    t.Refresh();
    EXPECT_EQ(t.RecordCount(), kRows - 1);
    EXPECT_EQ(t.Fields(q).AsInteger(), rowAt(1000));  // the current row kept
    EXPECT_EQ(t.RecNo(), 999);                        // one row before it is gone
}
