#pragma once
// The text editor of protocol templates (folder "szovegek"), printed as a signed protocol.

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace gabrolix::shell {

class WorkContext;

class TfrmEditbox : public QDialog {
public:
    explicit TfrmEditbox(const WorkContext& ctx, QWidget* parent = nullptr);

    bool Modified = false;
    // Loads a text file (UTF-8, or the Windows code page of older files); false when it cannot be read.
    bool LoadFile(const QString& fileName);
    const QString& fileName() const { return m_fileName; }

    // The protocol print; set by the report side of the shell.
    static std::function<void(QWidget* owner, const WorkContext& ctx, const QStringList& lines)> PrintProtocol;

    QPushButton *BitBtn3 = nullptr, *BitBtn2 = nullptr, *btnNyomtat = nullptr, *btnSugo = nullptr, *BitBtn1 = nullptr;
    QPlainTextEdit* memJegyzokonyv = nullptr;

protected:
    void reject() override;  // Esc and "Bezár": asks first when the text changed

private:
    void SpeedButton1Click();  // open
    bool SpeedButton2Click();  // save; false when cancelled or failed
    void SpeedButton3Click();  // print
    void memJegyzokonyvChange();
    void setCaption();

    const WorkContext& m_ctx;
    QString m_textFolder;  // <program path>/szovegek
    QString m_fileName;  // the file loaded or saved last
    bool m_loading = false;
};

}  // namespace gabrolix::shell
