/*
 * Implements the run's WorkContext: INI access, the database opened on first use, and
 * engine-configuration helpers. OpenIniFile must run first. Until then IniFile is null, every read
 * returns its default, and writeString and SetTapValt do nothing. Getters read the file on each
 * call. The ZAQ setters only change the loaded file, which reaches disk through FlushIniFile,
 * SetTapValt or the destructor. The BDE config methods take "path;entry" strings split at the
 * first semicolon.
 */
#include "shell/core/WorkContext.h"

#include "base/Rounding.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/EngineConfig.h"
#include "db/RoomTable.h"

#include <QDir>
#include <limits>
#include <stdexcept>

namespace gabrolix::shell {

namespace {

const QString kIniName = QStringLiteral("gabrolix.ini");

const QString kBadParam =
    QStringLiteral("Hibás paraméter társítva a függvényhez. Pontosvesszővel tagolt karakterlánc szükséges!");

std::pair<QString, QString> SplitPathEntry(const QString& pathEntry)
{
    // The split is at the first ';': "a;b;c" gives path "a" and entry "b;c", and ";x" gives an
    // empty path. No ';' at all throws DbError.
    const qsizetype at = pathEntry.indexOf(u';');
    if (at < 0)
        throw db::DbError(kBadParam);
    return {pathEntry.left(at), pathEntry.mid(at + 1)};
}

}  // namespace

WorkContext::WorkContext() = default;

WorkContext::~WorkContext()
{
    // Pending INI changes are written here only if OpenIniFile ran on this context.
    if (m_iniOpened && IniFile)
        IniFile->UpdateFile();
}

void WorkContext::OpenIniFile(const QString& programPath)
{
    ProgramPath = programPath;
    // The INI file always lives in the program directory, so a different programPath means a
    // different settings file.
    IniFile = std::make_unique<gabrolix::IniFile>(QDir(programPath).filePath(kIniName));
    m_iniOpened = true;
    // The four identity fields are copied once here; later edits to [Tulajdonos] do not reach them
    // until OpenIniFile runs again.
    CegNev = readString(ini::Tulajdonos, QStringLiteral("CegNev"), QString());
    CegIrsz = readString(ini::Tulajdonos, QStringLiteral("CegIrsz"), QString());
    CegVaros = readString(ini::Tulajdonos, QStringLiteral("CegVaros"), QString());
    CegCim = readString(ini::Tulajdonos, QStringLiteral("CegCim"), QString());
}

void WorkContext::FlushIniFile()
{
    if (!IniFile)
        return;
    QString error;
    if (!IniFile->UpdateFile(&error))
        throw std::runtime_error(
            QStringLiteral("A beállítások nem menthetők (%1): %2").arg(IniFile->fileName(), error).toStdString());
}

db::Database& WorkContext::Db()
{
    // The alias path is resolved on the first call only. Changing BDEalias afterwards has no
    // effect until CloseDb lets the next call reopen.
    if (!m_db)
        m_db = std::make_unique<db::Database>(GetAliasPath(BDEalias));
    return *m_db;
}

void WorkContext::CloseDb()
{
    // The next Db() call opens a fresh database from the current BDEalias.
    m_db.reset();
}

QString WorkContext::RoomTable(const QString& file) const
{
    return db::RoomTable(AktivRaktar, file);
}

int WorkContext::WorkYear() const
{
    bool ok = false;
    const int year = MunkaEv.toInt(&ok);
    // A numeric MunkaEv such as "12" gives 12; an empty or non-numeric one such as "abc" gives 0.
    return ok ? year : 0;
}

// ---------------------------------------------------------------- INI accessors

QString WorkContext::readString(const QString& section, const QString& key, const QString& def) const
{
    // Without an opened INI file, the caller's default is the result, so every getter works before
    // OpenIniFile.
    return IniFile ? IniFile->ReadString(section, key, def) : def;
}

bool WorkContext::readBool(const QString& section, const QString& key, bool def) const
{
    return IniFile ? IniFile->ReadBool(section, key, def) : def;
}

using namespace ini;

bool WorkContext::GetDisplayModify() const { return readBool(DialogSettings, QStringLiteral("DisplayModify"), true); }
bool WorkContext::GetDisplayNew() const { return readBool(DialogSettings, QStringLiteral("DisplayNew"), true); }
bool WorkContext::GetFormatFloppy() const { return readBool(DialogSettings, QStringLiteral("FormatFloppy"), true); }
bool WorkContext::GetDisplayTetelWarning() const
{
    return readBool(DialogSettings, QStringLiteral("DisplayTetelWarning"), true);
}
bool WorkContext::GetDisplay3D() const { return readBool(DialogSettings, QStringLiteral("Display3D"), false); }
bool WorkContext::GetEnableFooter() const { return readBool(PrintSettings, QStringLiteral("EnableFooter"), true); }
bool WorkContext::GetDisaLock() const { return readBool(Mukodes, QStringLiteral("DisaLock"), true); }
bool WorkContext::GetAutoLeltar() const { return readBool(Mukodes, QStringLiteral("AutoLeltar"), false); }
bool WorkContext::GetShowAFA() const { return readBool(Mukodes, QStringLiteral("ShowAFA"), false); }
bool WorkContext::GetVerChk() const { return readBool(Mukodes, QStringLiteral("VerChk"), true); }
bool WorkContext::GetTapValt() const { return readBool(Mukodes, QStringLiteral("TapValt"), true); }
bool WorkContext::GetKiadAr() const { return readBool(Szamitas, QStringLiteral("KiadAr"), false); }

QString WorkContext::GetDefaultFokszam() const { return readString(DefaultValues, QStringLiteral("DefaultFokszam"), {}); }
QString WorkContext::GetDefaultPartner() const { return readString(DefaultValues, QStringLiteral("DefaultPartner"), {}); }
QString WorkContext::GetDefaultMertegys() const { return readString(DefaultValues, QStringLiteral("DefaultMertegys"), {}); }
QString WorkContext::GetDefaultCsoport() const { return readString(DefaultValues, QStringLiteral("DefaultCsoport"), {}); }
QString WorkContext::GetDefaultAfa() const { return readString(DefaultValues, QStringLiteral("DefaultAfa"), {}); }
QString WorkContext::GetDefaultVeszteseg() const
{
    return readString(DefaultValues, QStringLiteral("DefaultVeszteseg"), {});
}
QString WorkContext::GetLogoPath() const { return readString(PrintSettings, QStringLiteral("LogoPath"), {}); }
QString WorkContext::GetFooter11() const { return readString(PrintSettings, QStringLiteral("Footer11"), QStringLiteral("Beosztott")); }
QString WorkContext::GetFooter12() const { return readString(PrintSettings, QStringLiteral("Footer12"), QStringLiteral("készítette")); }
QString WorkContext::GetFooter21() const { return readString(PrintSettings, QStringLiteral("Footer21"), QStringLiteral("Főnök")); }
QString WorkContext::GetFooter22() const { return readString(PrintSettings, QStringLiteral("Footer22"), QStringLiteral("ellenőrizte")); }
QString WorkContext::GetFooter31() const { return readString(PrintSettings, QStringLiteral("Footer31"), QStringLiteral("Raktárnok")); }
QString WorkContext::GetFooter32() const { return readString(PrintSettings, QStringLiteral("Footer32"), QStringLiteral("kiadta")); }
QString WorkContext::GetFooter41() const { return readString(PrintSettings, QStringLiteral("Footer41"), QStringLiteral("Szakács")); }
QString WorkContext::GetFooter42() const { return readString(PrintSettings, QStringLiteral("Footer42"), QStringLiteral("átvette")); }
QString WorkContext::GetFooterWeekly() const { return readString(PrintSettings, QStringLiteral("FooterWeekly"), {}); }
QString WorkContext::GetJegyzPath() const { return readString(Mukodes, QStringLiteral("JegyzPath"), {}); }
// No built-in recipient: error reports go only where the site has configured them.
QString WorkContext::GetMailaddr() const { return readString(Mukodes, QStringLiteral("Mailaddr"), {}); }
QString WorkContext::GetBaseUrl() const
{
    return readString(ini::Internet, QStringLiteral("BaseUrl"), QStringLiteral("https://www.gabrolix.hu"));
}
QString WorkContext::GetMailId() const { return readString(ini::Internet, QStringLiteral("MailId"), QStringLiteral("1")); }
QString WorkContext::GetMailFrom() const
{
    return readString(ini::Internet, QStringLiteral("MailFrom"), QStringLiteral("hibajelentes@gabrolix.hu"));
}
bool WorkContext::GetAllowHttp() const { return readBool(ini::Internet, QStringLiteral("AllowHttp"), false); }
QString WorkContext::GetCegAzon() const { return readString(Zaq, QStringLiteral("CegAzon"), QStringLiteral("A")); }
QString WorkContext::GetBRendAz() const { return readString(Zaq, QStringLiteral("BRendAz"), QStringLiteral("H")); }
QString WorkContext::GetEgys() const { return readString(Zaq, QStringLiteral("Egys"), QStringLiteral("0000")); }
QString WorkContext::GetAdosz() const { return readString(Zaq, QStringLiteral("Adosz"), {}); }
QString WorkContext::GetKoteg() const { return readString(Zaq, QStringLiteral("Koteg"), QStringLiteral("001")); }

int WorkContext::GetReceptFo() const
{
    // With no INI file or no key the value is 100. The test !(v >= 1.0) also sends NaN to 100, so
    // 0.5 or -3 give 100.
    const double v = IniFile ? IniFile->ReadFloat(Szamitas, QStringLiteral("ReceptFo"), 100.0) : 100.0;
    // Zero or negative persons would divide every recipe by nothing.
    if (!(v >= 1.0))
        return 100;
    // The value is rounded with RoundHalfEven to zero decimals. A value above INT_MAX throws
    // range_error instead of overflowing the int cast.
    const double r = RoundHalfEven(v, 0);
    if (r > double(std::numeric_limits<int>::max()))
        throw std::range_error("Tartományon kívüli érték: Szamitas/ReceptFo");
    return int(r);
}

void WorkContext::SetTapValt(bool value)
{
    if (!IniFile)
        return;
    IniFile->WriteBool(Mukodes, QStringLiteral("TapValt"), value);
    // Unlike the ZAQ setters, this saves at once, so an unwritable file surfaces here as
    // std::runtime_error.
    FlushIniFile();
}

void WorkContext::writeString(const QString& section, const QString& key, const QString& value)
{
    if (IniFile)
        IniFile->WriteString(section, key, value);
}

// These only change the loaded INI file; they persist at the next FlushIniFile, SetTapValt or
// destruction.
void WorkContext::SetCegAzon(const QString& v) { writeString(Zaq, QStringLiteral("CegAzon"), v); }
void WorkContext::SetBRendAz(const QString& v) { writeString(Zaq, QStringLiteral("BRendAz"), v); }
void WorkContext::SetEgys(const QString& v) { writeString(Zaq, QStringLiteral("Egys"), v); }
void WorkContext::SetAdosz(const QString& v) { writeString(Zaq, QStringLiteral("Adosz"), v); }
void WorkContext::SetKoteg(const QString& v) { writeString(Zaq, QStringLiteral("Koteg"), v); }

// ---------------------------------------------------------------- engine configuration

QString WorkContext::GetAliasPath(const QString& aliasName) const
{
    // A fresh EngineConfig is built on each call, so the lookup always reflects the configuration
    // as it is now.
    return db::GetAliasPath(aliasName, db::EngineConfig());
}

QString WorkContext::GetBdeConfig(const QString& pathEntry) const
{
    const auto [path, entry] = SplitPathEntry(pathEntry);
    const db::EngineConfig config;
    QString value;
    // If several entries share the name, the last one wins. Its value is cut to kMaxReadLength
    // characters, and no match returns "".
    for (const db::EngineConfig::Entry& e : config.entries(path))
        if (e.name == entry)
            value = e.value.left(db::EngineConfig::kMaxReadLength);
    return value;
}

void WorkContext::SetBdeConfig(const QString& pathEntry, const QString& value) const
{
    const auto [path, entry] = SplitPathEntry(pathEntry);
    db::EngineConfig config;
    // modify fails when the entry is absent. Then DbError is thrown and save is skipped, so the
    // file is left unchanged.
    if (!config.modify(path, entry, value))
        throw db::DbError(pathEntry + QStringLiteral(" bejegyzés nem található a konfigurációs fájlban"));
    config.save();
}

}  // namespace gabrolix::shell
