#pragma once
// The working context of a run: paths, the logged-in user and his rights, the
// active store room, the work year and the last closed month, the institution,
// the INI file with its accessors and defaults, and the database. Filled by the
// start-up sequence and passed to every screen and operation; the settings
// dialog edits it. No widgets: logic and its tests use it as it is.

#include "base/IniFile.h"

#include <QDate>
#include <QString>
#include <memory>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::shell {

class WorkContext {
public:
    WorkContext();
    ~WorkContext();  // flushes the INI file once it was opened
    WorkContext(const WorkContext&) = delete;
    WorkContext& operator=(const WorkContext&) = delete;

    QString ProgramPath;
    std::unique_ptr<gabrolix::IniFile> IniFile;
    QString CegNev, CegIrsz, CegVaros, CegCim;
    QString BDEalias = QStringLiteral("GabrolixDemo");
    int RaktarDirCount = 20;
    int IsPrinter = 0;
    QString LoginUser;
    int SecurLevel = 0;
    QString SecurName;
    int MaxRaktar = 0;
    int AktivRaktar = 0;
    QString AktivRaktarNev;
    QString DbPath;
    QString MunkaEv;
    QString LezartHo;
    QDate LezartHoDat;
    QString ProgVer = QStringLiteral("0.0.0.0");
    QString DbMinVer;

    // ProgramPath := dir, opens gabrolix.ini there and reads the institution identity.
    void OpenIniFile(const QString& programPath);
    // Writes the INI file; throws std::runtime_error with the reason when it cannot.
    void FlushIniFile();
    // The database of the alias; opened at the first use. Throws db::DbError.
    db::Database& Db();
    // Forgets the open database (tests, restores).
    void CloseDb();

    // "Raktar_<AktivRaktar>\<file>": a table of the active store room.
    QString RoomTable(const QString& file) const;
    // The work year as a number; 0 when MunkaEv is not one.
    int WorkYear() const;

    // ---- INI accessors (read the file at the moment of the call)
    bool GetDisplayModify() const;
    bool GetDisplayNew() const;
    bool GetFormatFloppy() const;
    bool GetDisplayTetelWarning() const;
    bool GetDisplay3D() const;
    bool GetEnableFooter() const;
    bool GetDisaLock() const;
    bool GetAutoLeltar() const;
    bool GetShowAFA() const;
    bool GetVerChk() const;
    bool GetTapValt() const;
    bool GetKiadAr() const;
    QString GetDefaultFokszam() const;
    QString GetDefaultPartner() const;
    QString GetDefaultMertegys() const;
    QString GetDefaultCsoport() const;
    QString GetDefaultAfa() const;
    QString GetDefaultVeszteseg() const;
    QString GetLogoPath() const;
    QString GetFooter11() const;
    QString GetFooter12() const;
    QString GetFooter21() const;
    QString GetFooter22() const;
    QString GetFooter31() const;
    QString GetFooter32() const;
    QString GetFooter41() const;
    QString GetFooter42() const;
    QString GetFooterWeekly() const;
    QString GetJegyzPath() const;
    QString GetMailaddr() const;
    QString GetCegAzon() const;
    QString GetBRendAz() const;
    QString GetEgys() const;
    QString GetAdosz() const;
    QString GetKoteg() const;
    int GetReceptFo() const;  // whole persons; 100 for a stored value below 1
    void SetTapValt(bool value);  // writes and flushes
    void SetCegAzon(const QString& v);  // the five ZAQ setters do not flush
    void SetBRendAz(const QString& v);
    void SetEgys(const QString& v);
    void SetAdosz(const QString& v);
    void SetKoteg(const QString& v);

    // ---- the maker's web service: installation settings, [Internet]
    QString GetBaseUrl() const;   // scheme and host, "https://www.gabrolix.hu"
    QString GetMailId() const;    // the mail endpoint's sender account, "1"
    QString GetMailFrom() const;  // the error report's "From:" address
    bool GetAllowHttp() const;    // plain http: only when set, false

    // ---- engine configuration
    QString GetAliasPath(const QString& aliasName) const;
    // "path;entry": the entry's value (at most 128 characters), "" when there is none.
    QString GetBdeConfig(const QString& pathEntry) const;
    // Throws db::DbError when the argument has no ";" or the entry does not exist.
    void SetBdeConfig(const QString& pathEntry, const QString& value) const;

private:
    QString readString(const QString& section, const QString& key, const QString& def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    void writeString(const QString& section, const QString& key, const QString& value);

    bool m_iniOpened = false;
    std::unique_ptr<db::Database> m_db;
};

// Sections and keys of gabrolix.ini, for the settings dialog that writes them.
namespace ini {
inline const QString DialogSettings = QStringLiteral("DialogSettings");
inline const QString DefaultValues = QStringLiteral("DefaultValues");
inline const QString PrintSettings = QStringLiteral("PrintSettings");
inline const QString Mukodes = QStringLiteral("Mukodes");
inline const QString Szamitas = QStringLiteral("Szamitas");
inline const QString Zaq = QStringLiteral("ZAQ");
inline const QString Tulajdonos = QStringLiteral("Tulajdonos");
inline const QString Internet = QStringLiteral("Internet");
}  // namespace ini

}  // namespace gabrolix::shell
