// The error-report wizard and its contact dialog, driven by object name.
#include "ServiceFormsFixture.h"

#include "admin/HibaLog.h"
#include "base/CodePage.h"
#include "admin/forms/Hibariport.h"
#include "admin/forms/Inet.h"
#include "shell/core/WorkContext.h"
#include "widgets/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <functional>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

using namespace gabrolix;
using adminforms::TfrmHibariport;
using adminforms::TfrmSetMail;

namespace {

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the contact dialog: fills it and presses "Küldés" (or "Mégse").
struct Contact {
    QString name, mail, tel;
    bool attach = false;
    bool cancel = false;
    bool seenAttachEnabled = false, seenAttachChecked = true;
};

void AnswerContact(Contact& c)
{
    widgets::SetModalHook([&c](QDialog* d) {
        auto* dlg = dynamic_cast<TfrmSetMail*>(d);
        if (!dlg)
            return 0;
        c.seenAttachEnabled = dlg->chkRaktar->isEnabled();
        c.seenAttachChecked = dlg->chkRaktar->isChecked();
        if (c.cancel)
            return int(QDialog::Rejected);
        dlg->edtKapcs->setText(c.name);
        dlg->edtMail->setText(c.mail);
        dlg->edtTel->setText(c.tel);
        dlg->chkRaktar->setChecked(c.attach);
        dlg->BitBtn1->click();
        return dlg->result();
    });
}

}  // namespace

TEST_F(ServiceFormsTest, KeszAppendsEntriesAndRefusesWhatTheLogCannotHold)
{
    TfrmHibariport w(ctx());
    EXPECT_EQ(w.windowTitle(), "Programhiba riport varázsló");
    EXPECT_EQ(w.Label8->text(), "Bejegyzések száma: 0");
    w.btnKesz->click();
    EXPECT_EQ(shown(), QStringList("Figyelmeztetés|Kérem töltse ki a mezőket, ne hagyja üresen!"));
    EXPECT_FALSE(QFile::exists(w.LogFile()));

    w.memJelenseg->setPlainText(QStringLiteral("A leltár nem nyomtat 😀"));
    w.btnKesz->click();
    EXPECT_TRUE(messages.back().text.contains(QStringLiteral("😀"))) << messages.back().text.toStdString();
    EXPECT_EQ(w.memJelenseg->toPlainText(), QStringLiteral("A leltár nem nyomtat 😀"));  // kept for correcting
    EXPECT_FALSE(QFile::exists(w.LogFile()));

    w.memJelenseg->setPlainText(QStringLiteral("A leltár nem nyomtat.\nMásodik sor"));
    w.btnKesz->click();
    EXPECT_EQ(shown().back(), "Információ|A hiba bekerült az adatbázisba.");
    EXPECT_TRUE(w.memJelenseg->toPlainText().isEmpty());
    EXPECT_EQ(w.Label8->text(), "Bejegyzések száma: 1");
    const QStringList lines = admin::ReadLog(w.LogFile());
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].endsWith(" program verzió: 1.2.10.0 adatbázis verzió: 1.23 raktár: 1/1"));
    EXPECT_EQ(lines[2], "A leltár nem nyomtat.");
    EXPECT_TRUE(ReadAll(w.LogFile()).contains("A lelt\xe1r nem nyomtat.\r\nM\xe1sodik sor\r\n"));  // Windows-1250, CR LF

    // A new window counts what is there.
    EXPECT_EQ(TfrmHibariport(ctx()).Label8->text(), "Bejegyzések száma: 1");
}

TEST_F(ServiceFormsTest, MentesCopiesTheLogByteForByte)
{
    TfrmHibariport w(ctx());
    w.btnSave->click();
    EXPECT_EQ(shown(), QStringList("Figyelmeztetés|A mentést nem lehet elkészíteni, mert még nincs bejegyzés!"));

    w.memJelenseg->setPlainText("ő hiba");
    w.btnKesz->click();
    const QString target = tmp.filePath("pendrive/hiba.txt");
    QDir().mkpath(tmp.filePath("pendrive"));
    widgets::FileRequest asked;
    widgets::SetFileHook([&](const widgets::FileRequest& r) {
        asked = r;
        return target;
    });
    w.btnSave->click();
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.fileName, "hiba.txt");
    EXPECT_EQ(asked.filter, "Szövegfájlok (.TXT)|*.txt");
    EXPECT_EQ(shown().back(), "Információ|A mentés sikerült!");
    EXPECT_EQ(ReadAll(target), ReadAll(w.LogFile()));

    // a cancelled file dialog does nothing
    const size_t before = messages.size();
    widgets::SetFileHook([](const widgets::FileRequest&) { return QString(); });
    w.btnSave->click();
    EXPECT_EQ(messages.size(), before);
}

TEST_F(ServiceFormsTest, EmailWithoutAnyEntryIsRefused)
{
    TfrmHibariport w(ctx());
    w.btnNetSend->click();
    EXPECT_EQ(shown(), QStringList("Figyelmeztetés|A levelet nem lehet elküldeni, mert még nincs bejegyzés!"));
    EXPECT_TRUE(w.btnNetSend->isEnabled());
    EXPECT_TRUE(server->requests.isEmpty());
}

TEST_F(ServiceFormsTest, EmailAppendsTheMemoFirstAndSendsTheWholeLog)
{
    server->reply(200, "OK", "Levél elküldve. OK!");
    bool busyDuringPost = false;
    server->onRequest = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* inet = dynamic_cast<adminforms::TfrmInet*>(w))
                busyDuringPost = inet->Busy;
    };
    Contact contact{"Kiss Anna", "", "123456"};
    AnswerContact(contact);
    TfrmHibariport w(ctx());
    w.memJelenseg->setPlainText("x");  // one character is a description
    answers = {1, 6};  // the entry's message; "Igen" to the flat-fee question
    w.btnNetSend->click();

    EXPECT_EQ(w.Label8->text(), "Bejegyzések száma: 1");
    EXPECT_FALSE(contact.seenAttachChecked);  // the store room is never attached by default
    EXPECT_FALSE(contact.seenAttachEnabled);  // plain http: here, so the store room cannot go
    ASSERT_EQ(server->requests.size(), 1);
    EXPECT_TRUE(busyDuringPost);
    const QByteArray body = LocalHttpServer::Body(server->requests[0]);
    EXPECT_TRUE(body.startsWith("mail_id=42&mail_to=fejleszto%40gabrolix.test&mail_subject=Gabrolix+felhasznaloi"
                                "+hibakuldes&mail_header=From%3A+hiba%40gabrolix.test%0A&mail_body=Kapcsolattart%F3"
                                "%3AKiss+Anna++mail%3A++Tel%3A123456++%C1tal%E1nyd%EDjas+szerz%F5d%E9s%3AVan%0A"
                                "Gabrolix+"))
        << body.left(300).constData();
    EXPECT_TRUE(body.contains("%0ANapsug%E1r+%D3voda+P%E9cs%2C+F%F5+u.+1.%0A+%0A%23---------%3D"));
    EXPECT_TRUE(body.endsWith("%0Ax%0A&submit=auto\r\n"));  // the new entry went with the log
    const QStringList texts = shown();
    EXPECT_EQ(texts[0], "Információ|A hiba bekerült az adatbázisba.");
    EXPECT_EQ(texts[1], "Kérdés|Rendelkezik Ön átalánydíjas szerződéssel?");
    EXPECT_EQ(texts.back(), "Információ|Az üzenet sikeresen el lett küldve.");
    EXPECT_TRUE(texts.contains("Folyamat|E-mail kódolása küldéshez..."));
    EXPECT_TRUE(w.btnNetSend->isEnabled());
}

TEST_F(ServiceFormsTest, ContactDialogRules)
{
    // "abc" with "12345" is refused and the dialog stays; "abcd" alone or six digits are enough.
    answers = {7};
    TfrmSetMail d(ctx());
    EXPECT_EQ(d.windowTitle(), "E-mail küldő");
    EXPECT_FALSE(d.chkAltalany->isChecked());  // "Nem"
    EXPECT_FALSE(d.chkRaktar->isChecked());
    EXPECT_TRUE(d.imgAdat->isHidden() || !d.imgAdat->isVisibleTo(&d));
    d.chkRaktar->setChecked(true);
    EXPECT_TRUE(d.imgAdat->isVisibleTo(&d));
    EXPECT_TRUE(d.Image2->isVisibleTo(&d));
    d.chkRaktar->setChecked(false);
    EXPECT_FALSE(d.imgAdat->isVisibleTo(&d));

    d.edtMail->setText("abc");
    d.edtTel->setText("12345");
    d.BitBtn1->click();
    EXPECT_EQ(shown().back(), "HIBA!|A telefonszámot, vagy e-mail címet kötelező megadni a könnyebb "
                              "kapcsoaltfelvétel miatt!");
    EXPECT_EQ(d.result(), 0);
    // The mail carries Windows-1250 text: a character it lacks is refused on its field, not sent as "?".
    d.edtMail->setText("abcd");
    for (QLineEdit* field : {d.edtKapcs, d.edtMail, d.edtTel}) {
        const QString kept = field->text();
        field->setText(kept + QStringLiteral("Жу"));
        d.BitBtn1->click();
        EXPECT_EQ(d.result(), 0) << field->objectName().toStdString();
        EXPECT_TRUE(shown().back().contains("Жу")) << shown().back().toStdString();
        field->setText(kept);
    }
    d.BitBtn1->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));

    TfrmSetMail tel(ctx());
    tel.edtTel->setText("123456");
    tel.BitBtn1->click();
    EXPECT_EQ(tel.result(), int(QDialog::Accepted));

    // Over https: only; with plain http: the box cannot be ticked.
    ctx().IniFile->WriteString(shell::ini::Internet, QStringLiteral("BaseUrl"), QStringLiteral("http://127.0.0.1:9"));
    TfrmSetMail plain(ctx());
    EXPECT_FALSE(plain.chkRaktar->isEnabled());
}

TEST_F(ServiceFormsTest, CancelledContactSendsNothing)
{
    TfrmHibariport w(ctx());
    w.memJelenseg->setPlainText("hiba");
    w.btnKesz->click();
    Contact contact;
    contact.cancel = true;
    AnswerContact(contact);
    const size_t before = messages.size();
    w.btnNetSend->click();
    EXPECT_EQ(messages.size(), before + 1);  // the flat-fee question only
    EXPECT_TRUE(server->requests.isEmpty());
    EXPECT_TRUE(w.btnNetSend->isEnabled());
}

TEST_F(ServiceFormsTest, SendMailRepliesAttachmentsAndTheSizeLimit)
{
    adminforms::TfrmInet inet(ctx(), nullptr);
    server->reply(200, "OK", "Hiba: ismeretlen fiok");
    inet.SendMail("szöveg\n", {}, "a@b.hu");
    EXPECT_EQ(shown().back(), "HIBA!|Az üzenet elküldése nem sikerült!\rHibaüzenet:Hiba: ismeretlen fiok");

    // The store room over plain http: refused before anything is encoded or sent.
    const QString zip = tmp.filePath("DBRaktar_1.zip");
    {
        QFile f(zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(6'300'000, 'z'));
    }
    inet.SendMail("szöveg\n", zip, "a@b.hu");
    EXPECT_TRUE(shown().back().startsWith("HIBA!|Az üzenet nem küldhető el: ")) << shown().back().toStdString();
    EXPECT_TRUE(shown().back().contains("https:"));
    EXPECT_EQ(server->requests.size(), 1);

    // Over https: an archive too large for the form is refused before any connection.
    ctx().IniFile->WriteString(shell::ini::Internet, QStringLiteral("BaseUrl"), QStringLiteral("https://127.0.0.1:9"));
    adminforms::TfrmInet secure(ctx(), nullptr);
    secure.SendMail("szöveg\n", zip, "a@b.hu");
    EXPECT_EQ(shown().back(), "HIBA!|Az üzenet elküldése nem sikerült!\rA csatolt adatbázis fájl túl nagy!");
    EXPECT_FALSE(secure.Busy);
}

namespace {

// The notice of a store room left out of the mail among the texts shown; empty when none.
QString NotAttachedNotice(const QStringList& said)
{
    for (const QString& t : said)
        if (t.startsWith("Figyelmeztetés|Az aktív raktár (1.) nem csatolható a levélhez, a levél nélküle megy el:\r"))
            return t;
    return {};
}

// Another user's file, and a link to it planted at `at`; the file's name.
QString PlantLink(const QTemporaryDir& tmp, const QString& at)
{
    const QString secret = tmp.filePath("titok.txt");
    QFile f(secret);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("titok");
    f.close();
    QFile::remove(at);
    EXPECT_TRUE(QFile::link(secret, at));
    return secret;
}

// The mail's form as the service received it: its mail_body decoded.
QString MailBody(const QByteArray& request)
{
    QByteArray body = LocalHttpServer::Body(request);
    body = body.mid(body.indexOf("&mail_body=") + 11);
    body = body.left(body.indexOf("&submit="));
    body.replace('+', ' ');
    return FromCp1250(QByteArray::fromPercentEncoding(body));
}

// The report mailed from the wizard with the store room asked for. Over plain http: the dialog
// does not let a user tick the box there; the test ticks it to see the mail as the service gets it.
// What was shown when the mail reached the service goes into *before.
void MailAskingForTheStoreRoom(gabrolix::shell::WorkContext& ctx, LocalHttpServer& server, QStringList* before,
                               const std::function<QStringList()>& shown)
{
    server.reply(200, "OK", "OK!");
    server.onRequest = [=] { *before = shown(); };
    Contact contact{"Kiss Anna", "anna@ovoda.hu", ""};
    contact.attach = true;
    AnswerContact(contact);
    TfrmHibariport w(ctx);
    w.memJelenseg->setPlainText("A raktár készlete eltér.");
    w.btnNetSend->click();
}

}  // namespace

TEST_F(ServiceFormsTest, StoreRoomAttachedOverHttpsIsZippedBeforeSending)
{
    // Over https: the box may be ticked; the store room is zipped into Backup/ and the
    // mail goes (here to a port where nothing listens, so the send reports the failure).
    quint16 closedPort = 0;
    {
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    ctx().IniFile->WriteString(shell::ini::Internet, QStringLiteral("BaseUrl"),
                               QStringLiteral("https://127.0.0.1:%1").arg(closedPort));
    Contact contact{"Kiss Anna", "anna@ovoda.hu", ""};
    contact.attach = true;
    AnswerContact(contact);
    TfrmHibariport w(ctx());
    w.memJelenseg->setPlainText("A raktár készlete eltér.");
    w.btnNetSend->click();
    EXPECT_TRUE(contact.seenAttachEnabled);
    EXPECT_FALSE(contact.seenAttachChecked);
    EXPECT_TRUE(QFile::exists(QDir(programPath).filePath("Backup/DBRaktar_1.zip")));
    const QStringList texts = shown();
    EXPECT_TRUE(texts.contains("Folyamat|Az aktív raktár tömörítése..."));
    EXPECT_TRUE(texts.back().startsWith("HIBA!|Kapcsolódási hiba: ")) << texts.back().toStdString();

    // A link planted at the store room's version file: the archive is not made, and the mail
    // goes without it, the user told first, naming the link.
    const QString link = QDir(dbPath).filePath("Raktar_1/db_version.txt");
    const QString secret = PlantLink(tmp, link);
    const auto toldBeforeSending = [&](const QString& named) {
        const QStringList said = shown();
        const QString told = NotAttachedNotice(said);
        EXPECT_TRUE(told.contains("hivatkozás (link)") && told.contains(named)) << said.join(" | ").toStdString();
        // Then the mail went, to a port where nothing listens.
        EXPECT_LT(said.indexOf(told), said.size() - 1);
        EXPECT_TRUE(said.back().startsWith("HIBA!|Kapcsolódási hiba: ")) << said.back().toStdString();
    };
    messages.clear();
    AnswerContact(contact);
    w.btnNetSend->click();
    toldBeforeSending(link);
    EXPECT_FALSE(QFile::exists(QDir(programPath).filePath("Backup/DBRaktar_1.zip")));
    EXPECT_EQ(ReadAll(secret), "titok");

    // The archive made, then a link to another user's file put in its place before the
    // mail reads it: the mail goes without it, nothing read through the link, the link named.
    ASSERT_TRUE(QFile::remove(link));
    {
        QFile f(link);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1.23\r\n");
    }
    const QString archive = QDir(programPath).filePath("Backup/DBRaktar_1.zip");
    messages.clear();
    AnswerContact(contact);
    whileShown = [&](const shell::TfrmDialog::Record& r) {
        if (r.text == "E-mail kódolása küldéshez..." && QFile::remove(archive)) {
            EXPECT_TRUE(QFile::link(secret, archive));
        }
    };
    w.btnNetSend->click();
    whileShown = {};
    toldBeforeSending(archive);
}

// The store room asked for that cannot be zipped: the mail goes without it, the user told
// before it goes, and its text says so and why.
TEST_F(ServiceFormsTest, AStoreRoomThatCannotBeZippedLeavesTheMailSayingWhy)
{
    const QString link = QDir(dbPath).filePath("Raktar_1/db_version.txt");
    PlantLink(tmp, link);
    QStringList before;
    MailAskingForTheStoreRoom(ctx(), *server, &before, [this] { return shown(); });
    ASSERT_EQ(server->requests.size(), 1) << shown().join(" | ").toStdString();
    const QString told = NotAttachedNotice(before);
    EXPECT_TRUE(told.contains("hivatkozás (link)") && told.contains(link)) << before.join(" | ").toStdString();
    const QByteArray& request = server->requests[0];
    EXPECT_FALSE(request.contains("MIME-Version")) << "no attachment";
    const QString text = MailBody(request);
    const QString first = text.section(u'\n', 0, 0);
    EXPECT_TRUE(first.startsWith("Az aktív raktár (1.) nincs a levélhez csatolva: ") && first.contains("hivatkozás (link)")
                && first.contains(link))
        << text.toStdString();
    EXPECT_TRUE(text.section(u'\n', 1, 1).startsWith("Kapcsolattartó:Kiss Anna")) << text.toStdString();
    EXPECT_FALSE(text.contains("titok"));
    EXPECT_EQ(shown().back(), "Információ|Az üzenet sikeresen el lett küldve.");
}

// A full disk where the archive is made: the same, the disk to free named (here the
// Backup folder's own), in Hungarian, and no staged file that is gone.
TEST_F(ServiceFormsTest, AFullDiskLeavesTheStoreRoomOutOfTheMailSayingSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: mounting a file system needs root";
    const QString backup = QDir(programPath).filePath("Backup");
    ASSERT_TRUE(QDir().mkpath(backup));
    if (::mount("tmpfs", QFile::encodeName(backup).constData(), "tmpfs", 0, "size=16k,mode=0777") != 0) {
        ASSERT_TRUE(errno == EPERM || errno == EACCES) << std::strerror(errno);
        GTEST_SKIP() << "skipped: mounting a file system is not allowed here";
    }
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(backup).constData(), MNT_DETACH); });
    QStringList before;
    MailAskingForTheStoreRoom(ctx(), *server, &before, [this] { return shown(); });
    ASSERT_EQ(server->requests.size(), 1) << shown().join(" | ").toStdString();
    const QString told = NotAttachedNotice(before);
    EXPECT_TRUE(told.contains("megtelt a lemez", Qt::CaseInsensitive)) << before.join(" | ").toStdString();
    EXPECT_FALSE(server->requests[0].contains("MIME-Version")) << "no attachment";
    const QString first = MailBody(server->requests[0]).section(u'\n', 0, 0);
    EXPECT_TRUE(first.startsWith("Az aktív raktár (1.) nincs a levélhez csatolva: ")
                && first.contains("megtelt a lemez", Qt::CaseInsensitive))
        << first.toStdString();
    for (const QString& text : {told, first}) {
        EXPECT_TRUE(text.endsWith(QDir::toNativeSeparators(backup))) << text.toStdString();
        EXPECT_FALSE(text.contains("mentes-") || text.contains("disk is full")) << text.toStdString();
    }
    EXPECT_EQ(shown().back(), "Információ|Az üzenet sikeresen el lett küldve.");
    EXPECT_FALSE(QFile::exists(QDir(backup).filePath("DBRaktar_1.zip")));
}
