/*
 * Converts field values between Qt types and SQLite storage, and between declared SQL types and
 * field types. Writing goes through NormalizeForField, which checks and shapes a value for its
 * field, then BindValue, which picks the SQLite bind call from the QVariant's type and writes
 * dates and times as ISO text. Reading goes through ColumnRaw, which copies a cell's storage class
 * and borrows its bytes, then RawToVariant or the RawTo* shortcuts, which turn it by field type
 * into Qt values. SqlTypeName writes the declared types that FieldTypeFromSql reads back to the
 * same field type.
 */
#include "db/Value.h"
#include "db/SqlText.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"
#include "db/DbError.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace gabrolix::db {

namespace {
// The same forms both bind and parse, so a stored date, timestamp or time reads back as the type
// it was written from.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// "YYYY-MM-DD" read by hand: QDate::fromString with a format costs more than the row.
QDate ParseIsoDate(const unsigned char* t, int n)
{
    // Needs at least ten bytes with dashes at offsets 4 and 7. Bytes past the tenth are ignored,
    // so a timestamp's text also yields its date part.
    if (n < 10 || t[4] != '-' || t[7] != '-')
        return QDate();
    auto digits = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            // Any non-digit makes the whole part -1, which the caller turns into an invalid date.
            if (t[i] < '0' || t[i] > '9')
                return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return QDate();
    // QDate itself rejects out-of-range parts such as month 13, giving an invalid date.
    return QDate(y, m, d);
}

// Gives the Hungarian name of the expected type for the refusal message; the empty result after
// the switch is reached only for a value outside the enum.
QString TypeText(FieldType t)
{
    switch (t) {
    case FieldType::Alpha: return QStringLiteral("szöveg");
    case FieldType::Number: return QStringLiteral("szám");
    case FieldType::Money: return QStringLiteral("pénzösszeg");
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc: return QStringLiteral("egész szám");
    case FieldType::Logical: return QStringLiteral("logikai érték");
    case FieldType::Date: return QStringLiteral("dátum");
    case FieldType::Time: return QStringLiteral("időpont");
    case FieldType::Timestamp: return QStringLiteral("dátum és időpont");
    case FieldType::Memo: return QStringLiteral("szöveg");
    case FieldType::Graphic: return QStringLiteral("kép");
    }
    return QString();
}

[[noreturn]] void Refuse(const FieldDef& field, const QVariant& value)
{
    // Builds the message from the field name, the value's text and the expected type's name, and
    // throws, so callers need no return after calling it.
    throw FieldError(field.name, QStringLiteral("A(z) %1 mezőbe nem írható ez az érték: „%2” (%3 kell).")
                                     .arg(field.name, value.toString(), TypeText(field.type)));
}

// A date, time or timestamp as it stands, made from the one other type it takes, or read
// from `text` in `format`; nothing when none of these gives one.
template <class T>
std::optional<T> ClockOf(const QVariant& value, QMetaType::Type other, T (*fromOther)(const QVariant&),
                         const QString& text, const QString& format)
{
    // An exact type match is returned as it is. `other` is the one neighbouring type that
    // fromOther converts; for example, a QDateTime given to a Time field yields its time part.
    // Anything else is parsed as text, so an int or mistyped text gives nullopt.
    if (value.typeId() == QMetaType::fromType<T>().id())
        return value.value<T>();
    if (value.typeId() == other)
        return fromOther(value);
    if (const T t = T::fromString(text, format); t.isValid())
        return t;
    return std::nullopt;
}

QDate DateOf(const QVariant& v) { return v.toDateTime().date(); }
QTime TimeOf(const QVariant& v) { return v.toDateTime().time(); }
// A date widened to a timestamp at 00:00:00.
QDateTime Midnight(const QVariant& v) { return QDateTime(v.toDate(), QTime(0, 0)); }

// The whole-number types a value may come in, from Qt or from the callers.
bool IsWholeNumber(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

// Text is read by hu::ParseNumber. Whole numbers, floats and Booleans convert directly, with true
// giving 1.0. Any other type, such as a date, gives nothing, so the caller refuses it.
std::optional<double> ToNumber(const QVariant& v)
{
    const int type = v.typeId();
    if (type == QMetaType::QString)
        return hu::ParseNumber(v.toString());
    if (IsWholeNumber(type) || type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Bool)
        return v.toDouble();
    return std::nullopt;
}
}  // namespace

QString LengthCheckSql(const FieldDef& field)
{
    if (field.type != FieldType::Alpha)
        return QString();
    // The constraint is named after the field, whose name Quote quotes, and counts characters with
    // length(); a size-20 field allows at most 20.
    return QStringLiteral("CONSTRAINT %1 CHECK(length(%1) <= %2)").arg(Quote(field.name)).arg(field.size);
}

QString SqlTypeName(const FieldDef& field)
{
    switch (field.type) {
    // Each name carries a word SQLite's affinity rules read (INT, TEXT, REAL or BLOB, with FLOAT
    // read as real) after a prefix that FieldTypeFromSql matches exactly.
    case FieldType::Alpha: return QStringLiteral("TEXT(%1)").arg(field.size);
    case FieldType::Number: return QStringLiteral("FLOAT");
    case FieldType::Money: return QStringLiteral("MONEY REAL");
    case FieldType::Short: return QStringLiteral("SHORT INTEGER");
    case FieldType::Long: return QStringLiteral("LONG INTEGER");
    case FieldType::AutoInc: return QStringLiteral("INTEGER");
    case FieldType::Logical: return QStringLiteral("LOGICAL INTEGER");
    case FieldType::Date: return QStringLiteral("DATE TEXT");
    case FieldType::Time: return QStringLiteral("TIME TEXT");
    case FieldType::Timestamp: return QStringLiteral("TIMESTAMP TEXT");
    case FieldType::Memo: return QStringLiteral("MEMO TEXT");
    case FieldType::Graphic: return QStringLiteral("GRAPHIC BLOB");
    }
    // Reached only for a value outside the enum.
    return QStringLiteral("BLOB");
}

FieldType FieldTypeFromSql(const QString& declaredType, bool* known)
{
    // Case and surrounding blanks are ignored. known starts true and is cleared only when no rule
    // matches.
    const QString t = declaredType.trimmed().toUpper();
    if (known)
        *known = true;
    // Any type starting with TEXT or containing CHAR is Alpha, for example "varchar(20)" or a bare
    // "TEXT"; FieldOfSqlType later turns one without a length into Memo.
    if (t.startsWith(u"TEXT") || t.contains(u"CHAR")) return FieldType::Alpha;
    if (t == u"FLOAT" || t == u"REAL" || t == u"DOUBLE") return FieldType::Number;
    if (t == u"MONEY REAL") return FieldType::Money;
    if (t == u"SHORT INTEGER") return FieldType::Short;
    if (t == u"LONG INTEGER") return FieldType::Long;
    // A plain INTEGER or INT reads as AutoInc, the type SqlTypeName writes as INTEGER.
    if (t == u"INTEGER" || t == u"INT") return FieldType::AutoInc;
    if (t == u"LOGICAL INTEGER") return FieldType::Logical;
    if (t == u"DATE TEXT") return FieldType::Date;
    if (t == u"TIME TEXT") return FieldType::Time;
    if (t == u"TIMESTAMP TEXT") return FieldType::Timestamp;
    if (t == u"MEMO TEXT") return FieldType::Memo;
    if (t == u"GRAPHIC BLOB" || t == u"BLOB") return FieldType::Graphic;
    if (known)
        *known = false;
    // Unknown types, such as "NUMERIC" or "DECIMAL(10,2)", fall back to Number with known false.
    return FieldType::Number;
}

void BindValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    // Invalid and null variants bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    // Every whole-number type binds as a 64-bit integer.
    if (IsWholeNumber(value.typeId())) {
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed
        // when this block ends.
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    // Dates, timestamps and times become ISO text in the formats above; every other type, such as
    // QString, binds as its toString text.
    QString text;
    switch (value.typeId()) {
    case QMetaType::QDate: text = value.toDate().toString(kDateFormat); break;
    case QMetaType::QDateTime: text = value.toDateTime().toString(kDateTimeFormat); break;
    case QMetaType::QTime: text = value.toTime().toString(kTimeFormat); break;
    default: text = value.toString(); break;
    }
    const QByteArray b = text.toUtf8();
    // The byte count, not a terminator, gives the length, so embedded zero characters are kept;
    // SQLITE_TRANSIENT copies the bytes before b goes away.
    sqlite3_bind_text(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

FieldDef DeclaredField(sqlite3_stmt* stmt, int column, bool* known)
{
    const QString name = QString::fromUtf8(sqlite3_column_name(stmt, column));
    *known = false;
    if (const char* decl = sqlite3_column_decltype(stmt, column))
        return FieldOfSqlType(name, QString::fromUtf8(decl), known);
    return FieldDef{name, FieldType::Number, 0};
}

int SqlTypeLength(const QString& declaredType)
{
    // ')' is searched for only after the first '('. For example, "varchar ( 20 )" gives " 20 ",
    // which is trimmed to 20. A missing bracket, a non-number such as "10,2", or a negative number
    // gives -1.
    const qsizetype open = declaredType.indexOf(u'(');
    const qsizetype close = declaredType.indexOf(u')', open + 1);
    if (open < 0 || close < 0)
        return -1;
    bool ok = false;
    const int length = QStringView(declaredType).mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && length >= 0 ? length : -1;
}

FieldDef FieldOfSqlType(const QString& name, const QString& declaredType, bool* known)
{
    // Size stays 0 for every type except Alpha, whose size is the declared length; "TEXT(20)" is
    // Alpha of 20, while a bare "TEXT" becomes Memo.
    FieldDef f{name, FieldTypeFromSql(declaredType, known), 0};
    if (f.type == FieldType::Alpha) {
        const int length = SqlTypeLength(declaredType);
        if (length < 0)
            f.type = FieldType::Memo;
        else
            f.size = length;
    }
    return f;
}

RawValue ColumnRaw(sqlite3_stmt* stmt, int column)
{
    RawValue v;
    // Only the member for the cell's storage class is filled. Text and blob pointers borrow
    // SQLite's row memory, which stays valid only until the statement steps, resets, or the column
    // is read as another type.
    v.storage = sqlite3_column_type(stmt, column);
    switch (v.storage) {
    case SQLITE_INTEGER:
        v.integer = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        v.real = sqlite3_column_double(stmt, column);
        break;
    case SQLITE_TEXT:
        v.data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        v.bytes = sqlite3_column_bytes(stmt, column);
        break;
    case SQLITE_BLOB:
        v.data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        v.bytes = sqlite3_column_bytes(stmt, column);
        break;
    default:
        break;
    }
    return v;
}

namespace {

// What SQLite makes of a stored value read as an integer: text gives its leading whole number.
qint64 RawToInt(const RawValue& v)
{
    switch (v.storage) {
    case SQLITE_INTEGER: return v.integer;
    case SQLITE_FLOAT:
        // Values of magnitude 9e18 or more saturate at the qint64 limits instead of overflowing
        // the cast; 1e19 gives the maximum, and -2.7 truncates to -2.
        if (std::fabs(v.real) >= 9.0e18)
            return v.real > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return qint64(v.real);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // After trimming blanks, an optional sign and the digits that follow are kept. For
        // example, " 42abc" gives 42, "-7.9" gives -7, and "abc" gives 0, because toLongLong of
        // empty text is 0.
        const QByteArray text = QByteArray::fromRawData(v.data, v.bytes).trimmed();
        qsizetype end = 0;
        if (end < text.size() && (text[end] == '-' || text[end] == '+'))
            ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        return text.left(end).toLongLong();
    }
    default: return 0;
    }
}

}  // namespace

QVariant RawToVariant(const RawValue& raw, FieldType type)
{
    const int storage = raw.storage;
    // SQL NULL becomes an invalid QVariant for every field type.
    if (storage == SQLITE_NULL)
        return QVariant();
    switch (type) {
    case FieldType::Logical:
        // Logical reads any stored value through RawToInt, so 2 and "1" are true, while 0, 0.5 and
        // "abc" are false.
        return QVariant(RawToInt(raw) != 0);
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
        // Integer storage stays qint64; other storage falls to the switch on storage class below.
        if (storage == SQLITE_INTEGER)
            return QVariant(raw.integer);
        break;
    case FieldType::Number:
    case FieldType::Money:
        // Number and Money always come out as double when stored as a number, so 3 stored as an
        // integer reads as 3.0.
        if (storage == SQLITE_INTEGER)
            return QVariant(double(raw.integer));
        if (storage == SQLITE_FLOAT)
            return QVariant(raw.real);
        break;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Timestamp:
        // Date text tries the fast parser first. Time and Timestamp text is parsed with the ISO
        // formats. Text matching none of these is returned as a QString rather than dropped.
        if (storage == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const unsigned char*>(raw.data);
            if (type == FieldType::Date) {
                const QDate d = ParseIsoDate(text, raw.bytes);
                if (d.isValid())
                    return d;
            }
            const QString s = QString::fromUtf8(raw.data, raw.bytes);
            // A Date that failed the fast parse gets no second try and falls to the text return.
            if (type == FieldType::Date) {
            } else if (type == FieldType::Time) {
                const QTime t = QTime::fromString(s, kTimeFormat);
                if (t.isValid())
                    return t;
            } else {
                const QDateTime dt = QDateTime::fromString(s, kDateTimeFormat);
                if (dt.isValid())
                    return dt;
            }
            return s;
        }
        break;
    default:
        break;
    }
    // The fallback goes by storage class: numbers as qint64 or double, blobs copied into a
    // QByteArray, and text decoded as UTF-8.
    switch (storage) {
    case SQLITE_INTEGER:
        return QVariant(raw.integer);
    case SQLITE_FLOAT:
        return QVariant(raw.real);
    case SQLITE_BLOB:
        return QByteArray(raw.data, raw.bytes);
    default:
        return QString::fromUtf8(raw.data, raw.bytes);
    }
}

QString RawToString(const RawValue& raw, FieldType type)
{
    if (raw.storage == SQLITE_NULL)
        return QString();
    // Text in a text field is decoded directly. Other cells go through RawToVariant and
    // VariantToString, so a Logical 1 becomes hu::BoolToStr(true).
    if (raw.storage == SQLITE_TEXT && (type == FieldType::Alpha || type == FieldType::Memo))
        return QString::fromUtf8(raw.data, raw.bytes);
    return VariantToString(RawToVariant(raw, type), type);
}

double RawToDouble(const RawValue& raw, FieldType type)
{
    if (raw.storage == SQLITE_NULL)
        return 0.0;
    // Logical is left out so that its value passes through the Boolean conversion; a stored 2
    // reads as 1.0 rather than 2.0.
    if (type != FieldType::Logical) {
        if (raw.storage == SQLITE_FLOAT)
            return raw.real;
        if (raw.storage == SQLITE_INTEGER)
            return double(raw.integer);
    }
    return VariantToDouble(RawToVariant(raw, type));
}

qint64 RawToInteger(const RawValue& raw, FieldType type)
{
    if (raw.storage == SQLITE_NULL)
        return 0;
    // Only integer storage in an integer field skips the QVariant. For example, 2.9 stored in a
    // Long field becomes a double variant, then 2 by truncation.
    if (raw.storage == SQLITE_INTEGER
        && (type == FieldType::Short || type == FieldType::Long || type == FieldType::AutoInc))
        return raw.integer;
    return VariantToInt(RawToVariant(raw, type));
}

QDate RawToDate(const RawValue& raw, FieldType type)
{
    if (raw.storage == SQLITE_NULL)
        return QDate();
    // This is the same fast ISO parse as in RawToVariant; text that fails it still goes through
    // VariantToDate, which also tries hu::StrToDate.
    if (raw.storage == SQLITE_TEXT && type == FieldType::Date) {
        const QDate d = ParseIsoDate(reinterpret_cast<const unsigned char*>(raw.data), raw.bytes);
        if (d.isValid())
            return d;
    }
    return VariantToDate(RawToVariant(raw, type));
}

QVariant ColumnValue(sqlite3_stmt* stmt, int column, FieldType type)
{
    return RawToVariant(ColumnRaw(stmt, column), type);
}

QVariant ColumnValue(sqlite3_stmt* stmt, int column)
{
    // Without a declared type, or with one that FieldTypeFromSql does not know, Graphic is passed;
    // it has no case in RawToVariant, so the storage class alone decides the result.
    const char* decl = sqlite3_column_decltype(stmt, column);
    if (!decl)
        return ColumnValue(stmt, column, FieldType::Graphic);  // storage type decides
    bool known = false;
    const FieldType t = FieldTypeFromSql(QString::fromUtf8(decl), &known);
    return ColumnValue(stmt, column, known ? t : FieldType::Graphic);
}

QVariant NormalizeForField(const FieldDef& field, const QVariant& value)
{
    // Null and invalid input stay null for every field type, so no type check applies to them.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::Alpha:
    case FieldType::Memo: {
        // A QDate going into a text field is written in hu::DateToStr form; other values use
        // toString.
        QString s = value.typeId() == QMetaType::QDate ? hu::DateToStr(value.toDate()) : value.toString();
        if (field.type == FieldType::Alpha) {
            // Only trailing spaces are cut, and before the length check, so padding never counts
            // toward the size; leading blanks stay.
            while (!s.isEmpty() && s.back() == u' ')
                s.chop(1);
            if (s.size() > field.size)
                throw FieldError(field.name, QStringLiteral("A(z) %1 mező legfeljebb %2 karakter lehet: „%3”.")
                                                 .arg(field.name).arg(field.size).arg(s));
        }
        // Text that is empty after cutting, such as "   ", is stored as null, for Memo as well.
        if (s.isEmpty())
            return QVariant();
        return s;
    }
    case FieldType::Number:
    case FieldType::Money: {
        const auto d = ToNumber(value);
        // Non-numbers, NaN and infinities are refused. Money is rounded by RoundHalfEven to 4
        // decimal places; Number is kept as it is.
        if (!d || !std::isfinite(*d))
            Refuse(field, value);
        return field.type == FieldType::Money ? RoundHalfEven(*d, 4) : *d;
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc: {
        const auto d = ToNumber(value);
        // Only whole values within ±9e15 pass, where a double still holds every integer exactly;
        // 3.0 passes as 3, while 3.5 is refused. Short also needs the 16-bit range, so 40000 is
        // refused.
        if (!d || std::trunc(*d) != *d || std::fabs(*d) > 9.0e15)
            Refuse(field, value);
        if (field.type == FieldType::Short && (*d < -32768 || *d > 32767))
            Refuse(field, value);
        return qint64(*d);
    }
    case FieldType::Logical:
        // Text must be true or false in any case, or 1 or 0; "yes" is refused. Every non-text
        // value goes through QVariant::toBool, so 0 is false and 5 is true.
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString();
            if (s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1")
                return true;
            if (s.compare(u"false", Qt::CaseInsensitive) == 0 || s == u"0")
                return false;
            Refuse(field, value);
        }
        return value.toBool();
    case FieldType::Date: {
        // An invalid QDate becomes null rather than an error, and a QDateTime gives its date part.
        // Text is tried with hu::StrToDate first, then as ISO.
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        const QString s = value.toString();
        if (auto d = hu::StrToDate(s))
            return *d;
        const QDate iso = QDate::fromString(s, kDateFormat);
        if (iso.isValid())
            return iso;
        Refuse(field, value);
    }
    case FieldType::Time:
        // A Time field takes a QTime, a QDateTime's time part, or "HH:mm:ss" text. Refuse throws,
        // so control never falls into the next case.
        if (const auto t = ClockOf(value, QMetaType::QDateTime, TimeOf, value.toString(), kTimeFormat))
            return *t;
        Refuse(field, value);
    case FieldType::Timestamp:
        // A Timestamp field takes a QDateTime, a QDate at midnight, or text in the
        // yyyy-MM-ddTHH:mm:ss form.
        if (const auto dt = ClockOf(value, QMetaType::QDate, Midnight, value.toString(), kDateTimeFormat))
            return *dt;
        Refuse(field, value);
    case FieldType::Graphic:
        // Graphic accepts any value, converted by toByteArray.
        return value.toByteArray();
    }
    return value;
}

QString VariantToString(const QVariant& v, FieldType type)
{
    if (v.isNull())
        return QString();
    return VariantToPlainText(v, type);
}

double VariantToDouble(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return hu::ParseNumber(v.toString()).value_or(0.0);
    return v.toDouble();
}

qint64 VariantToInt(const QVariant& v)
{
    if (v.isNull())
        return 0;
    // A double is truncated toward zero, so -2.7 gives -2; other types use toLongLong.
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    return v.toLongLong();
}

bool VariantToBool(const QVariant& v)
{
    if (v.isNull())
        return false;
    // For text, only "true" in any case, or "1", is true; "yes" and "2" are false.
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(u"true", Qt::CaseInsensitive) == 0 || v.toString() == u"1";
    return v.toBool();
}

QDate VariantToDate(const QVariant& v)
{
    if (v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();  // as a table reads a date field: no text made of it
    const QString s = v.toString();
    // Text is first read as ISO from its first ten characters, so a timestamp's text yields its
    // date. A QDateTime gives its date part. Anything else falls to hu::StrToDate.
    if (const auto d = ClockOf(v, QMetaType::QDateTime, DateOf, s.left(10), kDateFormat))
        return *d;
    return hu::StrToDate(s).value_or(QDate());
}

QDateTime VariantToDateTime(const QVariant& v)
{
    if (v.isNull())
        return QDateTime();
    // A QDateTime is returned as it is, and a QDate becomes that day at midnight. Text that is not
    // a full ISO timestamp falls to VariantToDate, so a date-only text gives that day at 00:00.
    if (const auto dt = ClockOf(v, QMetaType::QDate, Midnight, v.toString(), kDateTimeFormat))
        return *dt;
    return QDateTime(VariantToDate(v), QTime(0, 0));
}

QString VariantToPlainText(const QVariant& v, FieldType type)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return hu::BoolToStr(v.toBool());
    case QMetaType::Double:
        // A double shown for an integer field is truncated, so 2.9 is shown as "2".
        if (type == FieldType::Short || type == FieldType::Long || type == FieldType::AutoInc)
            return QString::number(qint64(v.toDouble()));
        return hu::FloatToStr(v.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        // Integers are shown by the field's type: Logical as a Boolean word, Number and Money in
        // hu::FloatToStr form, and the rest as plain digits.
        if (type == FieldType::Logical)
            return hu::BoolToStr(v.toLongLong() != 0);
        if (type == FieldType::Number || type == FieldType::Money)
            return hu::FloatToStr(v.toDouble());
        return QString::number(v.toLongLong());
    case QMetaType::QDate:
        return hu::DateToStr(v.toDate());
    case QMetaType::QDateTime:
        return hu::DateTimeToStr(v.toDateTime());
    case QMetaType::QTime:
        return hu::TimeToStr(v.toTime());
    default:
        return v.toString();
    }
}

}  // namespace gabrolix::db
