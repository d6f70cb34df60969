#pragma once

#include <QDate>
#include <QDateEdit>
#include <functional>
#include <optional>

namespace gabrolix::widgets {

// A date as a Hungarian user types it whole: "2025.11.20", "2025. 11. 20.",
// "2025-11-20", "20251120"; nothing for any other text or no such day.
std::optional<QDate> ParseTypedDate(const QString& text);

// Every date box of the program, shown "yyyy. MM. dd.". Typing takes the keys as they are
// typed and reads them as one date when the box is left (or on Enter); a text that is no
// date is refused with a message and stays for mending. The keys replace what is selected
// from the start of the text (the whole text, or the year as Tab and Enter select it);
// from anywhere else they replace the year. What stays of the old date is in sight and
// counts only whole, after a typed year ("2025" over "2026. 03. 04." is 2025. 03. 04.).
// The arrows still step the part under the cursor.
class DateEdit : public QDateEdit {
public:
    DateEdit(QWidget* parent, const char* name);
    // The text typed whole, read now: true when it was a date (taken) or nothing was
    // typed whole; false after the refusal, the focus back on the box.
    bool takeTyped();
    // The text typed whole is in the box (not yet read).
    bool typing() const { return m_typing; }
    // The text typed whole is one the box cannot take: no date, or outside its range.
    bool typedRefused() const;

    static inline const QString BadDateText =
        QStringLiteral("Hibás dátum!\rA dátumot év, hónap, nap sorrendben adja meg, például 2025.11.20");

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The date of the text typed: the whole text, or what was typed before the kept tail.
    std::optional<QDate> typedDate(const QString& text) const;
    bool m_typing = false;
    QString m_tail;  // the text after the year when typing began over the year alone
    bool m_refusing = false;
};

// The date box of an entry screen: its calendar offers only the days between its
// limits, but a date typed outside them stays in the box as typed (Qt's own limits
// would put the last date back unseen) and is refused with a message when the box is
// left and at the save.
class EntryDateBox : public DateEdit {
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
    // The refusal now, when the text is no date or the date is outside the limits; false then.
    bool checkLimits();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void limitCalendar();
    QDate m_earliest, m_latest;
    bool m_refusing = false;
};

}  // namespace gabrolix::widgets
