#pragma once

#include <QDate>
#include <QDateEdit>
#include <functional>

namespace gabrolix::widgets {

// The date box of an entry screen: its calendar offers only the days between its
// limits, but a date typed outside them stays in the box as typed (Qt's own limits
// would put the last date back unseen) and is refused with a message when the box is
// left and at the save.
class EntryDateBox : public QDateEdit {
public:
    EntryDateBox(QWidget* parent, const char* name);
    // Invalid: no limit on that side.
    void setLimits(const QDate& earliest, const QDate& latest);
    QDate earliest() const { return m_earliest; }
    QDate latest() const { return m_latest; }
    bool inLimits() const;
    // A date the program sets (today, a row's own) is kept within the limits.
    void setDateWithin(QDate date);
    // Tells the refusal of the date in the box (the screen's message); the focus is put
    // back on the box. Below: the date lies before the earliest one.
    std::function<void(bool below)> OnRefuse;
    // The refusal now, when the date is outside the limits; false then.
    bool checkLimits();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QDate m_earliest, m_latest;
    bool m_refusing = false;
};

}  // namespace gabrolix::widgets
