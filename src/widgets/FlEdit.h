#pragma once
// The numeric edit: a decimal number with a fixed count of decimals within limits,
// shown with a decimal comma. With no decimals it takes a whole number only, typed with no
// comma or point ("1.000" is refused, never read as 1); with decimals a point before three
// digits groups thousands and is refused too ("1.500" is never 1,5, see hu::ParseTypedNumber).
// Whatever is typed, pasted or dropped stays in the box whole: a text the field cannot take
// is refused with a message saying what is wrong, never cut to the part that would do. When
// it is refused is the screen's choice: as the field is left, or by the save.

#include <QLineEdit>
#include <functional>
#include <initializer_list>
#include <optional>

namespace gabrolix::widgets {

class FlEdit : public QLineEdit {
public:
    enum class Refusal {
        // Leaving the field with text it cannot take tells OnRefuse and puts the focus back,
        // the text left as it stands; a text it takes shows the value as the field is left.
        OnLeave,
        // The text stays as typed; Checked() is empty while the field cannot take it, so
        // the save refuses it.
        AtSave,
    };

    static constexpr double kMaxValue = 10000000;
    static inline const QString ErrorText = QStringLiteral("Hibás a bevitt adat!");

    FlEdit(QWidget* parent, const QString& objectName, int digits = 2, double minimum = -kMaxValue,
           double maximum = kMaxValue);

    // The last value the field took (0 at first); while it cannot take its text, the
    // value before it, which nothing should be computed from (see Checked).
    double Value() const { return m_value; }
    // The value while the field takes its text; nothing while it cannot.
    std::optional<double> Checked() const;
    // Set by the program: shown with the digits, no change handler runs.
    void SetValue(double value);
    // Shows nothing, as a figure that cannot be worked out (from a box that refuses its text):
    // leaving the field keeps it blank instead of showing 0, until the user types into it or
    // the program sets a value. Its Value is 0, as an emptied field's.
    void Blank();

    int Digits() const { return m_digits; }
    // 0 to 6. A value the program set is rounded (half to even) to them and shown again;
    // a text the user typed stays as typed and is judged by the new digits.
    void SetDigits(int digits);
    // The text stays as written, whoever wrote it, and is judged by the new digits; only a
    // value the program showed that the new digits hold exactly is shown by them ("1,00" as 1).
    void SetDigitsKeepingText(int digits);
    // The value has more decimals than Digits: set before the digits went down.
    bool FinerThanDigits() const;

    void SetLimits(double minimum, double maximum);

    void SetRefusal(Refusal refusal);
    // The text is a number of the field's kind (a whole one where it takes no decimals),
    // whether or not within the limits and decimals.
    bool IsNumber() const { return m_fault == Fault::None || m_fault == Fault::Range; }
    // "Hibás a bevitt adat!" and what is wrong with the text: that it is no number (with
    // how one is written), that a point before three digits groups thousands (PointGroupText),
    // that a field of no decimals takes a whole number written without a comma or point, or
    // the range and decimals the field takes.
    QString RefusalText() const;
    // "Hibás a bevitt adat!", that the text is no number, and how one is written (with a
    // decimal comma or without).
    static QString NoNumberText(const QString& text, bool decimals);
    // Off: an empty field holds nothing the field takes, rather than 0.
    void SetEmptyIsZero(bool on);
    // The decimals a value of SetValue keeps while it shows Digits (a price keeps money's
    // four); -1: the digits.
    void SetKeptDecimals(int decimals);
    // On: the value shows its thousands grouped ("6 000,00"), as amounts are shown
    // elsewhere. A typed grouping in threes ("1 000") is taken by every numeric edit.
    void SetGrouped(bool on);

    // Runs whenever the user has typed a value the field takes.
    std::function<void()> OnChange;
    // Told RefusalText when the field is left with text it cannot take (OnLeave); unset,
    // the error message shows it.
    std::function<void(const QString&)> OnRefuse;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Fault { None, NoNumber, NotWhole, PointGroup, Range };
    Fault judgeText(const QString& text, double* value) const;
    void judge(const QString& text);
    void showValue();

    int m_digits;
    double m_min, m_max;
    Refusal m_refusal = Refusal::OnLeave;
    bool m_emptyIsZero = true;
    int m_kept = -1;
    bool m_grouped = false;
    double m_value = 0;
    Fault m_fault = Fault::None;  // what is wrong with the text
    bool m_typed = false;         // the text is the user's, not a value the program set
    bool m_showing = false;       // the text is being set from the value
    bool m_refusing = false;      // the refusal of a leave is being shown
    bool m_blank = false;         // emptied by Blank: nothing shown until a value is
};

// A typed text as the numeric edit reads it (hu::ParseTypedNumber): digits with a decimal comma
// or point, the whole part grouped in threes by spaces or not ("12 345,5"), never "1.500"; nothing
// when it is no number, with what the refusal says in *refusal.
std::optional<double> ReadTypedNumber(const QString& text, QString* refusal = nullptr);
// "Hibás a bevitt adat!" and that the point of the text groups thousands: how a decimal
// ("1,5") and a thousand ("1 500") are written.
QString PointGroupText(const QString& text);

// The first of the fields that cannot take its text (a save refuses it); nullptr: none.
FlEdit* FirstUnchecked(std::initializer_list<FlEdit*> fields);

}  // namespace gabrolix::widgets
