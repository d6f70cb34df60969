/*
 * Turns a filter expression into an SQL condition with bound values, using a recursive-descent
 * parser over a one-token lookahead. next() reads the following token into m_tok, and orExpr,
 * andExpr, notExpr, comparison and operand each consume the tokens they recognise, from the
 * loosest binding level to the tightest. Each part comes back as Sql text tagged with its binding
 * level, so parentheses are added only where the context binds more tightly. Every literal becomes
 * a parameter collected in m_params, which run() hands out. Counters bound nesting and
 * comparisons, and any error throws InvalidFilter through fail().
 */
#include "db/Filter.h"

#include "base/HuFormat.h"
#include "db/SqlText.h"
#include "db/Value.h"

#include <algorithm>

namespace gabrolix::db {

namespace {

// End means the input is used up. For a String token the text holds the contents without the
// quotes.
struct Token {
    enum Kind { End, Ident, String, Number, Param, Op, LParen, RParen } kind = End;
    QString text;
};

// SQL of a part of the filter, with how loosely it binds: the parts are written
// without parentheses where SQL's own precedence holds them, so that the text
// nests no deeper than the filter did.
struct Sql {
    // The order matters: in() compares levels numerically, Or < And < Not < Primary.
    enum Level { Or, And, Not, Primary } level = Primary;
    QString text;
    // As an operand of `context`: in parentheses when it binds more loosely.
    QString in(Level context) const { return level < context ? u'(' + text + u')' : text; }
};

// Single use: run() moves m_params out, so a second call would return no parameters.
class Translator {
public:
    Translator(const QString& expr, const TableDef& table, const QString& prefix, const Params& values)
        : m_expr(expr), m_table(table), m_prefix(prefix), m_values(values)
    {
        // Reads the first token ahead so run() can recognise an empty filter at once; a bad first
        // character already throws here.
        next();
    }

    SqlCondition run()
    {
        SqlCondition out;
        // An empty or all-blank expression gives empty sql and no params.
        if (m_tok.kind == Token::End)
            return out;
        const Sql sql = orExpr();
        if (m_tok.kind != Token::End)
            fail(QStringLiteral("váratlan szöveg: „%1”").arg(m_tok.text));
        // At And level, "a=1 or b=2" is returned as "(A OR B)", so a caller appending " AND x"
        // cannot regroup it.
        out.sql = sql.in(Sql::And);  // callers join it to their own conditions with AND
        out.params = std::move(m_params);
        return out;
    }

private:
    [[noreturn]] void fail(const QString& why) const
    {
        // A 250-character filter is shown as its first 200 characters plus "…", while
        // InvalidFilter still receives the whole expression.
        constexpr int kShown = 200;  // a very long filter is named by its beginning
        const QString shown = m_expr.size() > kShown ? m_expr.left(kShown) + u'…' : m_expr;
        throw InvalidFilter(m_expr, QStringLiteral("Hibás szűrőfeltétel: %1 (%2)").arg(shown, why));
    }

    // Entering a parenthesis or a NOT: the nesting is bounded before it can exhaust a stack.
    struct Level {
        // Each NOT and each opening parenthesis counts one level; the destructor gives the level
        // back when that subexpression is finished.
        explicit Level(Translator& t) : m_t(t)
        {
            if (++m_t.m_depth > kMaxFilterDepth)
                m_t.fail(QStringLiteral("legfeljebb %1 szint mélyen ágyazható egymásba").arg(kMaxFilterDepth));
        }
        ~Level() { --m_t.m_depth; }
        Translator& m_t;
    };

    void next()
    {
        const qsizetype n = m_expr.size();
        while (m_pos < n && m_expr[m_pos].isSpace())
            ++m_pos;
        m_tok = Token{};
        if (m_pos >= n)
            return;
        const QChar c = m_expr[m_pos];
        if (c == u'(' || c == u')') {
            m_tok = {c == u'(' ? Token::LParen : Token::RParen, QString(c)};
            ++m_pos;
        } else if (c == u'\'') {
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= n)
                    fail(QStringLiteral("lezáratlan szöveg"));
                if (m_expr[m_pos] == u'\'') {
                    // A doubled quote inside a string stands for one quote: 'O''Brien' reads as
                    // O'Brien.
                    if (m_pos + 1 < n && m_expr[m_pos + 1] == u'\'') {
                        s += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_expr[m_pos++];
            }
            m_tok = {Token::String, s};
        } else if (c == u'"' || c == u'[') {
            const QChar close = c == u'"' ? u'"' : u']';
            // A quoted field name ends at the first closing character, with no escape, so a name
            // cannot contain its own closing character.
            const qsizetype end = m_expr.indexOf(close, m_pos + 1);
            if (end < 0)
                fail(QStringLiteral("lezáratlan mezőnév"));
            m_tok = {Token::Ident, m_expr.mid(m_pos + 1, end - m_pos - 1)};
            m_pos = end + 1;
        } else if (c.isDigit() || ((c == u'-' || c == u'.' || c == u',') && m_pos + 1 < n && m_expr[m_pos + 1].isDigit())) {
            const qsizetype start = m_pos++;
            while (m_pos < n && (m_expr[m_pos].isDigit() || m_expr[m_pos] == u'.' || m_expr[m_pos] == u','))
                ++m_pos;
            m_tok = {Token::Number, m_expr.mid(start, m_pos - start)};
        } else if (c == u':' && m_pos + 1 < n && (m_expr[m_pos + 1].isLetter() || m_expr[m_pos + 1] == u'_')) {
            const qsizetype start = m_pos++;
            while (m_pos < n && (m_expr[m_pos].isLetterOrNumber() || m_expr[m_pos] == u'_'))
                ++m_pos;
            m_tok = {Token::Param, m_expr.mid(start, m_pos - start)};
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = m_pos;
            while (m_pos < n && (m_expr[m_pos].isLetterOrNumber() || m_expr[m_pos] == u'_'))
                ++m_pos;
            m_tok = {Token::Ident, m_expr.mid(start, m_pos - start)};
        } else {
            // Two-character operators are tried first so that "<=" is not read as "<" followed by
            // "=".
            static const char* const ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">"};
            for (const char* op : ops) {
                const QLatin1String s(op);
                if (QStringView(m_expr).mid(m_pos).startsWith(s)) {
                    m_tok = {Token::Op, QString(s)};
                    m_pos += s.size();
                    return;
                }
            }
            fail(QStringLiteral("ismeretlen jel: „%1”").arg(c));
        }
    }

    bool isWord(const char* w) const
    {
        return m_tok.kind == Token::Ident && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // Operands of the next tighter level joined by `word`, left to right.
    Sql chain(const char* word, Sql::Level level, Sql (Translator::*operand)())
    {
        Sql s = (this->*operand)();
        while (isWord(word)) {
            next();
            const Sql right = (this->*operand)();
            s = {level, s.in(level) + u' ' + QString::fromLatin1(word).toUpper() + u' ' + right.in(level)};
        }
        return s;
    }

    Sql orExpr() { return chain("or", Sql::Or, &Translator::andExpr); }
    Sql andExpr() { return chain("and", Sql::And, &Translator::notExpr); }

    Sql notExpr()
    {
        // NOT recurses into itself, so "not not x" works, and each NOT counts against
        // kMaxFilterDepth.
        if (isWord("not")) {
            const Level level(*this);
            next();
            return {Sql::Not, QStringLiteral("NOT ") + notExpr().in(Sql::Not)};
        }
        // The parenthesised part keeps its own level and its original parentheses are dropped:
        // "(a=1 and b=2) or c=3" gives "A AND B OR C", and parentheses come back only where the
        // context binds more tightly.
        if (m_tok.kind == Token::LParen) {
            const Level level(*this);
            next();
            Sql s = orExpr();
            if (m_tok.kind != Token::RParen)
                fail(QStringLiteral("hiányzó „)”"));
            next();
            return s;
        }
        // Each comparison counts once, wherever it is nested.
        if (++m_terms > kMaxFilterTerms)
            fail(QStringLiteral("legfeljebb %1 feltételből állhat").arg(kMaxFilterTerms));
        return {Sql::Primary, comparison()};
    }

    // Only one of field, literal or isNull carries the operand; isString marks a quoted literal,
    // which the prefix rule needs.
    struct Operand {
        const FieldDef* field = nullptr;
        QVariant literal;  // null QVariant for NULL
        bool isNull = false;
        bool isString = false;
        bool isBound = false;  // from the values: taken as it stands
    };

    Operand operand()
    {
        Operand o;
        switch (m_tok.kind) {
        case Token::Ident:
            if (isWord("null")) {
                o.isNull = true;
            } else if (isWord("true") || isWord("false")) {
                o.literal = isWord("true");
            } else {
                o.field = m_table.field(m_tok.text);
                if (!o.field)
                    fail(QStringLiteral("ismeretlen mező: %1").arg(m_tok.text));
            }
            break;
        case Token::String:
            o.literal = m_tok.text;
            o.isString = true;
            break;
        case Token::Param: {
            // A linear search; when a name appears twice, the first match wins.
            const auto it = std::find_if(m_values.begin(), m_values.end(), [&](const auto& v) { return v.first == m_tok.text; });
            if (it == m_values.end())
                fail(QStringLiteral("ismeretlen paraméter: %1").arg(m_tok.text));
            o.literal = it->second;
            // A null bound value takes the same path as a written NULL.
            o.isNull = it->second.isNull();
            o.isBound = true;
            break;
        }
        case Token::Number: {
            // The filter's own syntax: a point is the decimal point ("1.500" is 1,5), and a
            // comma is taken for one too.
            const std::optional<double> d = hu::ParseNumber(m_tok.text);
            if (!d)
                fail(QStringLiteral("hibás szám: %1").arg(m_tok.text));
            o.literal = *d;
            break;
        }
        default:
            fail(QStringLiteral("mezőnév vagy érték kell"));
        }
        // Every branch that did not throw ends here, so each operand consumes exactly one token.
        next();
        return o;
    }

    QString param(const QVariant& v)
    {
        // With the default prefix the names are :f0, :f1, … in order of appearance; a different
        // prefix keeps two translated conditions from clashing when they are joined.
        const QString name = u':' + m_prefix + QString::number(m_params.size());
        m_params.emplace_back(name, v);
        return name;
    }

    QString comparison()
    {
        const Operand left = operand();
        if (isWord("is")) {
            next();
            bool negate = false;
            if (isWord("not")) {
                negate = true;
                next();
            }
            if (!isWord("null"))
                fail(QStringLiteral("IS után NULL kell"));
            next();
            // The field is checked only after NULL has been consumed, so "5 IS NULL" fails here
            // rather than at the syntax.
            if (!left.field)
                fail(QStringLiteral("IS NULL előtt mezőnév kell"));
            return Quote(left.field->name) + (negate ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        }
        if (m_tok.kind != Token::Op)
            fail(QStringLiteral("összehasonlító jel kell"));
        // != is written as <>, which also lets the blank-value check below treat the two alike.
        QString op = m_tok.text == u"!=" ? QStringLiteral("<>") : m_tok.text;
        next();
        Operand right = operand();
        if (!left.field && !right.field)
            fail(QStringLiteral("legalább az egyik oldalon mező kell"));
        if (left.field && right.field)
            return Quote(left.field->name) + u' ' + op + u' ' + Quote(right.field->name);

        const bool fieldLeft = left.field != nullptr;
        const FieldDef& f = fieldLeft ? *left.field : *right.field;
        const Operand& lit = fieldLeft ? right : left;
        // "5 < Menny" becomes Menny > 5. = and <> read the same in both directions.
        if (!fieldLeft) {  // literal op field: turn it round
            if (op == u"<") op = QStringLiteral(">");
            else if (op == u">") op = QStringLiteral("<");
            else if (op == u"<=") op = QStringLiteral(">=");
            else if (op == u">=") op = QStringLiteral("<=");
        }
        const QString col = Quote(f.name);
        QVariant value;
        if (!lit.isNull) {
            // 'abc*' = a prefix of the field
            if (lit.isString && !lit.isBound && op == u"=" && lit.literal.toString().endsWith(u'*')) {
                const QString prefix = lit.literal.toString().chopped(1);
                const QString p = param(prefix);
                return QStringLiteral("substr(%1, 1, length(%2)) = %2").arg(col, p);
            }
            try {
                // The literal is converted to the field's type; a value that does not fit becomes
                // InvalidFilter naming the field.
                value = NormalizeForField(f, lit.literal);
            } catch (const FieldError&) {
                fail(QStringLiteral("a(z) %1 mezőhöz nem illő érték: %2").arg(f.name, lit.literal.toString()));
            }
        }
        // Since NULL never equals anything in SQL, a blank compared with = or <> becomes IS NULL
        // or IS NOT NULL, and no other operator is allowed.
        if (value.isNull()) {  // a blank: NULL, or '' which a text field stores as NULL
            if (op == u"=")
                return col + QStringLiteral(" IS NULL");
            if (op == u"<>")
                return col + QStringLiteral(" IS NOT NULL");
            fail(QStringLiteral("üres értékkel csak = és <> használható"));
        }
        // Only the operator and the quoted column are written into the text; the value is always
        // bound.
        return col + u' ' + op + u' ' + param(value);
    }

    QString m_expr;
    const TableDef& m_table;
    QString m_prefix;
    // A reference: the values must outlive the Translator, which holds for the temporary built in
    // TranslateFilter.
    const Params& m_values;
    int m_depth = 0;
    int m_terms = 0;
    qsizetype m_pos = 0;
    Token m_tok;
    Params m_params;
};

}  // namespace

// A fresh Translator for each call, so depth, term counts and parameter numbering start over every
// time.
SqlCondition TranslateFilter(const QString& expression, const TableDef& table, const QString& paramPrefix,
                             const Params& values)
{
    return Translator(expression, table, paramPrefix, values).run();
}

}  // namespace gabrolix::db
