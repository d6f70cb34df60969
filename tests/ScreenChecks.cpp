#include "ScreenChecks.h"

#include "report/PageCheck.h"
#include "report/Render.h"
#include "report/Report.h"
#include "widgets/Modal.h"

#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>

namespace gabrolix::testing {

namespace {

void WritePng(const report::Report& rep, const report::PageModel& model)
{
    const QString dir = qEnvironmentVariable("GABROLIX_PRINT_PNG");
    if (dir.isEmpty())
        return;
    static int serial = 0;
    ++serial;
    QDir().mkpath(dir);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString stem = QString::fromLatin1(test ? test->name() : "print") + u'-' + rep.name() + u'-'
                         + QString::number(serial);
    for (int p = 0; p < model.pageCount(); ++p)
        report::RenderPageImage(model, p, 100).save(dir + u'/' + stem + u'-' + QString::number(p + 1) + ".png");
}

}  // namespace

void ExpectLegible(const report::PageModel& model)
{
    for (const report::TextClash& c : report::FindTextClashes(model))
        ADD_FAILURE() << "print \"" << model.title.toStdString() << "\": " << c.describe().toStdString();
}

void ExpectFitsSmallScreen(QWidget* window)
{
    const QSize room = widgets::ClientRoom(QSize(1024, 768 - 40));
    const QSize size = widgets::OpeningSize(window, room);
    if (size.width() > room.width() || size.height() > room.height())
        ADD_FAILURE() << "window " << window->objectName().toStdString() << " (" << window->windowTitle().toStdString()
                      << ") opens at " << size.width() << " x " << size.height() << ", a 1024 x 768 screen holds "
                      << room.width() << " x " << room.height();
}

// With GABROLIX_WINDOW_PNG set, each window at its opening size, as a PNG.
void GrabWindow(QWidget* window)
{
    const QString dir = qEnvironmentVariable("GABROLIX_WINDOW_PNG");
    if (dir.isEmpty())
        return;
    static int serial = 0;
    QDir().mkpath(dir);
    window->resize(widgets::OpeningSize(window, widgets::ClientRoom(QSize(1024, 768 - 40))));
    window->grab().save(dir + u'/' + window->objectName() + u'-' + QString::number(++serial) + ".png");
}

void InstallScreenChecks()
{
    widgets::SetModalObserver([](QDialog* d) {
        ExpectFitsSmallScreen(d);
        GrabWindow(d);
    });
    report::SetPrepareObserver([](const report::Report& rep, const report::PageModel& model) {
        WritePng(rep, model);
        for (const report::TextClash& c : report::FindTextClashes(model))
            ADD_FAILURE() << "print " << rep.name().toStdString() << ": " << c.describe().toStdString();
    });
}

}  // namespace gabrolix::testing
