#pragma once
// What the stock ledger tells its forms: the messages of a posting or deletion,
// in the order the form shows them, and the control a refusal puts the focus on.
// The ledger shows nothing itself; the forms pass these to the message dialog.

#include <QDate>
#include <QString>
#include <QStringList>

namespace gabrolix::stock {

enum class MessageId {
    ClosedMonth,         // the date lies in a closed month
    NoMaterial,          // no material chosen (or it is not in Anyag.DB)
    BadBizSzam,          // the document number is not 8 digits
    OutsideWorkYear,     // warning only: the posting goes on
    BeforeWorkYear,      // the date lies before the work year: `megnevezes` is the first day allowed
    DuplicateMaterial,   // the material is already on the document
    DuplicateMaterialNamed,  // the same, as the automatic issue document says it
    PartnerDiffers,      // the document already has another partner
    BeforeOpening,       // the date lies before the material's opening row
    SecondOpening,       // an opening row of the material exists in that year
    BadQuantity,         // quantity 0 or negative, or a negative unit price
    NegativeNew,         // the new item would turn a running quantity negative
    NegativeModify,      // the modification would
    NegativeDelete,      // the deletion would
    Posted,              // DisplayNew
    Modified,            // DisplayModify
    Deleted,             // DisplayModify
    BelowMinimum,        // DisplayTetelWarning
    AboveMaximum,        // DisplayTetelWarning
    NoRow,               // the row to change or delete is gone
    Renumbered,          // the proposed number was taken meanwhile: the document got the next free one
    DocumentNotFound,    // no hand-entered issue document of that number and date
    DocumentIsKiszabat,  // the number and date are a ration issue's: the day's ration deletion removes it
    DocumentIsCartKiszabat,  // the number and date are an à la carte issue's: only its items can be corrected
    DocumentIsCartKiszabatBeforeWorkYear,  // the same dated before the work year: not its items either
    DocumentDeleted,     // every item of the issue document is gone
    DocumentRefused,     // the issue document stays whole: `megnevezes` lists the items refused
    KiszabatModify,      // question before a ration-issue item goes to the issue form
    CartKiszabatModify,  // the same for an à la carte issue's item, which no deletion removes
    KiszabatDelete,      // a ration-issue item is deleted with its day's ration only
    CartKiszabatDelete,  // an à la carte issue's item is not deleted: it is corrected by the modify
    CartKiszabatBeforeWorkYear,  // such an item dated before the work year is not corrected either
    DeleteQuestion,      // question before an item is deleted
    TabloBackwards,      // a summary period that ends before it starts
    TabloOverlap,        // a summary period starting before `megnevezes`, the day after the last saved one
    TabloFull,           // no number left after "999"
    UnknownAfaKod,       // issue rows valued with VAT rate 0: `megnevezes` lists their codes
};

// Message kinds of the message dialog.
enum MessageKind { kWarning = 1, kError = 2, kInformation = 3 };

struct Message {
    MessageId id;
    QString caption;
    int kind;
    QString text;  // "\r" breaks the line, as the message dialog expects
};

// The message of `id`; `megnevezes` is the material's name where the text carries it
// (Renumbered: the number proposed, and `used` the number the document got;
// DocumentRefused: the refused items, one a line).
Message MakeMessage(MessageId id, const QString& megnevezes = QString(), const QString& used = QString());

// The message of `id` naming the day `d` (BeforeWorkYear: the first day a posting may
// carry; the ...BeforeWorkYear refusals: the work year's first day).
Message DayMessage(MessageId id, const QDate& d);
Message BeforeWorkYearMessage(const QDate& first);

// The UnknownAfaKod warning for these codes ("" for an item without a code).
Message UnknownAfaKodMessage(const QStringList& codes);

// The control a refused save puts the focus on.
enum class Focus { None, BizDatum, Anyag, BizSorsz, Mozgnem, Mennyiseg };
// Its component name on the entry forms ("" for None).
QString FocusObjectName(Focus focus);

}  // namespace gabrolix::stock
