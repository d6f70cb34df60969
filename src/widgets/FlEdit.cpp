#include "widgets/FlEdit.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"

#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QScopeGuard>
#include <algorithm>

namespace gabrolix::widgets {

namespace {

// A typed text as a message names it: a long one by its start.
QString Shown(const QString& text)
{
    QString shown = text.simplified();
    if (shown.size() > 20)
        shown = shown.left(20) + u'…';
    return shown;
}

}  // namespace

FlEdit::FlEdit(QWidget* parent, const QString& objectName, int digits, double minimum, double maximum)
    : QLineEdit(parent), m_digits(std::clamp(digits, 0, 6)), m_min(minimum), m_max(maximum)
{
    setObjectName(objectName);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A program's setText is judged too; a user's typing may run the change handler.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { judge(text); });
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_typed = true;
        m_blank = false;
        judge(text);
        if (m_fault == Fault::None && OnChange)
            OnChange();
    });
    showValue();
}

std::optional<double> ReadTypedNumber(const QString& text, QString* refusal)
{
    hu::TypedRefusal why{};
    const std::optional<double> v = hu::ParseTypedNumber(text, &why);
    if (!v && refusal)
        *refusal = why == hu::TypedRefusal::PointGroup ? PointGroupText(text) : FlEdit::NoNumberText(text, true);
    return v;
}

QString PointGroupText(const QString& text)
{
    return FlEdit::ErrorText + u'\r' + hu::PointGroupReason(Shown(text));
}

FlEdit::Fault FlEdit::judgeText(const QString& text, double* value) const
{
    const QString t = text.trimmed();
    double v = 0;
    hu::TypedRefusal why{};
    if (t.isEmpty()) {
        // An empty field is 0, which the limits judge like a typed 0.
        if (!m_emptyIsZero)
            return Fault::Range;
    } else if (const std::optional<double> parsed = hu::ParseTypedNumber(t, &why)) {
        v = *parsed;
    } else if (why == hu::TypedRefusal::PointGroup) {
        // A whole-number field says that it takes a whole number, as for any separator.
        return m_digits == 0 ? Fault::NotWhole : Fault::PointGroup;
    } else {
        return Fault::NoNumber;
    }
    if (!hu::KeepsToDecimals(t, m_digits))
        return m_digits == 0 ? Fault::NotWhole : Fault::Range;
    if (v < m_min || v > m_max)
        return Fault::Range;
    *value = v + 0.0;  // no "-0"
    return Fault::None;
}

void FlEdit::judge(const QString& text)
{
    if (m_showing)
        return;
    if (!text.isEmpty())
        m_blank = false;
    double v = 0;
    m_fault = judgeText(text, &v);
    if (m_fault == Fault::None)
        m_value = v;
}

std::optional<double> FlEdit::Checked() const
{
    return m_fault == Fault::None ? std::optional<double>(m_value) : std::nullopt;
}

void FlEdit::SetValue(double value)
{
    m_value = RoundHalfEven(value, m_kept < 0 ? m_digits : m_kept) + 0.0;
    m_typed = false;
    m_blank = false;
    showValue();
}

void FlEdit::Blank()
{
    m_typed = false;
    clear();
    m_value = 0;
    m_blank = true;
}

void FlEdit::SetDigits(int digits)
{
    if (m_typed || m_fault != Fault::None) {
        // The user's text stays what it was; one it still takes is shown as the value, unless being typed.
        SetDigitsKeepingText(digits);
        if (m_fault == Fault::None && !hasFocus())
            showValue();
        return;
    }
    m_digits = std::clamp(digits, 0, 6);
    // What is shown is what is taken.
    m_value = RoundHalfEven(m_value, m_digits) + 0.0;
    if (!m_blank)
        showValue();
}

void FlEdit::SetDigitsKeepingText(int digits)
{
    const bool programs = !m_typed && m_fault == Fault::None;
    m_digits = std::clamp(digits, 0, 6);
    judge(text());
    // The program's "1,00" of two digits is 1 of none: shown so, rather than left as a text
    // with a decimal comma for the field to refuse. A finer value stays for the save to refuse.
    if (programs && !m_blank && m_fault != Fault::None && RoundHalfEven(m_value, m_digits) == m_value)
        showValue();
}

bool FlEdit::FinerThanDigits() const
{
    return RoundHalfEven(m_value, m_digits) != m_value;
}

void FlEdit::SetLimits(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
    judge(text());
}

void FlEdit::SetRefusal(Refusal refusal)
{
    m_refusal = refusal;
    judge(text());
}

QString FlEdit::NoNumberText(const QString& text, bool decimals)
{
    // How a number is written here, so that "1e3" or "12,345.6" is not taken for a range fault.
    return ErrorText + QStringLiteral("\r„%1” nem szám. ").arg(Shown(text))
           + (decimals ? QStringLiteral("Számjegyekkel írja, tizedesvesszővel; az ezreseket szóköz "
                                        "választhatja el (például 1\u00A0234,5).")
                       : QStringLiteral("Számjegyekkel írja; az ezreseket szóköz választhatja el "
                                        "(például 1\u00A0234)."));
}

QString FlEdit::RefusalText() const
{
    const auto number = [](double v) { return hu::FormatFloat(u"#,##0.######", v); };
    if (m_fault == Fault::NotWhole) {
        // "1.000" is a thousand to the eye, "1,000" may be one: the field takes neither for a guess.
        const QString range = QStringLiteral("\r„%1”: a mező %2 és %3 közötti egész számot vár")
                                  .arg(Shown(text()), number(m_min), number(m_max));
        return ErrorText + range
               + (m_min <= 1000 && m_max >= 1000
                      ? QStringLiteral(" (például 1\u00A0000), vessző és pont nélkül; az ezreseket szóköz választhatja el.")
                      : QStringLiteral(", vessző és pont nélkül."));
    }
    if (m_fault == Fault::NoNumber)
        return NoNumberText(text(), m_digits > 0);
    if (m_fault == Fault::PointGroup)
        return PointGroupText(text());
    QString text = ErrorText + QStringLiteral("\rA szám %1 és %2 közötti lehet").arg(number(m_min), number(m_max));
    text += m_digits > 0 ? QStringLiteral(", legfeljebb %1 tizedesjeggyel.").arg(m_digits)
                         : QStringLiteral(", tizedesjegy nélkül.");
    return text;
}

void FlEdit::SetEmptyIsZero(bool on)
{
    m_emptyIsZero = on;
    judge(text());
}

void FlEdit::SetKeptDecimals(int decimals)
{
    m_kept = decimals;
}

void FlEdit::SetGrouped(bool on)
{
    m_grouped = on;
    if (m_fault == Fault::None && !m_typed && !m_blank)
        showValue();
}

void FlEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_refusal != Refusal::OnLeave || signalsBlocked() || m_refusing || m_blank)
        return;
    if (m_fault == Fault::None) {
        showValue();
        return;
    }
    // Not a leave: another window or a menu took the focus for a while, or the field went away.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !isVisible() || !isEnabled()
        || isReadOnly())
        return;
    // A button clicked acts first: a save refuses the field itself, a cancel goes without a word.
    if ((reason == Qt::MouseFocusReason && qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
        || TowardCancel(event))
        return;
    m_refusing = true;
    const auto done = qScopeGuard([this] { m_refusing = false; });
    const QString why = RefusalText();
    if (OnRefuse)
        OnRefuse(why);
    else
        ErrorMessage(why);
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void FlEdit::showValue()
{
    const QString whole = m_grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    const QString mask = m_digits > 0 ? whole + u'.' + QString(m_digits, u'0') : whole;
    m_showing = true;
    setText(hu::FormatFloat(mask, m_value));
    m_showing = false;
    // A value the program set beyond the limits is for the save to refuse; on leaving, the value is what counts.
    m_fault = m_refusal == Refusal::AtSave && (m_value < m_min || m_value > m_max) ? Fault::Range : Fault::None;
}

FlEdit* FirstUnchecked(std::initializer_list<FlEdit*> fields)
{
    for (FlEdit* f : fields)
        if (!f->Checked())
            return f;
    return nullptr;
}

}  // namespace gabrolix::widgets
