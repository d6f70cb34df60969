#pragma once
// The login dialog: user name and password, confirmed with OK or Enter in the
// password; closing the window is the cancel.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gabrolix::shell {

class TfrmPassword : public QDialog {
public:
    explicit TfrmPassword(QWidget* parent = nullptr);

    // Shows the dialog modally and returns the two texts; Name is "exit" when the
    // dialog was closed without confirming.
    void ShowPass(QString& name, QString& password);

    QLineEdit* edtUserName = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* btnOK = nullptr;

private:
    void FormShow();
    void btnOKClick();

    bool m_confirmed = false;
};

// Set while the login dialog exists.
extern TfrmPassword* frmPassword;

}  // namespace gabrolix::shell
