#pragma once
// The store-room chooser over raktarak.db.

#include <QDialog>

class QComboBox;
class QPushButton;

namespace gabrolix::db {
class Database;
}

namespace gabrolix::shell {

class TfrmRaktarKiv : public QDialog {
public:
    TfrmRaktarKiv(db::Database& db, QWidget* parent = nullptr);
    // The chosen store room's RaktarKod and its name; the first store room when cancelled.
    int GetRaktar(int count, QString& nev);

    QComboBox* comRaktar = nullptr;
    QPushButton* BitBtn1 = nullptr;

private:
    db::Database& m_db;
    bool m_confirmed = false;
};

}  // namespace gabrolix::shell
