// The layers' includes point downwards only: the shell, the shared controls, the
// reports and the table engine know no subsystem; the working context knows
// nothing above the table engine; a subsystem's logic knows no screen.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <vector>

namespace {

const QString kSubsystems = QStringLiteral("master|stock|menu|ration|analysis|alacarte|admin");

struct Rule {
    const char* dir;      // under src/
    bool recursive;
    QString forbidden;    // a pattern over the included path
};

QStringList Violations(const Rule& rule)
{
    const QDir src(QStringLiteral(GABROLIX_RESOURCES "/../src"));
    const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                     QRegularExpression::MultilineOption);
    const QRegularExpression forbidden(rule.forbidden);
    QStringList out;
    QDirIterator it(src.filePath(QString::fromLatin1(rule.dir)), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, rule.recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            if (forbidden.match(target).hasMatch())
                out << src.relativeFilePath(f.fileName()) + QStringLiteral(" -> ") + target;
        }
    }
    return out;
}

}  // namespace

TEST(Layers, IncludesPointDownwards)
{
    const QString anySubsystem = QStringLiteral("^(%1)/").arg(kSubsystems);
    const QString aboveTheEngine = QStringLiteral("^(%1|widgets|report)/|^shell/(?!core/)").arg(kSubsystems);
    std::vector<Rule> rules = {
        {"shell", true, anySubsystem},
        {"shell/core", true, aboveTheEngine},
        {"widgets", true, anySubsystem},
        {"report", true, anySubsystem},
        {"db", true, aboveTheEngine},
        {"base", true, aboveTheEngine},
    };
    // The logic beside the screens: no form, control, report or shell screen.
    for (const char* logic : {"master", "stock", "menu", "ration", "analysis", "alacarte", "admin"})
        rules.push_back({logic, false, QStringLiteral("/forms/|^(widgets|report)/|^shell/(?!core/)")});
    ASSERT_TRUE(QFile::exists(QStringLiteral(GABROLIX_RESOURCES "/../src/shell/core/WorkContext.h")));
    for (const Rule& r : rules) {
        const QStringList v = Violations(r);
        EXPECT_TRUE(v.isEmpty()) << r.dir << ": " << v.join(QStringLiteral(", ")).toStdString();
    }
}
