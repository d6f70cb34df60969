#pragma once
// Test bed of the code tables: the shell's fixture with store room 1 active, a
// logged-in user and the institution identity, plus helpers that put rows into the
// tables that use the codes and that answer the edit dialogs.

#include "ShellFixture.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <ostream>

namespace gabrolix::db {
class Database;
}

class MasterTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    gabrolix::db::Database& database();
    // SQL on the database; "Raktar_1\\X.DB" names a table of store room 1.
    void exec(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {});
    QVariant scalar(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {});
    int rows(const QString& table);  // "Fokszam.DB" of store room 1
    void empty(const QString& table);

    // A material carrying the given codes; a ledger row carrying a movement type and partner.
    void addMaterial(const QString& fokszam, const QString& nyilv, const QString& mertegys = "KG",
                     const QString& afaCsoport = "01", const QString& vkod = "01");
    void addLedgerRow(const QString& mozgnem, const QString& partAzon);

    // The next modal dialogs are answered by these, in order; each returns the dialog's result.
    // A dialog with no handler left is rejected.
    std::deque<std::function<int(QDialog*)>> dialogs;
    int dialogsShown = 0;

    void setDisplay(bool onNew, bool onModify);
    // The texts of the messages shown so far.
    QStringList texts() const;
};

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Finds a child by object name or fails the test.
template <class T>
T* Child(QObject* parent, const QString& name)
{
    T* c = parent->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}
