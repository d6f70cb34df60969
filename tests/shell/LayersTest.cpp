// The layers' includes point downwards only. Every file of src/ has a place: its
// level (the table engine below the shell, the subsystems in the order they build
// on each other) and its tier (logic, or screens: forms, controls, reports, the
// shell's windows). A file includes only what lies at its level or below, and
// logic includes no screen. Inside admin/backup the rooms have floors of their own:
// a room includes only rooms of lower floors.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <utility>

namespace {

struct Place {
    int level;
    bool screen;
};

// Longest prefix first: "shell/core/" before "shell/", "stock/forms/" before "stock/".
std::optional<Place> PlaceOf(const QString& path)
{
    struct Layer {
        const char* prefix;
        Place place;
    };
    static const Layer layers[] = {
        {"base/", {0, false}},
        {"db/", {1, false}},
        {"shell/core/", {2, false}},
        {"report/", {3, true}},
        {"widgets/", {4, true}},
        {"shell/", {5, true}},
        {"master/forms/", {6, true}},
        {"master/", {6, false}},
        {"stock/forms/", {7, true}},
        {"stock/", {7, false}},
        {"analysis/forms/", {8, true}},
        {"analysis/", {8, false}},
        {"menu/forms/", {9, true}},
        {"menu/", {9, false}},
        {"ration/forms/", {10, true}},
        {"ration/", {10, false}},
        {"alacarte/forms/", {11, true}},
        {"alacarte/", {11, false}},
        {"admin/forms/", {12, true}},
        {"admin/backup/", {12, false}},
        {"admin/", {12, false}},
        {"dbconfig/", {13, false}},
        {"app/", {14, true}},
    };
    for (const Layer& l : layers)
        if (path.startsWith(QLatin1String(l.prefix)))
            return l.place;
    return std::nullopt;
}

// The floor of a room of admin/backup (a header and its source), by its name.
std::optional<int> FloorOf(const QString& room)
{
    static const std::pair<const char*, int> floors[] = {
        {"Basics", 0},        {"RestoreError", 0}, {"Zip", 0},
        {"OwnFiles", 1},      {"SecondNames", 1},  {"LeftJournals", 1},
        {"RestoreFiles", 2},  {"BackupWork", 2},   {"StagingFolders", 2},
        {"InTheWay", 3},      {"RestoreRecord", 3}, {"StagedArchive", 3},
        {"CopyCheck", 4},     {"RestoreLock", 4},  {"DiskSpace", 4},
        {"LiveFiles", 5},     {"Backup", 5},
        {"Restore", 6},
    };
    for (const auto& [name, floor] : floors)
        if (room == QLatin1String(name))
            return floor;
    return std::nullopt;
}

// Between two files of admin/backup: `to` is of `from`'s own room or of a lower floor.
bool DownInBackup(const QString& from, const QString& to)
{
    static const QString folder = QStringLiteral("admin/backup/");
    if (!from.startsWith(folder) || !to.startsWith(folder))
        return true;
    const QString here = QFileInfo(from).completeBaseName(), there = QFileInfo(to).completeBaseName();
    const std::optional<int> a = FloorOf(here), b = FloorOf(there);
    return a && b && (here == there || *b < *a);
}

// A file of `from` may include `to`: both have a place, `to` lies at its level or below,
// and logic includes no screen.
bool Allowed(const QString& from, const QString& to)
{
    const std::optional<Place> here = PlaceOf(from);
    const std::optional<Place> there = PlaceOf(to);
    return here && there && there->level <= here->level && (!there->screen || here->screen) && DownInBackup(from, to);
}

// A line `#include "x/y.h"`, the path captured.
const QRegularExpression& IncludePattern()
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    return include;
}

// "from -> to" for every include of src/ that is not allowed.
QStringList Violations()
{
    const QDir src(QStringLiteral(GABROLIX_RESOURCES "/../src"));
    const QRegularExpression& include = IncludePattern();
    QStringList out;
    QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString from = src.relativeFilePath(f.fileName());
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString to = m.next().captured(1);
            if (!Allowed(from, to))
                out << from + QStringLiteral(" -> ") + to;
        }
    }
    return out;
}

// A room is a header and its source ("db/Statement.h", "db/Statement.cpp"): "db/Statement".
QString RoomOf(const QString& path)
{
    return path.section(u'.', 0, -2);
}

// Pairs of rooms that reach each other through `includes` (room -> the rooms it includes),
// "a <-> b" once each: one of them includes what lies above it.
QStringList RoomsReachingEachOther(const std::map<QString, QSet<QString>>& includes)
{
    std::map<QString, QSet<QString>> reach;
    for (const auto& [room, direct] : includes) {
        QSet<QString>& seen = reach[room];
        QStringList todo(direct.begin(), direct.end());
        while (!todo.isEmpty()) {
            const QString next = todo.takeLast();
            if (seen.contains(next))
                continue;
            seen.insert(next);
            if (const auto it = includes.find(next); it != includes.end())
                todo += QStringList(it->second.begin(), it->second.end());
        }
    }
    QStringList out;
    for (const auto& [room, seen] : reach)
        for (const QString& other : seen)
            if (room < other && reach.count(other) && reach[other].contains(room))
                out << room + QStringLiteral(" <-> ") + other;
    out.sort();
    return out;
}

// The includes between the rooms of one folder of src/ ("db").
std::map<QString, QSet<QString>> IncludesInFolder(const QString& folder)
{
    const QDir src(QStringLiteral(GABROLIX_RESOURCES "/../src"));
    const QRegularExpression& include = IncludePattern();
    std::map<QString, QSet<QString>> out;
    for (const QString& name : QDir(src.filePath(folder)).entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                                                                     QDir::Files)) {
        QFile f(src.filePath(folder + u'/' + name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString room = RoomOf(folder + u'/' + name);
        QSet<QString>& to = out[room];
        for (auto m = include.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) {
            const QString target = RoomOf(m.next().captured(1));
            if (target != room && target.section(u'/', 0, -2) == folder)
                to.insert(target);
        }
    }
    return out;
}

}  // namespace

TEST(Layers, IncludesPointDownwards)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral(GABROLIX_RESOURCES "/../src/shell/core/WorkContext.h")));
    const QStringList v = Violations();
    EXPECT_TRUE(v.isEmpty()) << v.join(QStringLiteral("\n")).toStdString();
}

// The order itself, so that no include is let through by moving its layer.
TEST(Layers, TheOrderForbidsWhatPointsUp)
{
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"ration/forms/X.cpp", "analysis/Y.h", true},
        {"analysis/forms/X.cpp", "ration/Y.h", false},
        {"menu/forms/X.cpp", "analysis/Frame.h", true},
        {"stock/X.cpp", "stock/forms/Y.h", false},
        {"stock/X.cpp", "widgets/Y.h", false},
        {"stock/X.cpp", "shell/core/WorkContext.h", true},
        {"shell/core/X.cpp", "shell/Y.h", false},
        {"db/X.cpp", "shell/core/WorkContext.h", false},
        {"widgets/X.cpp", "report/Y.h", true},
        {"report/X.cpp", "widgets/Y.h", false},
        {"shell/X.cpp", "master/Y.h", false},
        {"app/main.cpp", "admin/forms/Y.h", true},
        {"admin/backup/Restore.cpp", "admin/backup/Restore.h", true},
        {"admin/backup/LiveFiles.cpp", "admin/backup/RestoreError.h", true},
        {"admin/backup/RestoreFiles.h", "admin/backup/Restore.h", false},
        {"admin/backup/StagedArchive.h", "admin/backup/Restore.h", false},
        {"admin/backup/RestoreFiles.cpp", "admin/backup/InTheWay.h", false},
        {"admin/backup/InTheWay.h", "admin/backup/RestoreFiles.h", true},
        {"admin/backup/StagedArchive.h", "admin/backup/RestoreRecord.h", false},
        {"admin/backup/X.cpp", "admin/backup/Basics.h", false},
        {"admin/forms/X.cpp", "admin/backup/Restore.h", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Allowed(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.allowed) << c.from << " -> " << c.to;
    EXPECT_FALSE(Allowed(QStringLiteral("stock/X.cpp"), QStringLiteral("Unknown.h"))) << "an include of no layer";
}

// Inside the table engine too every arrow points down: no room includes one that
// includes it, directly or through others (a statement needs the connection, not the
// database that includes the statement).
TEST(Layers, NoTwoRoomsOfTheTableEngineIncludeEachOther)
{
    ASSERT_TRUE(IncludesInFolder(QStringLiteral("db")).count(QStringLiteral("db/Database")));
    const QStringList v = RoomsReachingEachOther(IncludesInFolder(QStringLiteral("db")));
    EXPECT_TRUE(v.isEmpty()) << v.join(QStringLiteral("\n")).toStdString();
    // The check itself: a pair, a ring of three, and a chain that is none.
    const std::map<QString, QSet<QString>> cases[] = {
        {{"a", {"b"}}, {"b", {"a"}}},
        {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}},
        {{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}},
    };
    EXPECT_EQ(RoomsReachingEachOther(cases[0]), QStringList{"a <-> b"});
    EXPECT_EQ(RoomsReachingEachOther(cases[1]), (QStringList{"a <-> b", "a <-> c", "b <-> c"}));
    EXPECT_EQ(RoomsReachingEachOther(cases[2]), QStringList());
}
