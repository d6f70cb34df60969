#pragma once
// The program's own message box: a caption, a symbol chosen by kind, a text and
// up to four buttons whose role follows from their captions. The same call shows
// the non-modal, blinking progress box of long operations.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

namespace gabrolix::shell {

class TfrmDialog : public QDialog {
public:
    explicit TfrmDialog(QWidget* parent = nullptr);

    // Symbols "D<kind + SymbolOffset>": 0 flat, 10 three-dimensional.
    int SymbolOffset = 0;
    // Set right before ShowMessage: that one call shows the box non-modally and returns 1.
    bool NonModal = false;

    // "\r" in Msg breaks the line. Result: the pressed button's modal result
    // (OK 1, Mégse 2, Megszakít 3, Leállít 3, Újra 4, Visszavon 5, Igen 6, Nem 7, Súgó 8, Bezár 2),
    // 2 for the window's close button, 1 at once in non-modal mode.
    int ShowMessage(const QString& caption, int kind, const QString& msg, const QString& btn1 = QString(),
                    const QString& btn2 = QString(), const QString& btn3 = QString(), const QString& btn4 = QString());

    // The symbol now shown ("D3"), empty before the first one.
    const QString& symbolName() const { return m_symbolName; }
    // Buttons of the current call in slot order (nullptr where none).
    QPushButton* button(int slot) const;  // 1..4
    // A non-modal box is up (with scripted answers: from the non-modal call until close()).
    bool progressShowing() const;

    // A call as given; the test hook below gets each one.
    struct Record {
        QString caption;
        int kind = 0;
        QString text;     // with "\r" as given
        QStringList buttons;  // the four slots, "" where empty
        bool nonModal = false;
        QString symbol;   // the symbol shown after the call
    };
    // What the last non-modal call showed; what the box says while progressShowing().
    const Record& progress() const { return m_progress; }

    // Test hook: every call is recorded and answered by the hook; no window opens.
    using Answerer = std::function<int(const Record&)>;
    static void SetScriptedAnswers(Answerer answerer);  // empty: real windows again

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void FormDeactivate();
    void timBlinkTimer();
    void loadSymbol(int kind);
    void layoutMessage(const QString& msg);
    void createButtons(const QString (&captions)[4]);
    void freeButtons();
    void stopBlink();
    void blockInput(bool on);
    void centre();
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

    QLabel* imgSzimbolum = nullptr;
    QScrollArea* m_messageArea = nullptr;  // holds LabelMessage; scrolls only past the screen's height
    QLabel* LabelMessage = nullptr;
    QTimer* timBlink = nullptr;
    QObject* m_inputBlocker = nullptr;
    QPushButton* m_buttons[4] = {nullptr, nullptr, nullptr, nullptr};
    QPushButton* m_cancelButton = nullptr;  // the one Esc presses
    int m_buttonTop = 72;
    int m_clientWidth = 345;
    bool m_blinkVisible = true;
    bool m_blocking = false;
    bool m_execRunning = false;
    bool m_scriptedProgress = false;
    int m_ignoredProgressCloses = 0;  // progress calls swallowed while a modal box waits
    QString m_symbolName;
    Record m_progress;
};

// The shared instance, created second at program start.
extern TfrmDialog* frmDialog;

// Makes frmDialog the box of widgets::Message (and Warning, ErrorMessage, Information).
void InstallMessageHandler();

// The text of the progress box while a query or the book stock runs.
inline const QString kQueryProgress =
    QStringLiteral("Kérem várjon, lekérdezés folyamatban...\rEz több percet is igénybevehet!");

// The text of the progress box while an operation waits for another workstation.
inline const QString kLockWaitProgress =
    QStringLiteral("Az adatbázist egy másik felhasználó zárolja.\rKérem várjon, a művelet folytatódik, amint felszabadul!");

// The button of a wait without end (a restore's for a file it has begun to replace):
// the wait stops there (db/LockWait.h).
inline const QString kStopWaitButton = QStringLiteral("Leállít");

// While a database operation waits for another workstation's lock, one box shows
// kLockWaitProgress and the program repaints: the progress box already up, which says
// again what it said once the wait is over, or else a box of the notice's own. A wait
// without end says instead what it waits for and who holds it, with kStopWaitButton
// the box's one input meanwhile. Installed as the database layer's lock-wait hook;
// `parent` owns the notice's box.
void InstallLockWaitNotice(QWidget* parent);
void RemoveLockWaitNotice();

// The non-modal "Folyamat" box of frmDialog for as long as this lives.
class ProgressMessage {
public:
    explicit ProgressMessage(const QString& text = kQueryProgress);
    ~ProgressMessage();
    ProgressMessage(const ProgressMessage&) = delete;
    ProgressMessage& operator=(const ProgressMessage&) = delete;
};

}  // namespace gabrolix::shell
