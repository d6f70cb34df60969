/*
 * Sets up the service-form tests. The shell fixture's own SetUp runs first, since the context and
 * its ini file come from it. Then a local HTTP server is started and its base URL, the mail
 * settings and a few context values are written in, and the URL-opening hook is replaced by one
 * that only records the URL. TearDown works in reverse: the hook is cleared before the server is
 * freed, and the shell fixture is torn down last.
 */
#include "ServiceFormsFixture.h"

#include "admin/forms/Inet.h"
#include "shell/core/WorkContext.h"

#include <QUrl>

using namespace gabrolix;

void ServiceFormsTest::SetUp()
{
    ShellTest::SetUp();
    server = std::make_unique<LocalHttpServer>();
    auto& ini = *ctx().IniFile;
    ini.WriteString(shell::ini::Internet, QStringLiteral("BaseUrl"), server->base());
    ini.WriteString(shell::ini::Internet, QStringLiteral("AllowHttp"), QStringLiteral("1"));
    ini.WriteString(shell::ini::Internet, QStringLiteral("MailId"), QStringLiteral("42"));
    ini.WriteString(shell::ini::Internet, QStringLiteral("MailFrom"), QStringLiteral("hiba@gabrolix.test"));
    ini.WriteString(shell::ini::Mukodes, QStringLiteral("Mailaddr"), QStringLiteral("fejleszto@gabrolix.test"));
    ctx().ProgVer = QStringLiteral("1.2.10.0");
    ctx().DbMinVer = QStringLiteral("1.23");
    ctx().DbPath = dbPath;
    ctx().AktivRaktar = 1;
    ctx().MaxRaktar = 1;
    ctx().SecurLevel = 1;
    ctx().CegNev = QStringLiteral("Napsugár Óvoda");
    ctx().CegVaros = QStringLiteral("Pécs");
    ctx().CegCim = QStringLiteral("Fő u. 1.");
    // The hook returns true, so the form sees the page as opened; `openedUrls` keeps every URL it
    // was asked for, in order.
    adminforms::TfrmInet::OpenUrl = [this](const QUrl& url) {
        openedUrls << url.toString();
        return true;
    };
}

void ServiceFormsTest::TearDown()
{
    adminforms::TfrmInet::OpenUrl = {};
    server.reset();
    ShellTest::TearDown();
}

QStringList ServiceFormsTest::shown() const
{
    // One "caption|text" entry per recorded message, in the order they were shown, so a test can
    // compare them as a list.
    QStringList out;
    for (const auto& m : messages)
        out << m.caption + u'|' + m.text;
    return out;
}
