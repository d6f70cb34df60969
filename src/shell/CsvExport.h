#pragma once
// The "&Export" buttons of the lists: any dataset to a semicolon-separated,
// fully quoted Windows-1250 text file, with a small progress window meanwhile.

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

namespace gabrolix::db {
class DataSet;
}

namespace gabrolix::shell {

class TfrmCsvExport : public QDialog {
public:
    explicit TfrmCsvExport(QWidget* parent = nullptr);
    ~TfrmCsvExport() override;

    // Asks for the file (preset with SaveDialog1FileName) and writes the dataset;
    // a cancelled dialog writes nothing.
    void ExportDataSet(db::DataSet& ds);
    // Writes every record of the dataset's current order, range and filter. The file
    // is replaced only when the whole export succeeded; otherwise DbError and the
    // old file stays. The dataset ends on its first record, open or closed as it was.
    void WriteCsv(db::DataSet& ds, const QString& fileName);

    // Callers set it before ExportDataSet; the export clears it.
    bool ShowProgress = false;
    // The save dialog's preset file name ("Partner.csv").
    QString SaveDialog1FileName;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};

// The export form of the screen exporting just now; cleared when that form goes.
extern TfrmCsvExport* frmCsvExport;

// What the "&Export" buttons do: an export form of owner as frmCsvExport, with its
// progress window, the save dialog preset to fileName, then the dataset written.
void ExportWithProgress(QWidget* owner, db::DataSet& ds, const QString& fileName);

}  // namespace gabrolix::shell
