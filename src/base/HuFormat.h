#pragma once
// Hungarian regional settings, fixed in one place: how numbers, dates and
// logical values are shown to the user and written as plain text.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <optional>

namespace gabrolix::hu {

inline constexpr QChar kDecimalSeparator = u',';
inline constexpr QChar kThousandSeparator = u'\u00A0';
inline constexpr const char16_t* kCurrencySymbol = u"Ft";

// Formats a value with a mask of digit placeholders: "0" (always a digit),
// "#" (a digit when needed), "." (decimal separator), "," (group thousands),
// quoted or other characters as literal text, and up to three sections
// "positive;negative;zero". Rounds half to even to the mask's decimals.
QString FormatFloat(QStringView mask, double value);

// The general plain-text form: up to 15 significant digits, no trailing zeros,
// decimal comma; exponent form ("1E-6", "1,5E15") outside 1e-5 <= |v| < 1e15.
QString FloatToStr(double value);

// "True" / "False", as logical fields are written in plain text.
QString BoolToStr(bool value);

// Short date "yyyy. MM. dd.".
QString DateToStr(const QDate& date);
// Accepts the short date and the usual variants of it ("2024.3.5", "2024-03-05").
std::optional<QDate> StrToDate(QStringView text);
// Long time "hh:mm:ss".
QString TimeToStr(const QTime& time);
// Short date, a blank, long time.
QString DateTimeToStr(const QDateTime& dateTime);

// "2024. március": the year, a point, a blank and the month's full name.
QString YearMonthText(const QDate& date);
// Month names 1..12 and weekday names 1 (Monday)..7 (Sunday).
QString MonthName(int month);
QString WeekdayName(int dayOfWeek);

// A number typed by the user: optional sign, digits, one decimal comma or point.
// On refusal returns nothing and puts a readable reason into *error.
std::optional<double> ParseNumber(QStringView text, QString* error = nullptr);
// A number the user typed into a box: an optional sign, digits whose whole part may be grouped
// in threes by blanks ("12 345,5"), and one decimal comma or point. Written the Hungarian way a
// point before exactly three digits groups thousands ("1.500", "-12.500", "1.000.000",
// "1.500,25"), so such a point is never read as a decimal point and the text is refused whole;
// "1.5" and "1.25" are decimals, and so is "0.500": no thousand is written with a zero whole
// part. Every box of the program reads its number through this.
enum class TypedRefusal { NoNumber, PointGroup };
std::optional<double> ParseTypedNumber(QStringView text, TypedRefusal* why = nullptr);
// Why a text with a point grouping thousands is refused, naming the text as `shown`: how a
// decimal ("1,5") and a thousand ("1 500") are written instead.
QString PointGroupReason(QStringView shown);

// Whether a typed number keeps to `decimals` decimals, the zeros it ends with aside ("1,250"
// keeps to 2). A whole number (0) is written with no decimal comma or point at all: "1.000"
// and "1,000" are a thousand to the eye here, so nothing reads them as 1.
bool KeepsToDecimals(QStringView text, int decimals);

// The mask of an amount: two decimals, the thousands grouped ("1 165,41").
inline constexpr QStringView kMoneyMask = u"###,###,##0.00";
// Money shown as "###,###,##0.00 Ft".
QString FormatMoney(double value);

}  // namespace gabrolix::hu
