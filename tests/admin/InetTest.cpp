// The service requests against a local server: request bytes, replies, refusals.
#include "admin/Inet.h"
#include "LocalHttpServer.h"
#include "../TwoProcesses.h"
#include "../WaitFor.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace gabrolix::admin;

namespace {

// Settings pointing at the local server. allowHttp is set because the server speaks plain http,
// which is refused otherwise, and the long timeout keeps a slow machine from turning a reply into
// a time-out.
InetSettings Local(const LocalHttpServer& server)
{
    InetSettings s;
    s.baseUrl = server.base();
    s.allowHttp = true;
    s.mailId = QStringLiteral("7");
    s.mailFrom = QStringLiteral("hiba@gabrolix.test");
    s.timeoutMs = 20000;
    return s;
}

}  // namespace

// UrlEncode works on the text's single-byte Windows-1250 form. Each accented letter and the euro
// sign become one %XX escape and space becomes '+'. Letters, digits and * - . _ stay as they are,
// while ~, ':', '@', ';' and '%' itself are escaped; empty stays empty.
TEST(InetEncoding, UrlEncodeWorksOnWindows1250Bytes)
{
    const struct {
        QString text;
        QByteArray encoded;
    } cases[] = {
        {"Árvíztűrő tükörfúrógép", "%C1rv%EDzt%FBr%F5+t%FCk%F6rf%FAr%F3g%E9p"},
        {"a b\n*-._~", "a+b%0A*-._%7E"},
        {"From: x@y.hu; 100%", "From%3A+x%40y.hu%3B+100%25"},
        {"€", "%80"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlEncode(c.text), c.encoded) << c.text.toStdString();
}

TEST(InetEncoding, Base64WrapsAfterEvery72ndCharacter)
{
    // A line break follows every 72 Base64 characters, that is every 54 input bytes. A last,
    // partial line has no break after it, and empty input gives nothing.
    EXPECT_EQ(Base64Encode({}), QByteArray());
    EXPECT_EQ(Base64Encode(QByteArray(54, '\0')), QByteArray(72, 'A') + '\n');  // one whole line
    EXPECT_EQ(Base64Encode(QByteArray(108, '\0')), QByteArray(72, 'A') + '\n' + QByteArray(72, 'A') + '\n');
    EXPECT_EQ(Base64Encode(QByteArray(1, '\xff')), "/w==");
    const QByteArray wrapped = Base64Encode(QByteArray(55, '\0'));
    // With 55 bytes, the first 54 fill one 72-character line and its break, and the 55th alone
    // becomes a padded four-character group.
    EXPECT_EQ(wrapped, QByteArray(72, 'A') + "\nAA==");
}

// ParseVersionText trims surrounding whitespace and CR LF, then accepts only numbers separated by
// single dots. An empty part, a letter, a sign or a twenty-digit part is not a version.
TEST(InetEncoding, VersionTextIsDigitsAndDotsOnly)
{
    const struct {
        QByteArray body;
        const char* version;  // nullptr: not a version
    } cases[] = {
        {"1.3.0.0", "1.3.0.0"},
        {"1.3.0.0\r\n", "1.3.0.0"},
        {"  2.0 \n", "2.0"},
        {"<html><body>Bejelentkezés</body></html>", nullptr},
        {"", nullptr},
        {"1..2", nullptr},
        {"1.2a", nullptr},
        {"+1.2", nullptr},
        {"1.2.3.99999999999999999999", nullptr},
    };
    for (const auto& c : cases) {
        const auto v = ParseVersionText(c.body);
        if (c.version)
            EXPECT_EQ(v.value_or("<nincs>"), QString::fromLatin1(c.version)) << c.body.constData();
        else
            EXPECT_FALSE(v.has_value()) << c.body.constData();
    }
}

// Each case gets a fresh client against the same server. fetched is the trimmed reply body, so the
// CR LF in the fourth case takes no part in the comparison.
TEST(UpdateCheckTest, RequestBytesAndVersionsComparedPartByPart)
{
    LocalHttpServer server;
    const struct {
        const char* installed;
        QByteArray body;
        UpdateCheck::Kind kind;
    } cases[] = {
        {"1.2.10.0", "1.3.0.0", UpdateCheck::Newer},  // the dot-free numbers said 12100 > 1300
        {"1.3.0.0", "1.2.10.0", UpdateCheck::NotNewer},
        {"2.0", "1.23", UpdateCheck::NotNewer},  // and 20 < 123
        {"1.0.0.0", "1.0.0.0\r\n", UpdateCheck::NotNewer},
        {"1.0.0.0", "1.0.0.1", UpdateCheck::Newer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed);
        server.reply(200, "OK", c.body);
        InetClient client(Local(server));
        const UpdateCheck check = FetchUpdate(client, QString::fromLatin1(c.installed));
        EXPECT_EQ(check.kind, c.kind) << check.error.toStdString();
        EXPECT_EQ(check.fetched, QString::fromLatin1(c.body).trimmed());
    }
    // There is one request per case; the first one is checked header by header.
    ASSERT_EQ(server.requests.size(), 5);
    const QByteArray& r = server.requests[0];
    EXPECT_EQ(LocalHttpServer::RequestLine(r), "GET /upgrade.txt HTTP/1.1");
    EXPECT_EQ(LocalHttpServer::Header(r, "Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    EXPECT_EQ(LocalHttpServer::Header(r, "Accept"), "text/html, */*");
    EXPECT_EQ(LocalHttpServer::Header(r, "User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    // No header line may be a cookie, an authorization or any proxy header.
    for (const QByteArray& line : LocalHttpServer::HeaderLines(r)) {
        const QByteArray name = line.left(line.indexOf(':')).toLower();
        EXPECT_TRUE(name != "cookie" && name != "authorization" && !name.startsWith("proxy")) << line.constData();
    }
    EXPECT_TRUE(LocalHttpServer::Body(r).isEmpty());
}

// Notice texts use CR as the line break. A newer version yields only the question, while the
// not-newer and error notices appear only when the second argument is true.
TEST(UpdateCheckTest, NoticesOfEachOutcome)
{
    UpdateCheck newer{UpdateCheck::Newer, "1.0.0.0", "1.1.0.0", {}};
    EXPECT_EQ(UpdateQuestion(newer).text,
              "Új frissítés letölthető az internetről!\rTelepített verzió: 1.0.0.0  Frissítés: 1.1.0.0\r"
              "Letöltse és indítsa a telepítést a program?");
    EXPECT_FALSE(UpdateNotice(newer, true).has_value());  // the question is all

    UpdateCheck same{UpdateCheck::NotNewer, "1.0.0.0", "1.0.0.0", {}};
    ASSERT_TRUE(UpdateNotice(same, true).has_value());
    EXPECT_EQ(UpdateNotice(same, true)->text,
              "Frissebb verzió nem érhető el.\rTelepített verzió: 1.0.0.0\rInternetes verzió: 1.0.0.0");
    EXPECT_FALSE(UpdateNotice(same, false).has_value());

    UpdateCheck error{UpdateCheck::Error, "1.0.0.0", {}, "Kapcsolódási hiba: x"};
    EXPECT_EQ(UpdateNotice(error, true)->caption, "HIBA!");
    EXPECT_EQ(UpdateNotice(error, true)->kind, 2);
    EXPECT_FALSE(UpdateNotice(error, false).has_value());  // silent at start-up
}

// Every non-200 status, a redirect included, and a 200 whose body is not a version all become kind
// Error. The text starts "Kapcsolódási hiba: " and names the status or the reason.
TEST(UpdateCheckTest, FailuresBecomeConnectionErrors)
{
    LocalHttpServer server;
    const struct {
        int status;
        QByteArray reason, body, headers;
        const char* contains;
    } cases[] = {
        {404, "Not Found", "nincs", {}, "404 Not Found"},
        {200, "OK", "<html>Captive portal</html>", {}, "nem verziószám"},
        {500, "Internal Server Error", "", {}, "500"},
        {302, "Found", "", "Location: /masik.txt\r\n", "302 Found"},
    };
    int expectedRequests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.reply(c.status, c.reason, c.body, c.headers);
        InetClient client(Local(server));
        const UpdateCheck check = FetchUpdate(client, "1.0.0.0");
        EXPECT_EQ(check.kind, UpdateCheck::Error);
        EXPECT_TRUE(check.error.startsWith("Kapcsolódási hiba: ")) << check.error.toStdString();
        EXPECT_TRUE(check.error.contains(QString::fromUtf8(c.contains))) << check.error.toStdString();
        EXPECT_EQ(server.requests.size(), ++expectedRequests);  // the redirect is not followed
    }
    EXPECT_EQ(LocalHttpServer::RequestLine(server.requests.back()), "GET /upgrade.txt HTTP/1.1");
}

// With allowHttp off, an http base, another scheme, a bare host name and an empty base are all
// rejected before any connection is made. CheckBaseUrl reports the same problems without sending a
// request.
TEST(UpdateCheckTest, HttpRefusedUnlessAllowedAndBadAddresses)
{
    LocalHttpServer server;
    server.reply(200, "OK", "9.9.9.9");
    InetSettings s = Local(server);
    s.allowHttp = false;
    for (const QString& base : {server.base(), QStringLiteral("ftp://127.0.0.1"), QStringLiteral("www.gabrolix.hu"),
                                QStringLiteral("")}) {
        s.baseUrl = base;
        InetClient client(s);
        const UpdateCheck check = FetchUpdate(client, "1.0.0.0");
        EXPECT_EQ(check.kind, UpdateCheck::Error) << base.toStdString();
        EXPECT_TRUE(check.error.startsWith("Kapcsolódási hiba: a szolgáltatás címe")) << check.error.toStdString();
    }
    EXPECT_TRUE(InetClient(s).CheckBaseUrl().contains("hibás"));
    s.baseUrl = server.base();
    EXPECT_TRUE(InetClient(s).CheckBaseUrl().contains("http:"));
    EXPECT_EQ(server.connections, 0);  // nothing went out
    s.baseUrl = QStringLiteral("https://www.gabrolix.hu/");
    EXPECT_TRUE(InetClient(s).CheckBaseUrl().isEmpty());
    // Url joins base and path with a single slash, although the base ends in one and the path
    // starts with one.
    EXPECT_EQ(InetClient(s).Url("/upgrade.txt"), "https://www.gabrolix.hu/upgrade.txt");
}

// A server that accepts but never answers runs into the 300 ms time-out.
TEST(UpdateCheckTest, TimeOutAndRefusedConnection)
{
    LocalHttpServer server;
    server.silent();
    InetSettings s = Local(server);
    s.timeoutMs = 300;
    InetClient client(s);
    UpdateCheck check = FetchUpdate(client, "1.0.0.0");
    EXPECT_EQ(check.kind, UpdateCheck::Error);
    EXPECT_TRUE(check.error.contains("időtúllépés")) << check.error.toStdString();

    // The port of a server that has just been destroyed is closed, so connecting to it is refused
    // rather than timed out.
    quint16 closedPort = 0;
    {
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    s.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort);
    InetClient refused(s);
    check = FetchUpdate(refused, "1.0.0.0");
    EXPECT_EQ(check.kind, UpdateCheck::Error);
    EXPECT_TRUE(check.error.contains("elutasította")) << check.error.toStdString();
}

// Every request ends: a body past its cap, a server that trickles, the user's Cancel.
namespace {
// Without Content-Length and with Connection: close, the body ends only when the server closes.
// Only the client's cap can stop an endless stream.
const QByteArray kHeadWithoutLength = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
}  // namespace

TEST(InetLimitsTest, AnEndlessBodyStopsAtItsCap)
{
    LocalHttpServer server;
    server.stream(kHeadWithoutLength, QByteArray(64 * 1024, '1'), 0);
    InetClient client(Local(server));
    const UpdateCheck check = FetchUpdate(client, "1.0.0.0");
    EXPECT_EQ(check.kind, UpdateCheck::Error);
    EXPECT_TRUE(check.error.contains("túl hosszú")) << check.error.toStdString();
    EXPECT_LT(server.streamed, 8 * 1024 * 1024);  // read no further than the cap and what was on the way

    server.stream(kHeadWithoutLength, QByteArray(64 * 1024, 'v'), 0);
    // The mail post on the same client meets the same cap and reports it as an error notice.
    const Notice n = PostMail(client, "x=1\r\n");
    EXPECT_EQ(n.caption, "HIBA!");
    EXPECT_TRUE(n.text.contains("túl hosszú")) << n.text.toStdString();

    // A declared length past the cap is refused on the head alone.
    server.stream("HTTP/1.1 200 OK\r\nContent-Length: 10000000000\r\n\r\n", QByteArray(1024, '1'), 50);
    const InetClient::Reply r = client.Get("/upgrade.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("túl hosszú")) << r.error.toStdString();
    // The refusal comes after the head, so the server has sent less than 64 KiB by the time the
    // connection ends.
    EXPECT_LT(server.streamed, 64 * 1024);
}

// A byte every 40 ms keeps the 5 s idle time-out from firing, so only deadlineMs, 400 ms for the
// whole exchange, ends the request. Unlike a cancel, it still produces a notice.
TEST(InetLimitsTest, ATricklingServerMeetsTheDeadlineOfTheWholeExchange)
{
    LocalHttpServer server;
    server.stream(kHeadWithoutLength, "1", 40);  // never idle long enough for the idle time-out
    InetSettings s = Local(server);
    s.timeoutMs = 5000;
    s.deadlineMs = 400;
    InetClient client(s);
    const UpdateCheck check = FetchUpdate(client, "1.0.0.0");
    EXPECT_EQ(check.kind, UpdateCheck::Error);
    EXPECT_TRUE(check.error.contains("nem válaszolt végig")) << check.error.toStdString();
    EXPECT_TRUE(UpdateNotice(check, true).has_value());
    const Notice n = PostMail(client, "x=1\r\n");
    EXPECT_TRUE(n.text.contains("nem válaszolt végig")) << n.text.toStdString();
    // After the deadline, the client has no request still running.
    EXPECT_FALSE(client.Running());
}

TEST(InetLimitsTest, CancelEndsARequestQuietly)
{
    LocalHttpServer server;
    server.silent();
    InetClient client(Local(server));
    // Cancel is called from inside the server's request handler, while the client is still waiting
    // for the reply.
    server.onRequest = [&] { client.Cancel(); };  // the user gives up while it waits
    const UpdateCheck check = FetchUpdate(client, "1.0.0.0");
    EXPECT_EQ(check.kind, UpdateCheck::Error);
    EXPECT_TRUE(check.cancelled);
    EXPECT_FALSE(UpdateNotice(check, true).has_value());  // the user knows: nothing to say

    // onRequest is still set, so the mail post is cancelled the same way. For a post, the
    // cancellation is reported as an Information notice rather than an error.
    const Notice n = PostMail(client, "x=1\r\n");
    EXPECT_EQ(n.caption, "Információ");
    EXPECT_TRUE(n.text.contains("megszakította")) << n.text.toStdString();
}

// FetchUpdateAsync returns before any reply and calls back later from the event loop.
TEST(InetLimitsTest, TheAsyncCheckReturnsAtOnceAndAnswersLater)
{
    LocalHttpServer server;
    server.reply(200, "OK", "2.0.0.0");
    InetClient client(Local(server));
    std::optional<UpdateCheck> got;
    QEventLoop loop;
    FetchUpdateAsync(client, "1.0.0.0", [&](const UpdateCheck& c) {
        got = c;
        loop.quit();
    });
    EXPECT_FALSE(got.has_value());
    EXPECT_TRUE(client.Running());
    QTimer::singleShot(gabrolix::testing::kStateCapMs, &loop, &QEventLoop::quit);  // a fault hangs nothing
    loop.exec();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, UpdateCheck::Newer);
    EXPECT_EQ(got->fetched, "2.0.0.0");
}

// ---- the mail form

namespace {
// The form fields up to mail_header, URL-encoded and joined by '&' in a fixed order. The
// mail_header value ends in an encoded line break.
const QByteArray kFormStart =
    "mail_id=7&mail_to=a%40b.hu%3Bc%40d.hu&mail_subject=Gabrolix+felhasznaloi+hibakuldes&mail_header=From%3A+hiba%40"
    "gabrolix.test%0A";
const QString kMailText = QStringLiteral("Hiba: ő\nmásodik sor\n");
// kMailText as UrlEncode gives it: LF becomes %0A, ':' becomes %3A, a space becomes '+', and each
// accented letter becomes one byte escape.
const QByteArray kMailTextEnc = "Hiba%3A+%F5%0Am%E1sodik+sor%0A";
}  // namespace

// BuildMailForm only builds the body and PostMail sends it. The server keeps each request's exact
// bytes for comparison.
TEST(MailFormTest, WithoutAttachmentByteExactThroughTheServer)
{
    LocalHttpServer server;
    server.reply(200, "OK", "Mail elkuldve: OK!");
    InetClient client(Local(server));
    // no file name, and a file that does not exist: both go without the attachment
    for (const QString& file : {QString(), QStringLiteral("/nincs/ilyen/DBRaktar_2.zip")}) {
        const MailForm form = BuildMailForm(client.settings(), kMailText, file, 2, "a@b.hu;c@d.hu");
        EXPECT_FALSE(form.attached);
        // Without an attachment, mail_header carries only the From line, and the body ends with
        // the submit field and CR LF.
        EXPECT_EQ(form.body, kFormStart + "&mail_body=" + kMailTextEnc + "&submit=auto\r\n");
    }
    const MailForm form = BuildMailForm(client.settings(), kMailText, {}, 2, "a@b.hu;c@d.hu");
    const Notice n = PostMail(client, form.body);
    EXPECT_EQ(n.caption, "Információ");
    EXPECT_EQ(n.text, "Az üzenet sikeresen el lett küldve.");
    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray& r = server.requests[0];
    EXPECT_EQ(LocalHttpServer::RequestLine(r), "POST /mailsend.php HTTP/1.1");
    EXPECT_EQ(LocalHttpServer::Header(r, "Content-Type"), "application/x-www-form-urlencoded");
    // Content-Length counts the body's bytes, the closing CR LF included.
    EXPECT_EQ(LocalHttpServer::Header(r, "Content-Length"), QByteArray::number(form.body.size()));
    EXPECT_EQ(LocalHttpServer::Header(r, "Accept"), "text/html, */*");
    EXPECT_EQ(LocalHttpServer::Header(r, "User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(LocalHttpServer::Body(r), form.body);
}

// With a file, mail_header adds MIME headers with a fixed boundary, so the whole body can be
// compared byte for byte.
TEST(MailFormTest, WithAttachmentByteExact)
{
    QTemporaryDir tmp;
    QFile zip(tmp.filePath("DBRaktar_2.zip"));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    QByteArray bytes;
    // Bytes 0 to 53 and then 0xFF make 55 bytes. Their Base64 is one full 72-character line, a
    // break, then '/w==' for the last byte, which the form escapes as %2Fw%3D%3D.
    for (int i = 0; i < 54; ++i)
        bytes += char(i);
    bytes += '\xff';
    zip.write(bytes);
    zip.close();
    InetSettings s;
    s.mailId = QStringLiteral("7");
    s.mailFrom = QStringLiteral("hiba@gabrolix.test");
    const MailForm form = BuildMailForm(s, kMailText, zip.fileName(), 2, "a@b.hu;c@d.hu");
    EXPECT_TRUE(form.attached);
    const QByteArray expected =
        kFormStart
        + "MIME-Version%3A+1.0%0AContent-Type%3A+multipart%2Fmixed%3B%0A+boundary%3D----------12719320AAE8FBAD%0A"
        + "&mail_body=------------12719320AAE8FBAD%0AContent-Type%3A+text%2Fplain%3B+charset%3Dus-ascii%0A"
        + "Content-Transfer-Encoding%3A+7bit%0A%0A" + kMailTextEnc
        + "------------12719320AAE8FBAD%0AContent-Type%3A+APPLICATION%2FX-ZIP-COMPRESSED%3B+name%3DDBRaktar_2.zip%0A"
        + "Content-transfer-encoding%3A+base64%0AContent-Disposition%3A+attachment%3B+filename%3DDBRaktar_2.zip%0A%0A"
        + "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1%0A%2Fw%3D%3D"
        + "%0A%0A------------12719320AAE8FBAD--%0A"  // closed with the boundary and "--"
        + "&submit=auto\r\n";
    EXPECT_EQ(form.body, expected);
}

TEST(MailFormTest, LongAttachmentDecodesBackAcrossChunksAndTheLimitHolds)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("DBRaktar_1.zip");
    // 200 001 bytes of varied content take 266 668 Base64 characters: 3 703 full lines and a last
    // line of 52.
    QByteArray bytes(200'001, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) % 251);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    int pumps = 0;
    const MailForm form = BuildMailForm(InetSettings(), "x", file, 1, "a@b.hu", [&] { ++pumps; });
    // The pump callback is called more than once while the file is encoded, so the encoding is
    // done in pieces.
    EXPECT_GT(pumps, 1);
    // Decode the form's mail_body and take the Base64 lines of the attachment part.
    QByteArray body = form.body.mid(form.body.indexOf("&mail_body=") + 11);
    body = body.left(body.indexOf("&submit="));
    body.replace('+', ' ');
    const QByteArray mime = QByteArray::fromPercentEncoding(body);
    // 25 is the length of 'filename=DBRaktar_1.zip' plus the two line breaks after it.
    const qsizetype start = mime.indexOf("filename=DBRaktar_1.zip\n\n") + 25;
    const qsizetype end = mime.indexOf("\n\n------------12719320AAE8FBAD--\n");
    ASSERT_GT(end, start);
    const QList<QByteArray> lines = mime.mid(start, end - start).split('\n');
    // Every line but the last must be exactly 72 characters, so no short line appears where one
    // encoded piece meets the next.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        ASSERT_EQ(lines[i].size(), 72) << i;
    EXPECT_EQ(QByteArray::fromBase64(mime.mid(start, end - start)), bytes);
    EXPECT_TRUE(mime.endsWith("------------12719320AAE8FBAD--\n"));

    // Over 8 299 999 characters: refused, nothing to post.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 6 300 000 bytes give 8 400 000 Base64 characters before line breaks, which is beyond the
        // limit.
        f.write(QByteArray(6'300'000, 'z'));
    }
    const MailForm big = BuildMailForm(InetSettings(), "x", file, 1, "a@b.hu");
    EXPECT_TRUE(big.tooLarge);
    EXPECT_TRUE(big.body.isEmpty());
}

// Whoever may write the Backup folder may put a link to another user's file, or a pipe,
// where the report's archive was made: the mail carries nothing read through the link, is
// not held up by the pipe, and goes without the archive, its text saying why, naming the file.
TEST(MailFormTest, AnAttachmentThatIsALinkOrAPipeIsLeftOutNotRead)
{
    QTemporaryDir tmp;
    const QString secret = tmp.filePath("titok.txt");
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a masik felhasznalo titka");
    }
    const QString zip = tmp.filePath("DBRaktar_1.zip");
    LocalHttpServer server;
    server.reply(200, "OK", "OK!");
    InetClient client(Local(server));
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "pipe");
        QFile::remove(zip);
        // The same path becomes either a symbolic link to another file or a named pipe. Opening a
        // named pipe for reading blocks while it has no writer.
        ASSERT_TRUE(link ? QFile::link(secret, zip) : ::mkfifo(QFile::encodeName(zip).constData(), 0666) == 0);
        const QString why = link ? QString("a csatolandó mentés helyén hivatkozás (link) áll, a program nem olvas rajta keresztül: " + zip)
                                 : QString("a csatolandó mentés nem olvasható: " + zip);
        // The form is built in a separate process so that a hang on the pipe ends only that
        // process. The process returns 0 only if the form names the reason, attaches nothing, and
        // holds the plain text with the reason line first.
        gabrolix::testing::OtherWorkstation sender([&](gabrolix::testing::OtherWorkstation&) {
            ::alarm(60);  // a wait on the pipe ends it here
            const MailForm form = BuildMailForm(client.settings(), kMailText, zip, 1, "a@b.hu;c@d.hu");
            const QByteArray without = kFormStart + "&mail_body="
                                       + UrlEncode("Az aktív raktár (1.) nincs a levélhez csatolva: " + why + "\n")
                                       + kMailTextEnc + "&submit=auto\r\n";
            return form.notAttached == why && !form.attached && form.body == without ? 0 : 1;
        });
        EXPECT_EQ(sender.wait(), 0);
    }
    // As the service gets it.
    QFile::remove(zip);
    // Through the real server, the body posted with a link in the archive's place carries neither
    // the linked file's text nor MIME headers.
    ASSERT_TRUE(QFile::link(secret, zip));
    const MailForm form = BuildMailForm(client.settings(), kMailText, zip, 1, "a@b.hu;c@d.hu");
    EXPECT_EQ(PostMail(client, form.body).text, "Az üzenet sikeresen el lett küldve.");
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(LocalHttpServer::Body(server.requests[0]), form.body);
    EXPECT_FALSE(form.body.contains("titka"));
    EXPECT_FALSE(form.body.contains("MIME-Version"));
}

TEST(MailFormTest, RepliesAndRefusals)
{
    LocalHttpServer server;
    InetClient client(Local(server));
    // A 200 reply carrying this text is a send failure that quotes the server's words; a 503 is a
    // connection error of kind 2.
    server.reply(200, "OK", "Hiba: ismeretlen cimzett");
    Notice n = PostMail(client, "x=1\r\n");
    EXPECT_EQ(n.caption, "HIBA!");
    EXPECT_EQ(n.text, "Az üzenet elküldése nem sikerült!\rHibaüzenet:Hiba: ismeretlen cimzett");
    server.reply(503, "Service Unavailable", "");
    n = PostMail(client, "x=1\r\n");
    EXPECT_EQ(n.kind, 2);
    EXPECT_TRUE(n.text.startsWith("Kapcsolódási hiba: ")) << n.text.toStdString();

    EXPECT_TRUE(CheckMailSettings(client, false).isEmpty());
    // the store room goes only over https:
    EXPECT_TRUE(CheckMailSettings(client, true).contains("https:"));
    InetSettings s = Local(server);
    s.mailId = QStringLiteral("7&mail_to=mas@cim.hu");  // it is written unencoded
    // An '&' in MailId would start another form field, so CheckMailSettings names MailId.
    EXPECT_TRUE(CheckMailSettings(InetClient(s), false).contains("MailId"));
    s.baseUrl = QStringLiteral("https://www.gabrolix.hu");
    s.mailId = QStringLiteral("1");
    // An https base with a plain MailId passes the check even with the store room attached.
    EXPECT_TRUE(CheckMailSettings(InetClient(s), true).isEmpty());
}
