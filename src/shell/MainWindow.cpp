/*
 * Builds the main window and routes the program's use of it. The constructor lays out the logo and
 * five status panels, then builds the menu from MainMenuItems, with every top entry disabled until
 * ApplyRights runs after login. A menu choice reaches onAction by handler name: onAction serves a
 * few handlers itself and passes the rest to screens stored by RegisterScreen, which must be
 * registered before the window is built for their items to be enabled. The first show starts a 500
 * ms single-shot timer whose tmrInitTimer runs the numbered start-up steps; a failure up to step 9
 * ends the program.
 */
#include "shell/MainWindow.h"

#include "shell/core/WorkContext.h"

#include "db/ProgramVersion.h"
#include "shell/Dialog.h"
#include "shell/Help.h"
#include "shell/MainMenu.h"
#include "shell/Setup.h"
#include "shell/Symbols.h"
#include "widgets/Controls.h"
#include "widgets/FormConventions.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace gabrolix::shell {

// Set to the one main window by CreateProgramObjects and reset to null by DestroyProgramObjects.
TFormMain* FormMain = nullptr;
// Hooks filled by other subsystems; the ones called in this file are checked for being empty
// first, so any of them may stay unset.
std::function<bool(WorkContext&)> TFormMain::FinishRestore;
std::function<void(WorkContext&)> TFormMain::UpdateCegPartner;
std::function<QString(const WorkContext&)> TFormMain::CheckDbVersion;
std::function<void(WorkContext&, bool)> TFormMain::CheckUpdate;
std::function<bool(WorkContext&)> TFormMain::EvZaras;
std::function<TFormMain::MunkaEvState(QWidget*, WorkContext&)> TFormMain::GetMunkaEv;
std::function<void(QWidget*, WorkContext&)> TFormMain::KeszletCheck;

namespace {

// The status bar's panels, left to right; the last takes the rest.
constexpr int kPanelWidths[] = {100, 90, 250, 20, 0};

// A function-local static, so RegisterScreen can run before any window exists and is not affected
// by the unspecified initialisation order of statics in different files.
QHash<QString, TFormMain::Screen>& Screens()
{
    static QHash<QString, TFormMain::Screen> screens;
    return screens;
}

// The position in this array is the settings page number that SetupPageOf returns.
const char* const kSetupHandlers[] = {"Alaprtelmezettrtkek1Click", "Nyomtats1Click", "Szmtsok1Click",
                                      "Dialgusbelltsok1Click", "Jelszavakbelltsa1Click", "Mkdsiparamterek1Click"};

// Handlers the main window serves itself.
bool IsOwnHandler(const QString& h)
{
    // These handlers and the six settings handlers are enabled in the menu without a registered
    // screen, because onAction serves them directly.
    static const QStringList own = {"Aktvvlekrse1Click", "ltalnoshasznlat1Click", "Tmakrk1Click",
                                    "Gabrolixazinterneten1Click", "KilepesClick"};
    return own.contains(h) || SetupPageOf(h) >= 0;
}

QPixmap DrawLogo()
{
    // Drawn at 150 by 50, the size the constructor gives imgLogo.
    return DrawTile({QSize(150, 50), 8, QColor(250, 250, 245), QPen(QColor(30, 50, 110), 2), QColor(30, 60, 140), 17,
                     QStringLiteral("Gabrolix")});
}

}  // namespace

int SetupPageOf(const QString& handler)
{
    // A linear search over the six settings handlers; any other name, the empty one included,
    // gives -1.
    for (int i = 0; i < 6; ++i)
        if (handler == QLatin1String(kSetupHandlers[i]))
            return i;
    return -1;
}

void TFormMain::RegisterScreen(const QString& handler, Screen screen)
{
    // QHash::insert replaces a screen already stored under the same handler. buildMenu reads the
    // registry only once, so a screen registered after the window is built leaves its item
    // disabled.
    Screens().insert(handler, std::move(screen));
}

bool TFormMain::HasScreen(const QString& handler)
{
    return Screens().contains(handler);
}

TFormMain::TFormMain(WorkContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Gabrolix"));
    setMinimumSize(640, 488);
    auto* client = widgets::Named(new QWidget(this), "client");
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, QColor(70, 101, 176));
    client->setPalette(pal);
    setCentralWidget(client);

    imgLogo = widgets::Named(new QLabel(client), "imgLogo");
    imgLogo->setPixmap(DrawLogo());
    imgLogo->resize(150, 50);
    lblLogo = widgets::Named(new QLabel(client), "lblLogo");
    lblLogo->setStyleSheet(QStringLiteral("color: white;"));
    m_version = db::ProgramVersion();
    lblLogo->setText(QStringLiteral("Program verzió: ") + u' ' + m_version);
    lblLogo->adjustSize();

    auto* bar = widgets::Named(new QStatusBar(this), "stbStatusz");
    bar->setSizeGripEnabled(false);
    setStatusBar(bar);
    // Initial captions only: start-up step 8 overwrites panels 0 to 2, SetStatusMark sets panel 3
    // and SetStatusText sets panel 4.
    const char16_t* texts[] = {u"Felhasználónév", u"Jogok", u"Raktár", u"", u"Főmenü     "};
    const int* widths = kPanelWidths;
    const Qt::Alignment aligns[] = {Qt::AlignCenter, Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                    Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter};
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel(QString::fromUtf16(texts[i]), bar);
        m_panels[i]->setObjectName(QStringLiteral("panel%1").arg(i));
        m_panels[i]->setAlignment(aligns[i]);
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A width of 0 marks the stretching panel; only panel 4 has it, and stretch factor 1 gives
        // it the rest of the bar.
        if (widths[i] > 0) {
            m_panels[i]->setFixedWidth(widths[i]);
            bar->addWidget(m_panels[i]);
        } else {
            bar->addWidget(m_panels[i], 1);
        }
    }

    tmrInit = widgets::Named(new QTimer(this), "tmrInit");
    // Started by the first showEvent, so the start-up sequence runs only after the window has been
    // shown.
    tmrInit->setInterval(500);
    tmrInit->setSingleShot(true);
    connect(tmrInit, &QTimer::timeout, this, [this] { tmrInitTimer(); });
    tmrDB = widgets::Named(new QTimer(this), "tmrDB");
    tmrDB->setInterval(300000);

    // The registry and the EvZaras hook are read here as they stand now, so both must be filled
    // before the window is constructed.
    buildMenu();
    placeLogo();
}

void TFormMain::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu*> menus;  // by the joined caption path
    for (const MenuItemDef& item : MainMenuItems()) {
        // Joining with the control character U+001F keeps the key of {"A","B C"} apart from that
        // of {"A B","C"}.
        const QString key = item.path.join(u'\x1f');
        // Each one-caption path adds one slot to both m_top and m_topActions, so a slot's index
        // equals the entry's position, which TopItem and ApplyRights rely on.
        if (item.path.size() == 1) {
            if (!item.handler.isEmpty()) {  // "Kilépés!" is an item of the bar itself
                QAction* a = bar->addAction(item.path[0]);
                a->setObjectName(item.handler);
                connect(a, &QAction::triggered, this, [this, h = item.handler] { onAction(h, QString()); });
                m_actions.insert(item.handler, a);
                // The bar's own action has no menu, so topMenu gives null at its position.
                m_top.push_back(nullptr);
                m_topActions.push_back(a);
                continue;
            }
            QMenu* m = bar->addMenu(item.path[0]);
            if (item.path[0].trimmed().isEmpty()) {  // the spacer that pushes the rest to the right
                // ApplyRights skips the spacer, so it stays disabled for the whole run.
                m->menuAction()->setEnabled(false);
                m_top.push_back(nullptr);
            } else {
                m_top.push_back(m);
            }
            m_topActions.push_back(m->menuAction());
            menus.insert(key, m);
            continue;
        }
        // Parent menus on the way down, created when first met.
        QMenu* parent = menus.value(item.path[0]);
        // The top menu must come earlier in the table than its items, since menus.value gives null
        // for an unknown top caption. Example: for the path {"A","B","C"} the loop runs once with
        // depth 1, creates submenu B under A under the key "A" U+001F "B" the first time it is
        // met, and the action C is then added to B.
        for (qsizetype depth = 1; depth + 1 < item.path.size(); ++depth) {
            const QString k = item.path.mid(0, depth + 1).join(u'\x1f');
            QMenu* sub = menus.value(k);
            if (!sub) {
                sub = parent->addMenu(item.path[depth]);
                menus.insert(k, sub);
            }
            parent = sub;
        }
        // A separator adds no action and is not stored in m_actions.
        if (item.path.last() == u"-") {
            parent->addSeparator();
            continue;
        }
        QAction* a = parent->addAction(item.path.last());
        a->setObjectName(item.handler);
        // An empty picture name leaves the action without an icon.
        if (const QString picture = MenuPicture(item.handler); !picture.isEmpty())
            a->setIcon(QIcon(QStringLiteral(":/menu/") + picture + QStringLiteral(".png")));
        a->setVisible(!item.hidden);
        // Enabled only when something serves the handler: onAction itself, a registered screen,
        // or, for the year close, an EvZaras hook set before the menu was built. Apart from the
        // physical closing, ApplyRights leaves these states alone.
        a->setEnabled(IsOwnHandler(item.handler) || HasScreen(item.handler)
                      || (item.handler == u"Munkavlezrsa1Click" && EvZaras));
        connect(a, &QAction::triggered, this, [this, h = item.handler, s = item.status] { onAction(h, s); });
        // A handler that appears twice keeps only its later action here.
        m_actions.insert(item.handler, a);
    }
    // Nothing is usable before the login: the rights enable the menu.
    for (QAction* a : m_topActions)
        a->setEnabled(false);
}

QAction* TFormMain::action(const QString& handler) const
{
    // Null for a handler without an action, such as a separator's.
    return m_actions.value(handler);
}

QMenu* TFormMain::topMenu(int position) const
{
    // Null outside the range of top entries, and at the spacer and the bar's own action.
    return position >= 0 && position < int(m_top.size()) ? m_top[size_t(position)] : nullptr;
}

QString TFormMain::statusText(int panel) const
{
    // An empty string for a panel number outside 0 to 4.
    return panel >= 0 && panel < 5 ? m_panels[panel]->text() : QString();
}

void TFormMain::SetStatusText(const QString& text)
{
    // Panel 4 is right-aligned, so the trailing blanks keep the text away from the bar's right
    // edge.
    m_panels[4]->setText(text + QStringLiteral("       "));
}

void TFormMain::SetStatusMark(const QString& text)
{
    m_panels[3]->setText(text);
}

void TFormMain::ApplyRights()
{
    // Levels 1, 2 and 5 keep their value. Any other value, 0 included, is treated as 3.
    int level = m_ctx.SecurLevel;
    if (level != 1 && level != 2 && level != 5)
        level = 3;  // an unknown level gets the least
    std::vector<int> disabled;
    // Level 5 disables nothing. Level 1 disables kSzerviz, and level 2 disables kTorzsadatok as
    // well. Level 3 leaves only kFeldolgozas, kLekerdezes, kSugo, kALaCarte and kKilepes enabled.
    switch (level) {
    case 1: disabled = {kSzerviz}; break;
    case 2: disabled = {kTorzsadatok, kSzerviz}; break;
    case 3: disabled = {kTorzsadatok, kAdatkarbantartas, kEgyebek, kBeallitasok, kSzerviz}; break;
    default: break;
    }
    // Every top entry except the spacer is set here, so a later call also re-enables entries an
    // earlier call disabled. Example: at level 2 the list is {0, 7}, so positions 0 and 7 are off,
    // 1 to 5 and 8 to 10 are on, and 6 is skipped.
    for (size_t i = 0; i < m_topActions.size(); ++i) {
        if (int(i) == kSpacer)
            continue;
        m_topActions[i]->setEnabled(std::find(disabled.begin(), disabled.end(), int(i)) == disabled.end());
    }
    // With a single store room there is nothing to back up apart from it.
    if (QMenu* egyebek = topMenu(kEgyebek)) {
        for (QAction* a : egyebek->actions())
            if (a->menu() && a->text() == QStringLiteral("Adatbázis mentés / betöltés"))
                a->setEnabled(m_ctx.MaxRaktar >= 2);
    }
    // The physical closing deletes documents for good: only for the levels that
    // have "Egyebek", as the database repair.
    const bool egyebek = std::find(disabled.begin(), disabled.end(), int(kEgyebek)) == disabled.end();
    // The screen must be registered too, because this call overrides the enabled state that
    // buildMenu set.
    if (QAction* a = action(QStringLiteral("Fizikaizrs1Click")))
        a->setEnabled(egyebek && HasScreen(a->objectName()));
}

void TFormMain::ForceClose()
{
    // AskExit stays false afterwards, so closeEvent accepts every later close without the
    // question.
    AskExit = false;
    close();
}

void TFormMain::OpenMenuForm(const QString& status, const std::function<void()>& show)
{
    SetStatusText(status);
    // Guarded reports false when the screen failed; the screen's status text then stays in panel
    // 4.
    if (widgets::Guarded(this, show))
        SetStatusText(QStringLiteral("Főmenü"));
}

void TFormMain::openSetupPage(const QString& status, int page)
{
    // frmSetup must already exist when the item is chosen.
    OpenMenuForm(status, [page] { frmSetup->ShowPage(page); });
}

void TFormMain::onAction(const QString& handler, const QString& status)
{
    // Checked in this order: exit, settings pages, year close, active year, help, web page, then
    // the screen registry. An unknown handler does nothing.
    if (handler == u"KilepesClick") {
        // close() goes through closeEvent, so the exit question is asked while AskExit is set.
        close();
        return;
    }
    if (const int page = SetupPageOf(handler); page >= 0) {
        openSetupPage(status, page);
        return;
    }
    if (handler == u"Munkavlezrsa1Click") {
        OpenMenuForm(status, [this] { Munkavlezrsa1Click(); });
        return;
    }
    if (handler == u"Aktvvlekrse1Click") {
        OpenMenuForm(status, [this] { Aktvvlekrse1Click(); });
        return;
    }
    if (handler == u"ltalnoshasznlat1Click" || handler == u"Tmakrk1Click") {
        const QString topic = handler == u"Tmakrk1Click" ? QStringLiteral("tartalom.htm") : QStringLiteral("bevezetes.htm");
        OpenMenuForm(status, [this, topic] { ShowHelpTopic(this, m_ctx.ProgramPath, topic); });
        return;
    }
    if (handler == u"Gabrolixazinterneten1Click") {
        // Runs through Guarded without OpenMenuForm, so the status text does not change.
        widgets::Guarded(this, [] {
            const QUrl site(QStringLiteral("https://www.gabrolix.hu/"));
            // Without a browser to start, the user still gets the address to type elsewhere.
            if (!QDesktopServices::openUrl(site))
                frmDialog->ShowMessage(QStringLiteral("Információ"), 3,
                                       QStringLiteral("A böngésző nem indítható el. A Gabrolix az interneten:\r")
                                           + site.toString(),
                                       QStringLiteral("OK"));
        });
        return;
    }
    const auto it = Screens().constFind(handler);
    if (it == Screens().constEnd())
        return;
    // The callable is copied out of the registry, so it stays valid even if a screen registers
    // another one while it runs.
    const Screen screen = *it;
    // An item with an empty status text leaves panel 4 untouched.
    if (status.isEmpty())
        widgets::Guarded(this, [&] { screen(this, m_ctx); });
    else
        OpenMenuForm(status, [&] { screen(this, m_ctx); });
}

void TFormMain::Aktvvlekrse1Click()
{
    frmDialog->ShowMessage(QStringLiteral("Információ"), 3,
                           QStringLiteral("Aktív munkaév:  ") + m_ctx.MunkaEv + u'\r' + QStringLiteral("Lezárt hónap:  ")
                               + m_ctx.LezartHo,
                           QStringLiteral("OK"));
}

void TFormMain::placeLogo()
{
    QWidget* c = centralWidget();
    const int w = c->width(), h = c->height();
    // Keeps the logo at the bottom right. Example: with an 800×600 client area, a 150×50 image and
    // a 16-pixel label, the image goes to (630, 484) and the label to (630, 539), 5 pixels below
    // the image.
    imgLogo->move(w - imgLogo->width() - 20, h - (imgLogo->height() + lblLogo->height()) - 50);
    lblLogo->move(imgLogo->x(), h - lblLogo->height() - 45);
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeLogo();
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    placeLogo();
    // The icon is copied on every show, but only once frmSetup exists and has an icon.
    if (frmSetup && !frmSetup->Icon.isNull())
        setWindowIcon(frmSetup->Icon);
    // m_started makes the start-up run once, even if the window is hidden and shown again.
    if (!m_started) {
        m_started = true;
        tmrInit->start();
    }
}

void TFormMain::keyPressEvent(QKeyEvent* event)
{
    // F1 reaching the main window opens the help contents; every other key goes on to QMainWindow.
    if (event->key() == Qt::Key_F1) {
        widgets::Guarded(this, [this] { ShowHelpTopic(this, m_ctx.ProgramPath, QStringLiteral("tartalom.htm")); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // The question needs frmDialog. Without it, or after ForceClose, the close is accepted at
    // once.
    if (AskExit && frmDialog) {
        const int answer = frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés"), 1,
                                                  QStringLiteral("Valóban ki akar lépni a programból?\rKészített biztonsági mentést?"),
                                                  QStringLiteral("Igen"), QStringLiteral("Nem"));
        // An answer of 7 keeps the window open; any other answer lets it close.
        if (answer == 7) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

bool TFormMain::startupStep(int step, const std::function<void()>& body)
{
    // Guarded gives true when the body ran without failure.
    if (widgets::Guarded(this, body))
        return true;
    // Without the working context of the early steps nothing can be used safely.
    if (step <= 9) {
        ForceClose();
        return false;
    }
    return true;  // a later step failing is reported and the sequence goes on
}

void TFormMain::tmrInitTimer()
{
    tmrInit->stop();
    // A false return from startupStep means the program is already closing, so the sequence stops.
    // Steps 10 to 14 never return false, so their results are not checked.
    if (!startupStep(2, [this] { m_ctx.OpenIniFile(QDir::currentPath()); }))
        return;
    bool usable = true;
    // An unset FinishRestore counts as usable. A false result ends the program without the exit
    // question, just as a failed step would.
    if (!startupStep(2, [&] { usable = !FinishRestore || FinishRestore(m_ctx); }))
        return;
    if (!usable) {
        ForceClose();
        return;
    }
    if (!startupStep(3, [this] {
            if (m_ctx.GetDisplay3D())
                frmDialog->SymbolOffset = 10;
        }))
        return;
    if (!startupStep(4, [this] {
            setWindowTitle(QStringLiteral("Gabrolix - [ ") + m_ctx.CegNev + QStringLiteral(" ] - ") + m_ctx.CegIrsz
                           + u' ' + m_ctx.CegVaros + QStringLiteral(", ") + m_ctx.CegCim);
        }))
        return;
    bool loggedIn = false;
    // Allows up to three failed attempts. A result of 0 logs in, and 3 ends the loop at once
    // without a message. A result of 1 reports a wrong user name and any other value a wrong
    // password, each counting as a failure. Example: the results 2, 1, 2 give three messages and
    // leave loggedIn false.
    if (!startupStep(5, [&] {
            frmSetup->MigrateOldPasswords();
            int failures = 0;
            while (failures < 3) {
                const int r = frmSetup->CheckLogin();
                if (r == 0) {
                    loggedIn = true;
                    break;
                }
                if (r == 3)
                    break;
                frmDialog->ShowMessage(QStringLiteral("HIBA!"), 6,
                                       r == 1 ? QStringLiteral("Hibás felhasználónév!") : QStringLiteral("Hibás jelszó!"),
                                       QStringLiteral("OK"));
                ++failures;
            }
        }))
        return;
    // Reached after three failures or a result of 3; the program closes without the exit question.
    if (!loggedIn) {
        frmDialog->ShowMessage(QStringLiteral("STOP!"), 8,
                               QStringLiteral("Hibás felhasználó azonosítás!\rA program biztonsági okból kilép."),
                               QStringLiteral("OK"));
        ForceClose();
        return;
    }
    if (!startupStep(6, [] { frmSetup->SelectRaktar(); }))
        return;
    if (!startupStep(7, [] { frmSetup->RefreshMunkaEv(); }))
        return;
    if (!startupStep(8, [this] {
            // Panels 0 to 2 get the user, the rights name and the store room, in that order; a
            // panel never becomes narrower than its kPanelWidths value.
            const QString names[] = {m_ctx.LoginUser, m_ctx.SecurName, m_ctx.AktivRaktarNev};
            for (int i = 0; i < 3; ++i) {
                m_panels[i]->setText(names[i]);
                // A name the panel's width would cut widens it.
                m_panels[i]->setFixedWidth(std::max(kPanelWidths[i], m_panels[i]->sizeHint().width()));
            }
        }))
        return;
    // The top menu becomes usable only once this step runs, after login and store room selection
    // have succeeded.
    if (!startupStep(9, [this] { ApplyRights(); }))
        return;
    // From here on, a failing step is reported and the next step still runs.
    startupStep(10, [this] {
        if (UpdateCegPartner)
            UpdateCegPartner(m_ctx);
    });
    startupStep(11, [this] {
        // Set before step 12, so CheckDbVersion finds the program version and the minimum database
        // version in the context.
        m_ctx.ProgVer = m_version;
        m_ctx.DbMinVer = QStringLiteral("1.23");
    });
    startupStep(12, [this] {
        const QString text = CheckDbVersion ? CheckDbVersion(m_ctx) : QString();
        if (!text.isEmpty())
            frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés"), 1, text, QStringLiteral("OK"));
    });
    startupStep(13, [this] {
        if (!m_ctx.GetDisaLock())
            SetStatusMark(QStringLiteral("•"));
    });
    startupStep(14, [this] {
        if (m_ctx.GetVerChk() && CheckUpdate)
            CheckUpdate(m_ctx, false);
    });
}

void TFormMain::Munkavlezrsa1Click()
{
    // Does nothing while EvZaras is unset.
    if (!EvZaras)
        return;
    // Only an answer of 6 goes on to the year closing.
    if (frmDialog->ShowMessage(QStringLiteral("Megerősítés!"), 4,
                               QStringLiteral("Valóban lezárja az aktív munkaévet?\rA jelenleg aktív évre nem vihet fel több adatot!"),
                               QStringLiteral("Igen"), QStringLiteral("Nem"))
        != 6)
        return;
    // A true result means the closing was refused; the program then keeps running.
    if (EvZaras(m_ctx)) {
        frmDialog->ShowMessage(QStringLiteral("Figyelmeztetés"), 1,
                               QStringLiteral("Az aktív évet nem lehet lezárni!\rElőször zárja le a december hónapot!"),
                               QStringLiteral("OK"));
        return;
    }
    frmDialog->ShowMessage(QStringLiteral("Információ"), 3,
                           QStringLiteral("Az évzárás befejeződött. A program kilép!\rÚjraindításkor automatikus évnyitás lesz."),
                           QStringLiteral("OK"));
    // After a successful closing the program ends without the exit question.
    SetStatusText(QStringLiteral("Főmenü"));
    ForceClose();
}

}  // namespace gabrolix::shell
