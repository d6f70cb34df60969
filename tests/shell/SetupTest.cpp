// The working context and the settings dialog over gabrolix.ini and the engine configuration.
#include "ShellFixture.h"

#include "base/IniFile.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/EngineConfig.h"
#include "stock/Context.h"
#include "widgets/Controls.h"
#include "widgets/FlEdit.h"
#include "widgets/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <functional>
#include <stdexcept>

using namespace gabrolix;
using namespace gabrolix::shell;

namespace {

// Section path and entry name are joined by a semicolon, the only form GetBdeConfig and
// SetBdeConfig accept; a string without one is refused.
const QString kNetDir = QStringLiteral("\\DRIVERS\\PARADOX\\INIT\\;NET DIR");

class SetupTest : public ShellTest {
protected:
    QString iniPath() const { return programPath + "/gabrolix.ini"; }
    // What another reader of the file sees now (only flushed writes).
    IniFile onDisk() const { return IniFile(iniPath()); }

    // The context is reopened after writing, because its ini object would otherwise go on serving
    // the values it read before.
    void writeIni(const QByteArray& text)
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        ctx().OpenIniFile(programPath);
    }

    // EXPECT rather than ASSERT is used, so a wrong object name is reported together with the name
    // but the test goes on running.
    template <class T>
    T* child(const char* name)
    {
        T* w = frmSetup->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { child<QPushButton>(name)->click(); }

    // Shows the dialog on a page; `body` plays the user while it is open.
    int showPage(int page, const std::function<void()>& body)
    {
        widgets::SetModalHook([&](QDialog* d) {
            EXPECT_EQ(d, frmSetup);
            d->setResult(-1);
            body();
            return d->result();
        });
        const int r = frmSetup->ShowPage(page);
        widgets::SetModalHook({});
        return r;
    }

    // Writes the engine configuration file directly, without going through the dialog, to set up
    // what page 5 will show.
    void setNetDir(const QString& value)
    {
        db::EngineConfig cfg(engineCfg);
        cfg.set("\\DRIVERS\\PARADOX\\INIT\\", "NET DIR", value);
        cfg.save();
    }
};

TEST_F(SetupTest, FreshInstallationReadsDefaultsAndFirstWriteCreatesFile)
{
    using StrGetter = QString (TfrmSetup::*)() const;
    // Getters for a fresh installation with no ini file. The defaults come from the form itself.
    const std::vector<std::pair<StrGetter, QString>> strings = {
        {&TfrmSetup::GetDefaultFokszam, ""}, {&TfrmSetup::GetDefaultPartner, ""}, {&TfrmSetup::GetDefaultMertegys, ""},
        {&TfrmSetup::GetDefaultCsoport, ""}, {&TfrmSetup::GetDefaultAfa, ""}, {&TfrmSetup::GetDefaultVeszteseg, ""},
        {&TfrmSetup::GetLogoPath, ""}, {&TfrmSetup::GetFooter11, "Beosztott"}, {&TfrmSetup::GetFooter12, "készítette"},
        {&TfrmSetup::GetFooter21, "Főnök"}, {&TfrmSetup::GetFooter22, "ellenőrizte"},
        {&TfrmSetup::GetFooter31, "Raktárnok"}, {&TfrmSetup::GetFooter32, "kiadta"},
        {&TfrmSetup::GetFooter41, "Szakács"}, {&TfrmSetup::GetFooter42, "átvette"}, {&TfrmSetup::GetFooterWeekly, ""},
        {&TfrmSetup::GetJegyzPath, ""}, {&TfrmSetup::GetMailaddr, ""}, {&TfrmSetup::GetCegAzon, "A"},
        {&TfrmSetup::GetBRendAz, "H"}, {&TfrmSetup::GetEgys, "0000"}, {&TfrmSetup::GetAdosz, ""},
        {&TfrmSetup::GetKoteg, "001"}};
    for (const auto& [get, expected] : strings)
        EXPECT_EQ((frmSetup->*get)(), expected) << expected.toStdString();

    using BoolGetter = bool (TfrmSetup::*)() const;
    const std::vector<std::pair<BoolGetter, bool>> bools = {
        {&TfrmSetup::GetDisplayModify, true}, {&TfrmSetup::GetDisplayNew, true}, {&TfrmSetup::GetFormatFloppy, true},
        {&TfrmSetup::GetDisplayTetelWarning, true}, {&TfrmSetup::GetDisplay3D, false},
        {&TfrmSetup::GetEnableFooter, true}, {&TfrmSetup::GetDisaLock, true}, {&TfrmSetup::GetAutoLeltar, false},
        {&TfrmSetup::GetShowAFA, false}, {&TfrmSetup::GetVerChk, true}, {&TfrmSetup::GetTapValt, true},
        {&TfrmSetup::GetKiadAr, false}};
    for (size_t i = 0; i < bools.size(); ++i)
        EXPECT_EQ((frmSetup->*bools[i].first)(), bools[i].second) << "bool getter " << i;
    // The recipe head count defaults to 100.
    EXPECT_EQ(frmSetup->GetReceptFo(), 100);
    EXPECT_TRUE(ctx().CegNev.isEmpty());

    // Reading defaults does not create the file. The first OK on a page does, and booleans are
    // stored as "1" and "0".
    EXPECT_FALSE(QFile::exists(iniPath()));
    showPage(3, [&] { click("btnBezar4"); });
    EXPECT_TRUE(QFile::exists(iniPath()));
    EXPECT_EQ(onDisk().ReadString("DialogSettings", "DisplayModify", "?"), "1");
}

TEST_F(SetupTest, StockContextIsReadFromTheContextAndTheFileAtTheCall)
{
    ctx().LoginUser = "kati";
    ctx().AktivRaktar = 2;
    ctx().MunkaEv = "2025";
    // Context fields are set before the ini is written, because ContextFrom reads both sources at
    // the moment of the call.
    writeIni("[Szamitas]\nKiadAr=1\n[DialogSettings]\nDisplayNew=0\n");
    stock::Context c = stock::ContextFrom(ctx());
    EXPECT_EQ(c.loginUser, "kati");
    EXPECT_EQ(c.storeRoom, 2);
    EXPECT_EQ(c.munkaEv, 2025);
    EXPECT_TRUE(c.kiadAr);
    EXPECT_FALSE(c.displayNew);
    // Keys absent from the file, such as DisplayModify, default to true.
    EXPECT_TRUE(c.displayModify);
    EXPECT_TRUE(c.displayTetelWarning);
    // The active store room becomes a folder prefix: room 2 gives "Raktar_2\Anyag.DB".
    EXPECT_EQ(ctx().RoomTable("Anyag.DB"), "Raktar_2\\Anyag.DB");

    // A change saved through the dialog is seen by the next read, and a work year
    // that is not a number gives no year.
    showPage(2, [&] {
        child<QCheckBox>("chkKiadAr")->setChecked(false);
        click("btnBezar3");
    });
    ctx().MunkaEv = "nincs";
    c = stock::ContextFrom(ctx());
    EXPECT_FALSE(c.kiadAr);
    // A work year that does not parse as a number gives 0 rather than an error.
    EXPECT_EQ(c.munkaEv, 0);
}

TEST_F(SetupTest, ReceptFoIsWholePersonsRoundedHalfToEven)
{
    // Both comma and dot are read as the decimal separator, and halves round to even: 2,5 gives 2
    // and 3.5 gives 4. A value that rounds to 0 or below, such as 0,4 or -7, or one that does not
    // parse, falls back to 100.
    const std::vector<std::pair<QByteArray, int>> cases = {
        {"2,5", 2}, {"3.5", 4}, {"12,6", 13}, {"1", 1}, {"0", 100}, {"0,4", 100}, {"-7", 100}, {"sok", 100}};
    for (const auto& [stored, expected] : cases) {
        writeIni("[Szamitas]\nReceptFo=" + stored + "\n");
        EXPECT_EQ(frmSetup->GetReceptFo(), expected) << stored.constData();
    }
    // A value too large for an int throws range_error instead of being clamped.
    writeIni("[Szamitas]\nReceptFo=99999999999\n");
    EXPECT_THROW(frmSetup->GetReceptFo(), std::range_error);
}

TEST_F(SetupTest, ReceptPageTakesWholeNumbersOneToTenThousand)
{
    auto* spin = child<widgets::FlEdit>("fleRecept");
    // Both ends of the allowed range, 1 and 10000, are accepted and stored as numbers.
    for (const char* typed : {"1", "10000"}) {
        showPage(2, [&] {
            spin->selectAll();
            QTest::keyClicks(spin, QString::fromLatin1(typed));
            click("btnBezar3");
        });
        EXPECT_EQ(onDisk().ReadFloat("Szamitas", "ReceptFo", 0), QString::fromLatin1(typed).toDouble());
    }

    writeIni("[Szamitas]\nReceptFo=0\n");
    // A stored 0 is shown as the default 100, and a stored 2,5 is shown rounded as 2.
    showPage(2, [&] { EXPECT_EQ(spin->Value(), 100); });
    writeIni("[Szamitas]\nReceptFo=2,5\n");
    showPage(2, [&] {
        EXPECT_EQ(spin->Value(), 2);
        spin->SetValue(250);
        child<QCheckBox>("chkKiadAr")->setChecked(true);
        click("btnBezar3");
    });
    // A value set through SetValue is written like a typed one, and the getter then reads it back
    // from the file.
    EXPECT_EQ(onDisk().ReadFloat("Szamitas", "ReceptFo", 0), 250.0);
    EXPECT_EQ(frmSetup->GetReceptFo(), 250);
    EXPECT_TRUE(frmSetup->GetKiadAr());
}

// What the field cannot take stays as typed; OK refuses it on the field and writes nothing.
TEST_F(SetupTest, ReceptPageRefusesATypedNumberOutsideItsRange)
{
    // Below the range, empty, and above the range; the ini is rewritten on each pass so one case
    // cannot affect the next.
    for (const char* typed : {"0", "", "10001"}) {
        writeIni("[Szamitas]\nReceptFo=40\nKiadAr=0\n");
        messages.clear();
        const int result = showPage(2, [&] {
            auto* field = child<QLineEdit>("fleRecept");
            ASSERT_NE(field, nullptr);
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, QString::fromLatin1(typed));
            // The check box is changed as well, to show that a refused OK writes no setting of the
            // page, not only the bad field.
            child<QCheckBox>("chkKiadAr")->setChecked(true);
            click("btnBezar3");
        });
        EXPECT_NE(result, QDialog::Accepted) << typed;
        ASSERT_EQ(messages.size(), 1u) << typed;
        // The thousands separator in the expected text is a non-breaking space.
        EXPECT_EQ(messages[0].text, "Hibás a bevitt adat!\rA szám 1 és 10\u00A0000 közötti lehet, tizedesjegy nélkül.")
            << typed;
        EXPECT_EQ(onDisk().ReadFloat("Szamitas", "ReceptFo", 0), 40.0) << typed;
        EXPECT_FALSE(onDisk().ReadBool("Szamitas", "KiadAr", false)) << typed;
    }
}

TEST_F(SetupTest, TapValtFlushesButZaqSettersWaitForTheNextFlush)
{
    // The ZAQ setters change the value in memory, where the getter sees it, but leave the file on
    // disk unchanged.
    frmSetup->SetCegAzon("B");
    frmSetup->SetKoteg("007");
    EXPECT_EQ(frmSetup->GetCegAzon(), "B");
    EXPECT_FALSE(onDisk().ValueExists("ZAQ", "CegAzon"));

    // SetTapValt flushes the whole file, so the ZAQ value set earlier reaches the disk at the same
    // time.
    frmSetup->SetTapValt(false);
    EXPECT_EQ(onDisk().ReadString("Mukodes", "TapValt", "?"), "0");
    EXPECT_FALSE(frmSetup->GetTapValt());
    EXPECT_EQ(onDisk().ReadString("ZAQ", "Koteg", "?"), "007");  // flushed along with it
}

TEST_F(SetupTest, PagesLoadOnEveryShowAndOkWritesOnlyItsOwnPage)
{
    writeIni("[DefaultValues]\nDefaultPartner=00007\n[PrintSettings]\nFooter11=Elso\n");
    // Raw bytes are kept so a cancelled dialog can be checked byte for byte.
    const QByteArray before = [&] { QFile f(iniPath()); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    // Mégse: typed values are dropped, nothing is written.
    int r = showPage(0, [&] {
        EXPECT_EQ(child<QLineEdit>("edtPartnerAl")->text(), "00007");
        child<QLineEdit>("edtPartnerAl")->setText("99999");
        click("btnMegse1");
    });
    EXPECT_EQ(r, QDialog::Rejected);
    {
        QFile f(iniPath());
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), before);
    }

    r = showPage(0, [&] {
        EXPECT_EQ(child<QLineEdit>("edtPartnerAl")->text(), "00007");  // loaded again, not the typed text
        child<QLineEdit>("edtPartnerAl")->setText("99999");
        // Switching to page 1 inside the same show makes OK write only page 1, so the partner
        // typed on page 0 is dropped.
        frmSetup->pgcSetup->setCurrentIndex(1);
        EXPECT_EQ(child<QLineEdit>("edtLab11")->text(), "Elso");
        EXPECT_EQ(child<QLineEdit>("edtLab42")->text(), "átvette");
        child<QLineEdit>("edtLab11")->setText("Szakacsno");
        child<QCheckBox>("chkLablec")->setChecked(false);
        click("btnBezar2");
    });
    EXPECT_EQ(r, QDialog::Accepted);
    const IniFile ini = onDisk();
    EXPECT_EQ(ini.ReadString("DefaultValues", "DefaultPartner", "?"), "00007");
    EXPECT_EQ(ini.ReadString("PrintSettings", "Footer11", "?"), "Szakacsno");
    EXPECT_EQ(ini.ReadString("PrintSettings", "Footer42", "?"), "átvette");
    EXPECT_EQ(ini.ReadString("PrintSettings", "EnableFooter", "?"), "0");
    // Sections that belong only to other pages are not created by this OK.
    EXPECT_FALSE(ini.SectionExists("DialogSettings"));
    EXPECT_FALSE(ini.SectionExists("Mukodes"));
    EXPECT_FALSE(ini.SectionExists("Szamitas"));
}

// Every edit and check box of a page is written by its OK and shown again from the file.
TEST_F(SetupTest, EachPageOkWritesEverySettingOfThePage)
{
    // Each entry pairs a page index with the name of that page's OK button.
    const std::pair<int, const char*> pages[] = {{0, "btnBezar1"}, {1, "btnBezar2"}, {3, "btnBezar4"}, {5, "btnBezar6"}};
    for (const auto& [page, ok] : pages) {
        SCOPED_TRACE(ok);
        QHash<QString, QString> typed;
        QHash<QString, bool> checked;
        ASSERT_EQ(showPage(page, [&, page = page, ok = ok] {
                      QWidget* tab = frmSetup->pgcSetup->widget(page);
                      // Counting up from 11 gives every edit a distinct value, so a value written
                      // to the wrong key would show up.
                      int n = 10;
                      for (QLineEdit* e : tab->findChildren<QLineEdit*>()) {
                          e->setText(QString::number(++n));
                          typed.insert(e->objectName(), e->text());
                      }
                      for (QCheckBox* c : tab->findChildren<QCheckBox*>()) {
                          c->setChecked(!c->isChecked());
                          checked.insert(c->objectName(), c->isChecked());
                      }
                      click(ok);
                  }),
                  QDialog::Accepted);
        // Guards against a page with no edits or check boxes, which would make the checks below
        // pass without testing anything.
        ASSERT_FALSE(typed.isEmpty() && checked.isEmpty());
        // Reopening makes the second show read the file rather than values kept in memory.
        ctx().OpenIniFile(programPath);  // read back from the file
        showPage(page, [&] {
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                EXPECT_EQ(child<QLineEdit>(qPrintable(it.key()))->text(), it.value()) << qPrintable(it.key());
            for (auto it = checked.cbegin(); it != checked.cend(); ++it)
                EXPECT_EQ(child<QCheckBox>(qPrintable(it.key()))->isChecked(), it.value()) << qPrintable(it.key());
            // Rejecting closes the dialog without writing anything.
            frmSetup->reject();
        });
    }
}

TEST_F(SetupTest, DialogsPageOkSetsTheSymbolOffsetAtOnce)
{
    // OK on page 3 sets the dialog symbol offset at once: 10 with the 3D option on, 0 with it off.
    for (const bool threeD : {true, false}) {
        showPage(3, [&] {
            child<QCheckBox>("chk3D")->setChecked(threeD);
            click("btnBezar4");
        });
        EXPECT_EQ(frmDialog->SymbolOffset, threeD ? 10 : 0);
        EXPECT_EQ(frmSetup->GetDisplay3D(), threeD);
    }
    showPage(3, [&] {
        child<QCheckBox>("chk3D")->setChecked(true);
        // Cancelling leaves the offset at 0 even though the check box was ticked while the dialog
        // was open.
        click("btnMegse4");
    });
    EXPECT_EQ(frmDialog->SymbolOffset, 0);
}

TEST_F(SetupTest, NetDirIsWrittenWithNoticeOnlyWhenChanged)
{
    // An unchanged NET DIR gives no notice. The other settings of page 5 are still written,
    // including the DisaLock default of 1.
    setNetDir("/srv/gabrolix/net");
    showPage(5, [&] {
        EXPECT_EQ(child<QLineEdit>("edtNetdir")->text(), "/srv/gabrolix/net");
        child<QLineEdit>("edtMailaddr")->setText("konyha@example.org");
        click("btnBezar6");
    });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(onDisk().ReadString("Mukodes", "Mailaddr", "?"), "konyha@example.org");
    EXPECT_EQ(onDisk().ReadString("Mukodes", "DisaLock", "?"), "1");

    showPage(5, [&] {
        child<QLineEdit>("edtNetdir")->setText("/srv/masik");
        click("btnBezar6");
    });
    ASSERT_EQ(messages.size(), 1u);
    // A changed NET DIR brings up one notice and is written to the engine configuration.
    EXPECT_EQ(messages[0].caption, "Információ");
    EXPECT_EQ(messages[0].kind, 3);
    EXPECT_EQ(messages[0].text,
              "Az adatbázis paraméterek változásai csak a következő programindításkor lépnek érvénybe!");
    EXPECT_EQ(frmSetup->GetBdeConfig(kNetDir), "/srv/masik");
}

TEST_F(SetupTest, PickersFillTheirEditsAndKeepThemWhenCancelled)
{
    // A real image is written so that the preview label gets a non-null pixmap.
    const QString logo = tmp.filePath("logo.png");
    QImage img(150, 50, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(logo));
    std::vector<widgets::FileRequest> asked;
    QString answer;
    // Every request is recorded, and the current answer is returned; an empty answer acts as a
    // cancelled picker.
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        asked.push_back(r);
        return answer;
    });

    showPage(1, [&] {
        answer = logo;
        click("SpeedButton1");
        EXPECT_EQ(child<QLineEdit>("edtLogoPath")->text(), logo);
        EXPECT_FALSE(child<QLabel>("imgLogoPreview")->pixmap().isNull());
        answer.clear();
        // A cancelled picker leaves the path chosen earlier in the edit.
        click("SpeedButton1");
        EXPECT_EQ(child<QLineEdit>("edtLogoPath")->text(), logo);
    });
    showPage(5, [&] {
        answer = programPath + "/szovegek/jegyzokonyv.txt";
        click("SpeedButton2");
        EXPECT_EQ(child<QLineEdit>("edtJegyzPath")->text(), answer);
    });
    // Two requests come from the logo button and the third from the text-file button, whose
    // request is checked in detail.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].directory, programPath + "/szovegek");
    EXPECT_EQ(asked[2].filter, "szövegfájl|*.txt|Minden fájl|*.*");
    EXPECT_EQ(asked[2].defaultSuffix, "txt");
}

TEST_F(SetupTest, PagesCarryTheirCaptionsAndLimits)
{
    QStringList captions;
    for (int i = 0; i < frmSetup->pgcSetup->count(); ++i)
        captions << frmSetup->pgcSetup->tabText(i);
    EXPECT_EQ(captions, QStringList({"Alapértelmezett értékek", "Nyomtatás", "Számítások", "Dialógusok", "Jelszavak",
                                     "Működés"}));
    EXPECT_EQ(frmSetup->windowTitle(), "Program beállítások");
    const std::vector<std::pair<const char*, int>> limits = {
        {"edtPartnerAl", 5}, {"edtFokszamAl", 3}, {"edtMertegysAl", 4}, {"edtCsoportAl", 2}, {"edtAfaAl", 2},
        {"edtLab11", 20},    {"edtLab42", 20},    {"edtHetiLab", 200}};
    for (const auto& [name, max] : limits)
        EXPECT_EQ(widgets::FieldLength(child<QLineEdit>(name)), max) << name;
    EXPECT_FALSE(child<QCheckBox>("chkDisaLock")->isEnabled());
}

// A text over a field's limit is neither cut while typed nor saved: OK names the limit.
TEST_F(SetupTest, AnOverlongTextStaysWholeAndIsRefusedOnOk)
{
    writeIni("[DefaultValues]\nDefaultPartner=00001\n");
    messages.clear();
    const int result = showPage(0, [&] {
        auto* field = child<QLineEdit>("edtPartnerAl");
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        // Six characters go into a field with a limit of 5. They are neither cut while typed nor
        // after OK, and focus returns to the field.
        QTest::keyClicks(field, "123456");
        EXPECT_EQ(field->text(), "123456");
        click("btnBezar1");
        EXPECT_EQ(field->text(), "123456");
        EXPECT_EQ(frmSetup->focusWidget(), field);
    });
    EXPECT_NE(result, QDialog::Accepted);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Hibás a bevitt adat!\rA mezőbe legfeljebb 5 karakter írható.");
    // The refused OK leaves the stored value as it was.
    EXPECT_EQ(onDisk().ReadString("DefaultValues", "DefaultPartner", ""), "00001");
}

TEST_F(SetupTest, BdeConfigReadsExactEntriesAndRefusesBadArguments)
{
    {
        // Entry names differ only in case, and one value is 200 characters long.
        db::EngineConfig cfg(engineCfg);
        cfg.set("\\SYSTEM\\INIT\\", "LANGDRIVER", "hun");
        cfg.set("\\SYSTEM\\INIT\\", "langdriver", "other");
        cfg.set("\\SYSTEM\\INIT\\", "LONG", QString(200, u'x'));
        cfg.save();
    }
    // Names match only with exact case: "Langdriver" matches neither entry and reads as empty.
    // Values read back are capped at 128 characters.
    EXPECT_EQ(frmSetup->GetBdeConfig("\\SYSTEM\\INIT\\;LANGDRIVER"), "hun");
    EXPECT_EQ(frmSetup->GetBdeConfig("\\SYSTEM\\INIT\\;langdriver"), "other");
    EXPECT_EQ(frmSetup->GetBdeConfig("\\SYSTEM\\INIT\\;Langdriver"), "");
    EXPECT_EQ(frmSetup->GetBdeConfig("\\SYSTEM\\INIT\\;LONG"), QString(128, u'x'));
    // A section that does not exist throws DbError.
    EXPECT_THROW(frmSetup->GetBdeConfig("\\NO\\SUCH\\;X"), db::DbError);

    const QString bad = "Hibás paraméter társítva a függvényhez. Pontosvesszővel tagolt karakterlánc szükséges!";
    // Both the getter and the setter refuse an argument without a semicolon, with the same
    // message.
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [] { frmSetup->GetBdeConfig("NET DIR"); }, [] { frmSetup->SetBdeConfig("NET DIR", "x"); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), bad);
        }
    }
    try {
        // Setting an entry that does not exist throws instead of creating it.
        frmSetup->SetBdeConfig("\\SYSTEM\\INIT\\;MISSING", "1");
        ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), "\\SYSTEM\\INIT\\;MISSING bejegyzés nem található a konfigurációs fájlban");
    }

    // Only the entry with exactly matching case changes, and the entries keep their file order, so
    // index 0 is still the upper-case one.
    frmSetup->SetBdeConfig("\\SYSTEM\\INIT\\;langdriver", "uj");
    const auto saved = db::EngineConfig(engineCfg).entries("\\SYSTEM\\INIT\\");
    EXPECT_EQ(saved[0].value, "hun");
    EXPECT_EQ(saved[1].value, "uj");
}

TEST_F(SetupTest, SelectRaktarAsksOnlyWithTwoOrMoreStoreRooms)
{
    int dialogs = 0;
    // The hook picks the second room in the combo box and confirms with BitBtn1.
    widgets::SetModalHook([&](QDialog* d) {
        ++dialogs;
        auto* combo = d->findChild<QComboBox*>("comRaktar");
        EXPECT_NE(combo, nullptr);
        if (combo)
            combo->setCurrentIndex(1);
        d->findChild<QPushButton*>("BitBtn1")->click();
        return d->result();
    });
    // With one store room, no dialog is shown: room 1 becomes active and its name stays empty.
    frmSetup->SelectRaktar();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(ctx().MaxRaktar, 1);
    EXPECT_EQ(ctx().AktivRaktar, 1);
    EXPECT_TRUE(ctx().AktivRaktarNev.isEmpty());
    EXPECT_EQ(ctx().DbPath, dbPath);
    EXPECT_EQ(ctx().Db().defaultStoreRoom(), 1);

    // The database is rebuilt with two rooms. Choosing index 1 makes room 2 active in the context
    // and stores it as the database's default room.
    makeDatabase(2);
    frmSetup->SelectRaktar();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ctx().MaxRaktar, 2);
    EXPECT_EQ(ctx().AktivRaktar, 2);
    EXPECT_EQ(ctx().AktivRaktarNev, "Raktár 2");
    EXPECT_EQ(ctx().Db().defaultStoreRoom(), 2);
}

}  // namespace
