#pragma once
// The table editor: the table page opens one table of one of our files (or a
// dBase file, read-only) in an editable grid with its orders, filter, check,
// index rebuild, pack and the code-page conversion of the material names; the
// SQL page runs statements on the alias through admin::SqlConsole.

#include "admin/SqlConsole.h"
#include "admin/TableEdit.h"
#include "widgets/Navigator.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QColor;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QToolButton;

namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::adminforms {

class TableEditModel;

class TfrmTableEdit : public QDialog {
public:
    explicit TfrmTableEdit(shell::WorkContext& ctx, QWidget* parent = nullptr);
    ~TfrmTableEdit() override;

    bool SqlMode = false;

    // Opens the table `table` of the file (any of our SQLite files), or the dBase file.
    void OpenFile(const QString& path, const QString& table = QString());

    void spdOpenClick();
    void ComboBox1Change();
    void spdCheckClick();
    void spdIndexClick();
    void spdCompressClick();
    void chkSzuroClick();
    void spdSQLClick();
    void BitBtn5Click();  // run as query
    void BitBtn6Click();  // execute
    void BitBtn7Click();  // save the result as SQLresult.db
    void SpeedButton5Click();
    void SpeedButton6Click();
    void comSqlTypeChange();
    void spdCharClick();

    QTableView* DBGrid1 = nullptr;
    QFrame *Panel1 = nullptr, *Panel2 = nullptr;
    QToolButton *spdSQL = nullptr, *spdOpen = nullptr, *spdCheck = nullptr, *spdIndex = nullptr,
                *spdCompress = nullptr, *spdChar = nullptr, *spdHelp = nullptr;
    widgets::Navigator *DBNavigator1 = nullptr, *DBNavigator2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel *Label4 = nullptr, *Label3 = nullptr, *Label7 = nullptr, *Image1 = nullptr, *Image2 = nullptr;
    QLineEdit* edtSzuro = nullptr;
    QCheckBox* chkSzuro = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr,
                *SpeedButton5 = nullptr, *SpeedButton6 = nullptr;
    QComboBox* comSqlType = nullptr;
    QPlainTextEdit* memSQL = nullptr;

    admin::EditedTable* Table1() const { return m_table.get(); }
    admin::SqlConsole* Query1() const { return m_console.get(); }

private:
    void closeTable();
    void showCount();
    void setIndicator(bool on);
    void setGridColour(const QColor& colour);
    void updateButtons();
    void navigate(widgets::Navigator::Button b);
    admin::SqlConsole& console();

    shell::WorkContext& m_ctx;
    std::unique_ptr<admin::EditedTable> m_table;
    std::unique_ptr<admin::SqlConsole> m_console;
    TableEditModel* m_model = nullptr;
};

}  // namespace gabrolix::adminforms
