#pragma once
// Test bed of the shell: a program directory, a database with store rooms and
// users, the engine configuration, and the shared dialog answering by script.

#include "shell/Dialog.h"
#include "shell/Setup.h"

#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class QDateEdit;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the database with this many store rooms (the default fixture makes one).
    void makeDatabase(int storeRooms);
    // Adds a user; the password in the new stored form, or in the old one.
    void addUser(const QString& name, const QString& password, int level, bool oldForm = false);
    // The old stored form of a password (every code one higher, 255 -> 0).
    static QString OldForm(const QString& password);
    // Steps the month of the date box in its shown window to `month` with the arrow keys,
    // as a user does; the box keeps the focus.
    static void StepMonth(QDateEdit* box, int month);

    // Messages shown so far, and the answers the next ones get (then: their first button).
    std::vector<gabrolix::shell::TfrmDialog::Record> messages;
    std::deque<int> answers;
    // Called while each message is up, before it is answered.
    std::function<void(const gabrolix::shell::TfrmDialog::Record&)> whileShown;
    // From now on each message takes the focus as the real message box does, a window of
    // its own: the window shown then loses it while the message is up and gets it back.
    void messagesTakeTheFocus();
    static int DefaultAnswer(const gabrolix::shell::TfrmDialog::Record& r);

    // The working context the screens get; the settings dialog edits it.
    gabrolix::shell::WorkContext& ctx() { return *context; }
    std::unique_ptr<gabrolix::shell::WorkContext> context;

    QTemporaryDir tmp;
    QString programPath;  // holds gabrolix.ini
    QString dbPath;       // the alias root
    QString engineCfg;
};
