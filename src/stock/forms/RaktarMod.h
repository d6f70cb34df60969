#pragma once
// The item correction browser: the ledger items of one direction after the last
// closing, found by document number, handed one at a time to the receipt or the
// issue form for a change, or deleted. One screen for four menu items.

#include "stock/RaktarMod.h"

#include <QDialog>
#include <QString>
#include <memory>

#include "stock/forms/ScreenFwd.h"

namespace gabrolix::stockforms {

class TfrmRaktarMod : public QDialog {
public:
    explicit TfrmRaktarMod(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmRaktarMod() override;

    // The four modes, each shown modally.
    void ShowBeModify();
    void ShowBeDelete();
    void ShowKiModify();
    void ShowKiDelete();

    // Handlers.
    void btnModositClick();
    void btnTorolClick();
    void btnSugoClick();
    void edtBizszamChange();
    void comRendezChange();

    QTableView* DBGrid1 = nullptr;
    widgets::DataSetModel* dsoRaktar = nullptr;
    QLineEdit* edtBizszam = nullptr;
    QComboBox* comRendez = nullptr;
    QLabel *lblKek = nullptr, *lblZold = nullptr;
    QPushButton *btnTorol = nullptr, *btnModosit = nullptr, *btnSugo = nullptr, *btnKilep = nullptr;
    // The list: the ids of the items, the rows a page at a time.
    std::unique_ptr<db::PagedQuery> Query1;

private:
    enum class Kind { Modify, Delete };
    struct ModeDef;
    void show(const ModeDef& mode);
    void openList();
    // The current row's id, Stat, movement type and date; false on an empty list.
    struct Current {
        qint64 raktAzon = 0;
        bool stat = false;
        QString mozgnem;
        QDate datum;
    };
    bool current(Current& out);
    // Gives the message of a refused id whose month was closed meanwhile.
    bool stillOpen(const QDate& datum);
    bool receipt() const { return m_irany == QLatin1String("BE"); }

    shell::WorkContext& m_ctx;
    QString m_irany = QStringLiteral("BE");
    QString m_helpTopic;
    std::optional<QDate> m_lastClosed;  // read when the browser was created
};

}  // namespace gabrolix::stockforms
