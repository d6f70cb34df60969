#pragma once
// The error-report wizard: descriptions appended to hiba.txt, the log copied to a
// chosen file or sent to the maker's service; and its contact dialog.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::adminforms {

class TfrmHibariport : public QDialog {
public:
    explicit TfrmHibariport(shell::WorkContext& ctx, QWidget* parent = nullptr);

    // "Bejegyzések száma: " + the entries of hiba.txt.
    void CountEntries();
    QString LogFile() const;

    QLabel *Image1 = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr;
    QPlainTextEdit* memJelenseg = nullptr;
    QPushButton *btnKesz = nullptr, *btnSave = nullptr, *btnNetSend = nullptr, *btnSugo = nullptr, *BitBtn2 = nullptr;

private:
    void btnKeszClick();
    void btnSaveClick();
    void btnNetSendClick();
    // Appends the memo as an entry with its messages; false when it was refused.
    bool appendEntry();

    shell::WorkContext& m_ctx;
};

class TfrmSetMail : public QDialog {
public:
    explicit TfrmSetMail(shell::WorkContext& ctx, QWidget* parent = nullptr);

    // The contact dialog: on "Küldés" the mail text gets the contact line in front
    // and attach tells whether the active store room goes with it.
    static bool GetContact(shell::WorkContext& ctx, QWidget* parent, QString& mailText, bool& attach);

    QLineEdit *edtKapcs = nullptr, *edtMail = nullptr, *edtTel = nullptr;
    QCheckBox *chkRaktar = nullptr, *chkAltalany = nullptr;
    QLabel *imgAdat = nullptr, *Image2 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *btnSugo = nullptr;

private:
    void chkRaktarClick();
    void BitBtn1Click();
};

}  // namespace gabrolix::adminforms
