#pragma once

#include "shell/core/WorkContext.h"
// The work-year dialog (reading the active year, opening a new one, the year
// closing) and the month-closing dialog, over the operations of stock/WorkYear.

#include <QDate>
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gabrolix::stockforms {

// Created by its user and shown only by GetEv: with a year active that is not the
// clock's it warns, with none it opens a new year and cannot be left before.
class TfrmMunkaEv : public QDialog {
public:
    explicit TfrmMunkaEv(shell::WorkContext& ctx, QWidget* parent = nullptr);

    // The active work year of the active store room, opening one first when none is.
    QString GetEv();
    // LezartHo ("2024. március", empty while nothing is closed) and LezartHoDat.
    QString GetHo();
    QDate GetHoDat();
    // The year closing; true when refused because December is not closed.
    bool EvZaras();
    // Book stock at December 31 of the work year into Leltar.db.
    void ZaroLeltar();

    // "OK": closes the warning, or opens the year typed.
    void BitBtn1Click();

    QLabel* lblUzenet = nullptr;
    QLineEdit* edtDatum = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void setMessage(const QString& text);  // "\r" breaks the line

    bool m_opening = false;   // opening mode; otherwise the warning
    bool m_mayClose = false;  // the warning was acknowledged or a year opened
    QString m_opened;
    shell::WorkContext& m_ctx;
};

// "Havi zárás": closes the chosen month of the work year and every earlier one.
class TfrmNapzaras : public QDialog {
public:
    explicit TfrmNapzaras(shell::WorkContext& ctx, QWidget* parent = nullptr);

    void BitBtn1Click();

    QComboBox* cmbHonap = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

private:
    void FormCreate();
    shell::WorkContext& m_ctx;
};

}  // namespace gabrolix::stockforms
