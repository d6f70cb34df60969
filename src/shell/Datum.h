/*
 * Declares the one-field date dialog and the sentinel that callers compare its result against.
 */
#pragma once
// The date prompt; 1900-01-01 means cancelled.

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace gabrolix::shell {

class TfrmDatum : public QDialog {
public:
    explicit TfrmDatum(QWidget* parent = nullptr);
    QDate GetDatum();

    QLabel* Label1 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* btnOK = nullptr;
};

// A real, valid date rather than a null QDate, so callers must compare against kNoDate, not test
// isValid().
inline const QDate kNoDate{1900, 1, 1};

}  // namespace gabrolix::shell
