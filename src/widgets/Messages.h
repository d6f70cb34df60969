#pragma once
// The shared message box as every screen uses it, and the texts several screens
// show. The shell's message dialog answers (SetMessageHandler); tests answer it
// through that dialog's scripted answers.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace gabrolix::widgets {

// Caption, symbol kind (1 warning, 2 error, 3 information, 4 question), the text
// with "\r" line breaks and up to four buttons; returns the pressed button's code
// ("OK" 1, "Mégse" 2, "Igen" 6, "Nem" 7); 0 while no handler is set.
using MessageHandler =
    std::function<int(const QString& caption, int kind, const QString& text, const QStringList& buttons)>;
void SetMessageHandler(MessageHandler handler);
int Message(const QString& caption, int kind, const QString& text, const QStringList& buttons);

// The three plain kinds, each with the single button "OK".
void Warning(const QString& text);       // "Figyelmeztetés", kind 1
void ErrorMessage(const QString& text);  // "HIBA!", kind 2
void Information(const QString& text);   // "Információ", kind 3
// "Figyelmeztetés!", kind 1: the menus' refusals carry the exclamation mark.
void MenuRefusal(const QString& text);
// "Figyelmeztetés", kind 1, with "OK" and "Mégse": true for "OK".
bool ConfirmOk(const QString& text);

// Enter (or Return) in `widget` runs `onEnter` and goes no further.
void OnEnter(QWidget* widget, std::function<void()> onEnter);

// Texts shared by the browses and their dialogs.
namespace msg {
inline const QString NincsKivalasztott = QStringLiteral("Nincs kiválasztott adatsor!");
inline const QString NemTorolheto = QStringLiteral("A tétel nem törölhető!\rMás tábla már használja az adatot.");
inline const QString ValobanTorli = QStringLiteral("Valóban törli az adatot?\rAz adat visszavonhatatlanul törlődik!");
inline const QString NemTalalhato = QStringLiteral("A keresett elem nem található!");
inline const QString MegnevezesKotelezo = QStringLiteral("A megnevezés megadása kötelező!");
inline const QString ModositasSikeres = QStringLiteral("A módosítás sikeresen végrehajtódott");
inline const QString UjAdatBekerult = QStringLiteral("Az új adat bekerült az adatbázisba");
inline const QString KeresesSzam = QStringLiteral("Hibás keresési értékadás!\rEz a mezőfajta csak számot tartalmazhat!");
inline const QString KeresesDatum = QStringLiteral("Hibás keresési értékadás!\rA megadott érték nem dátum!");
// The daily menus (of the meals and à la carte).
inline const QString LezartHonap = QStringLiteral("Már lezárta ezt a hónapot!\rErre a hónapra étlapot nem módosíthat!");
inline const QString NemMasolhatoOnmagara = QStringLiteral("Hibás értékadás!\rNem másolható önmagára!");
inline const QString EtlapMasolva = QStringLiteral("Az étlap másolása megtörtént.");
inline const QString KeresesSzazalek =
    QStringLiteral("Hibás keresési értékadás!\rEz a mezőfajta csak 0..100 közötti szám lehet!");
}  // namespace msg

}  // namespace gabrolix::widgets
