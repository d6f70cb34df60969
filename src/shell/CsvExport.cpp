/*
 * Exports a dataset to a CSV file. ExportDataSet asks for the file name, may show the progress
 * window, and hands over to WriteCsv. WriteCsv builds every line in memory, restores the dataset's
 * position and open state, and only then writes all bytes through QSaveFile, so a failure at any
 * step keeps the old file. ExportWithProgress runs this on a form that lives on its own stack
 * frame and is registered as frmCsvExport; the form's destructor clears that pointer. ShowProgress
 * is read by both methods and cleared when the shown window closes.
 */
#include "shell/CsvExport.h"

#include "base/CodePage.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>

namespace gabrolix::shell {

TfrmCsvExport* frmCsvExport = nullptr;

namespace {

// Doubles each quote and wraps the value, so a;b"c becomes "a;b""c" and a semicolon inside a field
// stays literal.
QString Quoted(QString value)
{
    value.replace(u'"', QStringLiteral("\"\""));
    return u'"' + value + u'"';
}

// Turns whatever stopped the export into one readable message.
[[noreturn]] void RaiseExportError(const std::exception_ptr& failure, const QString& fileName)
{
    throw db::DbError(QStringLiteral("Az adatexport nem sikerült, a(z) \"%1\" fájl nem változott.\r%2")
                          .arg(QDir::toNativeSeparators(fileName), widgets::FailureText(failure)));
}

}  // namespace

TfrmCsvExport::TfrmCsvExport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCsvExport"));
    setWindowTitle(QStringLiteral("CSV Export"));

    Image1 = widgets::Named(new QLabel(this), "Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(32, 32));
    Label1 = widgets::Named(new QLabel(QStringLiteral("Adatexport folyamatban..."), this), "Label1");
    ProgressBar1 = widgets::Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumWidth(260);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addWidget(Label1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ProgressBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    widgets::ApplyFormConventions(this);
}

TfrmCsvExport::~TfrmCsvExport()
{
    if (frmCsvExport == this)
        frmCsvExport = nullptr;
}

void TfrmCsvExport::ExportDataSet(db::DataSet& ds)
{
    const widgets::FileRequest request{.save = true,
                                       .caption = QStringLiteral("Mentés másként"),
                                       .fileName = SaveDialog1FileName,
                                       .filter = QStringLiteral("Vesszővel tagolt szöveg (.csv)|*.CSV|Minden fájl|*.*"),
                                       .defaultSuffix = QStringLiteral(".csv")};
    const QString fileName = widgets::AskFileName(parentWidget() ? parentWidget() : this, request);
    // An empty name means the dialog was cancelled, so no window is shown and nothing is written.
    if (fileName.isEmpty())
        return;

    // Copied so that the guard below closes the window only when this call showed it.
    const bool shown = ShowProgress;
    if (shown)
        show();
    // The window goes and the flag is cleared also when the export fails.
    struct Finish {
        TfrmCsvExport* form;
        bool shown;
        ~Finish()
        {
            if (shown) {
                form->ShowProgress = false;
                form->close();
            }
        }
    } finish{this, shown};
    WriteCsv(ds, fileName);
}

void TfrmCsvExport::WriteCsv(db::DataSet& ds, const QString& fileName)
{
    // Remembered so that a dataset opened here for the export is closed again afterwards.
    const bool wasOpen = ds.Active();
    QStringList lines;
    // Only the first failure is kept; the cleanup steps still run, and their own failures do not
    // replace it.
    std::exception_ptr failure;
    try {
        ds.Open();
        ds.First();
        QStringList fields;
        const int count = ds.FieldCount();
        for (int i = 0; i < count; ++i)
            fields << Quoted(ds.FieldDefAt(i).name);
        lines << fields.join(u';');
        if (ShowProgress)
            ProgressBar1->setValue(0);
        while (!ds.Eof()) {
            fields.clear();
            for (int i = 0; i < count; ++i)
                fields << Quoted(ds.Fields(i).AsPlainText());
            lines << fields.join(u';');
            ds.Next();
            if (ShowProgress)
                ProgressBar1->setValue(ProgressBar1->value() >= 100 ? 0 : ProgressBar1->value() + 1);
            // Lets the window repaint during a long export while no clicks or keys are handled.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (...) {
        failure = std::current_exception();
    }

    // Back to the first record, open or closed as it was, whatever happened above.
    try {
        // First is called only on an active dataset, since Open above may itself have failed.
        if (ds.Active())
            ds.First();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    try {
        if (!wasOpen)
            ds.Close();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // A half-done export never replaces the file the user already has.
    if (failure)
        RaiseExportError(failure, fileName);

    lines << QString();  // CR LF after the last line as well
    const QByteArray bytes = ToCp1250(lines.join(QStringLiteral("\r\n")));
    QSaveFile file(fileName);
    const auto cannotWrite = [&] {
        return db::DbError(QStringLiteral("A(z) \"%1\" fájl nem írható.\r%2")
                               .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite();
    // The error is built first, so that the write's error string is taken before cancelWriting
    // discards the temporary file.
    if (file.write(bytes) != bytes.size()) {
        const db::DbError error = cannotWrite();
        file.cancelWriting();
        throw error;
    }
    if (!file.commit())
        throw cannotWrite();
}

void ExportWithProgress(QWidget* owner, db::DataSet& ds, const QString& fileName)
{
    // The form lives on this stack frame; its destructor resets frmCsvExport, so the pointer never
    // outlives it.
    TfrmCsvExport exporter(owner);
    frmCsvExport = &exporter;
    // Set so that ExportDataSet shows the window; the finished export clears it again.
    exporter.ShowProgress = true;
    exporter.SaveDialog1FileName = fileName;
    exporter.ExportDataSet(ds);
}

}  // namespace gabrolix::shell
