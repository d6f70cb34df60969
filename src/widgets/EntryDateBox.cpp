#include "widgets/EntryDateBox.h"

#include <QCalendarWidget>
#include <QFocusEvent>

namespace gabrolix::widgets {

EntryDateBox::EntryDateBox(QWidget* parent, const char* name) : QDateEdit(parent)
{
    setObjectName(QLatin1String(name));
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy. MM. dd."));
    setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
}

void EntryDateBox::setLimits(const QDate& earliest, const QDate& latest)
{
    m_earliest = earliest;
    m_latest = latest;
    if (QCalendarWidget* c = calendarWidget())
        c->setDateRange(earliest.isValid() ? earliest : QDate(1900, 1, 1), latest.isValid() ? latest : QDate(9999, 12, 31));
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
    QDateEdit::focusOutEvent(event);
    // A window that comes up over the screen (a message, the calendar) is not leaving the box.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        checkLimits();
}

}  // namespace gabrolix::widgets
