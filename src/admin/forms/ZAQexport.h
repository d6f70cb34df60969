#pragma once
// The accounting export window: the [ZAQ] settings, the period of Tablo.DB, and
// the status log of the six files written by admin::ZaqExport.

#include "admin/ZaqExport.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::adminforms {

class TfrmZAQexport : public QDialog {
public:
    explicit TfrmZAQexport(shell::WorkContext& ctx, QWidget* parent = nullptr);

    void btnExportClick();

    QLineEdit *edtCegAzon = nullptr, *edtBRenAz = nullptr, *edtEgys = nullptr, *edtAdosz = nullptr,
              *edtKoteg = nullptr;
    QComboBox* dblTablo = nullptr;
    QPlainTextEdit* memStatus = nullptr;
    QPushButton *btnExport = nullptr, *btnSugo = nullptr;
    QString ExportDir;  // ends with "/"
    double NettoBe = 0, NettoKi = 0;

private:
    admin::ZaqSettings settings() const;
    void status(const QString& line);
    void showKoteg(const QString& koteg);
    // Why the setting cannot take the edit's text; empty when it can.
    QString refusal(admin::ZaqField field, const QLineEdit* edit) const;
    void refuse(QLineEdit* edit, const QString& why);

    shell::WorkContext& m_ctx;
    std::vector<admin::ZaqPeriod> m_periods;
    int m_kotegLength = 3;
};

}  // namespace gabrolix::adminforms
