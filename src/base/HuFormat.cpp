/*
 * Formats and parses numbers and dates in Hungarian style. FormatFloat splits a mask into up to
 * three ';'-separated sections: positive, negative and zero. ParseSection turns the chosen section
 * into tokens and placeholder counts. Render rounds half-even, fills the placeholders from the
 * decimal digits and inserts the separators. FloatToStr covers empty masks and non-finite values.
 * On input, ParseNumber takes a comma or point as the decimal mark. ParseTypedNumber first refuses
 * a point before exactly three digits, then removes blank-separated thousand groups before calling
 * ParseNumber.
 */
#include "base/HuFormat.h"

#include "base/Rounding.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace gabrolix::hu {

namespace {

// One section of a mask, split into what stands before, inside and after the digits.
struct MaskToken {
    enum Kind { Literal, Digit, Point } kind;
    QString text;     // Literal
    bool zero = false; // Digit: '0' rather than '#'
};

struct Section {
    std::vector<MaskToken> tokens;
    bool thousands = false;
    int intPlaces = 0;   // placeholders before the point
    // With "##0", intPlaces is 3 and minInt is 1. With "0##", minInt is 3.
    int minInt = 0;      // from the first '0' before the point
    int maxFrac = 0;     // placeholders after the point
    // With ".0#0", maxFrac and minFrac are both 3. With ".00##", minFrac is 2.
    int minFrac = 0;     // up to the last '0' after the point
};

// Semicolons inside single or double quotes do not split. The result always has at least one part,
// even for an empty mask.
std::vector<QStringView> SplitSections(QStringView mask)
{
    std::vector<QStringView> out;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out.push_back(mask.mid(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(mask.mid(start));
    return out;
}

Section ParseSection(QStringView s)
{
    Section sec;
    bool afterPoint = false;
    bool seenIntZero = false;
    int fracPos = 0;
    auto addLiteral = [&](QString text) {
        if (!sec.tokens.empty() && sec.tokens.back().kind == MaskToken::Literal)
            sec.tokens.back().text += text;
        else
            sec.tokens.push_back({MaskToken::Literal, std::move(text), false});
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A quoted run becomes literal text without its quotes. An unclosed quote runs to the end
        // of the section.
        if (c == u'"' || c == u'\'') {
            qsizetype end = s.indexOf(c, i + 1);
            if (end < 0)
                end = s.size();
            addLiteral(s.mid(i + 1, end - i - 1).toString());
            i = end;
        } else if (c == u'0' || c == u'#') {
            const bool zero = c == u'0';
            sec.tokens.push_back({MaskToken::Digit, {}, zero});
            if (afterPoint) {
                ++fracPos;
                ++sec.maxFrac;
                if (zero)
                    sec.minFrac = fracPos;
            } else {
                ++sec.intPlaces;
                if (zero)
                    seenIntZero = true;
                if (seenIntZero)
                    ++sec.minInt;
            }
        } else if (c == u'.') {
            // Only the first point counts. Later points add no token and are dropped from the
            // output.
            if (!afterPoint) {
                afterPoint = true;
                sec.tokens.push_back({MaskToken::Point, {}, false});
            }
        } else if (c == u',') {
            // A comma anywhere switches on grouping but adds no token of its own.
            sec.thousands = true;
        } else {
            addLiteral(QString(c));
        }
    }
    return sec;
}

// Digits of |value| rounded to `decimals`, split at the point.
void DecimalDigits(double absValue, int decimals, QString& intDigits, QString& fracDigits)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, absValue);
    // The separator is the C library locale's, which the desktop may make a comma.
    const QString text = QString::fromLatin1(buf);
    // The integer digits end at the first non-digit and the fraction starts at the next digit,
    // whichever separator the C library printed.
    qsizetype dot = 0;
    while (dot < text.size() && text[dot].isDigit())
        ++dot;
    qsizetype frac = dot;
    while (frac < text.size() && !text[frac].isDigit())
        ++frac;
    intDigits = text.left(dot);
    fracDigits = text.mid(frac);
    // A lone zero integer part is dropped, so only '0' placeholders bring it back. For example,
    // 0.5 with "#.0" renders just the decimal separator and 5.
    if (intDigits == u"0")
        intDigits.clear();
}

QString Render(const Section& sec, double absValue, bool negative)
{
    // Rounding half-even to maxFrac first, then printing with the same number of decimals, means
    // snprintf's own rounding never changes a digit.
    const double rounded = RoundHalfEven(absValue, sec.maxFrac);
    QString intDigits, fracDigits;
    DecimalDigits(rounded, sec.maxFrac, intDigits, fracDigits);
    while (intDigits.size() < sec.minInt)
        intDigits.prepend(u'0');
    // Trailing zeros beyond minFrac go. With "0.0#", 2.5 prints its digits "50" as "5".
    while (fracDigits.size() > sec.minFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // A value that rounds to zero never shows a sign. For example, −0.004 with "0.00" prints as
    // zero.
    if (rounded == 0.0)
        negative = false;

    QString out;
    bool started = false;  // a digit or the sign has been written
    bool anyDigitToken = false;
    for (const MaskToken& t : sec.tokens)
        anyDigitToken |= t.kind == MaskToken::Digit;
    auto startNumber = [&] {
        if (!started) {
            started = true;
            if (negative)
                out += u'-';
        }
    };
    // Digits are written from the highest position down. A separator follows each position
    // divisible by 3, so 12345 comes out as 1, 2, separator, 3, 4, 5.
    auto putIntDigit = [&](qsizetype pos) {  // pos counted from the units, 0-based
        startNumber();
        out += intDigits[intDigits.size() - 1 - pos];
        if (sec.thousands && pos > 0 && pos % 3 == 0)
            out += kThousandSeparator;
    };

    int intPlace = sec.intPlaces;  // placeholders still to come before the point
    bool afterPoint = false;
    int fracIndex = 0;
    bool seenDigit = false;
    for (const MaskToken& t : sec.tokens) {
        switch (t.kind) {
        case MaskToken::Literal:
            // Literals inside the integer digits only show once digits have begun,
            // so "### ### ##0" groups small numbers without leading blanks.
            if (!seenDigit || afterPoint || started || intPlace == 0)
                out += t.text;
            break;
        case MaskToken::Digit:
            seenDigit = true;
            if (!afterPoint) {
                --intPlace;
                // With "###" and 12345, the first placeholder writes positions 4 and 3 before its
                // own position 2.
                if (intPlace == sec.intPlaces - 1) {
                    // The first placeholder takes every digit the mask has no room for.
                    for (qsizetype pos = intDigits.size() - 1; pos > intPlace; --pos)
                        putIntDigit(pos);
                }
                // A placeholder past the number's digits prints nothing. '0' placeholders are
                // covered because intDigits was already padded to minInt.
                if (intPlace < intDigits.size())
                    putIntDigit(intPlace);
            } else {
                // The fraction stops once the trimmed digits run out, even if placeholders remain.
                if (fracIndex < fracDigits.size()) {
                    startNumber();
                    out += fracDigits[fracIndex];
                }
                ++fracIndex;
            }
            break;
        case MaskToken::Point:
            afterPoint = true;
            if (sec.intPlaces == 0)  // ".00": the integer digits still belong in front
                for (qsizetype pos = intDigits.size() - 1; pos >= 0; --pos)
                    putIntDigit(pos);
            // The decimal separator appears only when a fraction digit is left. With "0.##", 2.0
            // prints as "2".
            if (!fracDigits.isEmpty()) {
                startNumber();
                out += kDecimalSeparator;
            }
            break;
        }
    }
    // A section without placeholders still shows the minus sign, in front of its literal text.
    if (!anyDigitToken && negative)
        out.prepend(u'-');
    return out;
}

}  // namespace

QString FormatFloat(QStringView mask, double value)
{
    if (!std::isfinite(value))
        return FloatToStr(value);
    const std::vector<QStringView> parts = SplitSections(mask);
    // The empty-mask test comes after the split, and parts[0] always exists.
    if (mask.trimmed().isEmpty())
        return FloatToStr(value);

    const Section first = ParseSection(parts[0]);
    // Using signbit together with the != 0.0 test keeps −0.0 from counting as negative.
    const bool negative = std::signbit(value) && value != 0.0;
    const double absValue = std::fabs(value);
    // The zero section applies when the value rounds to zero at the first section's decimals. For
    // example, 0.004 with "0.00;;-" renders "-".
    if (parts.size() >= 3 && !parts[2].isEmpty()
        && RoundHalfEven(absValue, first.maxFrac) == 0.0)
        return Render(ParseSection(parts[2]), absValue, false);
    // The negative section is rendered without a sign, so it must carry its own. For example, −5
    // with "0;(0)" gives "(5)".
    if (negative && parts.size() >= 2 && !parts[1].isEmpty())
        return Render(ParseSection(parts[1]), absValue, false);
    return Render(first, absValue, negative);
}

QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0)
        return QStringLiteral("0");

    char buf[64];
    // Fifteen significant digits in scientific form. The first digit and the fraction, joined,
    // give the mantissa digits.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]XX
    const QString text = QString::fromLatin1(buf);
    const qsizetype e = text.indexOf(u'e');
    QString digits = text.left(1) + text.mid(2, e - 2);
    const int exp10 = text.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString out = value < 0 ? QStringLiteral("-") : QString();
    // Exponents from −5 to 14 are written out in full, and others in E form. For example, 0.000123
    // (exponent −4) gives a zero, the separator, three zeros and then 123.
    if (exp10 >= -5 && exp10 < 15) {
        if (exp10 < 0) {
            out += u'0';
            out += kDecimalSeparator;
            out += QString(-exp10 - 1, u'0');
            out += digits;
        } else if (digits.size() <= exp10 + 1) {
            out += digits;
            out += QString(exp10 + 1 - digits.size(), u'0');
        } else {
            out += digits.left(exp10 + 1);
            out += kDecimalSeparator;
            out += digits.mid(exp10 + 1);
        }
    } else {
        out += digits.left(1);
        if (digits.size() > 1) {
            out += kDecimalSeparator;
            out += digits.mid(1);
        }
        out += u'E';
        out += QString::number(exp10);
    }
    return out;
}

QString BoolToStr(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString DateToStr(const QDate& date)
{
    if (!date.isValid())
        return QString();
    // The year is padded to four digits and the month and day to two, each followed by a point.
    return QStringLiteral("%1. %2. %3.")
        .arg(date.year(), 4, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'));
}

std::optional<QDate> StrToDate(QStringView text)
{
    // Year first with four digits. The separators may be '.', '-' or '/', blanks are allowed
    // around them and a final point is optional.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})\s*[.\-/]\s*(\d{1,2})\s*[.\-/]\s*(\d{1,2})\s*\.?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    // Numbers that match but make no date, such as month 13, are refused.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString TimeToStr(const QTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("hh:mm:ss")) : QString();
}

QString DateTimeToStr(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QString();
    return DateToStr(dateTime.date()) + u' ' + TimeToStr(dateTime.time());
}

QString MonthName(int month)
{
    static const char16_t* const names[] = {u"január", u"február", u"március", u"április",
                                            u"május", u"június", u"július", u"augusztus",
                                            u"szeptember", u"október", u"november", u"december"};
    // Months are 1-based, and anything outside 1..12 gives an empty string.
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf16(names[month - 1]);
}

QString WeekdayName(int dayOfWeek)
{
    static const char16_t* const names[] = {u"hétfő", u"kedd", u"szerda", u"csütörtök",
                                            u"péntek", u"szombat", u"vasárnap"};
    // Monday is 1, the numbering QDate::dayOfWeek uses.
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return QString();
    return QString::fromUtf16(names[dayOfWeek - 1]);
}

QString YearMonthText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1. %2").arg(date.year(), 4, 10, QChar(u'0')).arg(MonthName(date.month()));
}

std::optional<double> ParseNumber(QStringView text, QString* error)
{
    // The pattern accepts an optional sign, then digits with an optional comma or point and
    // fraction, or a separator followed by digits. It takes no grouping blanks and no exponent.
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+([.,]\d*)?|[.,]\d+)$)"));
    const QStringView t = text.trimmed();
    auto refuse = [&](const QString& why) -> std::optional<double> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (t.isEmpty())
        return refuse(QStringLiteral("Nincs megadva szám."));
    if (!re.match(t).hasMatch())
        return refuse(QStringLiteral("„%1” nem érvényes szám.").arg(t));
    QString normal = t.toString();
    normal.replace(u',', u'.');
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return refuse(QStringLiteral("„%1” nem érvényes szám.").arg(t));
    return v;
}

namespace {

// The text without its blanks when they group the whole part in threes ("12 345,5");
// otherwise the text as it is, for the parse to refuse.
QString Ungrouped(QStringView text)
{
    // The whole part ends at the first comma, else at the first point, else at the end of the
    // text.
    qsizetype end = text.indexOf(u',');
    if (end < 0)
        end = text.indexOf(u'.');
    if (end < 0)
        end = text.size();
    const qsizetype start = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    static const QRegularExpression separator(QStringLiteral("[ \\x{00A0}\\x{202F}]"));
    const QStringList groups = text.mid(start, end - start).toString().split(separator);
    if (groups.size() < 2)
        return text.toString();
    // The first group needs 1 to 3 digits and every later group exactly 3. "12 345,5" becomes
    // "12345,5", while "1 23" is left for the parse to refuse.
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (groups[i].isEmpty() || groups[i].size() > 3 || (i > 0 && groups[i].size() != 3))
            return text.toString();
    return text.left(start).toString() + groups.join(QString()) + text.mid(end).toString();
}

// A text of a number's characters only with a point before exactly three digits, unless its
// whole part is a zero: no thousand is written with a leading zero ("0.500" is a half).
bool PointGroupsThousands(QStringView text)
{
    static const QRegularExpression numberish(QStringLiteral("^[+-]?[\\d.,\\x{0020}\\x{00A0}\\x{202F}]+$"));
    static const QRegularExpression group(QStringLiteral("\\.\\d{3}(?!\\d)"));
    static const QRegularExpression zeroWhole(QStringLiteral("^[+-]?0+\\."));
    // "1.500" and "-2.000" are refused. "1.5", "1.5000" and "0.500" pass this check.
    return numberish.match(text).hasMatch() && group.match(text).hasMatch() && !zeroWhole.match(text).hasMatch();
}

}  // namespace

std::optional<double> ParseTypedNumber(QStringView text, TypedRefusal* why)
{
    const QStringView t = text.trimmed();
    // The check runs on the text before blanks are removed.
    if (PointGroupsThousands(t)) {
        if (why)
            *why = TypedRefusal::PointGroup;
        return std::nullopt;
    }
    const std::optional<double> v = ParseNumber(Ungrouped(t));
    if (!v && why)
        *why = TypedRefusal::NoNumber;
    return v;
}

QString PointGroupReason(QStringView shown)
{
    return QStringLiteral("„%1”: három számjegy előtt a pont az ezreseket választja el, ezért nem olvasható "
                          "tizedesjelként. A tizedesjel vessző (például 1,5), az ezreseket szóköz választja el "
                          "(például 1\u00A0500).")
        .arg(shown);
}

bool KeepsToDecimals(QStringView text, int decimals)
{
    // Takes the later of the first comma and the first point. Trailing zeros after it do not
    // count: "1,500" keeps to 1 decimal.
    const qsizetype sep = std::max(text.indexOf(u','), text.indexOf(u'.'));
    if (sep < 0)
        return true;
    // Any separator fails when no decimals are allowed, even in "1,0".
    if (decimals <= 0)
        return false;
    qsizetype end = text.size();
    while (end > sep + 1 && text[end - 1] == u'0')
        --end;
    return end - sep - 1 <= decimals;
}

QString FormatMoney(double value)
{
    // A blank separates the amount, formatted with kMoneyMask, from the currency symbol.
    return FormatFloat(kMoneyMask, value) + u' ' + QString::fromUtf16(kCurrencySymbol);
}

}  // namespace gabrolix::hu
