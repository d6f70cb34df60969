#pragma once
// The text files of the external accounting system: movement types (MG),
// partners (PA), the two empty sales-invoice files (HF, HT), the document totals
// of one saved summary period (TT) and the period's head (TF). Pipe-separated
// fields, each followed by "|", Windows-1250, CR LF. No widgets.

#include "base/Money.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::admin {

// The [ZAQ] settings as the edits hold them.
struct ZaqSettings {
    QString cegAzon, bRendAz, egys, adosz, koteg;
};

enum class ZaqField { None, CegAzon, BRendAz, Egys, Adosz, Koteg };
// The first setting the files cannot take: the identifiers name the files, so
// only letters and digits; the tax number and the batch only digits. `kotegLength`:
// the batch's limit; 0: as many digits as its number has, at least three.
ZaqField CheckZaqSettings(const ZaqSettings& settings, QString* message = nullptr, int kotegLength = 0);
// The most characters a setting takes. The batch number grows past its three digits
// (999 is followed by 1000), so the batch's limit is the longer of this and its number.
int ZaqFieldLength(ZaqField field);
// Why the setting cannot take the value, naming the setting and its limit; empty when it can.
// `maxLength` 0: ZaqFieldLength.
QString CheckZaqField(ZaqField field, const QString& value, int maxLength = 0);

// One row of Tablo.DB.
struct ZaqPeriod {
    QString tabloSzam;
    QDate nyito, zaro;
};
// The periods of the store room, by number.
std::vector<ZaqPeriod> ZaqPeriods(db::Database& db, int storeRoom);

// "0.##": at most two decimals (half to even), a point, no grouping.
QString ZaqAmount(double value);
// The batch after this one: at least three digits ("001" -> "002", "999" -> "1000").
QString NextKoteg(const QString& koteg);

class ZaqExport {
public:
    ZaqExport(db::Database& db, int storeRoom, ZaqSettings settings, QDate today = QDate::currentDate());

    // "AH0000MG.001" for the type "MG".
    QString FileName(const QString& type) const;

    // The contents of each file.
    QByteArray ExportMG();
    QByteArray ExportPA();
    QByteArray ExportHF();
    QByteArray ExportHT();
    // Also sums NettoBe and NettoKi, which TF writes: TT comes first.
    QByteArray ExportTT(const ZaqPeriod& period, const std::function<void(const QString&)>& status = {});
    QByteArray ExportTF(const ZaqPeriod& period);

    // Writes the six files into `dir` in their order, telling the status lines;
    // throws Error when a file cannot be written (the ones before it stay).
    // The batch number of the next export.
    QString Run(const QString& dir, const ZaqPeriod& period, const std::function<void(const QString&)>& status);

    double NettoBe() const { return m_nettoBe.toDouble(); }
    double NettoKi() const { return m_nettoKi.toDouble(); }
    // "|", CR and LF replaced inside the values, one line per value.
    const QStringList& Replacements() const { return m_replacements; }

private:
    QString clean(const QString& value, const QString& type, const QString& record, const QString& field);
    QByteArray file(const QStringList& dataLines, int count) const;

    db::Database& m_db;
    int m_storeRoom;
    ZaqSettings m_s;
    QDate m_today;
    Money m_nettoBe, m_nettoKi;
    QStringList m_replacements;
};

}  // namespace gabrolix::admin
