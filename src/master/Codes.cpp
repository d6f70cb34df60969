/*
 * Holds the small checks of the code tables: a text comparison for factory movement types, a month
 * average that skips empty months, and the validation of a chosen picture file against the
 * Pictures folder.
 */
#include "master/Codes.h"

#include "base/Rounding.h"

#include <QDir>
#include <QFileInfo>

namespace gabrolix::master {

bool IsFactoryMozgnem(const QString& kod)
{
    // Lexicographic: "07" and "008" pass, while "09" and "1" do not.
    return kod.compare(QLatin1String("08")) <= 0;
}

double VesztesegAtlag(const std::array<double, 12>& months)
{
    double sum = 0;
    int zeros = 0;
    for (double m : months) {
        sum += m;
        if (m == 0)
            ++zeros;
    }
    if (zeros == 12)
        return 0;
    // Example: 10 and 20 with ten zero months give 30 / 2 = 15. 1 and 2 give 1.5, rounded to 2.
    return RoundHalfEven(sum / (12 - zeros), 0);
}

QString PicturesDir(const QString& programPath)
{
    return QDir(programPath).filePath(QStringLiteral("Pictures"));
}

PictureChoice CheckPictureName(const QString& picturesDir, const QString& chosenFile)
{
    const QString name = QFileInfo(chosenFile).fileName();
    // Only the bare name is looked up under picturesDir, so a file elsewhere is refused. The
    // length limit is tested only once the file exists.
    if (!name.isEmpty() && QFileInfo(QDir(picturesDir).filePath(name)).isFile()) {
        if (name.size() > kPictureNameLength)
            return {QString(), QStringLiteral("A megadott fájlnév nem lehet 16 karakternél hosszabb!\rNevezze át rövidebbre!")};
        return {name, QString()};
    }
    return {QString(), QStringLiteral("A megadott fájl nem létezik!\rA képnek a ") + QDir::toNativeSeparators(picturesDir)
                           + QStringLiteral(" mappában kell lennie!")};
}

}  // namespace gabrolix::master
