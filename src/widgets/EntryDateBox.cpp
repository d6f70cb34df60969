#include "widgets/EntryDateBox.h"

#include "base/HuFormat.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace gabrolix::widgets {

namespace {

const QString kFormat = QStringLiteral("yyyy. MM. dd.");

// A message or the calendar coming up over the box is not the user leaving it, nor is
// the way out of the window.
bool Leaves(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason
           && !TowardCancel(event);
}

}  // namespace

std::optional<QDate> ParseTypedDate(const QString& text)
{
    if (const std::optional<QDate> d = hu::StrToDate(text))
        return d;
    // The digits alone: "20251120".
    static const QRegularExpression digits(QStringLiteral(R"(^\s*(\d{4})(\d{2})(\d{2})\s*$)"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// ---------------------------------------------------------------- DateEdit

DateEdit::DateEdit(QWidget* parent, const char* name) : QDateEdit(parent)
{
    setObjectName(QLatin1String(name));
    setCalendarPopup(true);
    setDisplayFormat(kFormat);
}

QValidator::State DateEdit::validate(QString& input, int& pos) const
{
    if (!m_typing)
        return QDateEdit::validate(input, pos);
    // Typed whole: anything may stand while it is typed; only a whole date is taken.
    const std::optional<QDate> d = typedDate(input);
    return d && *d >= minimumDate() && *d <= maximumDate() ? QValidator::Acceptable : QValidator::Intermediate;
}

std::optional<QDate> DateEdit::typedDate(const QString& text) const
{
    if (const std::optional<QDate> d = ParseTypedDate(text))
        return d;
    // "2025.11.20" typed over the year of "2026. 03. 04.": the rest of the old date goes.
    if (!m_tail.isEmpty() && text.endsWith(m_tail))
        return ParseTypedDate(text.chopped(m_tail.size()));
    return std::nullopt;
}

void DateEdit::fixup(QString& input) const
{
    if (const std::optional<QDate> d = typedDate(input))
        input = d->toString(kFormat);
    else if (!m_typing)
        QDateEdit::fixup(input);
}

QDateTime DateEdit::dateTimeFromText(const QString& text) const
{
    if (const std::optional<QDate> d = typedDate(text))
        return QDateTime(*d, time());
    return QDateEdit::dateTimeFromText(text);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit* edit = lineEdit();
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint()
                           && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (!m_typing && (printable || event->matches(QKeySequence::Paste))) {
        // Typed from the start: over the whole text, or over the year as Tab and Enter
        // leave it. From anywhere else the keys go over the year as well, so that they
        // are never mixed into the old month or day.
        if (!edit->hasSelectedText() || edit->selectionStart() != 0)
            setSelectedSection(QDateTimeEdit::YearSection);
        m_typing = true;
        m_tail = edit->text().mid(edit->selectedText().size());
    }
    if (!m_typing) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (!takeTyped()) {
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (takeTyped())
            QDateEdit::keyPressEvent(event);
        return;
    case Qt::Key_Escape:
        event->ignore();  // the window's own
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    default:
        // Straight to the text, past the part-by-part editing: the keys stand as typed.
        // To the text alone, not through the application, which would hand a key the text
        // ignores (Shift, Ctrl) back up to this box and round again; ignored here, it goes
        // on up once.
        {
            const QSignalBlocker block(edit);
            static_cast<QObject*>(edit)->event(event);
        }
        edit->update();
        return;
    }
}

bool DateEdit::typedRefused() const
{
    if (!m_typing)
        return false;
    const std::optional<QDate> d = typedDate(text());
    return !d || *d < minimumDate() || *d > maximumDate();
}

bool DateEdit::takeTyped()
{
    if (!m_typing)
        return true;
    const std::optional<QDate> d = typedDate(text());
    if (d && *d >= minimumDate() && *d <= maximumDate()) {
        m_typing = false;
        m_tail.clear();
        setDate(*d);
        // The text shows the date taken even when the date itself did not change.
        const QSignalBlocker block(lineEdit());
        lineEdit()->setText(d->toString(kFormat));
        return true;
    }
    if (m_refusing)
        return false;
    m_refusing = true;
    // A date the box cannot take is told by its range, a text that is no date by the form to type.
    ErrorMessage(d ? QStringLiteral("Hibás dátum!\rA dátum %1 és %2 közötti lehet.")
                         .arg(minimumDate().toString(kFormat), maximumDate().toString(kFormat))
                   : BadDateText);
    setFocus(Qt::OtherFocusReason);
    lineEdit()->selectAll();
    m_refusing = false;
    return false;
}

bool DateEdit::focusNextPrevChild(bool next)
{
    // Typed whole: Tab leaves the box instead of walking its parts.
    if (m_typing)
        return QWidget::focusNextPrevChild(next);
    return QDateEdit::focusNextPrevChild(next);
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    // Back for mending: Qt's own handling would write the last date over the text typed.
    if (m_typing) {
        QAbstractSpinBox::focusInEvent(event);
        return;
    }
    QDateEdit::focusInEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    if (m_typing && !(Leaves(event) ? takeTyped() : typedDate(text()).has_value())) {
        // The text stays as typed: Qt's own handling would put the last date back.
        QWidget::focusOutEvent(event);
        return;
    }
    if (m_typing)
        takeTyped();
    QDateEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------- EntryDateBox

EntryDateBox::EntryDateBox(QWidget* parent, const char* name) : DateEdit(parent, name)
{
    setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
}

void EntryDateBox::setLimits(const QDate& earliest, const QDate& latest)
{
    m_earliest = earliest;
    m_latest = latest;
    if (QCalendarWidget* c = calendarWidget()) {
        // Qt gives the calendar the box's own range each time it opens: the limits go back on then.
        c->window()->removeEventFilter(this);
        c->window()->installEventFilter(this);
    }
    limitCalendar();
}

void EntryDateBox::limitCalendar()
{
    QCalendarWidget* c = calendarWidget();
    if (!c)
        return;
    // The calendar's own selection may move to the first open day; the box keeps its date until one is picked.
    const QSignalBlocker block(c);
    c->setDateRange(m_earliest.isValid() ? m_earliest : QDate(1900, 1, 1),
                    m_latest.isValid() ? m_latest : QDate(9999, 12, 31));
}

bool EntryDateBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && calendarWidget() && watched == calendarWidget()->window())
        limitCalendar();
    return DateEdit::eventFilter(watched, event);
}

bool EntryDateBox::inLimits() const
{
    const QDate d = date();
    return (!m_earliest.isValid() || d >= m_earliest) && (!m_latest.isValid() || d <= m_latest);
}

void EntryDateBox::setDateWithin(QDate date)
{
    if (m_earliest.isValid() && date < m_earliest)
        date = m_earliest;
    if (m_latest.isValid() && date > m_latest)
        date = m_latest;
    setDate(date);
}

bool EntryDateBox::checkLimits()
{
    if (!takeTyped())
        return false;
    if (inLimits() || m_refusing)
        return inLimits();
    m_refusing = true;  // the message takes the focus: no second refusal for that
    if (OnRefuse)
        OnRefuse(m_earliest.isValid() && date() < m_earliest);
    setFocus(Qt::OtherFocusReason);
    selectAll();
    m_refusing = false;
    return false;
}

void EntryDateBox::focusOutEvent(QFocusEvent* event)
{
    DateEdit::focusOutEvent(event);
    if (Leaves(event) && !typing())
        checkLimits();
}

}  // namespace gabrolix::widgets
