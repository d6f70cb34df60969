#include "shell/Dialog.h"

#include "widgets/Messages.h"

#include "db/Database.h"
#include "db/LockWait.h"
#include "shell/Symbols.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace gabrolix::shell {

TfrmDialog* frmDialog = nullptr;

namespace {

// The dialog as designed, grown only as far as its text needs.
constexpr QSize ClientSize(345, 103);
constexpr QRect LabelRect(72, 16, 265, 54);
constexpr int MaxLabelWidth = 600;
constexpr int ButtonTop = 72;
constexpr QSize ButtonSize(80, 25);
constexpr int BlinkMs = 500;
constexpr int ShowPasses = 100;
constexpr int BlinkPasses = 21;

TfrmDialog::Answerer& Script()
{
    static TfrmDialog::Answerer a;
    return a;
}

enum class Role { Plain, Default, Cancel };

struct ButtonKind {
    const char16_t* caption;
    int result;
    Role role;
    QStyle::StandardPixmap glyph;
};

// Captions compare exactly, accents and case included.
const ButtonKind* KindOf(const QString& caption)
{
    static const ButtonKind kinds[] = {
        {u"OK", 1, Role::Default, QStyle::SP_DialogOkButton},
        {u"Mégse", 2, Role::Cancel, QStyle::SP_DialogCancelButton},
        {u"Megszakít", 3, Role::Plain, QStyle::SP_DialogAbortButton},
        {u"Leállít", 3, Role::Plain, QStyle::SP_BrowserStop},
        {u"Újra", 4, Role::Plain, QStyle::SP_DialogRetryButton},
        {u"Visszavon", 5, Role::Plain, QStyle::SP_DialogIgnoreButton},
        {u"Igen", 6, Role::Default, QStyle::SP_DialogYesButton},
        {u"Nem", 7, Role::Cancel, QStyle::SP_DialogNoButton},
        {u"Súgó", 8, Role::Plain, QStyle::SP_DialogHelpButton},
        {u"Bezár", 2, Role::Plain, QStyle::SP_DialogCloseButton},
    };
    for (const ButtonKind& k : kinds)
        if (caption == QStringView(k.caption))
            return &k;
    return nullptr;
}

// A word wider than the label gets break opportunities between its characters,
// so that long paths wrap instead of running past the edge.
QString BreakLongWords(const QString& text, const QFontMetrics& fm, int width)
{
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QString word = text.mid(start, end - start);
        if (fm.horizontalAdvance(word) > width) {
            for (qsizetype i = 0; i < word.size(); ++i) {
                out += word.at(i);
                if (i + 1 < word.size() && !word.at(i).isHighSurrogate())
                    out += QChar(0x200B);
            }
        } else {
            out += word;
        }
        if (end < text.size())
            out += text.at(end);
        start = end + 1;
    }
    return out;
}

// While the progress box shows, the program's other windows get no user input:
// the caller's operation keeps running under them and must not be re-entered.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* box) : QObject(box), m_box(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
            if (blocked(WindowOf(watched))) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::ShortcutOverride:
            if (blocked(WindowOf(watched))) {
                // Accepted: the shortcut map tries no shortcut; the key press itself is swallowed.
                event->accept();
                return true;
            }
            return false;
        case QEvent::Shortcut:
            if (blocked(QApplication::activeWindow())) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::Close:
            // The window button of another window: that window stays open. Qt hands the
            // program's own closing of a window on as spontaneous too, so another box (the
            // lock wait's notice beside the query's progress) always closes: refused here,
            // both would stay up for good.
            if (event->spontaneous() && blocked(WindowOf(watched))
                && !dynamic_cast<TfrmDialog*>(WindowOf(watched))) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    static QWidget* WindowOf(QObject* o)
    {
        if (!o)
            return nullptr;
        if (o->isWidgetType())
            return static_cast<QWidget*>(o)->window();
        if (auto* w = qobject_cast<QWindow*>(o)) {
            const auto tops = QApplication::topLevelWidgets();
            for (QWidget* t : tops)
                if (t->windowHandle() == w)
                    return t;
        }
        return nullptr;
    }

    // The box itself, a modal window the caller opens meanwhile and that one's
    // popups take input; everything else of the program waits.
    bool blocked(QWidget* win) const
    {
        if (!win)
            return false;
        if (win == m_box)
            return false;
        if (win->windowType() == Qt::Popup || win->windowType() == Qt::ToolTip) {
            QWidget* owner = win->parentWidget();
            return owner ? blocked(owner->window()) : false;
        }
        if (win->isModal() && win->isVisible())
            return false;
        return true;
    }

    QWidget* m_box;
};

// Clears a flag when the modal wait ends, however it ends.
struct ExecScope {
    bool& flag;
    int& swallowed;
    explicit ExecScope(bool& f, int& s) : flag(f), swallowed(s) { flag = true; }
    ~ExecScope()
    {
        flag = false;
        swallowed = 0;
    }
};

}  // namespace

TfrmDialog::TfrmDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    widgets::ApplyFormConventions(this);

    imgSzimbolum = widgets::Named(new QLabel(this), "imgSzimbolum");
    imgSzimbolum->setGeometry(16, 16, 32, 32);

    m_messageArea = widgets::Named(new QScrollArea(this), "scrMessage");
    m_messageArea->setFrameShape(QFrame::NoFrame);
    m_messageArea->setFocusPolicy(Qt::NoFocus);
    m_messageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messageArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messageArea->setWidgetResizable(false);
    m_messageArea->viewport()->setAutoFillBackground(false);
    LabelMessage = new QLabel;
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setTextFormat(Qt::PlainText);
    LabelMessage->setWordWrap(true);
    LabelMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_messageArea->setWidget(LabelMessage);
    m_messageArea->setGeometry(LabelRect);
    LabelMessage->resize(LabelRect.size());

    timBlink = widgets::Named(new QTimer(this), "timBlink");
    timBlink->setInterval(BlinkMs);
    connect(timBlink, &QTimer::timeout, this, [this] { timBlinkTimer(); });

    m_inputBlocker = new InputBlocker(this);
    setFixedSize(ClientSize);
    FormCreate();
}

void TfrmDialog::FormCreate()
{
    SymbolOffset = 0;
    NonModal = false;
    m_blinkVisible = true;
}

int TfrmDialog::ShowMessage(const QString& caption, int kind, const QString& msg, const QString& btn1,
                            const QString& btn2, const QString& btn3, const QString& btn4)
{
    if (m_execRunning && !Script()) {
        // A message raised while this box waits for an answer (a timer, a network reply):
        // rebuilding the waiting box would lose its buttons, so it gets a box of its own.
        if (NonModal) {
            NonModal = false;
            ++m_ignoredProgressCloses;
            return 1;
        }
        TfrmDialog nested;
        nested.SymbolOffset = SymbolOffset;
        return nested.ShowMessage(caption, kind, msg, btn1, btn2, btn3, btn4);
    }

    loadSymbol(kind);
    setWindowTitle(caption);
    layoutMessage(msg);
    const QString captions[4] = {btn1, btn2, btn3, btn4};
    createButtons(captions);
    const bool nonModal = NonModal;
    NonModal = false;
    if (nonModal)
        m_progress = {caption, kind, msg, {btn1, btn2, btn3, btn4}, true, m_symbolName};

    if (Script()) {
        if (!nonModal)
            widgets::CountInterruption();  // as ExecModal counts the one shown
        const Record record{caption, kind, msg, {btn1, btn2, btn3, btn4}, nonModal, m_symbolName};
        const int answer = Script()(record);
        if (nonModal) {
            m_scriptedProgress = true;
            return 1;
        }
        FormClose();
        return answer;
    }

    if (nonModal) {
        setWindowModality(Qt::NonModal);
        centre();
        blockInput(true);
        show();
        raise();
        activateWindow();
        timBlink->start();
        for (int i = 0; i < ShowPasses; ++i)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return 1;
    }

    if (isVisible())
        hide();  // the progress box gives way; hideEvent stops the blink
    stopBlink();
    centre();
    int result = 2;
    {
        ExecScope scope(m_execRunning, m_ignoredProgressCloses);
        result = widgets::ExecModal(this);
    }
    FormClose();
    return result;
}

QPushButton* TfrmDialog::button(int slot) const
{
    return slot >= 1 && slot <= 4 ? m_buttons[slot - 1] : nullptr;
}

bool TfrmDialog::progressShowing() const
{
    return (isVisible() && !m_execRunning) || m_scriptedProgress;
}

void TfrmDialog::SetScriptedAnswers(Answerer answerer)
{
    Script() = std::move(answerer);
}

void TfrmDialog::loadSymbol(int kind)
{
    if (kind <= 0 || kind >= 20)
        return;
    const QString name = QStringLiteral("D") + QString::number(kind + SymbolOffset);
    const QImage img = SymbolImage(name);
    if (img.isNull())
        return;  // no such picture: the previous one stays
    imgSzimbolum->setPixmap(QPixmap::fromImage(img));
    m_symbolName = name;
}

void TfrmDialog::layoutMessage(const QString& msg)
{
    QString text = msg;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    const auto fit = [&](int width) {
        LabelMessage->setText(BreakLongWords(text, LabelMessage->fontMetrics(), width));
        return std::max(LabelRect.height(), LabelMessage->heightForWidth(width));
    };
    // A line longer than the label widens the box, up to a width that keeps lines
    // readable and the box on the screen; the box grows downwards with the text, up to
    // the height of the screen.
    const QSize room = widgets::ScreenRoom(this);
    const int maxWidth =
        std::clamp(room.width() - (ClientSize.width() - LabelRect.width()), LabelRect.width(), MaxLabelWidth);
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, LabelMessage->fontMetrics().horizontalAdvance(line) + 2);
    int labelWidth = std::clamp(widest, LabelRect.width(), maxWidth);
    const int maxLabel = std::max(LabelRect.height(), room.height() - (ClientSize.height() - LabelRect.height()));

    int labelHeight = fit(labelWidth);
    int areaHeight = labelHeight;
    const int areaWidth = labelWidth;
    if (labelHeight > maxLabel) {
        labelWidth -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_messageArea);
        labelHeight = fit(labelWidth);
        areaHeight = maxLabel;
        m_messageArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        m_messageArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_messageArea->setGeometry(LabelRect.x(), LabelRect.y(), areaWidth, areaHeight);
    LabelMessage->resize(labelWidth, labelHeight);
    m_messageArea->verticalScrollBar()->setValue(0);

    m_clientWidth = ClientSize.width() + areaWidth - LabelRect.width();
    m_buttonTop = ButtonTop + areaHeight - LabelRect.height();
    setFixedSize(m_clientWidth, ClientSize.height() + areaHeight - LabelRect.height());
}

void TfrmDialog::createButtons(const QString (&captions)[4])
{
    freeButtons();
    int count = 1;
    for (int k = 4; k >= 1; --k)
        if (!captions[k - 1].isEmpty()) {
            count = k;
            break;
        }
    const int step = m_clientWidth / (2 * count);

    QPushButton* first = nullptr;
    QPushButton* preferred = nullptr;
    for (int k = 1; k <= 4; ++k) {
        const QString& caption = captions[k - 1];
        if (caption.isEmpty())
            continue;
        auto* b = new QPushButton(caption, this);
        b->setGeometry(step * (2 * k - 1) - 40, m_buttonTop, ButtonSize.width(), ButtonSize.height());
        b->setAutoDefault(true);
        if (const ButtonKind* kind = KindOf(caption)) {
            b->setIcon(style()->standardIcon(kind->glyph, nullptr, b));
            if (kind->role == Role::Default && !preferred) {
                preferred = b;
                b->setDefault(true);
            }
            if (kind->role == Role::Cancel && !m_cancelButton)
                m_cancelButton = b;
            const int result = kind->result;
            connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        }
        b->show();
        if (!first)
            first = b;
        m_buttons[k - 1] = b;
    }
    if (QPushButton* focus = preferred ? preferred : first)
        focus->setFocus(Qt::OtherFocusReason);
}

void TfrmDialog::freeButtons()
{
    for (QPushButton*& b : m_buttons) {
        if (!b)
            continue;
        // The button may be inside its own click or key handler: out of sight now, freed later.
        b->hide();
        b->setParent(nullptr);
        b->deleteLater();
        b = nullptr;
    }
    m_cancelButton = nullptr;
}

void TfrmDialog::stopBlink()
{
    timBlink->stop();
    m_blinkVisible = true;
    imgSzimbolum->setVisible(true);
}

void TfrmDialog::blockInput(bool on)
{
    if (on == m_blocking)
        return;
    m_blocking = on;
    if (on)
        qApp->installEventFilter(m_inputBlocker);
    else
        qApp->removeEventFilter(m_inputBlocker);
}

void TfrmDialog::centre()
{
    // Over the window the user works in, and kept above it by the window manager.
    QWidget* owner = QApplication::activeWindow();
    if (owner == this)
        owner = nullptr;
    if (!owner && parentWidget())
        owner = parentWidget()->window();
    if (owner && owner->isVisible()) {
        winId();
        if (QWindow* w = windowHandle())
            w->setTransientParent(owner->windowHandle());
    }
    widgets::CentreOver(this, owner);
}

void TfrmDialog::FormClose()
{
    freeButtons();
    stopBlink();
    m_scriptedProgress = false;
}

void TfrmDialog::FormDeactivate()
{
    // Only against the program's own windows: another application may take the focus,
    // and a modal window the caller opens meanwhile keeps it.
    QTimer::singleShot(0, this, [this] {
        QWidget* now = QApplication::activeWindow();
        if (!isVisible() || !now || now == this || now->windowType() == Qt::Popup)
            return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
            return;
        raise();
        activateWindow();
    });
}

void TfrmDialog::timBlinkTimer()
{
    m_blinkVisible = !m_blinkVisible;
    imgSzimbolum->setVisible(m_blinkVisible);
    for (int i = 0; i < BlinkPasses; ++i)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmDialog::closeEvent(QCloseEvent* event)
{
    if (m_execRunning && m_ignoredProgressCloses > 0) {
        // The close that ends a progress call swallowed above, not an answer to this box.
        --m_ignoredProgressCloses;
        event->ignore();
        return;
    }
    event->accept();
    if (isVisible())
        done(2);
    else
        FormClose();
}

void TfrmDialog::done(int result)
{
    QDialog::done(result);
    FormClose();
}

void TfrmDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_cancelButton)
            m_cancelButton->click();
        event->accept();
        return;
    }
    // Enter: the focused button, else the default one (OK, Igen); nothing without one.
    QDialog::keyPressEvent(event);
}

void TfrmDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!isVisible()) {
        blockInput(false);
        stopBlink();
    }
}

void TfrmDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        FormDeactivate();
}

namespace {

// Who tells a lock wait: the box of the notice's own, or the progress box already up,
// which says meanwhile that the wait is on and then what it said before.
struct LockWaitNotice {
    QPointer<TfrmDialog> own;
    QPointer<TfrmDialog> telling;
    TfrmDialog::Record before;  // what `telling` said, when it is not `own`
    QString said;               // what `telling` says of the wait
};

LockWaitNotice& Notice()
{
    static LockWaitNotice notice;
    return notice;
}

void ShowProgress(TfrmDialog* box, const TfrmDialog::Record& r)
{
    box->NonModal = true;
    box->ShowMessage(r.caption, r.kind, r.text);
}

// What a wait says: one without end what it waits for, with the button that stops it
// there; one with a limit that the work goes on once the lock is gone.
QString WaitText()
{
    const QString endless = db::EndlessWaitText();
    return endless.isEmpty() ? kLockWaitProgress : endless;
}

void TellWait(LockWaitNotice& n)
{
    n.said = WaitText();
    const bool endless = n.said != kLockWaitProgress;
    n.telling->NonModal = true;
    n.telling->ShowMessage(QStringLiteral("Folyamat"), 9, n.said, endless ? kStopWaitButton : QString());
    if (QPushButton* stop = endless ? n.telling->button(1) : nullptr)
        QObject::connect(stop, &QPushButton::clicked, [] { db::StopLockWait(); });
}

}  // namespace

void InstallLockWaitNotice(QWidget* parent)
{
    Notice() = {new TfrmDialog(parent), nullptr, {}};
    db::Database::setLockWaitHook([](int waited) {
        LockWaitNotice& n = Notice();
        if (waited < 0) {
            TfrmDialog* box = n.telling;
            n.telling = nullptr;
            if (box && box == n.own)
                box->close();
            else if (box && box->progressShowing())
                ShowProgress(box, n.before);
        } else if (!n.telling || !n.telling->progressShowing()) {
            if (frmDialog && frmDialog != n.own && frmDialog->progressShowing()) {
                n.before = frmDialog->progress();
                n.telling = frmDialog;
            } else {
                n.telling = n.own;
            }
            if (n.telling)
                TellWait(n);
        } else if (WaitText() != n.said) {
            TellWait(n);  // another holder now, or another wait
        } else {
            // Only the box takes input meanwhile: its button, where it has one.
            QCoreApplication::processEvents(n.said == kLockWaitProgress ? QEventLoop::ExcludeUserInputEvents
                                                                        : QEventLoop::AllEvents);
        }
    });
}

void RemoveLockWaitNotice()
{
    db::Database::setLockWaitHook({});
    delete Notice().own;
    Notice() = {};
}

ProgressMessage::ProgressMessage(const QString& text)
{
    frmDialog->NonModal = true;
    frmDialog->ShowMessage(QStringLiteral("Folyamat"), 9, text);
}

ProgressMessage::~ProgressMessage()
{
    frmDialog->close();
}

void InstallMessageHandler()
{
    widgets::SetMessageHandler([](const QString& caption, int kind, const QString& text, const QStringList& buttons) {
        if (!frmDialog)
            return 0;
        return frmDialog->ShowMessage(caption, kind, text, buttons.value(0), buttons.value(1), buttons.value(2),
                                      buttons.value(3));
    });
}

}  // namespace gabrolix::shell
