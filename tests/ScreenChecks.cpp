#include "ScreenChecks.h"

#include "report/PageCheck.h"
#include "report/Render.h"
#include "report/Report.h"

#include <QDir>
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

void InstallScreenChecks()
{
    report::SetPrepareObserver([](const report::Report& rep, const report::PageModel& model) {
        WritePng(rep, model);
        for (const report::TextClash& c : report::FindTextClashes(model))
            ADD_FAILURE() << "print " << rep.name().toStdString() << ": " << c.describe().toStdString();
    });
}

}  // namespace gabrolix::testing
