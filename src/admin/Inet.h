#pragma once
// Talking to the maker's web service: the update check ("/upgrade.txt") and the
// error-report mail posted as a form ("/mailsend.php"). No widgets here; the
// HTTP window and the wizard show what these return.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace gabrolix::admin {

// Installation settings of the service (the working context reads them from the INI file).
struct InetSettings {
    QString baseUrl;   // scheme and host
    QString mailId;    // the sender account of the mail endpoint, decimal
    QString mailFrom;  // the "From:" address
    bool allowHttp = false;  // plain http: only when the installation says so
    int timeoutMs = 15000;   // no byte moving for this long ends a request
    int deadlineMs = 60000;  // the whole exchange of a request ends by then, trickling or not
};

// What a reply body may hold: a version text is a few bytes, the mail service's answer a line.
inline constexpr qsizetype kMaxVersionBody = 1024;
inline constexpr qsizetype kMaxAnswerBody = 64 * 1024;
// A post's deadline grows by its body at this slowest upload rate still waited for.
inline constexpr qint64 kSlowestUploadBytesPerSecond = 32 * 1024;

// A message for the shared message box (kind 1 warning, 2 error, 3 information).
struct Notice {
    QString caption;
    int kind = 1;
    QString text;
};

// Form encoding of the text's Windows-1250 bytes: letters, digits and "*-._" stay,
// a blank becomes "+", every other byte "%XX" (upper-case hex).
QByteArray UrlEncode(const QString& text);
QByteArray UrlEncodeBytes(const QByteArray& bytes);
// Standard Base64 with "=" padding and a "\n" after every 72nd character
// (after the last one too when the length is a multiple of 72).
QByteArray Base64Encode(const QByteArray& bytes);

// The version the service offers: the text trimmed, digits separated by dots only.
std::optional<QString> ParseVersionText(const QByteArray& body);

// One request at a time. No proxy, no redirect following; an idle time-out, a deadline
// on the whole exchange and a cap on the body bound every request. The blocking calls
// run the event loop meanwhile, so the program repaints; user input only with
// `userInput` (a modal waiting box with its Cancel then keeps the rest of the program out).
class InetClient {
public:
    explicit InetClient(InetSettings settings);
    ~InetClient();
    InetClient(InetClient&&) noexcept;
    InetClient& operator=(InetClient&&) = delete;

    struct Reply {
        bool ok = false;
        bool cancelled = false;  // Cancel() ended it
        QByteArray body;
        QString error;  // the reason, without the "Kapcsolódási hiba: " prefix
    };

    // Empty when the base address may be used; else why not (http: not allowed, no https:).
    QString CheckBaseUrl() const;
    bool IsHttps() const;
    QString Url(const QString& path) const;

    Reply Get(const QString& path, qsizetype maxBody = kMaxVersionBody);
    Reply PostForm(const QString& path, const QByteArray& body, qsizetype maxBody = kMaxAnswerBody);
    // Starts a GET and returns at once; `done` gets the reply from the event loop
    // (or at once when the request cannot start).
    void GetAsync(const QString& path, qsizetype maxBody, std::function<void(const Reply&)> done);
    // Ends the running request; its reply says cancelled.
    void Cancel();
    bool Running() const;

    // Bytes moved so far and expected (-1 unknown), for a progress bar.
    std::function<void(qint64 done, qint64 total)> onProgress;
    bool userInput = false;

    const InetSettings& settings() const { return m_settings; }

private:
    struct Pending;
    void start(const QString& path, const QByteArray* postBody, qsizetype maxBody, int deadlineMs,
               std::function<void(const Reply&)> done);
    Reply send(const QString& path, const QByteArray* postBody, qsizetype maxBody, int deadlineMs);
    InetSettings m_settings;
    std::unique_ptr<Pending> m_pending;
};

// ---- the update check

struct UpdateCheck {
    enum Kind { Error, Newer, NotNewer } kind = Error;
    QString installed;
    QString fetched;  // the offered version (Newer, NotNewer)
    QString error;    // "Kapcsolódási hiba: " + the reason (Error)
    bool cancelled = false;  // the user ended the request (Error): nothing to say
};
// Fetches "/upgrade.txt" and compares it with the installed version part by part.
UpdateCheck FetchUpdate(InetClient& client, const QString& installed);
// The same without waiting: `done` gets the outcome from the event loop.
void FetchUpdateAsync(InetClient& client, const QString& installed, std::function<void(const UpdateCheck&)> done);
inline constexpr char kVersionPath[] = "/upgrade.txt";
// The question of an offered update ("Igen" opens the upgrade page).
Notice UpdateQuestion(const UpdateCheck& check);
// What the check says otherwise; nullopt where nothing is shown (silent mode).
std::optional<Notice> UpdateNotice(const UpdateCheck& check, bool verbose);
inline constexpr char kUpgradePagePath[] = "/upglogin.php";

// ---- the error-report mail

inline constexpr qsizetype kMaxMailFormLength = 8299999;

struct MailForm {
    QByteArray body;          // the form text, CR LF included
    bool attached = false;    // the attachment made it in
    bool tooLarge = false;    // over kMaxMailFormLength: body is empty
    QString notAttached;      // why the attachment there cannot be read: the mail goes without it and says so
};
// Builds the form of /mailsend.php. The attachment is used only when the file is
// given and exists; a link or a special file there is never read through: the mail
// goes without it, its text beginning with why (WithoutStoreRoom).
// `pump` runs between chunks of a long attachment.
MailForm BuildMailForm(const InetSettings& settings, const QString& mailText, const QString& attachmentFile,
                       int aktivRaktar, const QString& recipients, const std::function<void()>& pump = {});

// The store room asked for cannot go with the mail (`why`: a full disk, a link named): the
// mail goes without it, its text beginning with a line that says so, and the user is told
// before it goes.
QString WithoutStoreRoom(const QString& mailText, int aktivRaktar, const QString& why);
Notice StoreRoomNotAttached(int aktivRaktar, const QString& why);

// Posts a built form and says what happened ("OK!" in the answer means sent).
Notice PostMail(InetClient& client, const QByteArray& formBody);
// Why a mail cannot go at all (bad base address, bad mail_id, attachment over http:); empty when it can.
QString CheckMailSettings(const InetClient& client, bool withAttachment);

}  // namespace gabrolix::admin
