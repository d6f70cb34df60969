#include "widgets/FlEdit.h"

#include "base/HuFormat.h"
#include "base/Rounding.h"

#include "widgets/Messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QValidator>
#include <algorithm>

namespace gabrolix::widgets {

namespace {

bool IsGroupSeparator(QChar c)
{
    return c == hu::kThousandSeparator || c == u' ';
}

// The text without its group separators when they group the whole part in threes
// ("12 345,5"); otherwise the text as it is, for the parse to refuse.
QString Ungrouped(const QString& text)
{
    qsizetype end = text.indexOf(u',');
    if (end < 0)
        end = text.indexOf(u'.');
    if (end < 0)
        end = text.size();
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    static const QRegularExpression separator(QStringLiteral("[ \\x{00A0}]"));
    const QStringList groups = text.mid(start, end - start).split(separator);
    if (groups.size() < 2)
        return text;
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (groups[i].isEmpty() || groups[i].size() > 3 || (i > 0 && groups[i].size() != 3))
            return text;
    return text.left(start) + groups.join(QString()) + text.mid(end);
}

int DecimalsOf(const QString& text)
{
    const qsizetype sep = std::max(text.indexOf(u','), text.indexOf(u'.'));
    return sep < 0 ? 0 : int(text.size() - sep - 1);
}

}  // namespace

// Reads the edit's settings as they are now, so a change of the digits needs no new filter.
class FlEdit::Filter : public QValidator {
public:
    explicit Filter(FlEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int&) const override
    {
        const bool negatives = m_edit->m_min < 0;
        int separators = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c == u'-' && i == 0 && negatives)
                continue;
            if (m_edit->m_grouped && IsGroupSeparator(c) && separators == 0)
                continue;
            if (c == u',' || c == u'.') {
                if (++separators > 1 || m_edit->m_digits == 0)
                    return Invalid;
            } else if (!c.isDigit()) {
                return Invalid;
            }
        }
        if (separators && DecimalsOf(input) > m_edit->m_digits)
            return Invalid;
        if (input.isEmpty())
            return m_edit->m_emptyIsZero ? Acceptable : Intermediate;
        return input == u"-" ? Intermediate : Acceptable;
    }

private:
    const FlEdit* m_edit;
};

FlEdit::FlEdit(QWidget* parent, const QString& objectName, int digits, double minimum, double maximum)
    : QLineEdit(parent), m_digits(std::clamp(digits, 0, 6)), m_min(minimum), m_max(maximum)
{
    setObjectName(objectName);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A program's setText is judged too; a user's typing may run the change handler.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { judge(text); });
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        judge(text);
        if (!m_bad && OnChange)
            OnChange();
    });
    showValue();
}

std::optional<double> FlEdit::parse(const QString& text) const
{
    const QString t = m_grouped ? Ungrouped(text.trimmed()) : text.trimmed();
    // An empty field is 0, which the limits judge like a typed 0.
    const std::optional<double> v = t.isEmpty() ? (m_emptyIsZero ? std::optional<double>(0.0) : std::nullopt)
                                                : hu::ParseNumber(t);
    if (!v || *v < m_min || *v > m_max)
        return std::nullopt;
    if (m_refusal == Refusal::OnLeave && DecimalsOf(t) > m_digits)
        return std::nullopt;
    return *v + 0.0;  // no "-0"
}

void FlEdit::judge(const QString& text)
{
    if (m_showing)
        return;
    const std::optional<double> v = parse(text);
    m_bad = !v;
    if (v)
        m_value = *v;
}

std::optional<double> FlEdit::Checked() const
{
    return m_bad ? std::nullopt : std::optional<double>(m_value);
}

void FlEdit::SetValue(double value)
{
    m_value = RoundHalfEven(value, m_kept < 0 ? m_digits : m_kept) + 0.0;
    showValue();
}

void FlEdit::SetDigits(int digits)
{
    m_digits = std::clamp(digits, 0, 6);
    if (m_bad && m_refusal == Refusal::AtSave)
        return;
    // What is shown is what is taken.
    m_value = RoundHalfEven(m_value, m_digits) + 0.0;
    showValue();
}

void FlEdit::SetDigitsKeepingText(int digits)
{
    m_digits = std::clamp(digits, 0, 6);
    judge(text());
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

void FlEdit::SetTypingFilter(bool on)
{
    if (on == (m_filter != nullptr))
        return;
    setValidator(nullptr);
    delete m_filter;
    m_filter = on ? new Filter(this) : nullptr;
    setValidator(m_filter);
}

QString FlEdit::RefusalText() const
{
    const auto number = [](double v) { return hu::FormatFloat(u"#,##0.######", v); };
    QString text = ErrorText + QStringLiteral("\rA szám %1 és %2 közötti lehet").arg(number(m_min), number(m_max));
    text += m_digits > 0 ? QStringLiteral(", legfeljebb %1 tizedesjeggyel.").arg(m_digits)
                         : QStringLiteral(", tizedesjegy nélkül.");
    return text;
}

bool FlEdit::refusesInsert(const QString& inserted, int at)
{
    if (!m_filter || inserted.isEmpty())
        return false;
    QString t = text();
    if (at >= 0)
        t.insert(std::clamp(at, 0, int(t.size())), inserted);
    else if (hasSelectedText())
        t.replace(selectionStart(), selectedText().size(), inserted);
    else
        t.insert(cursorPosition(), inserted);
    int pos = 0;
    if (m_filter->validate(t, pos) != QValidator::Invalid)
        return false;
    // Nothing is dropped unseen: the field says what it takes.
    QString shown = inserted.simplified();
    if (shown.size() > 20)
        shown = shown.left(20) + u'…';
    ErrorMessage(RefusalText() + QStringLiteral("\rNem írható be: „%1”").arg(shown));
    return true;
}

void FlEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_filter && !isReadOnly()) {
        QString inserted;
        if (event->matches(QKeySequence::Paste))
            inserted = QApplication::clipboard()->text();
        else if (!event->text().isEmpty() && event->text().at(0).isPrint()
                 && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
            inserted = event->text();
        if (refusesInsert(inserted)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void FlEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_filter) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    // The menu's paste goes through the same check as the keys.
    QPointer<QMenu> menu = createStandardContextMenu();
    if (QAction* pasteAction = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        pasteAction->disconnect();
        connect(pasteAction, &QAction::triggered, this, [this] {
            if (!refusesInsert(QApplication::clipboard()->text()))
                paste();
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void FlEdit::dropEvent(QDropEvent* event)
{
    if (m_filter && event->mimeData()->hasText()
        && refusesInsert(event->mimeData()->text(), cursorPositionAt(event->position().toPoint()))) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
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
    if (!m_bad)
        showValue();
}

void FlEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_refusal != Refusal::OnLeave)
        return;
    const bool refuse = m_bad && !signalsBlocked();
    showValue();
    if (refuse && OnRefuse)
        OnRefuse(RefusalText());
}

void FlEdit::showValue()
{
    const QString whole = m_grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    const QString mask = m_digits > 0 ? whole + u'.' + QString(m_digits, u'0') : whole;
    m_showing = true;
    setText(hu::FormatFloat(mask, m_value));
    m_showing = false;
    // A value the program set beyond the limits is for the save to refuse; on leaving, the value is what counts.
    m_bad = m_refusal == Refusal::AtSave && (m_value < m_min || m_value > m_max);
}

FlEdit* FirstUnchecked(std::initializer_list<FlEdit*> fields)
{
    for (FlEdit* f : fields)
        if (!f->Checked())
            return f;
    return nullptr;
}

}  // namespace gabrolix::widgets
