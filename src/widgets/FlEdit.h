#pragma once
// The numeric edit: a decimal number with a fixed count of decimals within limits,
// shown with a decimal comma. What becomes of text it cannot take is the screen's
// choice: refused as the field is left, or left standing for the save to refuse.

#include <QLineEdit>
#include <functional>
#include <initializer_list>
#include <optional>

namespace gabrolix::widgets {

class FlEdit : public QLineEdit {
public:
    enum class Refusal {
        // Leaving the field with text it cannot take tells OnRefuse (when set) and shows the
        // last value taken again; the text shows the value whenever the field is left.
        OnLeave,
        // The text stays as typed, judged by number and limits alone (not by its decimals);
        // Checked() is empty while the field cannot take it, so the save refuses it.
        AtSave,
    };

    static constexpr double kMaxValue = 10000000;
    static inline const QString ErrorText = QStringLiteral("Hibás a bevitt adat!");

    FlEdit(QWidget* parent, const QString& objectName, int digits = 2, double minimum = -kMaxValue,
           double maximum = kMaxValue);

    // The last value the field took (0 at first).
    double Value() const { return m_value; }
    // The value while the field takes its text; nothing while a save must refuse it.
    std::optional<double> Checked() const;
    // Set by the program: shown with the digits, no change handler runs.
    void SetValue(double value);

    int Digits() const { return m_digits; }
    // 0 to 6. The value is rounded (half to even) to them and shown again; text the field
    // cannot take stays in AtSave mode.
    void SetDigits(int digits);
    // Only what can be typed follows the new digits; the text stays as written.
    void SetDigitsKeepingText(int digits);
    // The value has more decimals than Digits: typed before the digits went down.
    bool FinerThanDigits() const;

    void SetLimits(double minimum, double maximum);

    void SetRefusal(Refusal refusal);
    // On: typing adds only digits, one decimal comma or point with at most Digits after it,
    // and a leading minus where the limits allow negatives; a key or a pasted text beyond
    // that is refused with a message naming what the field takes. Off: anything, judged as
    // it stands.
    void SetTypingFilter(bool on);
    // "Hibás a bevitt adat!" and what the field takes: its range and decimals.
    QString RefusalText() const;
    // Off: an empty field holds nothing the field takes, rather than 0.
    void SetEmptyIsZero(bool on);
    // The decimals a value of SetValue keeps while it shows Digits (a price keeps money's
    // four); -1: the digits.
    void SetKeptDecimals(int decimals);
    // On: the value shows its thousands grouped ("6 000,00"), as amounts are shown
    // elsewhere; a typed group separator (a space) is taken too.
    void SetGrouped(bool on);

    // Runs whenever the user has typed a value the field takes.
    std::function<void()> OnChange;
    // Told RefusalText when the field is left with text it cannot take (OnLeave).
    std::function<void(const QString&)> OnRefuse;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Filter;
    std::optional<double> parse(const QString& text) const;
    void judge(const QString& text);
    void showValue();
    // With the typing filter: `inserted` put where the cursor or the selection is (at
    // `at` when given) cannot become a number of the field: refused with the message.
    bool refusesInsert(const QString& inserted, int at = -1);

    int m_digits;
    double m_min, m_max;
    Refusal m_refusal = Refusal::OnLeave;
    bool m_emptyIsZero = true;
    int m_kept = -1;
    bool m_grouped = false;
    double m_value = 0;
    bool m_bad = false;      // the text is one the field cannot take
    bool m_showing = false;  // the text is being set from the value
    Filter* m_filter = nullptr;
};

// The first of the fields that cannot take its text (a save refuses it); nullptr: none.
FlEdit* FirstUnchecked(std::initializer_list<FlEdit*> fields);

}  // namespace gabrolix::widgets
