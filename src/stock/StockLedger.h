#pragma once
// The stock ledger of one store room (Raktar.DB): posting, modifying and
// deleting items with the moving-average walk, the document numbers and
// identifiers, and the closed-month rule. Every operation that writes runs in
// one transaction: a refusal or an error leaves every table as it was.
// The ledger shows no message; the results carry them for the forms.

#include "stock/Context.h"
#include "stock/Messages.h"
#include "stock/Walk.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace gabrolix::db {
class Database;
}

namespace gabrolix::stock {

enum class Mode { New, Modify };
// Who posts: an entry form (receipt or issue, told by the movement type's
// direction) or the automatic issue document of a ration issue.
enum class Origin { Form, Automatic };

// One item as the entry form holds it.
struct TetelInput {
    Mode mode = Mode::New;
    qint64 raktAzon = 0;  // Modify: the row being changed
    Origin origin = Origin::Form;
    QString bizSzam;      // 8 digits
    QDate datum;
    QString mozgnem;      // its Irany in Mozgnem.DB gives BK
    QString partAzon;
    QString fokSzla;
    QString nyilvSzam;
    double tetelMenny = 0;
    // Receipts: the four values as they stand on the form. Issues: only
    // tetelErtek, and only with KiadAr (the typed net total); otherwise the walk
    // values the issue.
    double beAr = 0;       // net unit price
    double tetelErtek = 0; // net total
    double brutto = 0;     // gross total
    double afaErtek = 0;   // VAT total
    QString afaKod;
    QDate lejarat;         // receipts only
    // The automatic issue document's reserved identifier. Empty: the identifier
    // of the document's rows, or the next one of the year for a new document.
    QString sorszam;
    // New mode: bizSzam is the number proposed for a document that had no rows yet.
    // Should another document have taken it on this date meanwhile (another
    // workstation), the item goes to the next free number instead and a message
    // says which. A number typed on purpose (to add to a document) leaves it false.
    bool proposedNumber = false;
};

enum class Refusal {
    None,
    NoRow,          // the row to change or delete does not exist
    ClosedMonth,
    BeforeWorkYear, // book stock counts from the work year's first day
    NoMaterial,
    BadBizSzam,
    Duplicate,
    PartnerDiffers,
    BeforeOpening,
    SecondOpening,
    BadQuantity,
    Negative,       // refused by the walk
};

// The material's stock figures as Anyag.DB holds them after the operation.
struct Figures {
    double nyilvAr = 0;
    double keszletMennyiseg = 0;
    double keszletErtek = 0;
};

struct PostResult {
    bool posted = false;
    Refusal refusal = Refusal::None;
    Focus focus = Focus::None;
    std::vector<Message> messages;  // in the order the form shows them
    qint64 raktAzon = 0;     // the posted row; a replaced item's new row
    QString bizSzam;         // the document number posted: the input's, or the next free one
    bool replaced = false;   // Modify: the item got a new row and the old one is gone
    QString sorszam;         // the identifier written
    bool newDocument = false;  // the year's counter was advanced
    QString partAzon;        // PartnerDiffers: the document's partner, for the partner box
    Figures figures;         // the item's material
    QStringList unknownAfaKod;  // issue rows valued with VAT rate 0: code not in Afa.DB
    bool tapValt = false;    // the receipt form sets the INI flag TapValt

    // A modify-mode form closes after the walk's verdict; a check refusal keeps it open.
    bool closesForm() const { return posted || refusal == Refusal::Negative; }
};

struct DeleteOptions {
    bool verbose = true;         // the issue form's Verbose: false silences success and notes
    bool successMessage = true;  // the automatic issue document has none
};

struct DeleteResult {
    bool deleted = false;
    Refusal refusal = Refusal::None;  // NoRow, ClosedMonth, NoMaterial or Negative
    std::vector<Message> messages;
    Figures figures;
    QStringList unknownAfaKod;
};

// The deletion of a whole hand-entered issue document.
struct DocumentDeleteResult {
    bool deleted = false;
    int items = 0;              // the document's items (0: there is no such document)
    QStringList refusedItems;   // "101/0001 Liszt": the items whose deletion was refused
    std::vector<Message> messages;
};

struct WalkResult {
    bool refused = false;
    double p = 0, q = 0, v = 0;
    int rowsRead = 0;     // rows of the material from the start on
    int rowsWritten = 0;  // rows whose figures changed
    QStringList unknownAfaKod;
};

enum class Pass { DryRun, Write };

// The first day a posting may carry: after the last closed day `lezart` (invalid: none
// closed) and not before January 1 of the work year `munkaEv` (0: no work year). Invalid
// when nothing bounds it.
QDate FirstPostingDate(const QDate& lezart, int munkaEv);
// Whether `datum` lies before January 1 of the work year `munkaEv` (0: no work year).
bool BeforeWorkYear(const QDate& datum, int munkaEv);
// Why an à la carte issue's item dated `datum` is not deleted: the modify corrects it,
// unless it lies before the work year, where nothing is corrected.
Message CartKiszabatDeleteRefusal(const QDate& datum, int munkaEv);
// The question before an à la carte issue's item dated `datum` goes to the issue form (no
// deletion removes it, the modify corrects it), or, before the work year, the refusal that
// it is neither deleted nor corrected (MessageId::CartKiszabatBeforeWorkYear).
Message CartKiszabatModifyQuestion(const QDate& datum, int munkaEv);
// Why a posting may not carry `datum`: a day before the work year (the message names the
// first day allowed) or in a closed month; nothing when it may.
std::optional<Message> PostingDateRefusal(const QDate& datum, const QDate& lezart, int munkaEv);

struct SorszamInfo {
    QString sorszam;          // "2024/00001"
    bool newDocument = false; // the document has no rows yet
};

class StockLedger {
public:
    StockLedger(db::Database& db, Context context);

    const Context& context() const { return m_ctx; }
    void setContext(const Context& context);

    // Posts one item (new mode) or changes one (modify mode).
    PostResult PostRaktarTetel(const TetelInput& input);
    // Removes one item and re-walks the later rows of its material.
    DeleteResult DeleteRaktarTetel(qint64 raktAzon, const DeleteOptions& options = {});
    // Removes every item of the hand-entered issue document (BizSzam exactly as
    // given, Datum; not ration-issue rows, not movement type 08) in one transaction:
    // when the walk refuses any item, or the date lies in a closed month, nothing
    // is deleted and the message says why.
    DocumentDeleteResult DeleteKiadasiBizonylat(const QString& bizSzam, const QDate& datum);
    // Why there is no hand-entered issue document of that number and date to delete
    // (none at all, a menu ration issue's, or an à la carte issue's); nothing when there is one.
    std::optional<Message> KiadasiBizonylatMissing(const QString& bizSzam, const QDate& datum);
    // Walks one material from the row `startRaktAzon` (0: from its first row),
    // passing over `leaveOut`; the write pass also updates Anyag.DB.
    WalkResult RecalcKeszlet(const QString& fokSzla, const QString& nyilvSzam, qint64 startRaktAzon = 0,
                             qint64 leaveOut = 0, Pass pass = Pass::Write);

    // The next document number, 8 digits, or empty from 100000000 on.
    QString ProposeBizSzam();
    // A typed number from `lowest` to 99999999 as 8 digits; anything else gives `proposal`.
    static QString CheckBizSzam(const QString& typed, int lowest, const QString& proposal);
    // The identifier of the document (BizSzam, Datum, BK): its rows', or the year's next.
    SorszamInfo NextSorszam(const QString& bizSzam, const QDate& datum, const QString& bk);

    // A date is open when the last closed date (Napizaras.DB) lies before it.
    bool CheckLezartHo(const QDate& datum);
    std::optional<QDate> LastClosedDate();

    // The automatic issue document: reserves the year's next identifier at its
    // first line, posts lines with Origin::Automatic and that identifier, and on
    // failure deletes what it posted and gives the identifier back.
    QString ReserveSorszam(const QDate& datum);
    // Gives a reserved identifier ("2024/00007") back, only while the year's counter
    // still holds its number + 1: another workstation may have numbered a document
    // since, and taking the counter back then would hand its identifier out twice.
    // True when the counter was taken back.
    bool ReleaseSorszam(const QString& reserved);
    // Deletes the posted rows and gives `reserved` back as above, in one transaction.
    std::vector<DeleteResult> RollbackBizonylat(const std::vector<qint64>& postedAzon, const QString& reserved);

private:
    struct Material;
    struct Row;
    struct WalkPlan;

    std::optional<Material> material(const QString& fokSzla, const QString& nyilvSzam);
    std::optional<Row> row(qint64 raktAzon);
    // Reads and walks the material from `start` (nullopt: its first row).
    WalkPlan plan(const QString& fokSzla, const QString& nyilvSzam, const std::optional<LedgerKey>& start,
                  qint64 leaveOut, int kerekites);
    void write(WalkPlan& plan);
    void setFigures(const QString& fokSzla, const QString& nyilvSzam, const Figures& f);
    Figures figures(const QString& fokSzla, const QString& nyilvSzam);
    void notes(const Material& m, const Figures& f, std::vector<Message>& out);
    std::optional<double> rate(const QString& afaKod);
    QString takeSorszam(int year);  // the year's next identifier, advancing the counter
    QString yearCounter(int year, bool create);

    QString t(const char* table) const;

    db::Database& m_db;
    Context m_ctx;
    QString m_raktar, m_anyag, m_sorszam, m_zaras, m_afa, m_mozgnem;
    QHash<QString, std::optional<double>> m_rates;  // VAT rates read by the running operation
};

}  // namespace gabrolix::stock
