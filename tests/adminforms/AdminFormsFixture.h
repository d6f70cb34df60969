#pragma once
// The master-data test bed with what the administration screens' tests ask of
// it: the messages shown, and the file dialogs answered.

#include "MasterFixture.h"

class AdminFormsFixture : public MasterTest {
protected:
    void TearDown() override;
    // A message of this caption whose text holds `part` was shown.
    bool shown(const QString& caption, const QString& part) const;
    // The next file dialogs answer with this file (or folder).
    void chooseFile(const QString& file);
};
