/*
 * Runs HTTP requests against the service one at a time, and builds the update check and the
 * error-report mail on top of them. start gives each request a fresh manager and a Pending record.
 * The lambdas attached to the reply collect the body up to its cap, abort on size, deadline or
 * Cancel, and turn the outcome into a Reply for `done`. send wraps start in a local event loop for
 * the blocking Get and PostForm. The mail path checks the settings, builds a URL-encoded form with
 * an optional Base64 attachment read in chunks, and posts it.
 */
#include "admin/Inet.h"

#include "admin/DbVersion.h"
#include "base/CodePage.h"
#include "db/HandFile.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gabrolix::admin {

namespace {
// The prefix of every connection error in UpdateCheck and PostMail.
const QString kConnError = QStringLiteral("Kapcsolódási hiba: ");
// The multipart boundary, written in the header, between the parts and at the end.
const QByteArray kBoundary = "----------12719320AAE8FBAD";
constexpr qsizetype kChunk = 64 * 1024;  // attachment bytes encoded between two pumps

bool IsUnreserved(char c)
{
    // Bytes above 0x7F are negative as char here, fall in none of these ranges and get
    // percent-encoded.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-'
           || c == '.' || c == '_';
}

// Reasons in the program's language for the failures a user meets.
QString NetworkReason(QNetworkReply* reply, bool timedOut)
{
    // The deadline comes before the reply's code, because the abort that ends the request leaves
    // only a generic cancel error.
    if (timedOut)
        return QStringLiteral("időtúllépés, a szolgáltatás nem válaszolt.");
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("a kiszolgáló elutasította a kapcsolatot.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("a kiszolgáló nem található (%1).").arg(reply->url().host());
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("a kiszolgáló bontotta a kapcsolatot.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("a kiszolgáló tanúsítványa nem ellenőrizhető (%1).").arg(reply->errorString());
    default:
        return reply->errorString();
    }
}
}  // namespace

QByteArray UrlEncodeBytes(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // In the worst case every byte becomes three characters.
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        if (IsUnreserved(c)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            // Unsigned, so that a high byte gives hex digits from 8 to F; '/' (0x2F) gives "%2F".
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

QByteArray UrlEncode(const QString& text)
{
    return UrlEncodeBytes(ToCp1250(text));
}

QByteArray Base64Encode(const QByteArray& bytes)
{
    const QByteArray plain = bytes.toBase64();
    QByteArray out;
    // One newline per 72 characters, plus room for one more.
    out.reserve(plain.size() + plain.size() / 72 + 1);
    for (qsizetype i = 0; i < plain.size(); i += 72) {
        out += plain.mid(i, 72);
        // 144 characters get two newlines; 100 characters get one, after the first 72.
        if (i + 72 <= plain.size())
            out += '\n';
    }
    return out;
}

std::optional<QString> ParseVersionText(const QByteArray& body)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    // Latin-1 maps each byte to one character, so no byte can slip past the pattern. Trimming
    // drops a final newline: "2.10.3\n" is accepted, while "v2" or "2..3" give nullopt.
    const QString text = QString::fromLatin1(body).trimmed();
    bool ok = false;
    if (!re.match(text).hasMatch())
        return std::nullopt;
    CompareVersions(text, text, &ok);  // parts too long for a number are no version either
    if (!ok)
        return std::nullopt;
    return text;
}

// ---- InetClient

InetClient::InetClient(InetSettings settings) : m_settings(std::move(settings)) {}

QString InetClient::CheckBaseUrl() const
{
    // StrictMode refuses a malformed address, and an empty one has no host. The scheme is compared
    // in lower case, so "HTTPS:" passes.
    const QUrl url(m_settings.baseUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return QStringLiteral("a szolgáltatás címe hibás a beállításokban: %1").arg(m_settings.baseUrl);
    // Plain http is allowed only when the settings allow it.
    if (scheme == u"http" && !m_settings.allowHttp)
        return QStringLiteral("a szolgáltatás címe (%1) titkosítatlan http: kapcsolat, amelyet ez a telepítés "
                              "nem engedélyez.")
            .arg(m_settings.baseUrl);
    return {};
}

bool InetClient::IsHttps() const
{
    // Case-insensitive, like the lower-casing in CheckBaseUrl.
    return QUrl(m_settings.baseUrl.trimmed()).scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

QString InetClient::Url(const QString& path) const
{
    QString base = m_settings.baseUrl.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + path;
}

// The request under way: its manager, its reply and why it was stopped, if it was.
struct InetClient::Pending {
    // The first reason to stop is the one kept; see the stop lambda in start.
    enum class Stop { None, Deadline, TooLarge, Cancelled };
    std::unique_ptr<QNetworkAccessManager> manager;
    // Becomes null once the reply is deleted, and start's finished handler sets it to null before
    // `done`.
    QPointer<QNetworkReply> reply;
    // What has been read so far, never more than maxBody + 1 bytes.
    QByteArray body;
    Stop stop = Stop::None;
    qsizetype maxBody = 0;
    // Kept for the time-out message, which rounds it up to seconds.
    int deadlineMs = 0;
};

InetClient::~InetClient()
{
    // Nothing was started, or only a refused address ever came.
    if (!m_pending || !m_pending->manager)
        return;
    // Gone quietly: nobody is left to hear of the reply.
    if (m_pending->reply) {
        // Disconnected first, so that the finished handler, which uses `pending` and `done`,
        // cannot run after Pending is gone.
        QObject::disconnect(m_pending->reply, nullptr, nullptr, nullptr);
        m_pending->reply->abort();
    }
    // Deleted later from the event loop, as in start, rather than at once.
    m_pending->manager.release()->deleteLater();
}

InetClient::InetClient(InetClient&&) noexcept = default;

bool InetClient::Running() const
{
    // True only between start and the finished handler.
    return m_pending && m_pending->reply;
}

void InetClient::Cancel()
{
    if (!Running())
        return;
    // Set before the abort, so that the finished handler reports cancelled however soon it runs.
    m_pending->stop = Pending::Stop::Cancelled;
    m_pending->reply->abort();
}

InetClient::Reply InetClient::Get(const QString& path, qsizetype maxBody)
{
    return send(path, nullptr, maxBody, m_settings.deadlineMs);
}

InetClient::Reply InetClient::PostForm(const QString& path, const QByteArray& body, qsizetype maxBody)
{
    // The deadline grows with the body: an 8,299,999-byte form at 32768 bytes per second adds
    // 253,295 ms to the 60,000.
    const qint64 upload = body.size() * 1000 / kSlowestUploadBytesPerSecond;
    // Clamped so the sum fits in an int.
    return send(path, &body, maxBody, int(qMin<qint64>(m_settings.deadlineMs + upload, INT_MAX)));
}

void InetClient::GetAsync(const QString& path, qsizetype maxBody, std::function<void(const Reply&)> done)
{
    start(path, nullptr, maxBody, m_settings.deadlineMs, std::move(done));
}

InetClient::Reply InetClient::send(const QString& path, const QByteArray* postBody, qsizetype maxBody, int deadlineMs)
{
    Reply result;
    // start may call `done` at once, for example for a refused address. A quit before exec would
    // not end the loop, which would then wait forever.
    bool finished = false;
    QEventLoop loop;
    start(path, postBody, maxBody, deadlineMs, [&](const Reply& r) {
        result = r;
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return result;
}

void InetClient::start(const QString& path, const QByteArray* postBody, qsizetype maxBody, int deadlineMs,
                       std::function<void(const Reply&)> done)
{
    // One request at a time: any running request is ended, and its reply says cancelled.
    Cancel();
    const QString refusal = CheckBaseUrl();
    // A refused address reaches `done` at once, and the previous Pending is left as it is.
    if (!refusal.isEmpty()) {
        Reply result;
        result.error = refusal;
        done(result);
        return;
    }
    // The old manager goes only now: its reply may have been the caller of `done`.
    if (m_pending && m_pending->manager)
        m_pending->manager.release()->deleteLater();
    m_pending = std::make_unique<Pending>();
    Pending* pending = m_pending.get();
    pending->maxBody = maxBody;
    pending->deadlineMs = deadlineMs;
    pending->manager = std::make_unique<QNetworkAccessManager>();
    pending->manager->setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(Url(path))};
    // Redirects are not followed: a 3xx reaches the finished handler and becomes an error there.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Never answered from a cache, so the version file is always the current one.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The idle time-out. Qt aborts the reply when it fires, which the finished handler reports as
    // a time-out.
    request.setTransferTimeout(m_settings.timeoutMs);
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    QNetworkReply* reply = nullptr;
    if (postBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = pending->manager->post(request, *postBody);
    } else {
        reply = pending->manager->get(request);
    }
    pending->reply = reply;
    // The body is taken as it comes, so that a long one is refused at its cap instead of
    // piling up in the reply's buffer.
    reply->setReadBufferSize(64 * 1024);
    // Records only the first reason; the abort then leads to finished.
    auto stop = [pending, reply](Pending::Stop why) {
        if (pending->stop == Pending::Stop::None)
            pending->stop = why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [pending, reply, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the cap ends the request before any body arrives: with a cap of
        // 1024, a Content-Length of 5000 stops it.
        if (length.isValid() && length.toLongLong() > pending->maxBody)
            stop(Pending::Stop::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [pending, reply, stop] {
        // Reads at most one byte past the cap, and that extra byte is what shows the body is too
        // long. With a cap of 1024 and 1000 bytes held, up to 25 more are read, and 1025 stops it.
        pending->body += reply->read(pending->maxBody + 1 - pending->body.size());
        if (pending->body.size() > pending->maxBody)
            stop(Pending::Stop::TooLarge);
    });
    // A child of the reply, so it goes with it. It bounds the whole exchange, however slowly the
    // bytes trickle.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [stop] { stop(Pending::Stop::Deadline); });
    deadline->start(deadlineMs);
    if (onProgress) {
        // onProgress is looked at only here, when the request starts.
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [this](qint64 d, qint64 t) { onProgress(d, t); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [this](qint64 d, qint64 t) { onProgress(d, t); });
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [pending, reply, done = std::move(done)] {
        Reply result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // The stop reason wins over any status or network error that the abort leaves.
        switch (pending->stop) {
        case Pending::Stop::Cancelled:
            result.cancelled = true;
            result.error = QStringLiteral("a kérést a felhasználó megszakította.");
            break;
        case Pending::Stop::Deadline:
            result.error = QStringLiteral("időtúllépés, a szolgáltatás %1 másodperc alatt nem válaszolt végig.")
                               .arg((pending->deadlineMs + 999) / 1000);
            break;
        case Pending::Stop::TooLarge:
            result.error = QStringLiteral("a szolgáltatás válasza túl hosszú (több mint %1 bájt).").arg(pending->maxBody);
            break;
        case Pending::Stop::None:
            if (status.isValid() && status.toInt() >= 300 && status.toInt() < 400) {
                result.error = QStringLiteral("a szolgáltatás átirányított (%1 %2), amit a program nem követ.")
                                   .arg(status.toInt())
                                   .arg(reason);
            } else if (status.isValid() && status.toInt() >= 400) {
                result.error = QStringLiteral("a szolgáltatás hibával válaszolt: %1 %2").arg(status.toInt()).arg(reason);
            } else if (reply->error() != QNetworkReply::NoError) {
                // Qt's own transfer time-out aborts the reply as well.
                result.error = NetworkReason(reply, reply->error() == QNetworkReply::OperationCanceledError);
            } else {
                // Bytes still buffered after the last readyRead are read here.
                pending->body += reply->read(pending->maxBody + 1 - pending->body.size());
                if (pending->body.size() > pending->maxBody) {
                    result.error =
                        QStringLiteral("a szolgáltatás válasza túl hosszú (több mint %1 bájt).").arg(pending->maxBody);
                } else {
                    result.ok = true;
                    result.body = pending->body;
                }
            }
            break;
        }
        // Cleared before `done`, so Running is false and `done` may start the next request.
        // deleteLater is used because this runs inside the reply's own signal.
        pending->reply = nullptr;
        reply->deleteLater();
        done(result);
    });
}

// ---- the update check

namespace {
// What a reply of the version file says.
UpdateCheck UpdateOf(const QString& installed, const InetClient::Reply& reply)
{
    UpdateCheck check;
    check.installed = installed;
    if (!reply.ok) {
        // Carries the cancel along, so that UpdateNotice stays silent.
        check.cancelled = reply.cancelled;
        check.error = kConnError + reply.error;
        return check;
    }
    const std::optional<QString> fetched = ParseVersionText(reply.body);
    bool ok = false;
    // Versions are compared only when one was parsed; `ok` false means they could not be compared.
    const int cmp = fetched ? CompareVersions(installed, *fetched, &ok) : 0;
    if (!fetched || !ok) {
        // A captive portal's page or a broken file: no version, as good as no connection.
        check.error = kConnError + QStringLiteral("a szolgáltatás válasza nem verziószám.");
        return check;
    }
    check.fetched = *fetched;
    // A result below zero, with the installed version as the first argument, means Newer; any
    // other result means NotNewer.
    check.kind = cmp < 0 ? UpdateCheck::Newer : UpdateCheck::NotNewer;
    return check;
}
}  // namespace

UpdateCheck FetchUpdate(InetClient& client, const QString& installed)
{
    // Uses the default cap of kMaxVersionBody.
    return UpdateOf(installed, client.Get(QString::fromLatin1(kVersionPath)));
}

void FetchUpdateAsync(InetClient& client, const QString& installed, std::function<void(const UpdateCheck&)> done)
{
    client.GetAsync(QString::fromLatin1(kVersionPath), kMaxVersionBody,
                    [installed, done = std::move(done)](const InetClient::Reply& reply) {
                        done(UpdateOf(installed, reply));
                    });
}

Notice UpdateQuestion(const UpdateCheck& check)
{
    return {QStringLiteral("Információ"), 3,
            QStringLiteral("Új frissítés letölthető az internetről!\rTelepített verzió: ") + check.installed
                + QStringLiteral("  Frissítés: ") + check.fetched + u'\r'
                + QStringLiteral("Letöltse és indítsa a telepítést a program?")};
}

std::optional<Notice> UpdateNotice(const UpdateCheck& check, bool verbose)
{
    // Silent mode and a cancel show nothing. Newer gives nullopt here too, because UpdateQuestion
    // asks instead.
    if (!verbose || check.cancelled)
        return std::nullopt;
    if (check.kind == UpdateCheck::Error)
        return Notice{QStringLiteral("HIBA!"), 2, check.error};
    if (check.kind == UpdateCheck::NotNewer)
        return Notice{QStringLiteral("Információ"), 3,
                      QStringLiteral("Frissebb verzió nem érhető el.\rTelepített verzió: ") + check.installed + u'\r'
                          + QStringLiteral("Internetes verzió: ") + check.fetched};
    return std::nullopt;
}

// ---- the error-report mail

QString CheckMailSettings(const InetClient& client, bool withAttachment)
{
    QString refusal = client.CheckBaseUrl();
    if (!refusal.isEmpty())
        return refusal;
    // Written into the form unencoded: only a number may go there.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // The pattern also refuses an empty id.
    if (!digits.match(client.settings().mailId).hasMatch())
        return QStringLiteral("a levelezőszolgáltatás azonosítója (MailId) hibás a beállításokban: %1")
            .arg(client.settings().mailId);
    // The store room's data goes only over https.
    if (withAttachment && !client.IsHttps())
        return QStringLiteral("a raktár adatai csak titkosított (https:) kapcsolaton küldhetők el.");
    return {};
}

MailForm BuildMailForm(const InetSettings& settings, const QString& mailText, const QString& attachmentFile,
                       int aktivRaktar, const QString& recipients, const std::function<void()>& pump)
{
    MailForm form;
    QFile file;
    // Whoever may write the Backup folder may put a link to another user's file, or a
    // pipe, where the archive was made: opened through no link, and only a plain file.
    struct stat there {};
    const QByteArray name = QFile::encodeName(attachmentFile);
    // lstat does not follow a link, so `there` describes what stands at the path itself. A missing
    // file leaves notAttached empty, and the mail goes without the attachment and says nothing of
    // it.
    bool attach = !attachmentFile.isEmpty() && ::lstat(name.constData(), &there) == 0;
    if (attach) {
        // Nor a database file under another name, whose locks a close here would let go.
        db::HandFile fd = db::HandFile::OpenAt(AT_FDCWD, name, O_RDONLY | O_NONBLOCK);
        struct stat st {};
        // fstat checks what was actually opened, and only a regular file is read.
        if (fd.isOpen() && ::fstat(fd.fd(), &st) == 0 && S_ISREG(st.st_mode)
            && file.open(fd.fd(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            fd.release();  // the file's now
        if (!file.isOpen()) {
            const QString path = QDir::toNativeSeparators(attachmentFile);
            // A link, or a regular file with more than one hard link, gets the link message;
            // anything else is called unreadable.
            form.notAttached = S_ISLNK(there.st_mode) || (S_ISREG(there.st_mode) && there.st_nlink > 1)
                                   ? QStringLiteral("a csatolandó mentés helyén hivatkozás (link) áll, a program nem "
                                                    "olvas rajta keresztül: %1")
                                         .arg(path)
                                   : QStringLiteral("a csatolandó mentés nem olvasható: %1").arg(path);
            attach = false;
        }
    }

    // The From line always goes; the MIME headers go only with an attachment.
    QByteArray header = UrlEncode(QStringLiteral("From: ") + settings.mailFrom + u'\n');
    if (attach)
        header += UrlEncode(QStringLiteral("MIME-Version: 1.0\nContent-Type: multipart/mixed;\n boundary=")
                            + QString::fromLatin1(kBoundary) + u'\n');

    QByteArray& out = form.body;
    // mailId goes in unencoded; CheckMailSettings allows only digits there.
    out = "mail_id=" + settings.mailId.toLatin1() + "&mail_to=" + UrlEncode(recipients)
          + "&mail_subject=" + UrlEncode(QStringLiteral("Gabrolix felhasznaloi hibakuldes")) + "&mail_header=" + header
          + "&mail_body=";
    if (!attach) {
        // With a reason for the missing attachment, the text begins with that reason.
        out += UrlEncode(form.notAttached.isEmpty() ? mailText
                                                    : WithoutStoreRoom(mailText, aktivRaktar, form.notAttached));
    } else {
        // Store room 3 gives "DBRaktar_3.zip".
        const QString zipName = QStringLiteral("DBRaktar_%1.zip").arg(aktivRaktar);
        const QByteArray delimiter = "--" + kBoundary + "\n";
        out += UrlEncodeBytes(delimiter + "Content-Type: text/plain; charset=us-ascii\n"
                              + "Content-Transfer-Encoding: 7bit\n\n");
        out += UrlEncode(mailText);
        out += UrlEncodeBytes(delimiter);
        out += UrlEncode(QStringLiteral("Content-Type: APPLICATION/X-ZIP-COMPRESSED; name=") + zipName + u'\n'
                         + QStringLiteral("Content-transfer-encoding: base64\n")
                         + QStringLiteral("Content-Disposition: attachment; filename=") + zipName
                         + QStringLiteral("\n\n"));
        // Whole lines of 54 bytes make whole lines of 72 characters, so chunks join seamlessly.
        constexpr qsizetype chunk = kChunk / 54 * 54;
        while (!file.atEnd()) {
            out += UrlEncodeBytes(Base64Encode(file.read(chunk)));
            // Reading stops once the cap is passed, and the check below then refuses the form.
            if (out.size() > kMaxMailFormLength)
                break;
            if (pump)
                pump();
        }
        // Closed with the boundary followed by "--", so the last part ends where it should.
        out += UrlEncodeBytes("\n\n--" + kBoundary + "--\n");
        form.attached = true;
    }
    out += "&submit=auto";
    // The form over the cap is refused as a whole, and only the flag remains.
    if (out.size() > kMaxMailFormLength) {
        form.body.clear();
        form.tooLarge = true;
        return form;
    }
    // Appended after the check, so the cap counts the form without these two bytes.
    out += "\r\n";
    return form;
}

QString WithoutStoreRoom(const QString& mailText, int aktivRaktar, const QString& why)
{
    // The "\r" breaks meant for the message box become blanks, so the reason stays on one line of
    // the mail.
    return QStringLiteral("Az aktív raktár (%1.) nincs a levélhez csatolva: %2\n")
               .arg(aktivRaktar)
               .arg(QString(why).replace(u'\r', u' '))
           + mailText;
}

Notice StoreRoomNotAttached(int aktivRaktar, const QString& why)
{
    // Kind 1: a warning.
    return {QStringLiteral("Figyelmeztetés"), 1,
            QStringLiteral("Az aktív raktár (%1.) nem csatolható a levélhez, a levél nélküle megy el:\r").arg(aktivRaktar)
                + why};
}

Notice PostMail(InetClient& client, const QByteArray& formBody)
{
    // The answer is capped at kMaxAnswerBody, and the deadline grows with the form's size.
    const InetClient::Reply reply = client.PostForm(QStringLiteral("/mailsend.php"), formBody);
    // A cancel may come after the form has already been delivered, hence the cautious wording.
    if (reply.cancelled)
        return {QStringLiteral("Információ"), 3,
                QStringLiteral("A küldést megszakította; ha a levél már átment, a szolgáltatás megkapta.")};
    if (!reply.ok)
        return {QStringLiteral("HIBA!"), 2, kConnError + reply.error};
    const QString answer = QString::fromUtf8(reply.body);
    // "OK!" anywhere in the answer counts as sent; otherwise the answer itself is shown.
    if (answer.contains(QStringLiteral("OK!")))
        return {QStringLiteral("Információ"), 3, QStringLiteral("Az üzenet sikeresen el lett küldve.")};
    return {QStringLiteral("HIBA!"), 2, QStringLiteral("Az üzenet elküldése nem sikerült!\rHibaüzenet:") + answer};
}

}  // namespace gabrolix::admin
